/*
 * Drives an editable HtmlView with seeded random typing, caret moves, breaks, deletions, pastes,
 * commands, undo and redo, checking the document after every step. Each step must leave HTML that
 * parses back to the same text, a caret focus in a node still connected to the document, and no
 * onclick attribute. After the steps, the test undoes until the editor has nothing left and
 * compares the body with a fresh parse of the start. Failure messages name the seed, so one run
 * can be replayed exactly.
 */
#include "EngineTestSupport.h"

#include "engine/dom/Document.h"
#include "engine/editing/Editor.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTest>

using namespace mirevo::engine;

namespace {

// The start mixes left-to-right and right-to-left paragraphs, nested inline styling, list-item
// paragraphs inside a div, a table with a right-to-left cell, and an image, so random edits cross
// many kinds of boundary.
const char *const kStart =
    "<p dir=ltr name=parablock>Plain <b>bold <i>both</i></b> text.</p>"
    "<p dir=rtl name=parablock>\u078b\u07a8\u0788\u07ac\u0780\u07a8 English \u0784\u07a6\u0790\u07b0\u061f</p>"
    "<div id=listcover><p listitem=1 bval=1.>item</p><p listitem=1 bval=2.>two</p></div>"
    "<table border=1><tr><td>cell</td><td>\u0786\u07a6</td></tr></table><p><img src='x.png' width=20 height=10> end</p>";

// There are exactly eight entries, matching rng.bounded(8) at the paste step, so adding one means
// changing that bound. The onclick span lets the loop check that the attribute never reaches the
// document.
const char *const kFragments[] = {
    "<b>x</b>", "<p>one</p><p>two</p>", "<i><p>a</p>b</i>", "plain &amp; simple", "<span onclick='x()'>s</span>",
    "<table><tr><td>t</td></tr></table>", "<br>", "\u0786\u07a6",
};

// A key that types c (QTest only knows Latin keys).
void typeChar(HtmlView &view, QChar c)
{
    // Below 128 the key code is the upper-case character's code: 'a' gives key 'A' with text "a",
    // and ' ' gives 0x20. Other characters get key 0 and travel only in the event text.
    QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&view, &release);
}

// MIREVO_REPLAY_SEEDS widens the run while hunting a fault.
quint32 seedsToRun()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MIREVO_REPLAY_SEEDS", &ok);
    // The variable must parse and be positive, so MIREVO_REPLAY_SEEDS=200 runs seeds 1 to 200,
    // while 0 or a non-number falls back to 12.
    return ok && n > 0 ? quint32(n) : 12;
}

} // namespace

// Random typing, moving, breaking, deleting, pasting, undoing and redoing
// never breaks the tree: the document always serialises to HTML that parses
// back the same, and the caret always stands in the document. Undoing all
// that can be undone gives the first document back.
TEST(EditViewRandom, KeySequencesKeepTheDocumentWhole)
{
    const Qt::Key moves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
    const QString typed = QString::fromUtf8("ab \u0786\u07a6\u0787\u07a8.");
    const quint32 seeds = seedsToRun();
    for (quint32 seed = 1; seed <= seeds; ++seed) {
        // A fresh generator per seed makes a seed's sequence independent of how many seeds ran
        // before it.
        QRandomGenerator rng(seed);
        HtmlView view;
        view.resize(420, 300);
        view.setHtml(QString::fromUtf8(kStart));
        view.setEditable(true);
        for (int step = 0; step < 150; ++step) {
            // Twelve outcomes with uneven weights: typing takes 3 in 12, moves take 2 in 12, and
            // each other action takes 1 in 12.
            const int what = rng.bounded(12);
            // Shift is chosen one time in four, and Control one in six of the rest. The second
            // draw happens only when the first is not 0, so reordering these changes every later
            // draw for a seed.
            const Qt::KeyboardModifiers mods = rng.bounded(4) == 0 ? Qt::ShiftModifier
                                              : rng.bounded(6) == 0 ? Qt::ControlModifier
                                                                     : Qt::NoModifier;
            switch (what) {
            case 0:
            case 1:
            case 2:
                typeChar(view, typed[rng.bounded(int(typed.size()))]);
                break;
            case 3:
            case 4:
                QTest::keyClick(&view, moves[rng.bounded(6)], mods);
                break;
            case 5:
                // Only Shift reaches Return, giving either a line break or a plain paragraph
                // split.
                QTest::keyClick(&view, Qt::Key_Return, mods & Qt::ShiftModifier);
                break;
            case 6:
                // Only Control reaches Backspace and Delete; Shift is masked off.
                QTest::keyClick(&view, Qt::Key_Backspace, mods & Qt::ControlModifier);
                break;
            case 7:
                QTest::keyClick(&view, Qt::Key_Delete, mods & Qt::ControlModifier);
                break;
            case 8:
                view.editor()->pasteHtml(QString::fromUtf8(kFragments[rng.bounded(8)]));
                break;
            case 9:
                // Delete acts on whatever selection the earlier steps left, including one made by
                // SelectAll.
                view.execCommand(rng.bounded(2) ? QStringLiteral("SelectAll") : QStringLiteral("Delete"));
                break;
            case 10:
                QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
                break;
            case 11:
                QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
                break;
            }
            // Serialise, parse and serialise again; equal strings mean the edited tree has a shape
            // that HTML parsing reproduces.
            const QString html = view.document()->toHtml();
            auto again = Document::fromHtml(html);
            ASSERT_EQ(again->toHtml(), html) << "seed " << seed << " step " << step;
            const DomPosition focus = view.selection()->focus();
            ASSERT_FALSE(focus.isNull()) << "seed " << seed << " step " << step;
            ASSERT_TRUE(focus.node->isConnected()) << "seed " << seed << " step " << step;
            ASSERT_FALSE(html.contains(QLatin1String("onclick"))) << "seed " << seed;
        }
        // The body is empty on purpose: undo() returning false ends the loop.
        while (view.editor()->undo()) {
        }
        // Both sides go through the same parser and serialiser, so the comparison does not depend
        // on how kStart was written.
        auto original = Document::fromHtml(QString::fromUtf8(kStart));
        EXPECT_EQ(view.document()->body()->innerHTML(), original->body()->innerHTML()) << "seed " << seed;
    }
}
