/*
 * Tests that the document reports each change to its observers with its location and old value,
 * that it refuses invalid tree edits, and that very deep DOM-built trees and hostile nesting in
 * parsed markup are handled. Recorder keeps every MutationRecord delivered, so a test reads the
 * latest one with back().
 */
#include "EngineTestSupport.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"

#include <gtest/gtest.h>

using namespace mirevo::engine;

namespace {

struct Recorder : MutationObserver {
    std::vector<MutationRecord> records;
    void documentMutated(const MutationRecord &r) override { records.push_back(r); }
};

} // namespace

TEST(Mutations, EveryChangeIsReportedWithWhereItHappened)
{
    auto doc = Document::fromHtml(QStringLiteral("<style id=st>.a {color: red}</style><p id=p>a<b id=b>b</b>c</p>"));
    Recorder rec;
    // Added after parsing, so the parse itself leaves no records.
    doc->addObserver(&rec);
    Element *p = doc->getElementById(u"p");
    Element *b = doc->getElementById(u"b");
    // The siblings are captured before the removal so they can be compared with those in the
    // record.
    Node *before = b->previousSibling();
    Node *after = b->nextSibling();

    b->removeNode(true);
    ASSERT_EQ(rec.records.size(), 1u);
    EXPECT_EQ(rec.records[0].type, MutationRecord::ChildRemoved);
    EXPECT_EQ(rec.records[0].parent, p);
    EXPECT_EQ(rec.records[0].node, b);
    EXPECT_EQ(rec.records[0].previousSibling, before);
    EXPECT_EQ(rec.records[0].nextSibling, after);

    p->setAttribute(QStringLiteral("class"), QStringLiteral("a"));
    EXPECT_EQ(rec.records.back().type, MutationRecord::AttributeChanged);
    EXPECT_FALSE(rec.records.back().hadOldValue);
    // A name in another case updates the same attribute, so this record carries the old value "a".
    p->setAttribute(QStringLiteral("CLASS"), QStringLiteral("b"));
    EXPECT_EQ(rec.records.back().oldValue, u"a");
    EXPECT_EQ(p->attributes().size(), 2u); // same attribute, any case

    before->asText()->setData(QStringLiteral("A"));
    EXPECT_EQ(rec.records.back().type, MutationRecord::TextChanged);
    EXPECT_EQ(rec.records.back().oldValue, u"a");

    const size_t n = rec.records.size();
    // Editing a declaration inside a sheet gives exactly one StyleSheetChanged record, with the
    // rule and the declaration's earlier text.
    doc->getElementById(u"st")->sheet()->rule(0)->style()->setProperty(u"color", QStringLiteral("blue"));
    ASSERT_EQ(rec.records.size(), n + 1);
    EXPECT_EQ(rec.records.back().type, MutationRecord::StyleSheetChanged);
    EXPECT_EQ(rec.records.back().oldValue, u"COLOR: red");
    EXPECT_NE(rec.records.back().rule, nullptr);

    p->setInnerHTML(QStringLiteral("<i>x</i>"));
    EXPECT_EQ(rec.records.back().type, MutationRecord::ChildInserted);
    EXPECT_EQ(rec.records.back().node->nodeName(), u"I");
    // rec is declared after doc, so it is destroyed first; removing it keeps the document from
    // holding a dangling observer.
    doc->removeObserver(&rec);
}

TEST(Mutations, InvalidMovesAreRefused)
{
    auto doc = Document::fromHtml(QStringLiteral("<div id=d><p id=p>x</p></div><img id=i>"));
    Element *d = doc->getElementById(u"d");
    Element *p = doc->getElementById(u"p");
    EXPECT_EQ(p->appendChild(d), nullptr); // an ancestor into its descendant
    // An element cannot be appended to itself.
    EXPECT_EQ(d->appendChild(d), nullptr);
    // An IMG takes no children.
    EXPECT_EQ(doc->getElementById(u"i")->appendChild(doc->createTextNode(QStringLiteral("t"))), nullptr);
    auto other = Document::fromHtml(QStringLiteral("<p>o</p>"));
    EXPECT_EQ(d->appendChild(other->documentElement()), nullptr); // another document's root
    // The reference is not a child of d, so nothing is inserted.
    EXPECT_EQ(d->insertBefore(doc->createElement(QStringLiteral("b")), doc->body()), nullptr);
    // After all the refused calls, d is unchanged.
    EXPECT_EQ(d->innerHTML(), u"<p id=\"p\">x</p>");
}

TEST(Mutations, DeepTreesAreHandledWithoutRecursion)
{
    // Built through the DOM: parsing bounds the depth (below).
    auto doc = Document::fromHtml(QString());
    // 50000 nested spans. Computed style, serialisation, deep clone and innerText are each run
    // through every level.
    const int depth = 50000;
    Element *parent = doc->body();
    for (int i = 0; i < depth; ++i) {
        Element *span = doc->createElement(QStringLiteral("span"));
        parent->appendChild(span);
        parent = span;
    }
    parent->appendChild(doc->createTextNode(QStringLiteral("deep")));
    EXPECT_EQ(parent->computedStyle().display, Display::Inline);
    const QString out = doc->toHtml();
    EXPECT_TRUE(out.contains(u"deep</span></span>"));
    Node *copy = doc->body()->cloneNode(true);
    // The copy holds exactly depth spans.
    EXPECT_EQ(copy->asElement()->getElementsByTagName(u"span").size(), depth);
    EXPECT_EQ(doc->body()->innerText(), u"deep");
}

TEST(Mutations, HostileNestingIsFlattenedNotFatal)
{
    // 60000 unclosed DIVs, and 30000 repeats of three formatting elements.
    const QString cases[] = {
        QStringLiteral("<div>").repeated(60000) + QStringLiteral("end"),
        QStringLiteral("<b><i><u>").repeated(30000) + QStringLiteral("end"),
    };
    for (const QString &html : cases) {
        auto doc = Document::fromHtml(html);
        int maxDepth = 0;
        for (Element *e : doc->all()) {
            int d = 0;
            for (Element *p = e; p; p = p->parentElement())
                ++d;
            maxDepth = qMax(maxDepth, d);
        }
        // Parsing caps the depth, and the text after the nesting is still kept.
        EXPECT_LE(maxDepth, 2000);
        EXPECT_TRUE(doc->body()->innerText().endsWith(u"end"));
    }
    // Ordinary unclosed paragraphs and list items are not nesting.
    auto doc = Document::fromHtml(QStringLiteral("<ul>") + QStringLiteral("<li><p>item<b>b</b>").repeated(3000));
    EXPECT_EQ(doc->getElementsByTagName(u"li").size(), 3000);
    EXPECT_EQ(doc->getElementsByTagName(u"b").size(), 3000);
}
