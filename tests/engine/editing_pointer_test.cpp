/*
 * Tests MarkupPointer behaviour: how gravity decides which side of inserted content a pointer ends
 * up on, how pointers track child-list edits, what each step reports as it crosses text or tags,
 * and how MarkupPosition numbers round-trip and clamp. showAt renders the body by stepping a
 * walker right one unit at a time and writing '|' where it equals the pointer under test. Each
 * case can then be compared against one readable string. After every case or step, the markup
 * services' checkInvariants is expected to pass.
 */
#include "EngineTestSupport.h"

#include "engine/dom/Document.h"
#include "engine/editing/MarkupPosition.h"
#include "engine/editing/MarkupServices.h"

#include <gtest/gtest.h>

using namespace mirevo::engine;

namespace {

// The text of the document's body with the pointer shown as '|'.
QString showAt(const MarkupPointer &p)
{
    Document *doc = p.document();
    MarkupPointer walk(doc);
    // Starts just inside body; the loop ends when the walk exits body.
    walk.moveAdjacentToElement(doc->body(), Adjacency::AfterBegin);
    QString out;
    // The 1000-step guard bounds the loop even if a step fails to advance.
    for (int guard = 0; guard < 1000; ++guard) {
        if (walk.isEqualTo(p))
            out += u'|';
        Element *e = nullptr;
        QString text;
        // Text steps append their characters. Entering a scope writes an open tag and exiting
        // writes the close tag. NoScope steps, such as crossing a <br>, write only the open tag.
        const MarkupContext ctx = walk.right(true, &e, &text, 1);
        if (ctx == MarkupContext::Text)
            out += text;
        else if (ctx == MarkupContext::EnterScope)
            out += u'<' + e->localName() + u'>';
        else if (ctx == MarkupContext::ExitScope) {
            // Exiting body ends the rendering; any other context also stops the loop.
            if (e == doc->body())
                break;
            out += QStringLiteral("</") + e->localName() + u'>';
        } else if (ctx == MarkupContext::NoScope)
            out += u'<' + e->localName() + u'>';
        else
            break;
    }
    return out;
}

} // namespace

TEST(EditingPointer, GravityDecidesTheSideOfInsertedContentAndRemovalPullsPointersOut)
{
    // Each case sets the pointer's gravity, runs an edit and compares the rendering with expected.
    struct Case {
        const char *name;
        PointerGravity gravity;
        const char *expected;
        std::function<void(Document *, MarkupServices &, MarkupPointer &)> edit;
    };
    // The pointer starts after "ab" in <p>ab<b>cd</b>ef</p>.
    const Case cases[] = {
        {"text typed at a left pointer", PointerGravity::Left, "<p>ab|XY<b>cd</b>ef</p>",
         [](Document *, MarkupServices &ms, MarkupPointer &at) { ms.insertText(QStringLiteral("XY"), MarkupPointer(at)); }},
        {"text typed at a right pointer", PointerGravity::Right, "<p>abXY|<b>cd</b>ef</p>",
         [](Document *, MarkupServices &ms, MarkupPointer &at) { ms.insertText(QStringLiteral("XY"), MarkupPointer(at)); }},
        {"element inserted at a left pointer", PointerGravity::Left, "<p>ab|<br><b>cd</b>ef</p>",
         [](Document *doc, MarkupServices &ms, MarkupPointer &at) {
             // The insert goes through a copy given left gravity. The expected "ab|<br>" shows
             // that `at` ends on the side its own left gravity picks.
             MarkupPointer copy(at);
             copy.setGravity(PointerGravity::Left);
             ms.insertNodes({doc->createElement(QStringLiteral("br"))}, copy);
         }},
        {"element inserted at a right pointer", PointerGravity::Right, "<p>ab<br>|<b>cd</b>ef</p>",
         [](Document *doc, MarkupServices &ms, MarkupPointer &at) {
             ms.insertNodes({doc->createElement(QStringLiteral("br"))}, MarkupPointer(at));
         }},
        {"content around it removed", PointerGravity::Left, "<p>a|ef</p>",
         [](Document *doc, MarkupServices &ms, MarkupPointer &) {
             // Removes from offset 1 of "ab" to just after </b>, taking "b" and <b>cd</b>. The
             // pointer inside that range is expected at the gap, "a|ef".
             MarkupPointer s(doc), e(doc);
             s.moveTo(doc->getElementById(u"p")->firstChild(), 1);
             e.moveAdjacentToElement(doc->getElementById(u"b"), Adjacency::AfterEnd);
             ms.remove(s, e);
         }},
        {"its text split before it", PointerGravity::Left, "<p>ab|<b>cd</b>ef</p>",
         [](Document *doc, MarkupServices &ms, MarkupPointer &) {
             // Splits "ab" into "a" and "b" at offset 1. The pointer, at offset 2, is expected to
             // stay after both halves.
             MarkupPointer s(doc);
             s.moveTo(doc->getElementById(u"p")->firstChild(), 1);
             ms.splitTextAt(s);
         }},
        {"its element removed keeping the content", PointerGravity::Left, "<p>ab|cdef</p>",
         [](Document *doc, MarkupServices &ms, MarkupPointer &) { ms.removeElement(doc->getElementById(u"b")); }},
        {"a span wrapped around it", PointerGravity::Left, "<p>a<span>b|c</span><b>cd</b>ef</p>",
         [](Document *doc, MarkupServices &ms, MarkupPointer &at) {
             // wrap "b" and a "c" typed after the pointer
             MarkupPointer s(doc), e(doc);
             // The left-gravity pointer stays before the typed "c", giving "ab|c". Offsets 1 to 3
             // then wrap "bc" in a span.
             ms.insertText(QStringLiteral("c"), MarkupPointer(at));
             s.moveTo(doc->getElementById(u"p")->firstChild(), 1);
             e.moveTo(doc->getElementById(u"p")->firstChild(), 3);
             ms.insertElement(ms.createElement(QStringLiteral("span")), s, e);
         }},
        {"the whole paragraph replaced", PointerGravity::Left, "<p>|new</p>",
         [](Document *doc, MarkupServices &, MarkupPointer &) {
             // All children are replaced; the pointer is expected at the start of the new content.
             doc->getElementById(u"p")->setInnerHTML(QStringLiteral("new"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Document::fromHtml(QStringLiteral("<p id=p>ab<b id=b>cd</b>ef</p>"));
        MarkupServices &ms = doc->markupServices();
        MarkupPointer at(doc.get());
        at.setGravity(c.gravity);
        // Offset 2 is the end of the text "ab".
        ASSERT_TRUE(at.moveTo(doc->getElementById(u"p")->firstChild(), 2));
        c.edit(doc.get(), ms, at);
        EXPECT_EQ(showAt(at), QString::fromUtf8(c.expected));
        QString why;
        EXPECT_TRUE(ms.checkInvariants(&why)) << why.toStdString();
    }
}

TEST(EditingPointer, PointersBetweenChildrenFollowRunsOfAppendsInsertionsAndRemovals)
{
    // In <p>ab</p>: `before` (left gravity) and `after` (right) just after
    // "ab", `start` at the paragraph's start. Each step is applied, then
    // the three offsets among the paragraph's children checked.
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>ab</p>"));
    Element *p = doc->getElementById(u"p");
    MarkupPointer before(doc.get()), after(doc.get()), start(doc.get());
    before.setGravity(PointerGravity::Left);
    after.setGravity(PointerGravity::Right);
    start.setGravity(PointerGravity::Left);
    ASSERT_TRUE(before.moveTo(p, 1) && after.moveTo(p, 1) && start.moveTo(p, 0));
    auto text = [&](const char *t) { return doc->createTextNode(QString::fromLatin1(t)); };
    struct Step {
        const char *name;
        std::function<void()> edit;
        int before, after, start;
    };
    // Offsets count children before the boundary. After appending 1, 2 and 3, the children are
    // [ab,1,2,3]; left-gravity `before` stays at 1 while right-gravity `after` follows to 4.
    // Inserting "0" at the front shifts both, giving 2 and 5, while `start` stays 0. Removing
    // index 2 and appending keeps `after` at 6. Inserting at index 2, the pointers' own place,
    // moves only `after`. Moving node "2" in front of "ab" then gives 3 and 8.
    const Step steps[] = {
        {"a run of appends", [&] { for (const char *t : {"1", "2", "3"}) p->appendChild(text(t)); }, 1, 4, 0},
        {"an insertion at the start", [&] { p->insertBefore(text("0"), p->firstChild()); }, 2, 5, 0},
        {"an append after that insertion", [&] { p->appendChild(text("4")); }, 2, 6, 0},
        {"an append after a removal", [&] { p->removeChild(p->childNodes().at(2)); p->appendChild(text("5")); }, 2, 6, 0},
        {"an insertion at the pointers", [&] { p->insertBefore(text("x"), p->childNodes().at(2)); }, 2, 7, 0},
        {"appends after a node put back in the middle",
         [&] { Node *mid = p->childNodes().at(3); p->removeChild(mid); p->insertBefore(mid, p->childNodes().at(1)); p->appendChild(text("6")); },
         3, 8, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        EXPECT_EQ(before.container(), p);
        EXPECT_EQ(before.offset(), step.before);
        EXPECT_EQ(after.offset(), step.after);
        EXPECT_EQ(start.offset(), step.start);
        QString why;
        EXPECT_TRUE(doc->markupServices().checkInvariants(&why)) << why.toStdString();
    }
}

TEST(EditingPointer, MovesReportWhatTheyCross)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>ab<b id=b>c</b><br></p>"));
    MarkupPointer p(doc.get());
    // Starts just inside <p>, before the text "ab".
    p.moveAdjacentToElement(doc->getElementById(u"p"), Adjacency::AfterBegin);
    Element *e = nullptr;
    QString text;
    EXPECT_EQ(p.right(true, &e, &text), MarkupContext::Text);
    EXPECT_EQ(text, QStringLiteral("ab"));
    // Entering <b> makes it the pointer's current scope.
    EXPECT_EQ(p.right(true, &e), MarkupContext::EnterScope);
    EXPECT_EQ(e, doc->getElementById(u"b"));
    EXPECT_EQ(p.currentScope(), doc->getElementById(u"b"));
    EXPECT_EQ(p.right(true, &e, &text), MarkupContext::Text);
    EXPECT_EQ(p.right(true, &e), MarkupContext::ExitScope);
    // <br> has no content and is crossed in one step as NoScope.
    EXPECT_EQ(p.right(false, &e), MarkupContext::NoScope);
    EXPECT_EQ(e->localName(), QStringLiteral("br"));
    MarkupPointer q(p);
    EXPECT_TRUE(q.isEqualTo(p));
    q.right(true);
    EXPECT_TRUE(p.isLeftOf(q));
    EXPECT_TRUE(q.isRightOf(p));
    // Stepping left over the same <br> returns q exactly to p.
    EXPECT_EQ(q.left(true, &e), MarkupContext::NoScope);
    EXPECT_TRUE(q.isEqualTo(p));
    // A text offset 0 is the same place as just before the text node.
    MarkupPointer t(doc.get()), before(doc.get());
    // Offset 0 in b's text and the spot just inside <b> are expected to be one place with one
    // numeric position.
    t.moveTo(doc->getElementById(u"b")->firstChild(), 0);
    before.moveAdjacentToElement(doc->getElementById(u"b"), Adjacency::AfterBegin);
    EXPECT_TRUE(t.isEqualTo(before));
    EXPECT_EQ(t.position(), before.position());
}

TEST(EditingPointer, NumericPositionsRoundTripThroughSerialisation)
{
    const QString documents[] = {
        QStringLiteral("<p>Hello <b>world</b>.<br>Next line</p><p>Second</p>"),
        // Thaana with its vowel marks: each mark is one UTF-16 unit.
        QStringLiteral("<p dir=rtl>ދިވެހި ބަސް<span>ރާއްޖެ</span></p>"),
        QStringLiteral("<p dir=rtl>ތާނަ and English <i>mixed</i> ދިވެހި</p><table><tr><td>x</td></tr></table><!--note-->"),
    };
    for (const QString &html : documents) {
        SCOPED_TRACE(html.toStdString());
        auto doc = Document::fromHtml(html);
        // sizeOf gives the number of positions in the tree; the serialized and reparsed document
        // must have the same count.
        const int size = MarkupPosition::sizeOf(doc->documentElement());
        auto reparsed = Document::fromHtml(doc->toHtml());
        ASSERT_EQ(MarkupPosition::sizeOf(reparsed->documentElement()), size);
        // Only interior positions 1 to size-1 are tried, each in both trees.
        for (int pos = 1; pos < size; ++pos) {
            MarkupPointer p(doc.get()), q(reparsed.get());
            p.moveToPosition(pos);
            q.moveToPosition(pos);
            // Places inside an element without content fall after it.
            EXPECT_GE(p.position(), pos);
            EXPECT_EQ(p.position(), q.position()) << pos;
            // Same place in both trees: the same text or element around it.
            EXPECT_EQ(p.currentScope()->localName(), q.currentScope()->localName()) << pos;
        }
        // The body's text content is counted unit by unit.
        MarkupPointer start(doc.get()), end(doc.get());
        start.moveAdjacentToElement(doc->body(), Adjacency::AfterBegin);
        end.moveAdjacentToElement(doc->body(), Adjacency::BeforeEnd);
        // The body's range is expected to be at least textContent's UTF-16 length, so each code
        // unit, every vowel mark included, is counted.
        EXPECT_GE(end.position() - start.position(), doc->body()->textContent().size());
    }
}

TEST(EditingPointer, HostilePositionsAreClampedIntoTheDocument)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>abc</p>"));
    const int size = MarkupPosition::sizeOf(doc->documentElement());
    MarkupPointer p(doc.get());
    // 0x7fffffff is INT_MAX and int(0x80000000) is INT_MIN; every value, including these extremes,
    // is expected to clamp to 1..size-1.
    for (int pos : {-1000000, -1, 0, size - 1, size, size + 5, 0x7fffffff, int(0x80000000)}) {
        p.moveToPosition(pos);
        ASSERT_TRUE(p.isPositioned()) << pos;
        EXPECT_GE(p.position(), 1);
        EXPECT_LE(p.position(), size - 1);
    }
    // A position inside an element that was removed since it was stored.
    MarkupPointer inside(doc.get());
    inside.moveTo(doc->getElementById(u"p")->firstChild(), 2);
    const int stored = inside.position();
    // Removing the paragraph invalidates the stored number. The expectations show a pointer inside
    // it moves to body scope, and the stale number still yields a positioned pointer.
    doc->getElementById(u"p")->removeNode(true);
    p.moveToPosition(stored);
    EXPECT_TRUE(p.isPositioned());
    EXPECT_TRUE(inside.isPositioned());
    EXPECT_EQ(inside.currentScope(), doc->body());
    QString why;
    EXPECT_TRUE(doc->markupServices().checkInvariants(&why)) << why.toStdString();
}
