/*
 * Runs table-driven checks of the document's markup services. Each case builds a document from
 * HTML in which '|' marks pointer positions, applies one editing operation (remove, wrap, unwrap,
 * copy, move, node insertion, paste or block split), compares the body's serialized markup with
 * the expected string, and then asks the services to check their own invariants. Further tests
 * check where both pointers land after a removal, that undo availability follows edits and
 * document reloads, and that closing an undo unit twice stops the process and names the broken
 * rule.
 */
#include "EngineTestSupport.h"

#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"

#include <gtest/gtest.h>

using namespace mirevo::engine;

namespace {

// Places a pointer at the n-th '|' of the body's text: the markers are
// taken out of the document first.
struct Marked {
    // Declared before the pointers, so it is destroyed after them: every pointer made against it
    // goes away while the document still exists.
    std::unique_ptr<Document> doc;
    // Held in marker order by pre-order position, so at[0] is the first '|' in the body, at[1] the
    // next, and so on.
    std::vector<std::unique_ptr<MarkupPointer>> at;
    explicit Marked(const QString &html)
    {
        doc = Document::fromHtml(html);
        // Each pass removes one marker and searches again from the body, so an offset found later
        // already allows for earlier removals. For example, "ab|cd|ef" gives offset 2 and
        // "abcd|ef", then offset 4 and "abcdef". The loop ends when no text under the body holds a
        // '|'.
        for (;;) {
            Text *found = nullptr;
            int offset = -1;
            for (Node *n = doc->body(); n; n = n->nextInPreOrder())
                if (n->isText() && (offset = n->asText()->data().indexOf(u'|')) >= 0) {
                    found = n->asText();
                    break;
                }
            if (!found)
                break;
            QString d = found->data();
            d.remove(offset, 1);
            found->setData(d);
            auto p = std::make_unique<MarkupPointer>(doc.get());
            // Once the marker is gone, the pointer sits where it was, just before the character
            // that followed it. A text that held only a marker, as in "<p>|</p>", stays as an
            // empty text node with the pointer inside it.
            p->moveTo(found, offset);
            at.push_back(std::move(p));
        }
    }
    // The serialized inner HTML of the body is the string every case compares against.
    QString body() const { return doc->body()->innerHTML(); }
};

} // namespace

TEST(EditingServices, RemoveCopyMoveWrapAndUnwrap)
{
    struct Case {
        const char *name;
        const char *html;
        // Returns whether the operation succeeded. Cases that expect a refusal negate the result,
        // since the loop asserts true.
        std::function<bool(MarkupServices &, Marked &)> op;
        const char *expected;
    };
    const Case cases[] = {
        {"remove inside one text", "<p>ab|cd|ef</p>",
         [](MarkupServices &ms, Marked &m) { return ms.remove(*m.at[0], *m.at[1]); }, "<p>abef</p>"},
        {"remove across two paragraphs joins them", "<p>ab|cd</p><p>ef|gh</p>",
         [](MarkupServices &ms, Marked &m) { return ms.remove(*m.at[0], *m.at[1]); }, "<p>abgh</p>"},
        {"remove from inside a span into the next paragraph keeps the span's part",
         "<p>ab<span class=x>c|d</span></p><p>e|f</p>",
         [](MarkupServices &ms, Marked &m) { return ms.remove(*m.at[0], *m.at[1]); },
         "<p>ab<span class=\"x\">c</span>f</p>"},
        {"remove across table cells keeps the cells", "<table><tbody><tr><td>a|b</td><td>c</td><td>d|e</td></tr></tbody></table>",
         [](MarkupServices &ms, Marked &m) { return ms.remove(*m.at[0], *m.at[1]); },
         "<table><tbody><tr><td>a</td><td></td><td>e</td></tr></tbody></table>"},
        {"wrap part of a text", "<p>ab|cd|ef</p>",
         [](MarkupServices &ms, Marked &m) {
             return ms.insertElement(ms.createElement(QStringLiteral("b")), *m.at[0], *m.at[1]);
         },
         "<p>ab<b>cd</b>ef</p>"},
        {"wrap across an element's end splits it", "<p>a<i>b|c</i>d|e</p>",
         [](MarkupServices &ms, Marked &m) {
             // The second argument is attribute text in HTML form; it appears as class="w" in the
             // output.
             return ms.insertElement(ms.createElement(QStringLiteral("span"), QStringLiteral("class=w")), *m.at[0],
                                     *m.at[1]);
         },
         "<p>a<i>b</i><span class=\"w\"><i>c</i>d</span>e</p>"},
        {"wrap over paragraphs wraps each paragraph's run in its own copy",
         "<p>a|b</p>\n<p>mid</p><div><p>c|d</p></div>",
         [](MarkupServices &ms, Marked &m) {
             QList<Element *> copies;
             Element *w = ms.createElement(QStringLiteral("span"), QStringLiteral("class=w"));
             // copies receives every element the wrap inserts, the given element first: one for
             // each of the three paragraph runs.
             return ms.insertElement(w, *m.at[0], *m.at[1], &copies) && copies.size() == 3 && copies.front() == w;
         },
         "<p>a<span class=\"w\">b</span></p>\n<p><span class=\"w\">mid</span></p>"
         "<div><p><span class=\"w\">c</span>d</p></div>"},
        {"wrap over table cells wraps each cell's run",
         "<table><tbody><tr><td>a|b</td><td><br></td><td>c<img>d|e</td></tr></tbody></table>",
         [](MarkupServices &ms, Marked &m) {
             return ms.insertElement(ms.createElement(QStringLiteral("b")), *m.at[0], *m.at[1]);
         },
         "<table><tbody><tr><td>a<b>b</b></td><td><br></td><td><b>c<img>d</b>e</td></tr></tbody></table>"},
        {"wrap with equal pointers inserts the element empty", "<p>ab|cd</p>",
         [](MarkupServices &ms, Marked &m) {
             // A tag given in angle-bracket form with attributes is accepted, and the upper-case
             // name is written out in lower case.
             return ms.insertElement(ms.createElement(QStringLiteral("<SPAN id=s>")), *m.at[0], *m.at[0]);
         },
         "<p>ab<span id=\"s\"></span>cd</p>"},
        {"unwrap keeps the content in place", "<p>a<b id=b>b|c</b>d</p>",
         [](MarkupServices &ms, Marked &m) { return ms.removeElement(m.doc->getElementById(u"b")); }, "<p>abcd</p>"},
        {"copy a span's part across paragraphs", "<p>a<b>b|c</b></p><p>d|e</p><p>|</p>",
         [](MarkupServices &ms, Marked &m) { return ms.copy(*m.at[0], *m.at[1], *m.at[2]); },
         "<p>a<b>bc</b></p><p>de</p><p><b>c</b></p><p>d</p><p></p>"},
        {"move a word to another paragraph", "<p>one |two| three</p><p>four |</p>",
         [](MarkupServices &ms, Marked &m) { return ms.move(*m.at[0], *m.at[1], *m.at[2]); },
         "<p>one  three</p><p>four two</p>"},
        {"move into its own content is refused", "<p>a|b|c|d</p>",
         [](MarkupServices &ms, Marked &m) { return !ms.move(*m.at[0], *m.at[2], *m.at[1]); }, "<p>abcd</p>"},
        {"a paragraph inserted inside a paragraph splits it", "<p dir=rtl>ab|cd</p>",
         [](MarkupServices &ms, Marked &m) {
             Element *p = ms.createElement(QStringLiteral("p"));
             p->appendChild(m.doc->createTextNode(QStringLiteral("new")));
             // Inserting a block inside a paragraph splits the paragraph, and the second half
             // keeps the dir attribute.
             return ms.insertNodes({p}, *m.at[0]);
         },
         "<p dir=\"rtl\">ab</p><p>new</p><p dir=\"rtl\">cd</p>"},
        {"a paragraph pasted inside a paragraph joins its halves, as the view's paste does", "<p dir=rtl>ab|cd</p>",
         [](MarkupServices &ms, Marked &m) { return ms.insertHtml(QStringLiteral("<p>new</p>"), *m.at[0]); },
         "<p dir=\"rtl\">abnew</p><p dir=\"rtl\">cd</p>"},
        {"pasted markup is made safe", "<p>ab|cd</p>",
         [](MarkupServices &ms, Marked &m) {
             // The expected output drops the onclick attribute and the whole script element.
             return ms.insertHtml(QStringLiteral("<i onclick=x()>x</i><script>y()</script>"), *m.at[0]);
         },
         "<p>ab<i>x</i>cd</p>"},
        {"the second part of a split element has no id", "<p>a<b id=x>b|c</b>d|e</p>",
         [](MarkupServices &ms, Marked &m) {
             return ms.insertElement(ms.createElement(QStringLiteral("u")), *m.at[0], *m.at[1]);
         },
         "<p>a<b id=\"x\">b</b><u><b>c</b>d</u>e</p>"},
        {"Enter splits the block at the pointer", "<p dir=rtl id=p>ab|cd</p>",
         [](MarkupServices &ms, Marked &m) { return ms.splitBlock(*m.at[0]); },
         "<p dir=\"rtl\" id=\"p\">ab</p><p dir=\"rtl\">cd</p>"},
        {"removing a whole paragraph's text keeps its line", "<p>|ab|</p><p>c</p>",
         [](MarkupServices &ms, Marked &m) { return ms.remove(*m.at[0], *m.at[1]); }, "<p><br></p><p>c</p>"},
        {"inline paste stays in the paragraph", "<p>ab|cd</p>",
         [](MarkupServices &ms, Marked &m) { return ms.insertHtml(QStringLiteral("<i>x</i>y"), *m.at[0]); },
         "<p>ab<i>x</i>ycd</p>"},
        {"the old element-with-attributes form", "<div id=root>|</div>",
         [](MarkupServices &ms, Marked &m) {
             // A leading space in the attribute text and an upper-case tag name are both accepted.
             Element *p = ms.createElement(QStringLiteral("P"), QStringLiteral(" dir=rtl name=parablock"));
             return ms.insertNodes({p}, *m.at[0]);
         },
         "<div id=\"root\"><p dir=\"rtl\" name=\"parablock\"></p></div>"},
    };
    for (const Case &c : cases) {
        // Failure messages are labelled with the case name.
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh document, so no case sees another's edits or undo history.
        Marked m(QString::fromUtf8(c.html));
        MarkupServices &ms = m.doc->markupServices();
        // An ASSERT failure returns from the whole test, so the cases after a failing operation
        // are not run.
        ASSERT_TRUE(c.op(ms, m));
        EXPECT_EQ(m.body(), QString::fromUtf8(c.expected));
        QString why;
        // checkInvariants fills why with the broken rule, which is then shown in the failure
        // message.
        EXPECT_TRUE(ms.checkInvariants(&why)) << why.toStdString();
    }
}

TEST(EditingServices, RemoveLeavesBothPointersAtTheJoin)
{
    Marked m(QStringLiteral("<p>ab|cd</p><p>ef|gh</p>"));
    MarkupServices &ms = m.doc->markupServices();
    ASSERT_TRUE(ms.remove(*m.at[0], *m.at[1]));
    // After a cross-paragraph removal, both pointers sit at the join, so inserting at either one
    // lands between "ab" and "gh".
    EXPECT_TRUE(m.at[0]->isEqualTo(*m.at[1]));
    ms.insertText(QStringLiteral("X"), *m.at[0]);
    EXPECT_EQ(m.body(), QStringLiteral("<p>abXgh</p>"));
}

TEST(EditingServices, SelectAllAndCommands)
{
    auto doc = Document::fromHtml(QStringLiteral("<p>one</p><p>two</p>"));
    MarkupServices &ms = doc->markupServices();
    // Both pointers start unpositioned; selectAll places them around the whole content.
    MarkupPointer s(doc.get()), e(doc.get());
    // Nothing has been edited yet, so undo is off.
    EXPECT_FALSE(ms.queryCommandEnabled(u"undo"));
    EXPECT_TRUE(ms.queryCommandEnabled(u"selectall"));
    ms.selectAll(s, e);
    ASSERT_TRUE(ms.remove(s, e));
    EXPECT_EQ(doc->body()->innerHTML(), QString());
    // The removal made undo available.
    EXPECT_TRUE(ms.queryCommandEnabled(u"undo"));
    // Loading new content clears the undo history.
    doc->load(QStringLiteral("<p>fresh</p>"));
    EXPECT_FALSE(ms.queryCommandEnabled(u"undo"));
}

TEST(EditingServicesDeathTest, BrokenRuleStopsWithItsName)
{
    // the suite runs with the rule checks on: an undo unit ended twice is
    // a caller's fault, named where it happens
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto doc = Document::fromHtml(QStringLiteral("<p>text</p>"));
    MarkupServices &ms = doc->markupServices();
    ms.beginUndoUnit();
    // Begin and end are balanced here, so the batch depth is back to 0.
    ms.endUndoUnit();
    // The third close happens at depth 0. The message is matched as a regular expression, so its
    // parentheses are escaped.
    EXPECT_DEATH(ms.endUndoUnit(), "verify failed: B1: a change batch is closed only while one is open: close\\(\\) at depth 0");
}
