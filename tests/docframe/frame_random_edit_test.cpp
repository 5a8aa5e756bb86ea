/*
 * Runs six seeded rounds of 500 random steps on a whole frame: typing, arrow and edit keys, pasted
 * fragments, undo and redo, selection moves, list Enter, direct node removal and undo-step
 * closing. After each step settle() runs queued work and brokenHandle checks that every element
 * the frame, its parts and the view's selection keep is null or connected in the current document.
 * Every fiftieth step frees removed nodes, so a handle left to a freed node fails under
 * AddressSanitizer. Each round ends by undoing everything and checking again.
 */
#include "FrameTestSupport.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "shell/FrameParts.h"
#include "writing/lists/ListsPart.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace mirevo;
using namespace mirevo::engine;

namespace {

// The start document mixes left-to-right and right-to-left paragraphs, nested inline tags, a
// two-item list cover, a table and an image, so random steps reach every kind of node the panes
// follow.
const char *const kStart =
    "<html><head></head><body><div id=qwd_comtmplt dir=ltr>"
    "<p dir=ltr name=parablock>Plain <b>bold <i>both</i></b> text.</p>"
    "<p dir=rtl name=parablock>\u078b\u07a8\u0788\u07ac\u0780\u07a8 English</p>"
    "<div id=listcover><p listitem=1 bval=1. dir=ltr>item</p><p listitem=1 bval=2. dir=ltr>two</p></div>"
    "<table border=1><tr><td dir=ltr>cell</td><td dir=rtl>\u0786\u07a6</td></tr></table>"
    "<p dir=ltr><img src='x.png' width=20 height=10> end</p></div></body></html>";

// Each fragment pasted adds one kind of node: inline text, paragraphs, an image, a table, a list
// cover or plain text.
const char *const kFragments[] = {
    "<b>x</b>", "<p dir=ltr>one</p><p dir=ltr>two</p>", "<img src='y.png' width=8 height=8>",
    "<table><tr><td>t</td></tr></table>", "<div id=listcover><p listitem=1 bval=1.>new item</p></div>", "\u0786\u07a6",
};

void typeChar(HtmlView &view, QChar c)
{
    // For ASCII the key code is the upper-case character, as Qt letter keys use; other characters
    // send key 0 and travel in the event text alone.
    QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&view, &release);
}

Element *randomElement(Document *doc, QRandomGenerator &rng)
{
    // Picks uniformly among all elements, since bounded(n) returns a value in [0, n); an empty
    // list gives null.
    const ElementList all = doc->getElementsByTagName(u"*");
    return all.isEmpty() ? nullptr : all.at(qsizetype(rng.bounded(quint32(all.size()))));
}

// Every element the frame keeps reads as null or stands in com_le's tree.
QString brokenHandle(TQWDocFrm &f)
{
    // Returns the name of the first held element that is in another document or detached, in the
    // listed order, then checks the view's selected controls; an empty string means every handle
    // passed.
    Document *doc = f.ComposeDocument();
    const SelectionTargets &t = f.Selection();
    const std::pair<const char *, Element *> held[] = {
        {"SelectedPicture", t.SelectedPicture()}, {"SelectedList", t.SelectedList()}, {"SelTable", t.SelTable()},
        {"SelTableRow", t.SelTableRow()}, {"SelTableCell", t.SelTableCell()}, {"CaretElement", t.CaretElement()},
        {"WatchedListCover", f.Part<ListsPart>() ? f.Part<ListsPart>()->WatchedListCover() : nullptr},
        {"ComposeRoot", f.ComposeRoot()}, {"ComposeBody", f.ComposeBody()},
    };
    for (const auto &[name, e] : held)
        if (e && (e->ownerDocument() != doc || !e->isConnected()))
            return QString::fromLatin1(name);
    for (Element *e : f.com_le->selection()->controls())
        if (!e->isConnected())
            return QStringLiteral("selected control");
    return {};
}

} // namespace

// Random edits in a whole frame while removed nodes are freed: whatever the
// frame, its parts and the view keep of the compose document is either in
// its tree or reads as null, after every step. (Under AddressSanitizer a
// kept raw pointer to a freed node fails here.)
TEST(FrameRandomEdit, HandlesNeverOutliveTheirNodes)
{
    const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home,
                            Qt::Key_End, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return};
    const QString typed = QString::fromUtf8("ab \u0786\u07a6.");
    // Fixed seeds make a failure reproducible from the seed and step in the message.
    for (quint32 seed = 1; seed <= 6; ++seed) {
        QRandomGenerator rng(seed);
        std::unique_ptr<TQWDocFrm> frame(BuildDocFrame());
        TQWDocFrm &f = *frame;
        f.resize(700, 500);
        ComposeEditor *ed = f.Part<ComposeEditor>();
        ASSERT_NE(ed, nullptr);
        f.com_le->setHtml(QString::fromUtf8(kStart));
        test::settle();
        ASSERT_NE(f.ComposeRoot(), nullptr);
        qsizetype freed = 0;
        for (int step = 0; step < 500; ++step) {
            Document *doc = f.ComposeDocument();
            ASSERT_NE(doc, nullptr);
            // bounded(10) gives 0 to 9, so typing and keys each take two cases and default covers
            // only 9.
            switch (rng.bounded(10)) {
            case 0:
            case 1:
                typeChar(*f.com_le, typed.at(qsizetype(rng.bounded(quint32(typed.size())))));
                break;
            case 2:
            case 3:
                QTest::keyClick(f.com_le, keys[rng.bounded(quint32(std::size(keys)))],
                                rng.bounded(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
                break;
            case 4:
                ed->pastit(QString::fromUtf8(kFragments[rng.bounded(quint32(std::size(kFragments)))]));
                break;
            case 5:
                if (rng.bounded(2))
                    ed->UndoCompose();
                else
                    ed->RedoCompose();
                break;
            case 6:
                // What the panes follow: a picture, a cell, a list item.
                if (Element *e = randomElement(doc, rng)) {
                    if (e->hasTagName(QLatin1StringView("img")))
                        f.com_le->selection()->selectControl(e);
                    else
                        f.ComposeSelectionChanged(false, e);
                }
                break;
            case 7:
                // Enter in a paragraph that may be a list item.
                if (Element *e = randomElement(doc, rng); e && e->hasTagName(QLatin1StringView("p"))
                    && f.Part<ListsPart>()) {
                    f.com_le->selection()->setCaret(DomPosition{e, 0});
                    f.Part<ListsPart>()->HandleListEnter(e);
                }
                break;
            case 8:
                // A part removing an element itself.
                if (Element *e = randomElement(doc, rng); e && e != f.ComposeRoot() && e->parentElement()
                    && f.ComposeRoot() && f.ComposeRoot()->contains(e)) {
                    ed->CloseUndoStep();
                    e->removeNode();
                }
                break;
            default:
                ed->CloseUndoStep();
                break;
            }
            test::settle(); // queued releases run here
            // Steps 49, 99 and so on free the removed nodes, and the count returned is added to
            // freed.
            if (step % 50 == 49)
                freed += doc->markupServices().releaseRemovedNodes();
            const QString broken = brokenHandle(f);
            ASSERT_TRUE(broken.isEmpty()) << "seed " << seed << " step " << step << ": " << broken.toStdString();
            const DomPosition focus = f.com_le->selection()->focus();
            // The view's focus position must be null or lie on a connected node.
            ASSERT_TRUE(focus.isNull() || focus.node->isConnected()) << "seed " << seed << " step " << step;
        }
        // Undo and redo still replay over what is left.
        while (ed->CanUndoCompose())
            ed->UndoCompose();
        ASSERT_TRUE(brokenHandle(f).isEmpty()) << "seed " << seed;
        // Requires that freeing actually happened, so the checks above ran with freed nodes.
        EXPECT_GT(freed, 0) << "seed " << seed << ": removed nodes were freed along the way";
    }
}
