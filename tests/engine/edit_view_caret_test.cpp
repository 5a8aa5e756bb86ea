/*
 * Drives an editable HtmlView with simulated keys, mouse clicks, input-method and context-menu
 * events, then checks where the caret lands, what is selected, what the document's HTML becomes
 * and which pixels get painted. EditView wraps a body fragment in a page, makes it editable and
 * shows it. caretIndex turns the caret's focus into a flat index through a fresh TextFlow over the
 * body. RecordingHooks is installed on a view to log every event the editor offers before
 * handling, after handling and as an accelerator, and to veto the ones its predicate picks. The
 * last tests check TextFlow::mayChange directly and then show that word steps follow the changes
 * it reports.
 */
#include "EngineTestSupport.h"

#include "engine/dom/Document.h"
#include "engine/editing/Editor.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextFlow.h"
#include "engine/editing/TextRange.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QPainter>
#include <QTest>
#include <QTextBoundaryFinder>

using namespace mirevo::engine;

namespace {

const QString kThaana = QString::fromUtf8("\u078b\u07a8\u0788\u07ac\u0780\u07a8");  // dhivehi, marks on each letter

// Flat index of the caret in the body's text.
int caretIndex(HtmlView &view)
{
    // A fresh TextFlow is built on each call, so the index reflects the document as it is after
    // the last key.
    TextFlow flow(view.document()->body());
    return flow.indexOf(view.selection()->focus());
}

// Owns the view by value, so it lives exactly as long as the helper and each test builds its own.
struct EditView
{
    HtmlView view;
    explicit EditView(const QString &body, int width = 500)
    {
        view.resize(width, 300);
        // The body names a font list, so Thaana and Latin text are laid out with a named face
        // before a fallback.
        view.setHtml(QStringLiteral("<html><body style='font-family:\"Mirevo Thaana\",\"DejaVu Sans\"'>") + body
                     + QStringLiteral("</body></html>"));
        // Editing is switched on after the HTML is set, so it applies to the loaded document.
        view.setEditable(true);
        view.show();
    }
};

// Records every hook call; vetoes what it is told to.
class RecordingHooks : public EditorHooks
{
public:
    // pre holds every event offered before handling, post every event reported after handling, and
    // accel every event passed to translateAccelerator, each in arrival order.
    QList<EditorEvent> pre, post, accel;
    // Left empty, nothing is vetoed.
    std::function<bool(const EditorEvent &)> veto;
    bool preHandle(EditorEvent &e) override
    {
        pre << e;
        // Returning false is the veto: with no predicate set, or one that returns false, the event
        // goes on.
        return !(veto && veto(e));
    }
    void postNotify(const EditorEvent &e) override { post << e; }
    bool translateAccelerator(EditorEvent &e) override
    {
        accel << e;
        // Always reports the accelerator as taken.
        return true;
    }
    // Keeps only the KeyPress codes, in order, so the key-down and key-up events that come with a
    // key do not show up in the list.
    QList<int> pressCodes() const
    {
        QList<int> out;
        for (const auto &e : pre)
            if (e.type == EditorEvent::KeyPress)
                out << e.keyCode;
        return out;
    }
};

} // namespace

TEST(EditViewCaret, LogicalMovementInAnRtlParagraphVisitsEachPositionOnce)
{
    EditView v(QStringLiteral("<p dir=rtl>") + kThaana + QStringLiteral(" English run ") + kThaana + QStringLiteral("</p>"));
    TextFlow flow(v.view.document()->body());
    const QString text = flow.text();
    // every grapheme boundary, in text order
    QList<int> expected;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at 0 and toNextBoundary returns -1 after the last boundary, so the list
    // holds 0, every grapheme boundary and the text's end.
    for (qsizetype p = 0; p >= 0; p = f.toNextBoundary())
        expected << int(p);
    // Starting at index 0, the first visited position equals the first expected boundary.
    v.view.selection()->setCaret(flow.position(0));
    QList<int> visited{caretIndex(v.view)};
    // in a right-to-left paragraph the left arrow goes forward in text order
    for (int i = 0; i < text.size() + 3; ++i) {
        QTest::keyClick(&v.view, Qt::Key_Left);
        // The caret stops moving at the text's end; a repeated index ends the walk rather than
        // being recorded twice.
        if (caretIndex(v.view) == visited.back())
            break;
        visited << caretIndex(v.view);
    }
    EXPECT_EQ(visited, expected);
    // and back again with the right arrow
    QList<int> back{caretIndex(v.view)};
    // The right-arrow walk starts at the end, where the left-arrow walk stopped.
    for (int i = 0; i < text.size() + 3; ++i) {
        QTest::keyClick(&v.view, Qt::Key_Right);
        if (caretIndex(v.view) == back.back())
            break;
        back << caretIndex(v.view);
    }
    // The walk went from the end to the start, so it is reversed before comparing with the
    // boundaries in text order.
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, expected);
}

TEST(EditViewCaret, VisualMovementGoesAcrossTheScreenOneWay)
{
    EditView v(QStringLiteral("<p dir=rtl>") + kThaana + QStringLiteral(" English run ") + kThaana + QStringLiteral("</p>"));
    // Visual movement is switched on, so the left arrow always goes left on screen, whatever the
    // direction of the run under the caret.
    v.view.editor()->setVisualMovement(true);
    TextFlow flow(v.view.document()->body());
    v.view.selection()->setCaret(flow.position(0));  // the right edge of the line
    qreal x = v.view.caret()->rect().x();
    // Indexes already seen detect the end: a key that brings no new position ends the walk.
    QSet<int> seen{caretIndex(v.view)};
    int steps = 0;
    // 60 steps are more than the text has positions, so the loop ends on the repeat check rather
    // than on the count.
    for (; steps < 60; ++steps) {
        QTest::keyClick(&v.view, Qt::Key_Left);
        const qreal nx = v.view.caret()->rect().x();
        if (seen.contains(caretIndex(v.view)))
            break;
        seen << caretIndex(v.view);
        // Each step may not move right by more than half a pixel; the trace names the step and
        // index that broke it.
        EXPECT_LE(nx, x + 0.5) << "step " << steps << " index " << caretIndex(v.view);
        x = nx;
    }
    // it went all the way to the far left (the text's end), through every
    // position but none between a letter and its mark
    const int length = int(flow.text().size());
    EXPECT_EQ(caretIndex(v.view), length);
    int marks = 0;
    for (QChar c : flow.text())
        marks += c.isMark();
    // Positions 0 to length are length + 1 places; one is left out for each mark, since the caret
    // never stands between a letter and its mark.
    EXPECT_EQ(seen.size(), length + 1 - marks);
}

TEST(EditViewCaret, ACaretAfterBlanksTypedAtAParagraphsEndIsDrawnAfterThem)
{
    // The layout leaves a paragraph's trailing blanks out; the caret after
    // them still stands after the text, a blank's width further on per blank.
    const struct {
        const char *name;
        QString dir, text;
    } cases[] = {
        {"left to right", QStringLiteral("ltr"), QStringLiteral("over the")},
        {"right to left", QStringLiteral("rtl"), kThaana + u' ' + kThaana},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a paragraph holding only "x", which is selected and then replaced
        // by the first typed character.
        EditView v(QStringLiteral("<p dir=%1>x</p>").arg(c.dir));
        TextRange r(v.view.document(), v.view.document()->body(), &v.view);
        r.findText(QStringLiteral("x"));
        r.select();
        auto type = [&](const QString &text) {
            for (const QChar ch : text) {
                // The key code is 0 and only the text is given, so characters with no Qt key, such
                // as the Thaana letters, can be typed one by one.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(&v.view, &press);
            }
        };
        type(c.text);
        const qreal afterText = v.view.caret()->rect().x();
        type(QStringLiteral(" "));
        const qreal afterOne = v.view.caret()->rect().x();
        type(QStringLiteral(" "));
        const qreal afterTwo = v.view.caret()->rect().x();
        // In a right-to-left paragraph the caret moves left as text is added, so the differences
        // are negated to make both cases expect a positive step.
        const qreal sign = c.dir == u"rtl" ? -1 : 1;
        EXPECT_GT(sign * (afterOne - afterText), 1) << afterText << " " << afterOne;
        EXPECT_GT(sign * (afterTwo - afterOne), 1) << afterOne << " " << afterTwo;
        // Both blanks move the caret by the same width, within a pixel.
        EXPECT_NEAR(afterTwo - afterOne, afterOne - afterText, 1);
        // Typing goes on where the caret shows.
        type(QStringLiteral("a"));
        // The selected "x" was replaced, so the body holds the typed text, the two blanks and the
        // "a", with nothing dropped at the line's end.
        EXPECT_EQ(v.view.document()->body()->textContent(), c.text + QStringLiteral("  a"));
    }
}

TEST(EditViewCaret, UpAndDownKeepTheColumnAndHomeEndStayOnTheLine)
{
    EditView v(QStringLiteral("<p>first line here</p><p>x</p><p>third line is longer</p>"));
    TextRange r(v.view.document(), v.view.document()->body(), &v.view);
    r.findText(QStringLiteral("here"));
    v.view.selection()->setCaret(r.start());
    const qreal x0 = v.view.caret()->rect().x();
    // From the end of "here" the caret goes to the one-letter paragraph, which is shorter than the
    // column, so it lands at that paragraph's end.
    QTest::keyClick(&v.view, Qt::Key_Down);  // the short line: its end
    EXPECT_EQ(v.view.selection()->focus().node->parentElement()->textContent(), QStringLiteral("x"));
    QTest::keyClick(&v.view, Qt::Key_Down);  // back under the first column
    // The third line has different letters under the column, so the nearest boundary may be up to
    // 8 pixels off.
    EXPECT_NEAR(v.view.caret()->rect().x(), x0, 8);
    QTest::keyClick(&v.view, Qt::Key_Up);
    QTest::keyClick(&v.view, Qt::Key_Up);
    // Back on the first line, the remembered column gives the same place to within a pixel.
    EXPECT_NEAR(v.view.caret()->rect().x(), x0, 1);
    QTest::keyClick(&v.view, Qt::Key_End);
    // End stays on the first line, whose text "first line here" is 15 characters long.
    EXPECT_EQ(caretIndex(v.view), 15);
    QTest::keyClick(&v.view, Qt::Key_Home, Qt::ShiftModifier);
    // Shift+Home stretches the selection from the line's end back to its start, so the whole first
    // line is selected.
    EXPECT_EQ(v.view.selection()->type(), QStringLiteral("Text"));
    EXPECT_EQ(v.view.selection()->createRange().text(), QStringLiteral("first line here"));
    QTest::keyClick(&v.view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v.view.selection()->type(), QStringLiteral("None"));
    // The expected 38 equals 15 + 1 + 1 + 1 + 20, the three paragraphs' lengths with one index for
    // each break between them.
    EXPECT_EQ(caretIndex(v.view), 38);
    QTest::keyClick(&v.view, Qt::Key_Left, Qt::ControlModifier);
    // Ctrl+Left steps back to the start of the last word; "longer" is 6 characters, so 38 - 6 =
    // 32.
    EXPECT_EQ(caretIndex(v.view), 32);  // the start of "longer"
}

TEST(EditViewCaret, HooksSeeEveryKeyAndAVetoSwallowsIt)
{
    EditView v(QStringLiteral("<p>ab</p>"));
    RecordingHooks hooks;
    // Only the press of 'x' is vetoed, so that character is never inserted while its key-down and
    // key-up still go through.
    hooks.veto = [](const EditorEvent &e) { return e.type == EditorEvent::KeyPress && e.keyCode == 'x'; };
    v.view.setEditorHooks(&hooks);
    TextFlow flow(v.view.document()->body());
    v.view.selection()->setCaret(flow.position(2));
    QTest::keyClicks(&v.view, QStringLiteral("cxd"));
    EXPECT_EQ(v.view.document()->body()->innerHTML(), QStringLiteral("<p>abcd</p>"));
    // The vetoed press is still recorded by preHandle, which records before asking the predicate.
    EXPECT_EQ(hooks.pressCodes(), (QList<int>{'c', 'x', 'd'}));
    // the vetoed press has no after-notification
    int postPresses = 0;
    for (const auto &e : hooks.post)
        postPresses += e.type == EditorEvent::KeyPress;
    EXPECT_EQ(postPresses, 2);
    // key codes as the old platform gave them
    hooks.pre.clear();
    hooks.accel.clear();
    QTest::keyClick(&v.view, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(&v.view, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&v.view, Qt::Key_F8);
    // Ctrl's own key down first (17), then W's
    ASSERT_GE(hooks.pre.size(), 5);
    EXPECT_EQ(hooks.pre[0].keyCode, 17);
    EXPECT_EQ(hooks.pre[1].type, EditorEvent::KeyDown);
    EXPECT_EQ(hooks.pre[1].keyCode, 87);
    EXPECT_TRUE(hooks.pre[1].ctrl);
    EXPECT_EQ(hooks.pressCodes(), (QList<int>{23, 10}));
    // The last accelerator event comes from F8.
    EXPECT_EQ(hooks.accel.back().keyCode, 119);
    // srcElement is the element holding the caret, here the only paragraph.
    EXPECT_EQ(hooks.pre.back().srcElement->tagName(), QStringLiteral("P"));
    // None of the control keys or F8 changed the text.
    EXPECT_EQ(v.view.document()->body()->innerHTML(), QStringLiteral("<p>abcd</p>"));
    // a vetoed key down stops the key before anything happens
    hooks.veto = [](const EditorEvent &e) { return e.type == EditorEvent::KeyDown && e.keyCode == 8; };
    QTest::keyClick(&v.view, Qt::Key_Backspace);
    EXPECT_EQ(v.view.document()->body()->innerHTML(), QStringLiteral("<p>abcd</p>"));
    // a keyboard layout change, and a context menu the hook takes over
    hooks.pre.clear();
    QEvent layout(QEvent::KeyboardLayoutChange);
    QCoreApplication::sendEvent(&v.view, &layout);
    ASSERT_EQ(hooks.pre.size(), 1);
    EXPECT_EQ(hooks.pre[0].type, EditorEvent::InputLanguageChange);
    hooks.veto = [](const EditorEvent &e) { return e.type == EditorEvent::ContextMenu; };
    QSignalSpy menu(&v.view, &HtmlView::contextMenuRequested);
    // The first point is the widget-relative position and the second the global one; the hook
    // receives them as clientPos and screenPos.
    QContextMenuEvent cm(QContextMenuEvent::Mouse, QPoint(20, 15), QPoint(320, 215));
    QCoreApplication::sendEvent(v.view.viewport(), &cm);
    EXPECT_EQ(hooks.pre.back().type, EditorEvent::ContextMenu);
    EXPECT_EQ(hooks.pre.back().screenPos, QPoint(320, 215));
    EXPECT_EQ(hooks.pre.back().clientPos, QPoint(20, 15));
    // The vetoed context menu never reaches the view's own signal.
    EXPECT_EQ(menu.count(), 0);
    // hooks was declared after the view, so it is destroyed first; unhooking here keeps the view
    // from holding a pointer to a destroyed object.
    v.view.setEditorHooks(nullptr);
}

// A caret below a line taller than an int holds gives the hooks a point
// at the int range's end, not one wrapped round to a negative place.
TEST(EditViewCaret, HooksGetAPositivePointForACaretPastTheIntRange)
{
    // The line height is far beyond what an int can hold, so the second paragraph lies below the
    // int range.
    EditView v(QStringLiteral("<p style='line-height:99999999999'>tall</p><p>ab</p>"));
    RecordingHooks hooks;
    v.view.setEditorHooks(&hooks);
    TextFlow flow(v.view.document()->body());
    // The caret is put at the flow's end, in the paragraph below the tall line.
    v.view.selection()->setCaret(flow.position(flow.length()));
    QTest::keyClick(&v.view, Qt::Key_C);
    ASSERT_FALSE(hooks.pre.isEmpty());
    for (const EditorEvent &e : hooks.pre)
        EXPECT_GT(e.clientPos.y(), 1000000) << int(e.type);
    v.view.setEditorHooks(nullptr);
}

TEST(EditViewCaret, InputMethodCommitsCountAsKeyPressesAndPreeditShowsAtTheCaret)
{
    EditView v(QStringLiteral("<p dir=rtl>\u0780</p>"));
    RecordingHooks hooks;
    // The predicate looks only at the key code, so the two 0x07A8 characters in the committed
    // string are dropped, whatever their event type.
    hooks.veto = [](const EditorEvent &e) { return e.keyCode == 0x07A8; };  // no ibi fili
    v.view.setEditorHooks(&hooks);
    TextFlow flow(v.view.document()->body());
    v.view.selection()->setCaret(flow.position(1));
    // A preedit event with no attributes carries only the composing text.
    QInputMethodEvent pre(QString::fromUtf8("\u078b"), {});
    QCoreApplication::sendEvent(&v.view, &pre);
    EXPECT_EQ(v.view.editor()->preeditText(), QString::fromUtf8("\u078b"));
    // Preedit text is held by the editor and shown, but not put into the document.
    EXPECT_EQ(v.view.document()->body()->innerText(), QString::fromUtf8("\u0780"));
    QInputMethodEvent commit;
    commit.setCommitString(kThaana);
    QCoreApplication::sendEvent(&v.view, &commit);
    EXPECT_TRUE(v.view.editor()->preeditText().isEmpty());
    QList<int> expected;
    for (QChar c : kThaana)
        expected << c.unicode();
    // Each character of the commit is offered to the hooks as its own key press, vetoed ones
    // included.
    EXPECT_EQ(hooks.pressCodes(), expected);
    // Of the six committed characters the two vetoed ones are dropped; the other four follow the
    // original letter.
    EXPECT_EQ(v.view.document()->body()->innerText(), QString::fromUtf8("\u0780\u078b\u0788\u07ac\u0780"));
    // what input methods ask about
    EXPECT_EQ(v.view.inputMethodQuery(Qt::ImSurroundingText).toString(),
              QString::fromUtf8("\u0780\u078b\u0788\u07ac\u0780"));
    // The caret stands after all five characters: the original one plus the four kept.
    EXPECT_EQ(v.view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 5);
    const QRect caret = v.view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(caret.height(), 8);
    // The rectangle is in the view's own coordinates, so its center lies inside the view's rect.
    EXPECT_TRUE(v.view.rect().contains(caret.center()));
    v.view.setEditorHooks(nullptr);
}

TEST(EditViewCaret, MouseGivesCaretWordParagraphAndControlSelections)
{
    EditView v(QStringLiteral("<p>alpha beta gamma</p><p>second <span unselectable=on id=u>fixed</span></p>"
                              "<p><img id=i style='width:40px;height:30px;display:inline-block'></p><p id=e><br></p>"));
    Element *p1 = v.view.document()->getElementsByTagName(u"p").front();
    const QRectF r1 = v.view.rendered()->getBoundingClientRect(p1);
    TextRange beta(v.view.document(), v.view.document()->body(), &v.view);
    beta.findText(QStringLiteral("beta"));
    const QPoint inBeta = beta.getBoundingClientRect().center().toPoint();
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, {}, inBeta);
    // A single click only places a caret, so nothing is selected.
    EXPECT_EQ(v.view.selection()->type(), QStringLiteral("None"));
    QTest::mouseDClick(v.view.viewport(), Qt::LeftButton, {}, inBeta);
    // The word is taken with the blank after it, since both are in the same text.
    EXPECT_EQ(v.view.selection()->createRange().text(), QStringLiteral("beta "));
    // on the right half of a paragraph's last letter: its last word, not
    // the break after it
    TextRange gamma(v.view.document(), v.view.document()->body(), &v.view);
    gamma.findText(QStringLiteral("gamma"));
    const QRectF g = gamma.getBoundingClientRect();
    // One pixel in from the right edge of "gamma", the last letter's right half, the paragraph's
    // last word is taken rather than the paragraph break.
    QTest::mouseDClick(v.view.viewport(), Qt::LeftButton, {}, QPoint(int(g.right()) - 1, int(g.center().y())));
    EXPECT_EQ(v.view.selection()->createRange().text(), QStringLiteral("gamma"));
    // past the end of an empty paragraph: nothing is taken from the one before
    Element *empty = v.view.document()->getElementById(u"e");
    const QRectF e = v.view.rendered()->getBoundingClientRect(empty);
    // 30 pixels right of the empty paragraph's left edge is past its end.
    QTest::mouseDClick(v.view.viewport(), Qt::LeftButton, {}, QPoint(int(e.left()) + 30, int(e.center().y())));
    EXPECT_TRUE(v.view.selection()->createRange().text().isEmpty());
    // shift+click stretches from the anchor
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, {}, QPoint(int(r1.left()) + 2, int(r1.center().y())));
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::ShiftModifier, inBeta);
    // Only the first six characters are checked, since where inside "beta" the click lands sets
    // the range's end.
    EXPECT_EQ(v.view.selection()->createRange().text().left(6), QStringLiteral("alpha "));
    // an unselectable element leaves the selection alone
    const TextRange before = v.view.selection()->createRange();
    const QRectF fixed = v.view.rendered()->getBoundingClientRect(v.view.document()->getElementById(u"u"));
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, {}, fixed.center().toPoint());
    // A click on the unselectable span changes neither end of the selection.
    EXPECT_TRUE(v.view.selection()->createRange().isEqual(before));
    // a picture is selected whole
    Element *img = v.view.document()->getElementById(u"i");
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, {}, v.view.rendered()->getBoundingClientRect(img).center().toPoint());
    // Clicking the picture gives a control selection whose first item is the img element itself.
    EXPECT_EQ(v.view.selection()->type(), QStringLiteral("Control"));
    EXPECT_EQ(v.view.selection()->createControlRange().item(0), img);
    // typing over it replaces it
    QTest::keyClicks(&v.view, QStringLiteral("z"));
    // The picture is removed and the typed letter takes its place at the end of the body text.
    EXPECT_EQ(v.view.document()->getElementById(u"i"), nullptr);
    EXPECT_TRUE(v.view.document()->body()->innerText().endsWith(u'z'));
}

// A double click selects the word with the blank after it only where the
// blank is in the element the word ends in: a formatted word is taken
// alone, so that reading the selection's format reads the word's.
TEST(EditViewCaret, ADoubleClickedWordEndsAtItsElement)
{
    struct Case {
        const char *name, *body, *word, *selected;
    };
    const Case cases[] = {
        {"a blank in the same text", "<p>one two three</p>", "two", "two "},
        {"a coloured word before a plain blank", "<p>one <span style=\"color:red\">two</span> three</p>", "two", "two"},
        {"the blank inside the word's span", "<p>one <span style=\"color:red\">two </span>three</p>", "two", "two "},
        {"a bold word, right to left", "<p dir=\"rtl\">\u078b\u07a8 <b>\u0788\u07ac</b> \u0780\u07a8</p>",
         "\u0788\u07ac", "\u0788\u07ac"},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh view, so one case's selection cannot carry into the next.
        EditView v(QString::fromUtf8(c.body));
        TextRange word(v.view.document(), v.view.document()->body(), &v.view);
        ASSERT_TRUE(word.findText(QString::fromUtf8(c.word))) << c.name;
        // The double click lands at the center of the found word's box.
        QTest::mouseDClick(v.view.viewport(), Qt::LeftButton, {}, word.getBoundingClientRect().center().toPoint());
        // The case name is printed with any mismatch, since the loop runs all cases in one test.
        EXPECT_EQ(v.view.selection()->createRange().text(), QString::fromUtf8(c.selected)) << c.name;
    }
}

TEST(EditViewCaret, CaretAndSelectionArePaintedOverTheContent)
{
    EditView v(QStringLiteral("<p style='margin:10px'>painted text</p>"));
    // The view gets focus before the grab.
    v.view.setFocus();
    TextRange r(v.view.document(), v.view.document()->body(), &v.view);
    r.findText(QStringLiteral("painted"));
    v.view.selection()->setCaret(r.end());
    const QRect caret = v.view.caret()->rect().toAlignedRect();
    // grab renders the viewport as it would be painted on screen.
    QImage img = v.view.viewport()->grab().toImage();
    // a dark one-pixel bar at the caret, from the line's top to its bottom
    const int cx = caret.x(), cy = caret.center().y();
    // A gray level under 80 at the caret's column and center line shows a dark bar.
    EXPECT_LT(qGray(img.pixel(cx, cy)), 80);
    v.view.caret()->hide();
    img = v.view.viewport()->grab().toImage();
    // Once the caret is hidden, the same column near the line's top is light, above 200, so the
    // dark pixel came from the caret.
    EXPECT_GT(qGray(img.pixel(cx, caret.top() + 1)), 200);
    // a selection tints its line boxes, and only them
    r.select();
    img = v.view.viewport()->grab().toImage();
    const QRectF sel = r.getBoundingClientRect();
    int tinted = 0, outside = 0;
    // One pixel is left out on each side, so edge antialiasing does not count.
    for (int x = int(sel.left()) + 1; x < int(sel.right()) - 1; ++x) {
        const QColor c = img.pixelColor(x, int(sel.top()) + 1);
        // A pixel counts as tinted when its blue is more than 40 above its red.
        tinted += c.blue() > c.red() + 40;
    }
    // The run from 3 to 40 pixels past the selection's right edge is the rest of the line, which
    // must stay untinted.
    for (int x = int(sel.right()) + 3; x < int(sel.right()) + 40; ++x) {
        const QColor c = img.pixelColor(x, int(sel.top()) + 1);
        outside += c.blue() > c.red() + 40;
    }
    // More than half of the selection's width must be tinted.
    EXPECT_GT(tinted, int(sel.width()) / 2);
    EXPECT_EQ(outside, 0);
    // nothing of it in the print aspect
    QImage print(v.view.viewport()->size(), QImage::Format_RGB32);
    print.fill(Qt::white);
    QPainter pp(&print);
    // The third argument is set to true for the print rendering; nothing of the selection tint may
    // appear in it.
    v.view.render(&pp, QRectF(QPointF(0, 0), QSizeF(v.view.viewport()->size())), true);
    pp.end();
    const QColor c = print.pixelColor(int(sel.center().x()), int(sel.top()) + 1);
    EXPECT_FALSE(c.blue() > c.red() + 40);
}

TEST(EditViewCaret, AViewMovedToAnotherParentKeepsItsEditingState)
{
    QWidget a, b;
    // The view is a child of a, so a's destruction at the test's end deletes it.
    auto *view = new HtmlView(&a);
    view->setHtml(QStringLiteral("<p>kept text</p>"));
    view->setEditable(true);
    RecordingHooks hooks;
    view->setEditorHooks(&hooks);
    TextRange r(view->document(), view->document()->body(), view);
    r.findText(QStringLiteral("text"));
    r.select();
    Document *doc = view->document();
    // Moving to b and back to a puts the view through two parent changes.
    view->setParent(&b);
    view->setParent(&a);
    EXPECT_EQ(view->document(), doc);
    EXPECT_EQ(view->selection()->createRange().text(), QStringLiteral("text"));
    // The hooks pointer survives the moves unchanged.
    EXPECT_EQ(view->editorHooks(), &hooks);
    EXPECT_TRUE(view->isEditable());
    // The selected "text" is replaced by the typed letter.
    QTest::keyClicks(view, QStringLiteral("T"));
    EXPECT_EQ(doc->body()->innerHTML(), QStringLiteral("<p>kept T</p>"));
    // hooks is destroyed before a, which still owns the view, so it is unhooked first.
    view->setEditorHooks(nullptr);
}

TEST(EditViewCaret, HighlightSegmentsAreDrawnOnScreenOnly)
{
    EditView v(QStringLiteral("<p style='margin:10px'>a wrongg word</p>"));
    // The markup before the segment is added, to show that the segment leaves the document alone.
    const QString before = v.view.document()->body()->innerHTML();
    TextRange r(v.view.document(), v.view.document()->body(), &v.view);
    ASSERT_TRUE(r.findText(QStringLiteral("wrongg")));
    MarkupServices &ms = v.view.document()->markupServices();
    // Both markup pointers are placed at the ends of the found range, so the segment covers
    // exactly the misspelt word.
    MarkupPointer s(v.view.document()), e(v.view.document());
    s.moveTo(r.start().node, r.start().offset);
    e.moveTo(r.end().node, r.end().offset);
    ms.addSegment(s, e, RenderStyle::misspelling());
    const QRectF word = r.getBoundingClientRect();
    // Counts strongly red pixels in the 5 rows above the word box's bottom, between left and
    // right.
    auto redUnder = [&](const QImage &img, qreal left, qreal right) {
        int red = 0;
        for (int x = int(left); x < int(right); ++x)
            for (int y = int(word.bottom()) - 5; y < int(word.bottom()); ++y) {
                const QColor c = img.pixelColor(x, y);
                // A pixel counts only when red is high and both green and blue are low, so black
                // text does not count.
                red += c.red() > 150 && c.green() < 120 && c.blue() < 120;
            }
        return red;
    };
    const QImage screen = v.view.viewport()->grab().toImage();
    EXPECT_GT(redUnder(screen, word.left(), word.right()), int(word.width()) / 2);
    // The run from 4 to 40 pixels past the word is unmarked: the segment does not spill over.
    EXPECT_EQ(redUnder(screen, word.right() + 4, word.right() + 40), 0);
    QImage print(v.view.viewport()->size(), QImage::Format_RGB32);
    print.fill(Qt::white);
    QPainter pp(&print);
    v.view.render(&pp, QRectF(QPointF(0, 0), QSizeF(v.view.viewport()->size())), true);
    pp.end();
    // The print rendering draws no mark under the word.
    EXPECT_EQ(redUnder(print, word.left(), word.right()), 0);
    // The segment leaves the document's HTML unchanged.
    EXPECT_EQ(v.view.document()->body()->innerHTML(), before);
}

TEST(EditViewCaret, PageDownScrollsAndTakesTheCaretAPageFurther)
{
    QString body;
    // 80 margin-free one-line paragraphs make the document far taller than the view.
    for (int i = 0; i < 80; ++i)
        body += QStringLiteral("<p style='margin:0'>line %1</p>").arg(i);
    EditView v(body);
    // The view is resized after EditView's constructor, so the page is 200 pixels tall.
    v.view.resize(300, 200);
    v.view.selection()->setCaret(DomPosition{v.view.document()->body(), 0});
    const qreal top = v.view.caret()->rect().top();
    QTest::keyClick(&v.view, Qt::Key_PageDown);
    EXPECT_GT(v.view.scrollPosition().y(), 100);
    const QString line = v.view.selection()->focus().node->parentElement()->textContent();
    // mid(5) skips "line " to read the line's number.
    const int number = line.mid(5).toInt();
    // A band of line numbers is accepted rather than one, since how far a page reaches depends on
    // the line heights.
    EXPECT_GE(number, 6);
    EXPECT_LE(number, 12);
    // still on screen
    const QRectF caret = v.view.caret()->rect();
    // After scrolling, the caret sits no higher on screen than it started, and it stays above the
    // viewport's bottom.
    EXPECT_GE(caret.top(), top - 1);
    EXPECT_LT(caret.bottom(), v.view.viewport()->height() + 1);
    QTest::keyClick(&v.view, Qt::Key_PageUp);
    // Page Up from there scrolls back to the top and takes the caret back to the first line.
    EXPECT_EQ(v.view.scrollPosition().y(), 0);
    EXPECT_EQ(v.view.selection()->focus().node->parentElement()->textContent(), QStringLiteral("line 0"));
}

// Which style writes leave the shown text alone, so the editor may keep its
// text index: only those that keep display, white space, float and position.
TEST(EditViewCaret, OnlyStyleWritesThatKeepTheShownTextKeepTheTextIndex)
{
    EditView v(QStringLiteral("<p id=x>text</p>"));
    Element *x = v.view.document()->getElementById(u"x");
    // before is the old style, or nullptr when there was none; changes is what mayChange must
    // answer.
    struct Case { const char *before; const char *after; bool changes; };
    const Case cases[] = {
        {nullptr, "margin-bottom: 20px", false},
        {"margin-bottom: 20px", "margin-bottom: 0px", false},
        {"color: red; DISPLAY: block", "display:block ;color: blue", false},
        {nullptr, "display: none", true},
        {"display: none", "margin-bottom: 4px", true},
        {"display: block", "display: block !important", true},
        {nullptr, "white-space: pre", true},
        {nullptr, "float: left", true},
        {"position: static", "position: absolute", true},
    };
    for (const Case &c : cases) {
        if (c.after)
            x->setAttribute(QStringLiteral("style"), QString::fromLatin1(c.after));
        MutationRecord r{MutationRecord::AttributeChanged};
        r.element = x;
        // The name is given in upper case and the kept cases still pass, so the style attribute is
        // recognised whatever its case.
        r.name = QStringLiteral("STYLE");
        // With no old style, hadOldValue is false.
        r.hadOldValue = c.before != nullptr;
        r.oldValue = QString::fromLatin1(c.before);
        // Each case's before and after are printed with any mismatch.
        EXPECT_EQ(TextFlow::mayChange(r), c.changes) << c.before << " -> " << c.after;
    }
    MutationRecord other{MutationRecord::AttributeChanged};
    other.element = x;
    other.name = QStringLiteral("class");
    // A write to any attribute other than style is always counted as a change to the shown text.
    EXPECT_TRUE(TextFlow::mayChange(other));
    MutationRecord text{MutationRecord::TextChanged};
    text.node = x->firstChild();
    // A change to a text node always counts.
    EXPECT_TRUE(TextFlow::mayChange(text));
}

// The editor's text index follows the document after edits and style writes:
// word steps land where a fresh index says, never in text no longer shown.
TEST(EditViewCaret, WordStepsFollowEditsAndStyleWrites)
{
    // landsIn is the text node the first word step from "one" should reach after the style is
    // written.
    struct Case { const char *style; const char *landsIn; };
    const Case cases[] = {
        {"margin-bottom: 20px", "two"},           // kept index
        {"display: none", "three"},               // rebuilt: "two" is hidden
        {"display: none; margin-top: 3px", "three"},
        {"color: red", "two"},
    };
    struct View : EditView
    {
        // The middle paragraph already has a style, so each case's write replaces it and the
        // case's hadOldValue is true.
        View() : EditView(QStringLiteral("<p>one</p><p id=x style='color: blue'>two</p><p>three</p>")) {}
        // Word steps from the start until the caret leaves "one".
        DomPosition wordAfterOne()
        {
            // At most four Ctrl+Right steps are taken, which are enough to leave "one" and reach
            // the next word.
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);
                const DomPosition p = view.selection()->focus();
                // The search stops at the first position outside the "one" text node, in another
                // text node or out of text.
                if (!p.isInText() || p.node->asText()->data() != u"one")
                    return p;
            }
            // An empty position is returned if the caret never left "one", which the ASSERT below
            // reports.
            return {};
        }
    };
    for (const Case &c : cases) {
        View v;
        QTest::keyClick(&v.view, Qt::Key_End, Qt::ControlModifier);  // builds the index
        // Ctrl+Home puts the caret back at the document's start before the style is written.
        QTest::keyClick(&v.view, Qt::Key_Home, Qt::ControlModifier);
        v.view.document()->getElementById(u"x")->setAttribute(QStringLiteral("style"), QString::fromLatin1(c.style));
        // The body's style write only sets a margin, so it keeps the index.
        v.view.document()->body()->setAttribute(QStringLiteral("style"), QStringLiteral("margin-bottom: 300px"));
        const DomPosition at = v.wordAfterOne();
        ASSERT_TRUE(at.isInText()) << c.style;
        EXPECT_EQ(at.node->asText()->data(), QString::fromLatin1(c.landsIn)) << c.style;
        // The caret lands at the start of the next shown word, offset 0.
        EXPECT_EQ(at.offset, 0) << c.style;
        // an edit after a kept index: the typed word is found where it was typed
        QTest::keyClicks(&v.view, QStringLiteral("new "));
        QTest::keyClick(&v.view, Qt::Key_Home, Qt::ControlModifier);
        const DomPosition typed = v.wordAfterOne();
        ASSERT_TRUE(typed.isInText()) << c.style;
        // The typed text joins the landing node, so the next word step finds it, at the start of
        // "new ".
        EXPECT_EQ(typed.node->asText()->data(), QStringLiteral("new ") + QString::fromLatin1(c.landsIn)) << c.style;
        EXPECT_EQ(typed.offset, 0) << c.style;
    }
}
