/*
 * Drives the compose editor through a real frame and checks the HTML, undo history, command
 * buttons and part hooks that keys and calls produce. Each test builds a ComposeFixture. The
 * fixture loads a compose template into the frame's view and turns marker characters in the given
 * HTML into a caret or selection. Only after that does it start change tracking. Keys go to the
 * view as Qt events. pause() moves the fixture's fake clock 400 ms ahead and calls the tracker
 * tick, after which the tests expect pending typing as an undo step. Checks read the compose
 * root's inner HTML, the whole document, the undo captions and the last message-list line.
 */
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "FrameTestSupport.h"
#include "docframe/compose/UserInputTracker.h"
#include "engine/dom/Document.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

using namespace mirevo;
using engine::DomPosition;
using engine::Element;
using engine::Node;

namespace {

// A frame with the compose core over a compose document whose root holds
// `inner`. Markers in the text: "|" the caret, "[" and "]" a selection.
struct ComposeFixture {
    TQWDocFrm frame;
    // Set once in the constructor from the reference AddPart returns; every helper and test goes
    // through it to reach the editor.
    ComposeEditor *ed = nullptr;
    // Fake time in milliseconds that the input tracker reads through the clock installed below;
    // only pause() advances it, so idle time passes only when a test asks for it.
    qint64 now = 1'000'000;

    explicit ComposeFixture(const QString &inner, bool rtl = false)
    {
        CommonDataFolder = test::shareDir();
        // The tracker is a singleton that outlives the fixture and the lambda captures this, so
        // the destructor must put an empty clock back.
        UserInputTracker::instance()->setClock([this] { return now; });
        ed = &frame.AddPart<ComposeEditor>();
        // Direction is set before the HTML is loaded, so the frame already knows it when the
        // document is built.
        FrameStateTestAccess::setDirection(frame, rtl);
        frame.com_le->resize(600, 400);
        const QString dir = rtl ? QStringLiteral("rtl") : QStringLiteral("ltr");
        // The multi-argument arg() replaces %1 and %2 in one pass, so a percent sign inside the
        // test's inner HTML is not substituted again.
        frame.com_le->setHtml(QStringLiteral("<html><head><style id=mastercomposersheet>*[dir=ltr] {font-size: 11pt}\n"
                                             "*[dir=rtl] {font-family: \"Mirevo Thaana\"; font-size: 14pt}</style></head>"
                                             "<body><div id=qwd_comtmplt dir=%1>%2</div></body></html>")
                                  .arg(dir, inner));
        placeMarkers();
        // The markers' removal is no edit of the user's.
        ed->StartChangeTracking();
    }
    ~ComposeFixture() { UserInputTracker::instance()->setClock({}); }

    // Removes every "|", "[" and "]" from the root's text nodes and remembers where each stood.
    // The root must already hold the loaded HTML.
    void placeMarkers()
    {
        DomPosition caret, start, end;
        // Taking from the front and putting an element's children in front of the rest gives a
        // pre-order walk in document order.
        QList<Node *> stack{frame.ComposeRoot()};
        while (!stack.isEmpty()) {
            Node *n = stack.takeFirst();
            if (n->isText()) {
                QString data = n->asText()->data();
                for (int i = 0; i < data.size();) {
                    const QChar c = data.at(i);
                    // The recorded offset is the index in the already cleaned text. For "[ab]cd",
                    // "[" is removed at 0 (start 0), then "]" sits at index 2 (end 2), leaving
                    // "abcd" with the range covering "ab".
                    if (c == u'|' || c == u'[' || c == u']') {
                        data.remove(i, 1);
                        (c == u'|' ? caret : c == u'[' ? start : end) = DomPosition{n, i};
                        // i is not advanced after a removal, because the next character has moved
                        // into slot i; two markers in a row therefore get the same offset.
                        continue;
                    }
                    ++i;
                }
                // Text without markers is written back unchanged.
                n->asText()->setData(data);
            } else if (n->isElement()) {
                // Prepending keeps children ahead of later siblings. A later marker of the same
                // kind overwrites an earlier one.
                stack = n->childNodes() + stack;
            }
        }
        // A range needs both brackets. With only one of them, or none, the caret is used. With no
        // markers at all, the caret goes to offset 0 of the root.
        if (!start.isNull() && !end.isNull())
            frame.com_le->selection()->setRange(start, end);
        else if (!caret.isNull())
            frame.com_le->selection()->setCaret(caret);
        else
            frame.com_le->selection()->setCaret(DomPosition{frame.ComposeRoot(), 0});
    }

    // Plain characters, or {Name} with C- for Ctrl and S- for Shift.
    void keys(const QString &keys)
    {
        // A name missing from this table yields a default-constructed key.
        static const QHash<QString, Qt::Key> named = {
            {QStringLiteral("Enter"), Qt::Key_Return}, {QStringLiteral("BS"), Qt::Key_Backspace},
            {QStringLiteral("Tab"), Qt::Key_Tab},      {QStringLiteral("Right"), Qt::Key_Right},
            {QStringLiteral("F1"), Qt::Key_F1},        {QStringLiteral("F4"), Qt::Key_F4},
            {QStringLiteral("Esc"), Qt::Key_Escape},      {QStringLiteral("F5"), Qt::Key_F5},
            {QStringLiteral("F8"), Qt::Key_F8},        {QStringLiteral("F9"), Qt::Key_F9},
            {QStringLiteral("Z"), Qt::Key_Z},          {QStringLiteral("Y"), Qt::Key_Y},
            {QStringLiteral("W"), Qt::Key_W},          {QStringLiteral("Q"), Qt::Key_Q},
            {QStringLiteral("A"), Qt::Key_A},          {QStringLiteral("X"), Qt::Key_X},
            {QStringLiteral("C"), Qt::Key_C},          {QStringLiteral("V"), Qt::Key_V},
        };
        for (int i = 0; i < keys.size(); ++i) {
            // A plain character is sent as a press and a release with key code 0 and the character
            // as text, so the view handles it as typed text rather than as a named key.
            if (keys[i] != u'{') {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(keys[i]));
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(keys[i]));
                QApplication::sendEvent(frame.com_le, &press);
                QApplication::sendEvent(frame.com_le, &release);
                continue;
            }
            // A braced name runs from i to the next closing brace. i is set to that brace at the
            // end, and the loop's ++i steps past it.
            const int close = keys.indexOf(u'}', i);
            QString name = keys.mid(i + 1, close - i - 1);
            Qt::KeyboardModifiers mods;
            if (name.startsWith(u"C-")) {
                mods |= Qt::ControlModifier;
                name = name.mid(2);
            }
            // The C- prefix is checked before S-, so Ctrl and Shift together must be written C-S-.
            if (name.startsWith(u"S-")) {
                mods |= Qt::ShiftModifier;
                name = name.mid(2);
            }
            // Named keys go through QTest::keyClick, which sends both press and release with the
            // modifiers.
            QTest::keyClick(frame.com_le, named.value(name), mods);
            i = close;
        }
    }

    // 0.4 s without input, then the change tracker's tick.
    void pause()
    {
        // 400 ms past the last input is what the tests treat as a pause long enough for the tick
        // to close a step.
        now += 400;
        ed->Com_UndoTrackTimer();
    }

    QString root() const { return frame.ComposeRoot()->innerHTML(); }
    // The whole document, head and template included, for byte-for-byte comparisons. root() covers
    // only the compose root's contents.
    QString whole() const { return frame.com_le->document()->toHtml(); }
    QString lastMessage() const
    {
        // Empty when the message list has no items.
        return frame.QWDocMsgs->count() ? frame.QWDocMsgs->item(frame.QWDocMsgs->count() - 1)->text() : QString();
    }
};

} // namespace

// Table-driven checks of the resulting HTML and the last undo caption for each key sequence.
TEST(ComposeKeyMap, KeysGiveTheirHtmlAndUndoCaption)
{
    struct Case {
        const char *name;
        QString inner;
        QString keys;
        QString html;
        // For example, "F8 after a blank does nothing" expects an empty caption because no step is
        // recorded.
        QString caption; // of the last undo step; empty: no step
    };
    const Case cases[] = {
        {"typing", "<p dir=ltr>ab|</p>", "cd", "<p dir=\"ltr\">abcd</p>", "Typing cd"},
        {"first key, empty root", "", "x", "<p dir=\"ltr\" name=\"parablock\">x</p>", "Typing x"},
        {"Ctrl+W moves two words after the next", "<p dir=ltr>[one two ]three four</p>", "{C-W}",
         "<p dir=\"ltr\">three one two four</p>", "Move"},
        {"Ctrl+Q moves back a word", "<p dir=ltr>one [two ]three</p>", "{C-Q}", "<p dir=\"ltr\">two one three</p>", "Move"},
        {"Ctrl+W moves a sentence", "<p dir=ltr>[A b. ]C d. E f.</p>", "{C-W}", "<p dir=\"ltr\">C d. A b. E f.</p>", "Move"},
        {"F8 cycles forward", "<p dir=ltr>ca|</p>", "{F8}", "<p dir=\"ltr\">c\u00E0</p>", "Typing"},
        {"F9 cycles backward", "<p dir=ltr>ca|</p>", "{F9}", "<p dir=\"ltr\">c\u0105</p>", "Typing"},
        {"F8 after a blank does nothing", "<p dir=ltr>a |b</p>", "{F8}", "<p dir=\"ltr\">a b</p>", ""},
        {"typing into a picture cover is swallowed", "<div id=imagecover>|<img src=x.png></div>", "xy",
         "<div id=\"imagecover\"><img src=\"x.png\"></div>", ""},
        {"a caption takes typing", "<div id=imagecover><img src=x.png><div class=objectcaptions>Cap|</div></div>", "s",
         "<div id=\"imagecover\"><img src=\"x.png\"><div class=\"objectcaptions\">Caps</div></div>", "Typing s"},
        {"a DIV from the web takes typing", "<div class=post>ab|</div>", "c", "<div class=\"post\">abc</div>", "Typing c"},
        {"F5 and Ctrl+Enter change nothing", "<p dir=ltr>ab|</p>", "{F5}{C-Enter}", "<p dir=\"ltr\">ab</p>", ""},
        {"Tab is swallowed", "<p dir=ltr>ab|</p>", "{Tab}", "<p dir=\"ltr\">ab</p>", ""},
        {"Enter ends a step", "<p dir=ltr>ab|</p>", "x{Enter}c", "<p dir=\"ltr\">abx</p><p dir=\"ltr\">c</p>", "Typing xc"},
        {"Enter at a heading's end gives a paragraph", "<h2 dir=ltr>Title|</h2><p dir=ltr>next</p>", "{Enter}body",
         "<h2 dir=\"ltr\">Title</h2><p dir=\"ltr\" name=\"parablock\">body</p><p dir=\"ltr\">next</p>", "Typing body"},
        {"the paragraph after a heading keeps its direction", "<h1 dir=rtl>ab<b>cd|</b><br></h1>", "{Enter}",
         "<h1 dir=\"rtl\">ab<b>cd</b><br></h1><p dir=\"rtl\" name=\"parablock\"><br></p>", "Typing"},
        {"Enter inside a heading splits it", "<h3 dir=ltr>Ti|tle</h3>", "{Enter}",
         "<h3 dir=\"ltr\">Ti</h3><h3 dir=\"ltr\">tle</h3>", "Typing"},
        {"Ctrl+X cuts as a step", "<p dir=ltr>[ab]cd</p>", "{C-X}", "<p dir=\"ltr\">cd</p>", "Cut"},
        {"Ctrl+C then Ctrl+V pastes as a step", "<p dir=ltr>[ab]cd</p>", "{C-C}{Right}{C-V}",
         "<p dir=\"ltr\">ababcd</p>", "Paste"},
    };
    // Each case gets a fresh fixture, so no history or clock value carries over between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComposeFixture f(c.inner);
        // Remembering the document pointer checks that edits happen in place and never load a new
        // document.
        engine::Document *before = f.frame.com_le->document();
        f.keys(c.keys);
        f.pause();
        EXPECT_EQ(f.frame.com_le->document(), before);
        EXPECT_EQ(f.root(), c.html);
        const QStringList history = f.ed->UndoHistory();
        // An empty history compares as an empty string, matching cases that expect no step.
        EXPECT_EQ(history.isEmpty() ? QString() : history.last(), c.caption);
    }
}

// The first two typed characters in an empty right-to-left root create an rtl paragraph, and
// paragraph plus text form a single step. One Ctrl+Z therefore empties the root.
TEST(ComposeKeyMap, FirstKeyInAnEmptyRtlRootMakesAnRtlParagraphInOneStep)
{
    ComposeFixture f(QString(), true);
    f.keys(QStringLiteral("\u0780\u07A6"));
    f.pause();
    EXPECT_EQ(f.root(), QStringLiteral("<p dir=\"rtl\" name=\"parablock\">\u0780\u07A6</p>"));
    ASSERT_EQ(f.ed->UndoHistory().size(), 1);
    f.keys(QStringLiteral("{C-Z}"));
    EXPECT_EQ(f.root(), QString());
}

// "ab" is typed without a pause, so it is not yet a closed step when Ctrl+Z arrives. Undo still
// removes it and leaves the earlier "hello" step.
TEST(ComposeUndoInEditor, UndoAtOnceAfterAPauseLeavesTheEarlierStep)
{
    ComposeFixture f(QStringLiteral("<p dir=ltr>|</p>"));
    f.keys(QStringLiteral("hello"));
    f.pause();
    f.keys(QStringLiteral("ab"));
    f.keys(QStringLiteral("{C-Z}"));
    EXPECT_EQ(f.root(), QStringLiteral("<p dir=\"ltr\">hello</p>"));
    EXPECT_TRUE(f.lastMessage().endsWith(QStringLiteral("Undoing:Typing ab")));
}

// For each kind of edit, the sequence undo, redo, undo must reproduce the whole document's HTML
// exactly at every stage.
TEST(ComposeUndoInEditor, UndoAndRedoRestoreTheDocumentByteForByte)
{
    struct Case {
        const char *name;
        QString inner;
        std::function<void(ComposeFixture &)> edit;
    };
    const Case cases[] = {
        {"typing", "<p dir=ltr>x|y</p>", [](ComposeFixture &f) { f.keys(QStringLiteral("abc \u0780\u07A6")); }},
        {"Enter", "<p dir=ltr>ab|cd</p>", [](ComposeFixture &f) { f.keys(QStringLiteral("{Enter}")); }},
        {"pastit", "<p dir=ltr>ab|cd</p>",
         [](ComposeFixture &f) { f.ed->pastit(QStringLiteral("<b>bold</b> and <i>more</i>")); }},
        {"paste button", "<p dir=ltr>ab|cd</p>",
         [](ComposeFixture &f) {
             // QClipboard::setMimeData takes ownership of the object, so it is created with new
             // and not deleted here.
             auto *mime = new QMimeData;
             mime->setHtml(QStringLiteral("<span style=\"color: red\">red</span>"));
             mime->setText(QStringLiteral("red"));
             QGuiApplication::clipboard()->setMimeData(mime);
             // The paste button reads the clipboard just filled, so the HTML form is what the
             // editor can insert.
             f.ed->ctpasteClick();
         }},
        {"InsertPlainText", "<p dir=ltr>ab|cd</p>", [](ComposeFixture &f) { f.ed->InsertPlainText(QStringLiteral("<not html>")); }},
        {"Ctrl+W", "<p dir=ltr>[one ]two three</p><p dir=ltr>next</p>", [](ComposeFixture &f) { f.keys(QStringLiteral("{C-W}")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComposeFixture f(c.inner);
        const QString original = f.whole();
        c.edit(f);
        f.pause();
        const QString edited = f.whole();
        // Guards the later equalities: if the edit had changed nothing, undo and redo would
        // compare equal trivially.
        ASSERT_NE(edited, original);
        f.keys(QStringLiteral("{C-Z}"));
        EXPECT_EQ(f.whole(), original);
        // After an undo the redo button must be on, not only the editor's internal state.
        EXPECT_TRUE(f.frame.ctredo->isEnabled());
        f.keys(QStringLiteral("{C-Y}"));
        EXPECT_EQ(f.whole(), edited);
        f.keys(QStringLiteral("{C-Z}"));
        EXPECT_EQ(f.whole(), original);
    }
}

// After undoing the only step, each of three new edits must drop the redo entry, turn redo off and
// undo on.
TEST(ComposeUndoInEditor, ANewEditClearsRedo)
{
    // Backspace and Enter type no character; the buttons follow them too.
    for (const char *edit : {"x", "{BS}", "{Enter}"}) {
        SCOPED_TRACE(edit);
        ComposeFixture f(QStringLiteral("<p dir=ltr>ab|</p>"));
        f.keys(QStringLiteral("one"));
        f.pause();
        f.keys(QStringLiteral("{C-Z}"));
        ASSERT_TRUE(f.ed->CanRedoCompose());
        // With the one step undone, the undo button is off while redo is available.
        ASSERT_FALSE(f.frame.ctundo->isEnabled());
        f.keys(QString::fromLatin1(edit));
        EXPECT_FALSE(f.ed->CanRedoCompose());
        EXPECT_FALSE(f.frame.ctredo->isEnabled());
        EXPECT_TRUE(f.frame.ctundo->isEnabled());
        // Ctrl+Y after the new edit must leave the document exactly as it is.
        const QString now = f.whole();
        f.keys(QStringLiteral("{C-Y}"));
        EXPECT_EQ(f.whole(), now);
    }
}

// Enter closes the current step. The next step's caption still lists the characters typed before
// Enter, giving "Typing ab" and then "Typing abc".
TEST(ComposeUndoInEditor, EnterClosesAStepAndCaptionsKeepEarlierCharacters)
{
    ComposeFixture f(QStringLiteral("<p dir=ltr>|</p>"));
    f.keys(QStringLiteral("ab{Enter}c"));
    f.pause();
    EXPECT_EQ(f.ed->UndoHistory(), (QStringList{QStringLiteral("Typing ab"), QStringLiteral("Typing abc")}));
}

// A committed input-method string is collected as typed text before any pause, then becomes one
// step with that text as its caption.
TEST(ComposeUndoInEditor, InputMethodCommitsCountAsTyping)
{
    ComposeFixture f(QStringLiteral("<p dir=rtl>|</p>"), true);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u0784\u07A6"));
    QApplication::sendEvent(f.frame.com_le, &commit);
    EXPECT_EQ(f.ed->history().TypedSinceStep, QStringLiteral("\u0784\u07A6"));
    f.pause();
    EXPECT_EQ(f.ed->UndoHistory(), QStringList{QStringLiteral("Typing \u0784\u07A6")});
    EXPECT_EQ(f.root(), QStringLiteral("<p dir=\"rtl\">\u0784\u07A6</p>"));
}

TEST(ComposeModified, FollowsChangesSinceTheLastSave)
{
    // Modified starts false because tracking begins after the markers are removed.
    ComposeFixture f(QStringLiteral("<p dir=ltr>ab|</p>"));
    EXPECT_FALSE(f.frame.Modified());
    f.keys(QStringLiteral("c"));
    EXPECT_TRUE(f.frame.Modified());
    f.pause();

    // The lifecycle saves; a click is no change.
    FrameStateTestAccess::saved(f.frame);
    QTest::mouseClick(f.frame.com_le->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_FALSE(f.frame.Modified());
    EXPECT_FALSE(f.frame.Changes().ChangedSinceAutosave());
    // Undo still works after the save, and is a change.
    f.keys(QStringLiteral("{C-Z}"));
    EXPECT_EQ(f.root(), QStringLiteral("<p dir=\"ltr\">ab</p>"));
    EXPECT_TRUE(f.frame.Modified());
}

// A write into the root by program code, with no key pressed, still marks a freshly loaded
// document as modified.
TEST(ComposeModified, AProgramWriteOnAFreshDocumentCounts)
{
    ComposeFixture f(QStringLiteral("<p dir=ltr>ab</p>"));
    f.frame.ComposeRoot()->setInnerHTML(QStringLiteral("<p dir=ltr>from a pane</p>"));
    EXPECT_TRUE(f.frame.Modified());
}

// Event-handler attributes, script elements and script URLs must not survive a paste, while the
// visible text does. The checks are case-insensitive substring checks over the root.
TEST(ComposeInsertion, PastedHtmlIsMadeSafe)
{
    ComposeFixture f(QStringLiteral("<p dir=ltr>|</p>"));
    f.ed->pastit(QStringLiteral("<span onclick=\"steal()\">hi</span><script>bad()</script>"
                                "<a href=\"javascript:alert(1)\">link</a>"));
    const QString html = f.root();
    EXPECT_TRUE(html.contains(QStringLiteral("hi")));
    EXPECT_FALSE(html.contains(QStringLiteral("onclick"), Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(QStringLiteral("script"), Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(QStringLiteral("javascript"), Qt::CaseInsensitive));
}

// The view's refresh must keep the same document and the typed, unsaved "c".
TEST(ComposeCommands, RefreshNeverReloadsAndEmptyUndoDoesNothing)
{
    ComposeFixture f(QStringLiteral("<p dir=ltr>ab|</p>"));
    engine::Document *doc = f.frame.com_le->document();
    f.keys(QStringLiteral("c"));
    f.frame.com_le->refresh();
    EXPECT_EQ(f.frame.com_le->document(), doc);
    EXPECT_EQ(f.root(), QStringLiteral("<p dir=\"ltr\">abc</p>"));

    // A second fixture installs its own clock in the tracker. The first is not timed after this
    // point.
    ComposeFixture empty(QStringLiteral("<p dir=ltr>ab|</p>"));
    // With an empty history, the buttons must be off and Ctrl+Z followed by Ctrl+Y must leave the
    // document unchanged.
    empty.ed->UpdateCommandStates();
    EXPECT_FALSE(empty.frame.ctundo->isEnabled());
    EXPECT_FALSE(empty.frame.ctredo->isEnabled());
    const QString before = empty.whole();
    empty.keys(QStringLiteral("{C-Z}{C-Y}"));
    EXPECT_EQ(empty.whole(), before);
}

// Ctrl+W with only a caret leaves the text as it is and asks for a selection in the message list.
TEST(ComposeCommands, MoveWithNothingSelectedAsksForASelection)
{
    ComposeFixture f(QStringLiteral("<p dir=ltr>one |two</p>"));
    f.keys(QStringLiteral("{C-W}"));
    EXPECT_EQ(f.root(), QStringLiteral("<p dir=\"ltr\">one two</p>"));
    EXPECT_TRUE(f.lastMessage().endsWith(QStringLiteral("Select the text to move")));
}

TEST(ComposeInsertion, UndoAndRedoOfAnInsertionPutTheCaretBack)
{
    ComposeFixture f(QStringLiteral("<p dir=ltr>ab|cd</p>"));
    f.ed->InsertPlainText(QStringLiteral("XY"));
    f.pause();
    // Text before the caret in its text node. In "abXYcd", offset 4 gives "abXY". It is empty when
    // the focus is not inside text.
    auto caretText = [&f] {
        const DomPosition at = f.frame.com_le->selection()->focus();
        return at.isInText() ? at.text()->data().left(at.offset) : QString();
    };
    // After insertion the caret sits right after the inserted text; undo returns it to offset 2,
    // and redo puts it back after "XY".
    EXPECT_EQ(caretText(), QStringLiteral("abXY"));
    f.keys(QStringLiteral("{C-Z}"));
    EXPECT_EQ(caretText(), QStringLiteral("ab"));
    f.keys(QStringLiteral("{C-Y}"));
    EXPECT_EQ(caretText(), QStringLiteral("abXY"));
}

TEST(ComposeCommands, ContextMenuItemsRunByTheirTags)
{
    ComposeFixture f(QStringLiteral("<p dir=ltr>some text|</p>"));
    // Finds a context-menu action by the integer tag in its data; returns null when no action
    // carries the tag.
    auto item = [&f](int tag) {
        for (QAction *a : f.ed->cntxmnu()->actions())
            if (a->data().toInt() == tag)
                return a;
        return static_cast<QAction *>(nullptr);
    };
    ASSERT_TRUE(item(ComposeEditor::TagSelectAll) && item(ComposeEditor::TagDelete));
    f.ed->ProcessCntxMnu(item(ComposeEditor::TagSelectAll));
    EXPECT_EQ(f.frame.com_le->selection()->createRange().text(), QStringLiteral("some text"));
    f.ed->ProcessCntxMnu(item(ComposeEditor::TagDelete));
    EXPECT_FALSE(f.root().contains(QStringLiteral("some")));

    // An object that is not one of the menu's actions ends in the fallback message instead of a
    // command.
    QObject stranger;
    f.ed->ProcessCntxMnu(&stranger);
    EXPECT_TRUE(f.lastMessage().endsWith(QStringLiteral("Hm, thats strange?!")));
}

// Also checks that a select-all followed by Backspace keeps the template div.
TEST(ComposeCommands, WritingAlwaysLandsInTheComposeRoot)
{
    // A click below an empty paragraph, and a select-all, would reach the
    // body around the root: typing and deleting stay inside it.
    ComposeFixture f(QStringLiteral("<p dir=ltr></p>"));
    // The view is shown so the mouse click hits real layout, far below the empty paragraph.
    f.frame.com_le->show();
    QTest::mouseClick(f.frame.com_le->viewport(), Qt::LeftButton, {}, QPoint(400, 300));
    f.keys(QStringLiteral("Hi"));
    EXPECT_EQ(f.root(), QStringLiteral("<p dir=\"ltr\">Hi</p>"));

    f.keys(QStringLiteral("{C-A}"));
    f.keys(QStringLiteral("{BS}"));
    ASSERT_NE(f.frame.com_le->document()->getElementById(u"qwd_comtmplt"), nullptr);
    f.keys(QStringLiteral("x"));
    EXPECT_TRUE(f.root().contains(QStringLiteral("x")));
    // If typing had landed in the body outside the root, the body's HTML would begin with "x".
    EXPECT_FALSE(f.frame.com_le->document()->body()->innerHTML().startsWith(QStringLiteral("x")));
}

// Each key must reach its hook on the editor and leave the root untouched.
TEST(ComposeKeyMap, KeysReachTheOtherPartsThroughTheirHooks)
{
    struct Case {
        const char *name;
        QString inner;
        QString keys;
        QString heard;
    };
    const Case cases[] = {
        {"F1 help", "<p dir=ltr>ab|</p>", "{F1}", "help"},
        {"F4 adds to clips", "<p dir=ltr>[ab]</p>", "{F4}", "clips"},
        {"F5 and Ctrl+Enter insert a clip", "<p dir=ltr>ab|</p>", "{F5}{C-Enter}", "clip clip"},
        {"Tab and Shift+Tab change the list level", "<p dir=ltr>ab|</p>", "{Tab}{S-Tab}", "level0 level1"},
        {"Enter in a list item", "<div id=listcover><p listitem=1 dir=ltr>ab|</p></div>", "{Enter}", "listenter"},
        {"Esc leaves full screen", "<p dir=ltr>ab|</p>", "{Esc}", "leave"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComposeFixture f(c.inner);
        QStringList heard;
        // Full screen is turned on so Esc has a state to leave.
        f.frame.SetFullScreen(true);
        f.ed->hooks.ShowHelpContents = [&] { heard << QStringLiteral("help"); };
        f.ed->hooks.AddSelectionToClips = [&] { heard << QStringLiteral("clips"); };
        f.ed->hooks.InsertClipByShortcut = [&] { heard << QStringLiteral("clip"); };
        // The argument is printed as 0 or 1, so Tab followed by Shift+Tab is heard as "level0
        // level1".
        f.ed->hooks.ChangeListLevel = [&](bool shift) { heard << QStringLiteral("level%1").arg(int(shift)); };
        f.ed->hooks.HandleListEnter = [&](Element *item) {
            // The hook records whether the element it received carries the listitem attribute of
            // the paragraph holding the caret.
            heard << (item->hasAttribute(u"listitem") ? QStringLiteral("listenter") : QStringLiteral("wrong item"));
            return false;
        };
        f.ed->hooks.LeaveFullScreen = [&] { heard << QStringLiteral("leave"); };
        const QString before = f.root();
        f.keys(c.keys);
        EXPECT_EQ(heard.join(QLatin1Char(' ')), c.heard);
        EXPECT_EQ(f.root(), before); // every one of these keys is swallowed
    }
}

// A mouse-down on a picture selects it, and one on the root clears the selection. A context-menu
// event passes its screen position to the spell-menu hook, and preHandle returns false for it.
TEST(ComposeKeyMap, PicturePressAndContextMenuReachTheirParts)
{
    ComposeFixture f(QStringLiteral("<p dir=ltr>ab|<img src=x.png width=40 height=40></p>"));
    f.frame.com_le->show();
    Element *img = f.frame.com_le->document()->getElementsByTagName(u"img").front();
    engine::EditorEvent press;
    press.type = engine::EditorEvent::MouseDown;
    press.srcElement = img;
    // Events are passed straight to postNotify, without real mouse input.
    f.ed->postNotify(press);
    EXPECT_EQ(f.frame.Selection().SelectedPicture(), img);
    press.srcElement = f.frame.ComposeRoot();
    f.ed->postNotify(press);
    EXPECT_EQ(f.frame.Selection().SelectedPicture(), nullptr);

    QPoint spellAt;
    f.ed->hooks.BuildSpellMenu = [&](const QPoint &at) { spellAt = at; };
    engine::EditorEvent menu;
    menu.type = engine::EditorEvent::ContextMenu;
    menu.screenPos = QPoint(123, 45);
    // The expected false return is checked together with the recorded position.
    EXPECT_FALSE(f.ed->preHandle(menu));
    EXPECT_EQ(spellAt, QPoint(123, 45));
}

// For each caret context, checks the expected heading kind, direction and last one or two words
// before the caret, then how the table button follows whether it is wired.
TEST(ComposeCommands, CaretQueriesForTheOtherParts)
{
    struct Case {
        QString inner;
        int heading;
        bool rtl;
        const char *lastWord;
        const char *lastTwo;
    };
    const Case cases[] = {
        {"<h2 dir=ltr>one two three|</h2>", 2, false, "three", "two three"},
        {"<p dir=rtl>\u0780\u07A6 \u0784\u07A6|</p>", 7, true, "\u0784\u07A6", "\u0780\u07A6 \u0784\u07A6"},
        {"<cite dir=ltr>Author|</cite>", 5, false, "Author", "Author"},
        {"<p id=bibliograph dir=ltr>Ref|</p>", 6, false, "Ref", "Ref"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inner.toStdString());
        ComposeFixture f(c.inner);
        // Each case pairs its markup with the kind value the editor is expected to report.
        EXPECT_EQ(f.ed->CaretHeadingKind(), c.heading);
        EXPECT_EQ(f.ed->CaretIsRtl(), c.rtl);
        EXPECT_EQ(f.ed->LastWordBeforeCaret(), QString::fromUtf8(c.lastWord));
        EXPECT_EQ(f.ed->LastTwoWordsBeforeCaret(), QString::fromUtf8(c.lastTwo));
        // A button no part has given an action stays off; once given one,
        // it follows the caret into the compose root.
        f.ed->UpdateCommandStates();
        EXPECT_FALSE(f.frame.cttable->isEnabled());
        // Marking the button as wired is what lets UpdateCommandStates enable it.
        TQWDocFrm::MarkButtonWired(f.frame.cttable);
        f.ed->UpdateCommandStates();
        EXPECT_TRUE(f.frame.cttable->isEnabled());
    }
}

// Copy and cut turn on once Ctrl+Shift+Right selects a word. processEvents runs before each check
// so any queued button update has happened.
TEST(ComposeCommands, CutAndCopyFollowASelectionMadeByKeys)
{
    ComposeFixture f(QStringLiteral("<p dir=ltr>|one two</p>"));
    QApplication::processEvents();
    EXPECT_FALSE(f.frame.ctcopy->isEnabled());
    QTest::keyClick(f.frame.com_le, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(f.frame.ctcopy->isEnabled());
    EXPECT_TRUE(f.frame.ctcut->isEnabled());
}
