// Undo and redo of the Layout page: steps by unit, exact replay, redo
// dropped by a new step, program writes never recorded.
#include "LayoutFrameFixture.h"

#include "engine/editing/Selection.h"
#include "engine/layout/LayoutDump.h"
#include "engine/layout/RenderedDocument.h"
#include "format/FormatCommands.h"
#include "layoutpage/LayoutUndo.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// What undo restores of stream 2: the rules and the content (the body's own
// attributes hold the pagination's room, a program write).
QString layoutText(LayoutFrame &lf)
{
    // Head first, then body, joined by a newline, so a change to a rule and a change to the
    // content both alter the string that the tests compare.
    engine::Document *d = lf.layoutDoc();
    return d->head()->innerHTML() + u'\n' + d->body()->innerHTML();
}

int messageCount(const TQWDocFrm &f) { return f.qwdoclaymsgs->count(); }

QString lastMessage(const TQWDocFrm &f)
{
    // An empty list gives an empty string, so a check for "Undoing:" on it fails instead of
    // reading an item that is not there.
    return f.qwdoclaymsgs->count() ? f.qwdoclaymsgs->item(f.qwdoclaymsgs->count() - 1)->text() : QString();
}

// Selects characters 0 to 3 of the paragraph's first child, fills the format command's current
// record, applies it, then settles. The first child is used as a text node, so the paragraph must
// start with at least three characters of text.
void colour(LayoutFrame &lf, engine::Element *p, const QString &rgb)
{
    engine::Node *text = p->firstChild();
    lf.frame->lay_le->selection()->setPositions({text, 0}, {text, 3});
    FormatCommands *fc = lf.frame->Part<FormatCommands>();
    // This is the command's shared current format: ApplyFormatChange reads the fields set below
    // from it.
    ttrvstylerec &r = fc->CurrentFormat();
    r.CommandKind = KindText;
    r.CommandCode = QStringLiteral("xilsofc");
    r.ApplyFlag = true;
    r.ForeColor = rgb;
    fc->ApplyFormatChange();
    settle();
}

} // namespace

TEST(LayoutUndo, ARandomRunOfEditsUndosAndRedosReplaysExactly)
{
    LayoutFrame lf(numberedParagraphs(8));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    EXPECT_FALSE(lf.view->CanUndoLayout());
    // A fixed seed makes the sixty steps the same on every run, so a failure at step i can be
    // repeated.
    QRandomGenerator rng(4107);
    // undoTo and redoTo model the history. Each holds the layout text that an undo or a redo must
    // bring back, with the newest entry at the back.
    std::vector<QString> undoTo, redoTo;
    int colours = 0;
    for (int i = 0; i < 60; ++i) {
        const QString before = layoutText(lf);
        const engine::ElementList paras = lf.layoutDoc()->body()->getElementsByTagName(u"p");
        engine::Element *p = paras.at(int(rng.bounded(int(paras.size()))));
        const int messages = messageCount(f);
        switch (rng.bounded(5)) {
        case 0: // a format command
            // The counter rises, so every call gets a new colour: the first is 0x101010 + 0x30507
            // = "131517" and the second is "161A1E". A colour that is always new means the command
            // always changes the text, which the assertion below needs.
            colour(lf, p, QStringLiteral("%1").arg(0x101010 + ++colours * 0x30507, 6, 16, QLatin1Char('0')).toUpper());
            ASSERT_NE(layoutText(lf), before) << i;
            undoTo.push_back(before);
            // A new step drops whatever could be redone, so the model clears its redo list as
            // well.
            redoTo.clear();
            break;
        case 1: // a typed character
            f.lay_le->setFocus();
            // Offset 1 puts the caret after the first character, inside the text node.
            f.lay_le->selection()->setCaret(engine::DomPosition{p->firstChild(), 1});
            QTest::keyClick(f.lay_le, Qt::Key_Q);
            settle();
            ASSERT_NE(layoutText(lf), before) << i;
            undoTo.push_back(before);
            redoTo.clear();
            break;
        case 2:
        case 3: // undo, by the button or the key
            // Odd steps use the toolbar button and even steps use Ctrl+Z, so both routes are
            // checked against the same model.
            if (i % 2)
                lf.view->ltundo->click();
            else
                QTest::keyClick(f.lay_le, Qt::Key_Z, Qt::ControlModifier);
            settle();
            // With nothing to undo, the press must leave the text as it was and add no message.
            if (undoTo.empty()) {
                EXPECT_EQ(layoutText(lf), before) << i;
                EXPECT_EQ(messageCount(f), messages) << i;
            } else {
                EXPECT_EQ(layoutText(lf), undoTo.back()) << i;
                EXPECT_TRUE(lastMessage(f).contains(QStringLiteral("Undoing:"))) << i;
                // The state before this undo becomes the target of the next redo.
                redoTo.push_back(before);
                undoTo.pop_back();
            }
            break;
        case 4: // redo
            if (i % 2)
                lf.view->ltredo->click();
            else
                QTest::keyClick(f.lay_le, Qt::Key_Y, Qt::ControlModifier);
            settle();
            // With nothing to redo, the layout text must stay as it was.
            if (redoTo.empty()) {
                EXPECT_EQ(layoutText(lf), before) << i;
            } else {
                EXPECT_EQ(layoutText(lf), redoTo.back()) << i;
                undoTo.push_back(before);
                redoTo.pop_back();
            }
            break;
        }
        // After every step, both flags and both buttons' enabled states must match whether the
        // model's lists are empty.
        EXPECT_EQ(lf.view->CanUndoLayout(), !undoTo.empty()) << i;
        EXPECT_EQ(lf.view->CanRedoLayout(), !redoTo.empty()) << i;
        EXPECT_EQ(lf.view->ltundo->isEnabled(), !undoTo.empty()) << i;
        EXPECT_EQ(lf.view->ltredo->isEnabled(), !redoTo.empty()) << i;
    }
}

TEST(LayoutUndo, UndoAndRedoLayOutAsAFreshLayoutOfTheSameDocument)
{
    // Replays restyle and lay out only what they change: after every step
    // the layout editor's boxes are those a layout from scratch makes.
    LayoutFrame lf(numberedParagraphs(24));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    FormatCommands *fc = f.Part<FormatCommands>();
    QRandomGenerator rng(4111);
    int steps = 0;
    for (int i = 0; i < 40; ++i) {
        const engine::ElementList paras = lf.layoutDoc()->body()->getElementsByTagName(u"p");
        engine::Element *p = paras.at(int(rng.bounded(int(paras.size()))));
        switch (rng.bounded(5)) {
        case 0: // a text command: a class rule and a span
            colour(lf, p, QStringLiteral("%1").arg(0x203040 + i * 0x10203, 6, 16, QLatin1Char('0')).toUpper());
            ++steps;
            break;
        case 1: { // a block command that moves the lines below
            ttrvstylerec &r = fc->CurrentFormat();
            r.SelectedElement = p;
            // The line spacing is 1200, 1800 or 2400, so most block commands change the spacing
            // and move the lines below.
            r.LineSpacing = 1200 + int(rng.bounded(3)) * 600;
            r.CommandKind = KindBlock;
            r.CommandCode = QStringLiteral("xoalinespace");
            r.ApplyFlag = true;
            fc->ApplyFormatChange();
            settle();
            ++steps;
            break;
        }
        case 2:
        case 3:
            // An undo or redo with nothing to replay is still followed by the layout comparison
            // below.
            lf.view->ltundoClick();
            settle();
            break;
        case 4:
            lf.view->ltredoClick();
            settle();
            break;
        }
        engine::RenderedDocument *shown = f.lay_le->rendered();
        const QString incremental = engine::layout::dumpLayout(shown->layout());
        // A RenderedDocument built from scratch over the same document and viewport size is the
        // reference. Its dump must equal the shown editor's dump after every step.
        engine::RenderedDocument fresh(lf.layoutDoc(), shown->viewportSize());
        ASSERT_EQ(incremental.toStdString(), engine::layout::dumpLayout(fresh.layout()).toStdString()) << i;
    }
    // Under this seed more than ten edits must have happened, so the comparison covered real
    // replays and not only empty undos.
    EXPECT_GT(steps, 10);
}

TEST(LayoutUndo, StepsCarryTheirCaptionAndUndoRepaginates)
{
    LayoutFrame lf(numberedParagraphs(30));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    // This is the page count before the edit. The larger line spacing on the fourth paragraph must
    // add pages.
    const qsizetype pages = lf.state().Pages().size();
    FormatCommands *fc = f.Part<FormatCommands>();
    ttrvstylerec &r = fc->CurrentFormat();
    r.SelectedElement = lf.layoutDoc()->body()->getElementsByTagName(u"p").at(3);
    r.LineSpacing = 1500;
    r.CommandKind = KindBlock;
    r.CommandCode = QStringLiteral("xoalinespace");
    r.ApplyFlag = true;
    fc->ApplyFormatChange();
    settle();
    ASSERT_GT(lf.state().Pages().size(), pages);
    // The spy counts layoutUndoPlayed signals; one is expected for each undo or redo played.
    QSignalSpy refreshed(lf.view, &LayoutView::layoutUndoPlayed);
    lf.view->ltundoClick();
    // The message must end with "Undoing:" followed directly by the command's caption.
    EXPECT_TRUE(lastMessage(f).endsWith(QStringLiteral("Undoing:") + fc->LayoutUndoCaption()));
    EXPECT_EQ(lf.state().Pages().size(), pages);
    EXPECT_EQ(refreshed.count(), 1);
    lf.view->ltredoClick();
    EXPECT_GT(lf.state().Pages().size(), pages);
    EXPECT_EQ(refreshed.count(), 2);
    // The layout stays marked as modified after the redo.
    EXPECT_TRUE(f.Changes().LayoutModified());
}

TEST(LayoutUndo, ProgramWritesAreNotStepsAndEachVisitOrMarginEditorStartsAfresh)
{
    LayoutFrame lf(numberedParagraphs(80));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    // pagination, page numbers and the contents are the view's own writes
    EXPECT_FALSE(lf.view->CanUndoLayout());
    // Going to a page and renumbering both write to the document, yet neither may leave a step to
    // undo.
    lf.view->GoToPage(1);
    lf.view->UpdatePageNumbers();
    EXPECT_FALSE(lf.view->CanUndoLayout());

    const int messages = messageCount(f);
    QSignalSpy refreshed(lf.view, &LayoutView::layoutUndoPlayed);
    // Ctrl+Z with an empty history adds no message, but the signal still fires once.
    QTest::keyClick(f.lay_le, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(messageCount(f), messages);
    EXPECT_EQ(refreshed.count(), 1); // the palettes are read again all the same

    // Types a W at the start of the first paragraph and requires that a step now exists. Each
    // later check for an empty history therefore shows that something ended it.
    auto typeOne = [&] {
        engine::Element *p = lf.layoutDoc()->body()->getElementsByTagName(u"p").at(0);
        f.lay_le->setFocus();
        f.lay_le->selection()->setCaret(engine::DomPosition{p->firstChild(), 0});
        QTest::keyClick(f.lay_le, Qt::Key_W);
        settle();
        ASSERT_TRUE(lf.view->CanUndoLayout());
    };
    typeOne();
    // opening a margin editor ends the history, and so does closing it
    lf.view->ToggleMarginEditor(1);
    EXPECT_FALSE(lf.view->CanUndoLayout());
    EXPECT_FALSE(lf.view->ltundo->isEnabled());
    typeOne();
    lf.view->ToggleMarginEditor(1);
    EXPECT_FALSE(lf.view->CanUndoLayout());

    typeOne();
    // A round trip through the Compose page clears both undo and redo.
    lf.showCompose();
    lf.showLayout();
    EXPECT_FALSE(lf.view->CanUndoLayout());
    EXPECT_FALSE(lf.view->CanRedoLayout());

    // a save brings the layout in step and ends the history too
    typeOne();
    // The undo leaves a redo step, so the check after the save shows that the save clears redo as
    // well.
    lf.view->ltundoClick();
    ASSERT_TRUE(lf.view->CanRedoLayout());
    ASSERT_EQ(lf.life->Save(), SaveOutcome::Saved);
    EXPECT_FALSE(lf.view->CanUndoLayout());
    EXPECT_FALSE(lf.view->CanRedoLayout());
}
