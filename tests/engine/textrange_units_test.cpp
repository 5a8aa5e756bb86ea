/*
 * Tests how TextRange moves by units, widens to whole units, finds text, round-trips bookmarks,
 * reads and writes plain and HTML text, pastes HTML and behaves once its nodes leave the tree.
 * Most cases build a Document from a body fragment, take a range over all of the body's text,
 * collapse it to one end and then move or search from there. Other cases build an HtmlView, make
 * its flow current and pass the view to the range so that it reads through the whole document's
 * flow. The same places are then read by a range that has no view, and the two answers must match.
 * Paragraph breaks read as "\r\n" in the text a range returns.
 */
#include "EngineTestSupport.h"

#include "engine/dom/Document.h"
#include "engine/editing/Editor.h"
#include "engine/editing/TextFlow.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"

#include <gtest/gtest.h>

using namespace mirevo::engine;

namespace {

// Wraps the fragment in html and body tags. The caller owns the parsed document through the
// returned unique_ptr.
std::unique_ptr<Document> doc(const QString &body)
{
    return Document::fromHtml(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"));
}

// The range is scoped to the body, and moveToElementText then spans all of the body's text.
// Callers collapse it with true to reach the start or with false to reach the end.
TextRange bodyRange(Document *d)
{
    TextRange r(d, d->body());
    r.moveToElementText(d->body());
    return r;
}

} // namespace

TEST(TextRangeUnits, MoveCountsAndLandsWhereTheReaderExpects)
{
    // text before the caret after moving `count` units from the start
    struct Case
    {
        const char *name;
        const char *body;
        const char *unit;
        int count;
        // move() returns the number of units actually crossed, which can fall short of count. For
        // example, asking for 9 characters in "abc" crosses 3, and the unknown "line" unit crosses
        // 0.
        int moved;
        const char *before;  // text from the start to the collapsed range
    };
    const Case cases[] = {
        {"characters", "<p>abc</p>", "character", 2, 2, "ab"},
        {"characters stop at the end", "<p>abc</p>", "character", 9, 3, "abc"},
        {"a paragraph break is one character", "<p>ab</p><p>cd</p>", "character", 3, 3, "ab\r\n"},
        {"a Thaana mark stays with its letter", "<p>\u0786\u07a6\u0787\u07a8</p>", "character", 1, 1, "\u0786\u07a6"},
        {"words take their trailing blanks", "<p>one two  three</p>", "word", 2, 2, "one two "},
        {"collapsed source blanks count once", "<p>one\n   two three</p>", "word", 1, 1, "one "},
        {"punctuation is a word of its own", "<p>end. Next</p>", "word", 1, 1, "end"},
        {"Thaana words with marks", "<p>\u078b\u07a8\u0788\u07ac\u0780\u07a8 \u0784\u07a6\u0790\u07b0 x</p>", "word", 2, 2,
         "\u078b\u07a8\u0788\u07ac\u0780\u07a8 \u0784\u07a6\u0790\u07b0 "},
        {"mixed English and Thaana", "<p>abc \u0786\u07a6\u0787 def</p>", "word", 2, 2, "abc \u0786\u07a6\u0787 "},
        {"words across inline elements", "<p>a<b>bc</b>d ef</p>", "word", 1, 1, "abcd "},
        {"sentence ends after a full stop", "<p>One two. Three four.</p>", "sentence", 1, 1, "One two. "},
        {"sentence ends after U+061F", "<p>\u0786\u07a6\u0787\u061f \u078b\u07a8 x</p>", "sentence", 1, 1,
         "\u0786\u07a6\u0787\u061f "},
        {"sentence ends at a paragraph end", "<p>no stop</p><p>next.</p>", "sentence", 1, 1, "no stop"},
        {"textedit goes to the end", "<p>a</p><p>b</p>", "textedit", 1, 1, "a\r\nb"},
        {"an unknown unit moves nothing", "<p>abc</p>", "line", 1, 0, ""},
    };
    for (const Case &c : cases) {
        auto d = doc(QString::fromUtf8(c.body));
        TextRange r = bodyRange(d.get());
        // Collapsing with true puts the caret at the start of the body's text, so each move counts
        // from there.
        r.collapse(true);
        EXPECT_EQ(r.move(QString::fromLatin1(c.unit), c.count), c.moved) << c.name;
        TextRange head = bodyRange(d.get());
        // EndToStart moves head's end to r's start, so head reads the text before the caret. After
        // 2 characters in "abc" that text is "ab".
        head.setEndPoint(QStringLiteral("EndToStart"), r);
        EXPECT_EQ(head.text(), QString::fromUtf8(c.before)) << c.name;
    }
}

TEST(TextRangeUnits, BackwardMovesAndEndPointsMirrorForwardOnes)
{
    auto d = doc(QStringLiteral("<p>hello brave world</p>"));
    TextRange r = bodyRange(d.get());
    r.collapse(false);
    // the last two words before the end, as type assist takes them
    TextRange last = r.duplicate();
    // The negative count moves the start back from the end of the text, and the call returns the
    // signed number of words crossed. The trailing blank taken with a word is trimmed before
    // comparing.
    EXPECT_EQ(last.moveStart(QStringLiteral("word"), -2), -2);
    EXPECT_EQ(last.text().trimmed(), QStringLiteral("brave world"));
    // moving back past the start counts only what was crossed
    EXPECT_EQ(r.move(QStringLiteral("word"), -10), -3);
    // Only 3 words lie before the end, so r stops at the start of the body's text and compares
    // equal to a fresh body range there.
    EXPECT_EQ(r.compareEndPoints(QStringLiteral("StartToStart"), bodyRange(d.get())), 0);
    // an end pulled before the start takes the start with it
    TextRange w = bodyRange(d.get());
    w.moveStart(QStringLiteral("word"), 1);
    // Moving the end back one textedit unit puts it at the start of the text, before w's start,
    // which was first moved past "hello ". The range therefore collapses.
    EXPECT_EQ(w.moveEnd(QStringLiteral("textedit"), -1), -1);
    EXPECT_TRUE(w.isCollapsed());
}

TEST(TextRangeUnits, ExpandCoversWholeUnits)
{
    auto d = doc(QStringLiteral("<p>First one here. Second \u0786\u07a6\u0787\u07a8 there.</p><p>Other</p>"));
    TextRange r = bodyRange(d.get());
    r.collapse(true);
    r.move(QStringLiteral("character"), 8);  // inside "one"
    // Widening a caret that sits inside "one" gives the whole word together with its trailing
    // blank.
    ASSERT_TRUE(r.expand(QStringLiteral("word")));
    EXPECT_EQ(r.text(), QStringLiteral("one "));
    EXPECT_EQ(r.parentElement()->tagName(), QStringLiteral("P"));
    // Widening from a word to a sentence takes the whole first sentence, up to and including the
    // blank after its full stop.
    ASSERT_TRUE(r.expand(QStringLiteral("sentence")));
    EXPECT_EQ(r.text(), QStringLiteral("First one here. "));
    r.collapse(false);
    // Collapsing to the end leaves the caret after "First one here. ", and crossing one word,
    // "Second ", puts it at the Thaana word.
    r.move(QStringLiteral("word"), 1);  // at the Thaana word
    r.expand(QStringLiteral("word"));
    EXPECT_EQ(r.text(), QString::fromUtf8("\u0786\u07a6\u0787\u07a8 "));
    // A textedit unit covers all of the body's text, with "\r\n" between the two paragraphs.
    r.expand(QStringLiteral("textedit"));
    EXPECT_EQ(r.text(), QString::fromUtf8("First one here. Second \u0786\u07a6\u0787\u07a8 there.\r\nOther"));
}

TEST(TextRangeUnits, WideningACaretStaysInItsBlock)
{
    // A caret in the text of #t widened to a word, read alone and through
    // a view's whole flow: it never takes the break to the next block; at
    // the end of the block's last word it stays there, in the block.
    const QString ltr = QStringLiteral("one two"), rtl = QString::fromUtf8("\u078b\u07a8\u0788\u07ac \u0780\u07a8\u078a\u07a6");
    struct Block
    {
        const char *tag;
        // The %2 placeholder is filled with dir=rtl for the right-to-left run and with an empty
        // string otherwise.
        const char *html;  // %1: the block's text, dir attribute
    };
    const Block blocks[] = {
        {"P", "<p id=t %2>%1</p><p>next</p>"},
        {"H1", "<h1 id=t %2>%1</h1><p>next</p>"},
        {"LI", "<ul %2><li id=t>%1</li><li>next</li></ul><p>after</p>"},
        {"TD", "<table %2><tr><td id=t>%1</td><td>next</td></tr></table><p>after</p>"},
        {"P", "<p>before</p><p id=t %2>%1</p>"},  // last block of the document
    };
    struct Place
    {
        const char *name;
        int ltrOffset, rtlOffset;
        int word;  // 0 first, 1 last, -1 none
    };
    // The Thaana text is 4 letters and marks, a blank, then 4 more. Its offsets therefore differ
    // from the "one two" offsets: the gap falls at 4 rather than 3, and the end at 9 rather than
    // 7.
    const Place places[] = {
        {"start of first word", 0, 0, 0},  {"middle of first word", 1, 2, 0}, {"end of first word", 3, 4, 0},
        {"start of last word", 4, 5, 1},   {"middle of last word", 5, 7, 1},  {"end of last word", 7, 9, -1},
    };
    for (const Block &b : blocks)
        for (const bool right : {false, true}) {
            const QString &text = right ? rtl : ltr;
            const QString body = QString::fromUtf8(b.html).arg(text, right ? QStringLiteral("dir=rtl") : QString());
            HtmlView view;
            view.setHtml(body);
            Document *d = view.document();
            (void)view.editor()->flow();
            Node *textNode = d->getElementById(u"t")->firstChild();
            ASSERT_TRUE(textNode && textNode->isText()) << body.toStdString();
            const int gap = int(ltr.indexOf(u' '));
            const int rgap = int(rtl.indexOf(u' '));
            for (const Place &pl : places) {
                const int offset = right ? pl.rtlOffset : pl.ltrOffset;
                const int cut = right ? rgap : gap;
                // For the first word the expected text includes the blank after it, so in "one
                // two" that is left(4), "one ". For the last word it is mid(4), "two", which has
                // no blank because the block ends there. A caret at the end of the last word
                // widens to nothing.
                const QString want = pl.word == 0 ? text.left(cut + 1) : pl.word == 1 ? text.mid(cut + 1) : QString();
                // A null view makes the range read the text on its own, while &view makes it read
                // through the view's whole flow. Both must give the same answer.
                for (HtmlView *through : {static_cast<HtmlView *>(nullptr), &view}) {
                    SCOPED_TRACE(body.toStdString() + " / " + pl.name + (through ? " / whole flow" : " / alone"));
                    TextRange r(d, d->body(), through);
                    r.setRange({textNode, offset}, {textNode, offset});
                    EXPECT_EQ(r.expand(QStringLiteral("word")), pl.word >= 0);
                    EXPECT_EQ(r.text(), want);
                    ASSERT_NE(r.parentElement(), nullptr);
                    // Whatever the widening did, the range's parent element stays the block that
                    // holds #t.
                    EXPECT_EQ(r.parentElement()->tagName(), QString::fromLatin1(b.tag));
                }
            }
        }
}

TEST(TextRangeUnits, ACaretAtALineEndStaysInItsLine)
{
    struct Case
    {
        const char *name;
        const char *body;
        int offset;  // in #t's first text, or in #t itself when it has none
        const char *unit;
        const char *parent;
    };
    const Case cases[] = {
        {"sentence at a block's end", "<p id=t>One. Two three</p><p>x</p>", 14, "sentence", "P"},
        {"word before a line break", "<p id=t>one two<br>three</p>", 7, "word", "P"},
        {"full stop ending a heading", "<h2 id=t>one two.</h2><p>x</p>", 8, "word", "H2"},
        {"inline end before trimmed blank", "<p id=t><b>one</b> </p><p>x</p>", 3, "word", "B"},
        {"an empty block", "<p>a</p><p id=t><span></span></p><p>b</p>", 0, "word", "P"},
        {"end of the document", "<p>x</p><p id=t>last</p>", 4, "word", "P"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HtmlView view;
        view.setHtml(QString::fromUtf8(c.body));
        Document *d = view.document();
        (void)view.editor()->flow();
        Node *at = d->getElementById(u"t");
        // Descend to #t's deepest first child. In the empty-block case that is the empty span,
        // which is not text, so its parent #t is used and the offset is 0.
        while (at->firstChild())
            at = at->firstChild();
        if (!at->isText())
            at = at->parentNode();
        for (HtmlView *through : {static_cast<HtmlView *>(nullptr), &view}) {
            TextRange r(d, d->body(), through);
            r.setRange({at, c.offset}, {at, c.offset});
            // At a line end there is no unit left to take, so expand reports false and the range
            // stays collapsed.
            EXPECT_FALSE(r.expand(QString::fromLatin1(c.unit)));
            EXPECT_TRUE(r.isCollapsed());
            ASSERT_NE(r.parentElement(), nullptr);
            EXPECT_EQ(r.parentElement()->tagName(), QString::fromLatin1(c.parent));
        }
    }
}

TEST(TextRangeUnits, FindTextHonoursWholeWordAndCase)
{
    struct Case
    {
        const char *needle;
        // Either 0 or a combination of TextRange::WholeWord and TextRange::MatchCase.
        int flags;
        bool found;
        const char *parent;  // tag of the match's parent element
    };
    auto d = doc(QStringLiteral("<p>Cathedral cat</p><p><b>CAT</b> \u0786\u07a6\u0787\u07a8 \u0786\u07a6</p>"));
    const Case cases[] = {
        {"cat", 0, true, "P"},
        {"cat", TextRange::WholeWord, true, "P"},
        {"CAT", TextRange::MatchCase, true, "B"},
        {"Cat", TextRange::MatchCase | TextRange::WholeWord, false, ""},
        {"hedral c", 0, true, "P"},
        {"\u0786\u07a6", TextRange::WholeWord, true, "P"},
        {"\u0786", TextRange::WholeWord, false, ""},  // a letter without its mark is no word
        {"dog", 0, false, ""},
    };
    for (const Case &c : cases) {
        TextRange r = bodyRange(d.get());
        r.collapse(true);
        const QString needle = QString::fromUtf8(c.needle);
        // A positive second argument searches forward from the range, as the backward search at
        // the end of this test shows with -1. On success the range selects the match.
        EXPECT_EQ(r.findText(needle, 1, c.flags), c.found) << c.needle << " " << c.flags;
        if (c.found) {
            // Without MatchCase, "cat" first matches the "Cat" at the start of "Cathedral", so the
            // matched text is compared against the needle ignoring case.
            EXPECT_EQ(r.text().compare(needle, Qt::CaseInsensitive), 0) << c.needle;
            EXPECT_EQ(r.parentElement()->tagName(), QString::fromLatin1(c.parent)) << c.needle;
        }
    }
    // whole word "cat" skips "Cathedral"
    TextRange r = bodyRange(d.get());
    r.collapse(true);
    ASSERT_TRUE(r.findText(QStringLiteral("cat"), 1, TextRange::WholeWord));
    TextRange before = bodyRange(d.get());
    before.setEndPoint(QStringLiteral("EndToStart"), r);
    // With WholeWord the prefix of "Cathedral" is skipped, so the match is the standalone "cat"
    // that follows "Cathedral ".
    EXPECT_EQ(before.text(), QStringLiteral("Cathedral "));
    // backwards from the end finds the last one
    TextRange back = bodyRange(d.get());
    back.collapse(false);
    ASSERT_TRUE(back.findText(QStringLiteral("cat"), -1));
    // Searching backwards from the end, the last case-insensitive "cat" is "CAT" inside the bold
    // element, because the Thaana words after it don't match.
    EXPECT_EQ(back.parentElement()->tagName(), QStringLiteral("B"));
}

TEST(TextRangeUnits, BookmarksComeBackAndBadOnesAreRefused)
{
    auto d = doc(QStringLiteral("<p>alpha beta</p><p>gamma</p>"));
    TextRange r = bodyRange(d.get());
    r.collapse(true);
    // The match crosses the paragraph break, which reads as "\r\n".
    ASSERT_TRUE(r.findText(QStringLiteral("ta\r\nga")));
    const QString mark = r.getBookmark();
    TextRange other = bodyRange(d.get());
    // A bookmark taken from one range moves another range onto the same span.
    ASSERT_TRUE(other.moveToBookmark(mark));
    EXPECT_TRUE(other.isEqual(r));
    EXPECT_EQ(other.text(), QStringLiteral("ta\r\nga"));
    // Each of these strings is refused: moveToBookmark returns false for it.
    for (const char *bad : {"", "MRB1:x:1:2", "MRB1:1:5:2", "MRB1:1:0:99999", "other"})
        EXPECT_FALSE(other.moveToBookmark(QString::fromLatin1(bad))) << bad;
}

TEST(TextRangeUnits, TextAndHtmlTextReadAndWrite)
{
    auto d = doc(QStringLiteral("<p>one <b>two three</b></p><p>four</p>"));
    TextRange r = bodyRange(d.get());
    r.collapse(true);
    ASSERT_TRUE(r.findText(QStringLiteral("three\r\nfour")));
    EXPECT_EQ(r.text(), QStringLiteral("three\r\nfour"));
    // A partial selection comes back wrapped in copies of the elements it starts and ends in, here
    // the two paragraphs and the bold element.
    EXPECT_EQ(r.htmlText(), QStringLiteral("<p><b>three</b></p><p>four</p>"));
    r.setText(QStringLiteral("3"));
    // Setting the text replaces the selection across the paragraph break, so what was left of the
    // second paragraph is joined into the first.
    EXPECT_EQ(d->body()->innerHTML(), QStringLiteral("<p>one <b>two 3</b></p>"));
    TextRange inside = bodyRange(d.get());
    inside.collapse(true);
    ASSERT_TRUE(inside.findText(QStringLiteral("wo")));
    // Text found inside a single bold element reads as HTML with that element around it.
    EXPECT_EQ(inside.htmlText(), QStringLiteral("<b>wo</b>"));
}

TEST(TextRangeUnits, ReadingAndWideningWithinOneBlockAnswerAsTheWholeFlow)
{
    // Every pair of places, read and widened by each unit: a range reading
    // one block's flow comes out as one reading the whole document's flow
    // (the view's, kept current) -- collapsed and trimmed spaces, breaks,
    // objects, nested and empty blocks, pre text, right to left.
    const char *bodies[] = {
        "<p>  Hello   <b> big </b> world.  Next one?</p><p>second<br>line </p>",
        "<div>outer <p> inner  text. </p> tail </div><p></p><p>x</p>",
        "<p>a<span style='display:none'>hid den</span> b <img src=x.png> c.</p>",
        "<pre>  keep   spaces \n line</pre><p dir=rtl> \u078b\u07a8\u0788\u07ac  \u0780\u07a8\u061f </p>",
        "<ul><li> one </li><li>two <i> </i></li></ul><table><tr><td> cell  x</td><td>y</td></tr></table>",
    };
    const QString units[] = {QStringLiteral("character"), QStringLiteral("word"), QStringLiteral("sentence")};
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        HtmlView view;
        view.setHtml(QString::fromUtf8(body));
        Document *d = view.document();
        Element *root = d->body();
        (void)view.editor()->flow();
        std::vector<DomPosition> places;
        for (Node *n = root; n; n = n->nextInPreOrder(root)) {
            // The last offset is the text's length for a text node and the child count for any
            // other node, so every boundary point in the body is visited.
            const int last = n->isText() ? int(n->asText()->data().size()) : n->childNodeCount();
            for (int k = 0; k <= last; ++k)
                places.push_back({n, k});
        }
        const auto where = [](const DomPosition &p) {
            return (p.node ? p.node->nodeName().toStdString() : std::string("null")) + ':' + std::to_string(p.offset);
        };
        for (const DomPosition &a : places)
            for (const DomPosition &b : places) {
                TextRange alone(d, root), whole(d, root, &view);
                for (TextRange *r : {&alone, &whole}) {
                    r->setStart(a);
                    r->setEnd(b);
                }
                // Setting up ranges must not leave the view's flow stale. Otherwise the whole-flow
                // range would not be tested against a current index.
                ASSERT_TRUE(view.editor()->flowIsCurrent());
                ASSERT_EQ(alone.text(), whole.text()) << where(a) << ' ' << where(b);
                for (const QString &unit : units) {
                    // Copies are taken so that every unit widens the same starting range.
                    TextRange wa = alone, ww = whole;
                    ASSERT_EQ(wa.expand(unit), ww.expand(unit)) << where(a) << ' ' << where(b) << ' ' << unit.toStdString();
                    // The readable node:offset forms are compared first so that a failure names
                    // the places. The raw positions are compared after them.
                    ASSERT_EQ(where(wa.start()), where(ww.start())) << where(a) << ' ' << where(b) << ' ' << unit.toStdString();
                    ASSERT_EQ(where(wa.end()), where(ww.end())) << where(a) << ' ' << where(b) << ' ' << unit.toStdString();
                    ASSERT_EQ(wa.start(), ww.start());
                    ASSERT_EQ(wa.end(), ww.end());
                }
            }
    }
}

TEST(TextRangeUnits, PasteHtmlLandsInContextAndIsMadeSafe)
{
    struct Case
    {
        const char *name;
        const char *body;
        const char *find;  // replaced by the paste
        // The match for this text is selected, and the paste replaces it.
        const char *html;
        const char *result;
    };
    const Case cases[] = {
        {"inline into a paragraph", "<p>ab</p>", "b", "<i>x</i>", "<p>a<i>x</i></p>"},
        {"blocks join the paragraph's halves", "<p>abcd</p>", "bc", "<p>1</p><p>2</p>", "<p>a1</p><p>2d</p>"},
        {"an inline wrapper over blocks is given to each block", "<p>ab</p>", "b",
         "<b><p>1</p><p>2</p></b>", "<p>a<b>1</b></p><p><b>2</b></p>"},
        {"across two paragraphs", "<p>abc</p><p>def</p>", "c\r\nd", "<u>x</u>", "<p>ab<u>x</u>ef</p>"},
        {"scripts, handlers and script addresses go", "<p>ab</p>", "b",
         "<script>alert(1)</script><a href=\"javascript:alert(1)\" onclick=\"x()\">l</a><img src=\" JaVaScRiPt:x\" onerror=\"y()\">",
         "<p>a<a>l</a><img></p>"},
    };
    for (const Case &c : cases) {
        auto d = doc(QString::fromUtf8(c.body));
        TextRange r = bodyRange(d.get());
        r.collapse(true);
        ASSERT_TRUE(r.findText(QString::fromUtf8(c.find))) << c.name;
        // After pasting, the range is expected to be collapsed, as the check below shows.
        r.pasteHTML(QString::fromUtf8(c.html));
        EXPECT_EQ(d->body()->innerHTML(), QString::fromUtf8(c.result)) << c.name;
        EXPECT_TRUE(r.isCollapsed()) << c.name;
    }
}

TEST(TextRangeUnits, PositionsThatWentAwayAreClampedNotFollowed)
{
    auto d = doc(QStringLiteral("<p id=a>abc</p><p>def</p>"));
    TextRange r = bodyRange(d.get());
    r.collapse(true);
    // The range now covers "bc" inside #a.
    r.findText(QStringLiteral("bc"));
    // #a is removed together with its text, so the range's nodes leave the tree.
    d->getElementById(u"a")->removeNode(true);
    // the range's nodes left the tree: it still answers, from the scope's start
    EXPECT_EQ(r.text(), QString());
    // The range can still move, and it counts the character it crossed.
    EXPECT_EQ(r.move(QStringLiteral("character"), 1), 1);
    EXPECT_NE(r.parentElement(), nullptr);
}
