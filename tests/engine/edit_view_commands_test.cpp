/*
 * Exercises the editing commands of an editable HtmlView: cut, copy and paste through the system
 * clipboard, select all and delete, undo and redo, commands reached by name or by number, and
 * commands added by a part. Most tests load a small HTML page, set the selection with selectText
 * or the selection object, run a command through execCommand or a key, and compare the body's HTML
 * or text. CommandTable::Registrations adds named commands for as long as it lives, and they cover
 * the engine's own commands of the same name. One test hands the undo history to the host, so the
 * editor records nothing until it is handed back.
 */
#include "EngineTestSupport.h"

#include "engine/dom/Document.h"
#include "engine/editing/CommandTable.h"
#include "engine/editing/Editor.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace mirevo::engine;

namespace {

void selectText(HtmlView &view, const QString &text)
{
    // Searches the whole body; an absent text fails the test and returns before anything is
    // selected.
    TextRange r(view.document(), view.document()->body(), &view);
    ASSERT_TRUE(r.findText(text)) << text.toStdString();
    r.select();
}

} // namespace

TEST(EditViewCommands, CutCopyAndPasteGoThroughTheClipboard)
{
    HtmlView view;
    view.setHtml(QStringLiteral("<p>one <b>bold</b> two</p><p contenteditable=false>locked</p>"));
    view.setEditable(true);
    // With only a caret there is nothing to copy.
    EXPECT_FALSE(view.queryCommandEnabled(QStringLiteral("copy")));  // a caret only
    selectText(view, QStringLiteral("bold"));
    EXPECT_TRUE(view.queryCommandEnabled(QStringLiteral("copy")));
    EXPECT_TRUE(view.queryCommandEnabled(QStringLiteral("cut")));
    ASSERT_TRUE(view.execCommand(QStringLiteral("Cut")));
    // The cut puts both plain text and HTML on the clipboard.
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), QStringLiteral("bold"));
    EXPECT_TRUE(mime->html().contains(QLatin1String("<b>bold</b>")));
    // Only the bold element is cut, so the blanks on both sides of it stay, giving two blanks
    // between "one" and "two".
    EXPECT_EQ(view.document()->body()->firstElementChild()->innerHTML(), QStringLiteral("one  two"));
    // pasted back at the end of the first paragraph, with its formatting
    selectText(view, QStringLiteral("two"));
    // Putting the caret at the selection's end places it after "two", at the paragraph's end.
    view.selection()->setCaret(view.selection()->end());
    EXPECT_TRUE(view.queryCommandEnabled(QStringLiteral("paste")));
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    // Ctrl+V pastes the HTML form, so the bold formatting comes back.
    EXPECT_EQ(view.document()->body()->firstElementChild()->innerHTML(), QStringLiteral("one  two<b>bold</b>"));
    // a read-only region can be copied, not cut
    selectText(view, QStringLiteral("locked"));
    EXPECT_TRUE(view.queryCommandEnabled(QStringLiteral("copy")));
    EXPECT_FALSE(view.queryCommandEnabled(QStringLiteral("cut")));
    // Cut is refused on the contenteditable=false paragraph and leaves it as it was.
    EXPECT_FALSE(view.execCommand(QStringLiteral("Cut")));
    EXPECT_EQ(view.document()->body()->children().back()->innerHTML(), QStringLiteral("locked"));
}

TEST(EditViewCommands, HtmlFromOtherProgramsIsMadeSafeOnPaste)
{
    HtmlView view;
    view.setHtml(QStringLiteral("<p>ab</p>"));
    view.setEditable(true);
    selectText(view, QStringLiteral("b"));
    // The clipboard takes ownership of the mime data set on it, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral(
        "<html><head><script>steal()</script><style>p{display:none}</style></head><body>x<!--StartFragment-->"
        "<a href=' java\tscript:evil()' onmouseover='evil()'>link</a><img src=\"vbscript:x\" style=\"width:expression(evil())\">"
        "<iframe src='http://example.com'></iframe><!--EndFragment-->y</body></html>"));
    mime->setText(QStringLiteral("link"));
    QGuiApplication::clipboard()->setMimeData(mime);
    ASSERT_TRUE(view.execCommand(QStringLiteral("Paste")));
    // Only the part between the fragment markers is pasted, without the head, the iframe, the
    // script-carrying attributes or the style; it replaces the selected "b".
    EXPECT_EQ(view.document()->body()->innerHTML(), QStringLiteral("<p>a<a>link</a><img></p>"));
    // plain text becomes paragraphs of the one the caret is in
    auto *text = new QMimeData;
    // The plain text has a CRLF between the two lines, which are to become two paragraphs.
    text->setText(QStringLiteral("first\r\nsecond"));
    QGuiApplication::clipboard()->setMimeData(text);
    // SelectAll first, so the paste replaces everything and both paragraphs come from the pasted
    // text.
    view.execCommand(QStringLiteral("SelectAll"));
    ASSERT_TRUE(view.execCommand(QStringLiteral("Paste")));
    EXPECT_EQ(view.document()->body()->innerText(), QStringLiteral("first\r\nsecond"));
    EXPECT_EQ(view.document()->getElementsByTagName(u"p").size(), 2);
}

TEST(EditViewCommands, SelectAllDeleteAndTheOldNumbers)
{
    HtmlView view;
    view.setHtml(QStringLiteral("<p>one</p><p>two <img src=x.png></p>"));
    view.setEditable(true);
    ASSERT_TRUE(view.editor()->execCommand(31));  // select all
    EXPECT_EQ(view.selection()->type(), QStringLiteral("Text"));
    // The range text joins paragraphs with CRLF and stands for the picture with U+FFFC, the object
    // replacement character.
    EXPECT_EQ(view.selection()->createRange().text(), QString::fromUtf8("one\r\ntwo \uFFFC"));
    ASSERT_TRUE(view.editor()->execCommand(17));  // delete
    EXPECT_EQ(view.selection()->type(), QStringLiteral("None"));
    EXPECT_EQ(view.document()->body()->innerText(), QString());
    // An unknown command number is refused with false.
    EXPECT_FALSE(view.editor()->execCommand(12345));
    // switches the callers set
    EXPECT_TRUE(view.execCommand(QStringLiteral("AtomicSelection"), true));
    EXPECT_TRUE(view.queryCommandState(QStringLiteral("AtomicSelection")));
    // execCommand returns true for a successful switch, even when it sets the switch to false.
    EXPECT_TRUE(view.execCommand(QStringLiteral("AutoUrlDetect"), false));
    EXPECT_FALSE(view.queryCommandState(QStringLiteral("AutoUrlDetect")));
    // typing a web address leaves it as text
    QTest::keyClicks(&view, QStringLiteral("www.example.com "));
    // With URL detection off, the typed address and blank make no link.
    EXPECT_TRUE(view.document()->getElementsByTagName(u"a").isEmpty());
}

TEST(EditViewCommands, SelectionClearDeletesAndEmptyOnlyUnselects)
{
    HtmlView view;
    view.setHtml(QStringLiteral("<p>keep this text</p>"));
    view.setEditable(true);
    QSignalSpy changed(&view, &HtmlView::selectionChanged);
    selectText(view, QStringLiteral("this "));
    // Selecting by range signals a selection change at least once.
    EXPECT_GE(changed.count(), 1);
    // empty() drops the selection and leaves the text as it was.
    view.selection()->empty();
    EXPECT_EQ(view.selection()->type(), QStringLiteral("None"));
    EXPECT_EQ(view.document()->body()->innerText(), QStringLiteral("keep this text"));
    selectText(view, QStringLiteral("this "));
    // clear() deletes the selected text, blank included.
    view.selection()->clear();
    EXPECT_EQ(view.document()->body()->innerText(), QStringLiteral("keep text"));
    // the caret services insert at the caret as one edit
    QSignalSpy edited(&view, &HtmlView::documentEdited);
    EXPECT_TRUE(view.caret()->insertText(QStringLiteral("the ")));
    EXPECT_EQ(view.document()->body()->innerText(), QStringLiteral("keep the text"));
    // The inserted text counts as one edit, so documentEdited fires once.
    EXPECT_EQ(edited.count(), 1);
    const QRect screen = view.caret()->screenRect();
    EXPECT_GT(screen.height(), 0);
    // The line info is read at the caret's display position; its baseline lies inside the line box
    // and the text has height.
    const LineInfo line = view.editor()->lineInfo(view.caret()->displayPointer());
    ASSERT_TRUE(line.valid);
    EXPECT_GT(line.baseline, line.lineTop);
    EXPECT_LE(line.baseline, line.lineTop + line.lineHeight);
    EXPECT_GT(line.textHeight, 0);
}

TEST(EditViewCommands, UndoAndRedoReplayWholeUserActions)
{
    HtmlView view;
    // The first paragraph runs right to left, so the actions below also work on right-to-left
    // text.
    view.setHtml(QStringLiteral("<p dir=rtl>one two</p><p>three</p>"));
    view.setEditable(true);
    const QString start = view.document()->body()->innerHTML();
    EXPECT_FALSE(view.queryCommandEnabled(QStringLiteral("undo")));
    selectText(view, QStringLiteral("two"));
    QStringList states{start};
    // Runs one user action and records the body's HTML after it, so states[i] is the document
    // after i actions.
    auto act = [&](auto &&f) {
        f();
        states << view.document()->body()->innerHTML();
    };
    act([&] { QTest::keyClicks(&view, QStringLiteral("2")); });
    act([&] { QTest::keyClick(&view, Qt::Key_Return); });
    act([&] { QTest::keyClick(&view, Qt::Key_Backspace); });
    act([&] { view.editor()->pasteHtml(QStringLiteral("<p>x</p><p>y</p>")); });
    // SelectAll and Delete are one entry here and one undo below takes back both.
    act([&] { view.execCommand(QStringLiteral("SelectAll")); view.execCommand(QStringLiteral("Delete")); });
    EXPECT_TRUE(view.queryCommandEnabled(QStringLiteral("undo")));
    EXPECT_FALSE(view.queryCommandEnabled(QStringLiteral("redo")));
    // each undo goes back one action, byte for byte
    for (int i = int(states.size()) - 2; i >= 0; --i) {
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(view.document()->body()->innerHTML(), states[i]) << "undo to state " << i;
    }
    // After the last undo nothing is left, and undo returns false.
    EXPECT_FALSE(view.editor()->undo());
    // the selection comes back with the text: "two" is selected again
    EXPECT_EQ(view.selection()->createRange().text(), QStringLiteral("two"));
    EXPECT_TRUE(view.queryCommandEnabled(QStringLiteral("redo")));
    // Redo walks forward through the same recorded states.
    for (int i = 1; i < states.size(); ++i) {
        QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(view.document()->body()->innerHTML(), states[i]) << "redo to state " << i;
    }
    // a new edit after an undo drops what could be redone
    view.editor()->undo();
    QTest::keyClicks(&view, QStringLiteral("n"));
    EXPECT_FALSE(view.queryCommandEnabled(QStringLiteral("redo")));
}

TEST(EditViewCommands, APartsCommandsAreReachableByNameWhileThePartLives)
{
    HtmlView view;
    view.setHtml(QStringLiteral("<p>text</p>"));
    view.setEditable(true);
    int ran = 0;
    QVariant given;
    {
        // Commands added through this object stay reachable only until the end of this block,
        // where it goes out of scope.
        CommandTable::Registrations part(view.commands());
        part.add(QStringLiteral("TestBold"), {.exec =
                                                  [&](const QVariant &v) {
                                                      ++ran;
                                                      given = v;
                                                      return true;
                                                  },
                                              .enabled = [&] { return ran < 2; },
                                              .state = [&] { return ran % 2 == 1; },
                                              .value = [&] { return QVariant(QStringLiteral("size %1").arg(ran)); }});
        // names match whatever their case
        EXPECT_TRUE(view.queryCommandEnabled(QStringLiteral("testbold")));
        EXPECT_FALSE(view.queryCommandState(QStringLiteral("TestBold")));
        // The value 7 given to execCommand reaches the exec callback unchanged.
        EXPECT_TRUE(view.execCommand(QStringLiteral("TESTBOLD"), 7));
        EXPECT_EQ(given, QVariant(7));
        EXPECT_TRUE(view.queryCommandState(QStringLiteral("TestBold")));
        EXPECT_EQ(view.queryCommandValue(QStringLiteral("TestBold")), QVariant(QStringLiteral("size 1")));
        // a part's command covers the engine's of the same name
        part.add(QStringLiteral("SelectAll"), {.exec = [&](const QVariant &) {
                                                   ++ran;
                                                   return true;
                                               }});
        EXPECT_TRUE(view.execCommand(QStringLiteral("SelectAll")));
        // The part's SelectAll ran instead of the engine's, so the selection is still empty.
        EXPECT_EQ(view.selection()->type(), QStringLiteral("None"));
        EXPECT_EQ(ran, 2);
        // Two runs now: TestBold once and the part's SelectAll once, so TestBold is disabled.
        EXPECT_FALSE(view.queryCommandEnabled(QStringLiteral("TestBold")));
    }
    // gone with the part, and the engine's own is back
    EXPECT_FALSE(view.execCommand(QStringLiteral("TestBold")));
    EXPECT_FALSE(view.queryCommandEnabled(QStringLiteral("TestBold")));
    // After removal the value query gives an invalid QVariant.
    EXPECT_FALSE(view.queryCommandValue(QStringLiteral("TestBold")).isValid());
    EXPECT_TRUE(view.execCommand(QStringLiteral("SelectAll")));
    EXPECT_EQ(view.selection()->type(), QStringLiteral("Text"));
    // The engine's own SelectAll does not touch ran.
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(CommandTable::nameOf(CommandId::AutoUrlDetect), QStringLiteral("AutoUrlDetect"));
    // Commands can also be reached by CommandId, through the editor.
    EXPECT_TRUE(view.editor()->execCommand(CommandId::AtomicSelection, true));
    EXPECT_TRUE(view.queryCommandState(QStringLiteral("AtomicSelection")));

    // a part may outlive the view
    auto *gone = new HtmlView;
    // The registrations are made against a view that is deleted before the Registrations object.
    CommandTable::Registrations late(gone->commands());
    late.add(QStringLiteral("Late"), {.exec = [](const QVariant &) { return true; }});
    delete gone;
    // Adding to the registrations after their view is deleted is still allowed.
    late.add(QStringLiteral("Later"), {});
}

TEST(EditViewCommands, AHostThatKeepsTheUndoHistoryGetsNoSecondOne)
{
    HtmlView view;
    view.setHtml(QStringLiteral("<p>ab</p>"));
    view.setEditable(true);
    // With the host keeping undo, the editor records no history for the typing below.
    view.editor()->setHostOwnsUndo(true);
    view.selection()->setCaret({view.document()->body()->firstElementChild()->firstChild(), 2});
    QTest::keyClicks(&view, QStringLiteral("cd"));
    EXPECT_EQ(view.document()->body()->innerHTML(), QStringLiteral("<p>abcd</p>"));
    EXPECT_FALSE(view.editor()->canUndo());
    EXPECT_FALSE(view.queryCommandEnabled(QStringLiteral("Undo")));
    // Ctrl+Z has nothing to undo, so the typed "cd" stays.
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.document()->body()->innerHTML(), QStringLiteral("<p>abcd</p>"));
    // handed back, the editor keeps its own from then on
    view.editor()->setHostOwnsUndo(false);
    // After the switch back, only edits made from then on are recorded.
    QTest::keyClicks(&view, QStringLiteral("e"));
    ASSERT_TRUE(view.editor()->canUndo());
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    // The undo removes only the "e", since the earlier typing was never recorded.
    EXPECT_EQ(view.document()->body()->innerHTML(), QStringLiteral("<p>abcd</p>"));
}
