/*
 * Tests typing, Enter, Backspace, Delete, arrow keys and paste in an editable HtmlView by
 * comparing the body markup with expected strings. EditFixture builds the view from a body in
 * which "|" marks the caret. It swaps the bar for an empty span, removes the span after parsing,
 * and rejoins the text the span split, so the caret sits in one text node. sendKeys turns a short
 * script of characters and {Name} keys into QTest clicks. Further tests cover an editable region
 * inside a read-only view, undo after pasting into an empty paragraph, and highlight segments
 * following their text through joins, splits and block pastes.
 */
#include "EngineTestSupport.h"

#include "engine/dom/Document.h"
#include "engine/editing/Editor.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace mirevo::engine;

namespace {

// A view in edit mode over `body`, the caret placed at the "|" in it.
struct EditFixture
{
    // Each case builds its own fixture, so no state carries from one case to the next.
    HtmlView view;

    explicit EditFixture(QString body)
    {
        view.resize(500, 400);
        // Only the first bar counts. With no bar, the caret stays wherever setEditable leaves it.
        const int bar = body.indexOf(u'|');
        QString marker;
        if (bar >= 0)
            body.replace(bar, 1, QStringLiteral("<span id=caretmark></span>"));
        view.setHtml(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"));
        view.setEditable(true);
        if (bar >= 0) {
            Element *m = view.document()->getElementById(u"caretmark");
            // The position is taken before removal, as the parent and the marker's index in it.
            const DomPosition at = DomPosition::before(m);
            Element *parent = m->parentElement();
            m->removeNode(true);
            // rejoin the text the marker split
            Node *before = at.offset > 0 ? parent->childNodes().value(at.offset - 1) : nullptr;
            Node *after = parent->childNodes().value(at.offset);
            if (before && before->isText() && after && after->isText()) {
                const int off = before->asText()->length();
                before->asText()->appendData(after->asText()->data());
                after->removeNode(true);
                view.selection()->setCaret({before, off});
            } else if (before && before->isText()) {
                view.selection()->setCaret({before, before->asText()->length()});
            } else if (after && after->isText()) {
                view.selection()->setCaret({after, 0});
            } else {
                view.selection()->setCaret(at);
            }
        }
    }
    // This is the body's inner markup, so expected strings leave out the html and body tags.
    QString html() const { return view.document()->body()->innerHTML(); }
};

// Keys: plain characters, or {Name} for special keys.
void sendKeys(HtmlView &view, const QString &keys)
{
    // An unknown name gives QHash's default-constructed key, which is 0.
    static const QHash<QString, Qt::Key> named = {
        {QStringLiteral("Enter"), Qt::Key_Return}, {QStringLiteral("BS"), Qt::Key_Backspace},
        {QStringLiteral("Del"), Qt::Key_Delete}, {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Right"), Qt::Key_Right}, {QStringLiteral("Home"), Qt::Key_Home},
        {QStringLiteral("End"), Qt::Key_End}, {QStringLiteral("Up"), Qt::Key_Up}, {QStringLiteral("Down"), Qt::Key_Down},
    };
    for (int i = 0; i < keys.size(); ++i) {
        // Prefixes are read Shift first, then Control, so "{S-C-End}" gives both modifiers.
        // "{C-S-End}" would leave "S-End" as the name.
        if (keys[i] == u'{') {
            const int close = keys.indexOf(u'}', i);
            QString name = keys.mid(i + 1, close - i - 1);
            Qt::KeyboardModifiers mods;
            if (name.startsWith(u"S-")) {
                mods |= Qt::ShiftModifier;
                name = name.mid(2);
            }
            if (name.startsWith(u"C-")) {
                mods |= Qt::ControlModifier;
                name = name.mid(2);
            }
            QTest::keyClick(&view, named.value(name), mods);
            // i moves to the closing brace, and the loop increment steps past it.
            i = close;
        } else {
            // Each plain character, spaces included, is sent as its own click.
            QTest::keyClicks(&view, QString(keys[i]));
        }
    }
}

} // namespace

TEST(EditViewTyping, KeysAtElementBoundariesGiveTheExpectedMarkup)
{
    struct Case
    {
        const char *name;
        const char *body;
        const char *keys;
        const char *html;
    };
    // Many cases follow a blank typed at the end of text. One Backspace must take it alone, and
    // End, Home then End, Ctrl+End, or Right must keep it before the caret. The read-only case
    // expects the keys to change nothing.
    const Case cases[] = {
        {"typing joins the text", "<p>ab|cd</p>", "XY", "<p>abXYcd</p>"},
        {"typing keeps the inline style before the caret", "<p><b>bold|</b> plain</p>", "er", "<p><b>bolder</b> plain</p>"},
        {"enter splits into the same kind and direction", "<p dir=\"rtl\" name=\"parablock\">ab|cd</p>", "{Enter}",
         "<p dir=\"rtl\" name=\"parablock\">ab</p><p dir=\"rtl\" name=\"parablock\">cd</p>"},
        {"enter splits the inline element too", "<p><b>ab|cd</b></p>", "{Enter}x", "<p><b>ab</b></p><p><b>xcd</b></p>"},
        {"enter at the end gives an empty paragraph", "<h2 id=\"h\">title|</h2>", "{Enter}", "<h2 id=\"h\">title</h2><h2><br></h2>"},
        {"backspace at a paragraph start merges", "<p>ab</p><p>|cd</p>", "{BS}", "<p>abcd</p>"},
        {"backspace merges across inline elements", "<p><i>ab</i></p><p><b>|cd</b></p>", "{BS}", "<p><i>ab</i><b>cd</b></p>"},
        {"delete at a paragraph end merges", "<p>ab|</p><p>cd</p>", "{Del}", "<p>abcd</p>"},
        {"backspace removes one mark, leaving its letter", "<p>\u0786\u07a6|</p>", "{BS}", "<p>\u0786</p>"},
        {"delete takes a letter with its mark", "<p>|\u0786\u07a6\u0787</p>", "{Del}", "<p>\u0787</p>"},
        {"backspace in an empty paragraph removes it", "<p>ab</p><p>|</p>", "{BS}x", "<p>abx</p>"},
        {"backspace after a blank takes the letter only", "<p>ab c|d</p>", "{BS}", "<p>ab d</p>"},
        {"backspace takes a blank between two words", "<p>ab |cd</p>", "{BS}", "<p>abcd</p>"},
        {"delete takes a blank between two words", "<p>ab| cd</p>", "{Del}", "<p>abcd</p>"},
        {"backspace at a blank that ends the text", "<p>ab <b>|cd</b></p>", "{BS}", "<p>ab<b>cd</b></p>"},
        {"backspace takes a blank typed at the paragraph's end alone", "<p>|</p>", "abc {BS}", "<p>abc</p>"},
        {"the next backspace takes the letter", "<p>|</p>", "abc {BS}{BS}", "<p>ab</p>"},
        {"two blanks typed at the end, two backspaces", "<p>ab|</p>", "  {BS}{BS}x", "<p>abx</p>"},
        {"backspace takes a blank typed at the end, right to left", "<p dir=\"rtl\">|<br></p>", "ab {BS}",
         "<p dir=\"rtl\">ab</p>"},
        {"backspace takes a blank typed before a line break", "<p>ab|<br>cd</p>", " {BS}", "<p>ab<br>cd</p>"},
        {"after the blank, a Thaana letter's mark goes first", "<p dir=\"rtl\">\u0786\u07a6|</p>", " {BS}{BS}",
         "<p dir=\"rtl\">\u0786</p>"},
        {"typing into an empty paragraph", "<p>|</p>", "hi", "<p>hi</p>"},
        {"shift+enter breaks the line", "<p>ab|cd</p>", "{S-Enter}", "<p>ab<br>cd</p>"},
        {"read-only region refuses typing", "<p contenteditable=\"false\">ab|cd</p>", "XY{BS}",
         "<p contenteditable=\"false\">abcd</p>"},
        {"end keeps a typed trailing space before the caret", "<p>|</p>", "cd {End}Y", "<p>cd Y</p>"},
        {"end after home keeps the trailing space", "<p>|</p>", "ab  cd {Home}{End}Y", "<p>ab  cd Y</p>"},
        {"end after home keeps the trailing space, right to left", "<p dir=\"rtl\">|<br></p>", "ab {Home}{End}Y", "<p dir=\"rtl\">ab Y</p>"},
        {"ctrl+end keeps a typed trailing space before the caret", "<p>x</p><p>|</p>", "cd {C-End}Y", "<p>x</p><p>cd Y</p>"},
        {"right arrow at the end stays after a trailing space", "<p>|</p>", "cd {Left}{Right}{Right}Y", "<p>cd Y</p>"},
        {"a cell keeps its place on backspace", "<table><tbody><tr><td>a</td><td>|b</td></tr></tbody></table>", "{BS}",
         "<table><tbody><tr><td>a</td><td>b</td></tr></tbody></table>"},
    };
    // EXPECT rather than ASSERT lets every case run, and the message names the failing one.
    for (const Case &c : cases) {
        EditFixture f(QString::fromUtf8(c.body));
        sendKeys(f.view, QString::fromUtf8(c.keys));
        EXPECT_EQ(f.html(), QString::fromUtf8(c.html)) << c.name;
    }
}

// The view itself is never made editable; only the div marked contenteditable=true is.
TEST(EditViewTyping, AnEditableRegionOfAReadOnlyViewTakesTyping)
{
    HtmlView view;
    view.resize(400, 200);
    view.setHtml(QStringLiteral("<p>fixed text</p><div contenteditable=true id=box><p>box</p></div>"));
    view.show();
    Element *box = view.document()->getElementById(u"box");
    TextRange r(view.document(), view.document()->body(), &view);
    ASSERT_TRUE(r.findText(QStringLiteral("box")));
    // The click lands one pixel inside the right edge of "box" and three below its top, putting
    // the caret after "box", so typing "es" gives "boxes".
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.getBoundingClientRect().topRight().toPoint() + QPoint(-1, 3));
    QTest::keyClicks(&view, QStringLiteral("es"));
    EXPECT_EQ(box->innerHTML(), QStringLiteral("<p>boxes</p>"));
    // outside the region nothing can be typed
    TextRange fixed(view.document(), view.document()->body(), &view);
    ASSERT_TRUE(fixed.findText(QStringLiteral("fixed")));
    // The caret is placed after "fixed" directly through the selection. Typing there must leave
    // the paragraph unchanged.
    view.selection()->setCaret(fixed.end());
    QTest::keyClicks(&view, QStringLiteral("zz"));
    EXPECT_EQ(view.document()->body()->firstElementChild()->innerHTML(), QStringLiteral("fixed text"));
}

// Pasting into an empty paragraph fills it: the BR that held it open goes,
// as it does for typed text; a paragraph that shows a break keeps it.
TEST(EditViewTyping, PasteIntoAnEmptyParagraphReplacesItsBreak)
{
    struct Case
    {
        const char *name, *body, *paste, *expected;
    };
    // Text, inline markup and blocks replace the lone BR. Pasting a BR keeps the old one, giving
    // two, and text typed before a break leaves the break in place.
    const Case cases[] = {
        {"text", "<p>|<br></p>", "15.5", "<p>15.5</p>"},
        {"inline html", "<p dir=\"rtl\">|<br></p>", "<b>ab</b>", "<p dir=\"rtl\"><b>ab</b></p>"},
        {"blocks", "<p>|<br></p>", "<p>x</p><p>y</p>", "<p>x</p><p>y</p>"},
        {"a break stays", "<p>|<br></p>", "<br>", "<p><br><br></p>"},
        {"text before a break", "<p>a|<br>b</p>", "c", "<p>ac<br>b</p>"},
    };
    for (const Case &c : cases) {
        EditFixture f(QString::fromUtf8(c.body));
        ASSERT_TRUE(f.view.editor()->pasteHtml(QString::fromUtf8(c.paste))) << c.name;
        EXPECT_EQ(f.html(), QString::fromUtf8(c.expected)) << c.name;
        // one undo brings the empty paragraph back
        f.view.editor()->undo();
        // The expected markup comes from a fresh fixture rather than the literal body, since the
        // fixture removes the bar and rejoins text.
        EXPECT_EQ(f.html(), EditFixture(QString::fromUtf8(c.body)).html()) << c.name;
    }
}

// A mark on text (a misspelling, a find result) stays on its text when the
// paragraph it is in is joined to the one before or split by Enter.
TEST(EditViewTyping, MarksOnTextStayWithItThroughJoinsAndSplits)
{
    // The caret starts at the beginning of "cdef".
    EditFixture f(QStringLiteral("<p>ab</p><p>|cdef</p>"));
    Document *doc = f.view.document();
    MarkupServices &ms = doc->markupServices();
    // The last body child is the second paragraph, and its first child is the text "cdef".
    Text *second = doc->body()->children().back()->firstChild()->asText();
    MarkupPointer s(doc), e(doc);
    // Offsets 2 to 4 of "cdef" cover "ef".
    s.moveTo(second, 2);
    e.moveTo(second, 4);
    HighlightSegment *mark = ms.addSegment(s, e, RenderStyle::misspelling());
    // The segment's endpoints are read anew on each call, so the lambda reports wherever the mark
    // has moved.
    auto marked = [&] {
        TextRange r(doc, doc->body());
        r.setRange({mark->start().container(), mark->start().offset()}, {mark->end().container(), mark->end().offset()});
        return r.text();
    };
    ASSERT_EQ(marked(), QStringLiteral("ef"));
    // Backspace at the paragraph start merges "cdef" into the first paragraph. The mark must still
    // cover "ef" in the merged text.
    sendKeys(f.view, QStringLiteral("{BS}"));
    EXPECT_EQ(f.html(), QStringLiteral("<p>abcdef</p>"));
    EXPECT_EQ(marked(), QStringLiteral("ef"));
    // The caret sits at "ab|cdef"; Right moves it past "c", and Enter splits the text into "abc"
    // and "def".
    sendKeys(f.view, QStringLiteral("{Right}{Enter}"));
    EXPECT_EQ(f.html(), QStringLiteral("<p>abc</p><p>def</p>"));
    EXPECT_EQ(marked(), QStringLiteral("ef"));
    // pasted blocks: the paragraph's second half, mark and all, joins the last
    sendKeys(f.view, QStringLiteral("{Right}"));
    ASSERT_TRUE(f.view.editor()->pasteHtml(QStringLiteral("<p>1</p><p>2</p>")));
    EXPECT_EQ(f.html(), QStringLiteral("<p>abc</p><p>d1</p><p>2ef</p>"));
    EXPECT_EQ(marked(), QStringLiteral("ef"));
}
