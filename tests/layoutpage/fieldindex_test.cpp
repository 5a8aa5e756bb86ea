// The layout document's page fields, contents DIVs and headings, kept across changes:
// after every change the kept lists are what a fresh walk finds.
#include "layoutpage/LayoutFieldIndex.h"
#include "layoutpage/PageFields.h"
#include "layoutpage/TableOfContents.h"

#include "engine/dom/Document.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>
#include <memory>

using namespace mirevo;
using engine::Document;
using engine::Element;
using engine::Node;

namespace {

// Starting document: qwpno by id and by name (two page fields), qwtotpages by id, one toc=true
// DIV, one h1, and a plain DIV holding a name=parablock paragraph.
const char *const kStart = "<html><head><title>t</title></head><body>"
                           "<p>Page <span id=qwpno>[pageno]</span> of <span id=qwtotpages>[totpages]</span></p>"
                           "<div toc=true><p>one <span id=num>#</span></p></div><h1 id=first>One</h1>"
                           "<div id=plain><p>text <b>bold</b></p><p name=parablock>more</p></div>"
                           "<p><span name=qwpno>x</span></p></body></html>";

// Markup a change may bring: fields by id and name, contents DIVs, and
// look-alikes that are neither.
const char *const kPieces[] = {
    "<p>plain</p>",
    "<span id=qwpno>1</span>",
    "<p>deep <i><span name=qwtotpages>9</span></i></p>",
    "<div toc><p>entry</p></div>",
    "<p toc=true>not a div</p>",
    "<span id=QWPNO>case differs</span>",
    "<div><div toc=1></div></div>",
    "<b name=parablock>b</b>",
    "<h2>heading</h2>",
    "<div><h3>nested heading</h3></div>",
};

// Preorder from the document element, so head elements are included with the body's.
QList<Element *> elements(Document *doc)
{
    QList<Element *> out;
    for (Node *n = doc->documentElement(); n; n = n->nextInPreOrder())
        if (Element *e = n->asElement())
            out << e;
    return out;
}

// Compares what the index keeps with FindPageFields, ContentsDivs and ContentsHeadings walked
// fresh; headings are read from the body. context labels any failure.
void expectFresh(LayoutFieldIndex &index, Document *doc, const QString &context)
{
    const PageFieldSet fresh = FindPageFields(doc);
    const PageFieldSet &kept = index.fields(doc);
    EXPECT_EQ(kept.pages, fresh.pages) << qPrintable(context);
    EXPECT_EQ(kept.counts, fresh.counts) << qPrintable(context);
    EXPECT_EQ(index.contentsDivs(doc), ContentsDivs(doc)) << qPrintable(context);
    EXPECT_EQ(index.headings(doc->body()), ContentsHeadings(doc->body())) << qPrintable(context);
}

} // namespace

// Each kind of change, one at a time, after the lists were found once.
TEST(LayoutViewFieldIndex, EachKindOfChangeLeavesTheListsRight)
{
    const struct {
        const char *name;
        std::function<void(Document *)> change;
    } rows[] = {
        {"typing", [](Document *d) { d->getElementById(u"plain")->firstChild()->firstChild()->asText()->appendData(QStringLiteral("x")); }},
        {"a new paragraph", [](Document *d) { d->body()->appendChild(d->createElement(QStringLiteral("p"))); }},
        {"a field inserted deep", [](Document *d) { d->getElementById(u"plain")->firstElementChild()->nextElementSibling()->setInnerHTML(QString::fromUtf8(kPieces[2])); }},
        {"a contents DIV inserted", [](Document *d) { d->body()->setInnerHTML(d->body()->innerHTML() + QString::fromUtf8(kPieces[3])); }},
        {"a field removed", [](Document *d) { Element *f = d->getElementById(u"qwpno"); f->parentNode()->removeChild(f); }},
        {"the paragraph holding fields removed", [](Document *d) { Node *p = d->body()->firstChild(); d->body()->removeChild(p); }},
        {"a contents DIV removed", [](Document *d) { Element *t = d->body()->firstElementChild()->nextElementSibling(); d->body()->removeChild(t); }},
        {"an id becomes a field", [](Document *d) { d->getElementById(u"plain")->setAttribute(QStringLiteral("id"), QStringLiteral("qwtotpages")); }},
        {"a name becomes a field", [](Document *d) { d->getElementById(u"plain")->setAttribute(QStringLiteral("NAME"), QStringLiteral("qwpno")); }},
        {"a field loses its id", [](Document *d) { d->getElementById(u"qwpno")->removeAttribute(u"id"); }},
        {"a DIV gets toc", [](Document *d) { d->getElementById(u"plain")->setAttribute(QStringLiteral("toc"), QString()); }},
        {"a DIV loses toc", [](Document *d) { d->body()->firstElementChild()->nextElementSibling()->removeAttribute(u"toc"); }},
        {"a heading inserted among the body's children", [](Document *d) { d->body()->insertBefore(d->createElement(QStringLiteral("h4")), d->getElementById(u"plain")); }},
        {"a heading inserted deeper", [](Document *d) { d->getElementById(u"plain")->appendChild(d->createElement(QStringLiteral("h2"))); }},
        {"a heading removed", [](Document *d) { d->body()->removeChild(d->getElementById(u"first")); }},
        {"a paragraph made of a heading's text", [](Document *d) { d->getElementById(u"first")->setInnerHTML(QStringLiteral("<p>x</p>")); }},
        {"the document reloaded", [](Document *d) { d->load(QStringLiteral("<body><div toc></div><span name=qwtotpages>1</span></body>")); }},
    };
    // Each row gets a new document and index, so changes never pile up. The first expectFresh
    // fills the index before the change, so the second one checks that the index followed the
    // change.
    for (const auto &row : rows) {
        auto doc = Document::fromHtml(QString::fromUtf8(kStart));
        LayoutFieldIndex index;
        expectFresh(index, doc.get(), QStringLiteral("first walk"));
        row.change(doc.get());
        expectFresh(index, doc.get(), QString::fromLatin1(row.name));
    }
}

// A seeded run of random inserts, removals, attribute writes and text edits,
// compared with a fresh walk after every step.
TEST(LayoutViewFieldIndex, RandomChangesMatchAFreshWalk)
{
    // class is a non-field attribute, and the empty value lets a write blank out a field's id or
    // name.
    const char *const attributes[] = {"id", "name", "toc", "class"};
    const char *const values[] = {"qwpno", "qwtotpages", "num", ""};
    // Twenty seeded runs of 60 steps each, every run with its own document and index.
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator rng(seed);
        auto doc = Document::fromHtml(QString::fromUtf8(kStart));
        LayoutFieldIndex index;
        for (int step = 0; step < 60; ++step) {
            // Elements are collected again on every step because earlier steps add and remove
            // them.
            const QList<Element *> all = elements(doc.get());
            Element *body = doc->body();
            QList<Element *> inBody;
            // Head elements and body itself are left out, so changes stay inside the body and body
            // is never removed.
            for (Element *e : all)
                if (body->contains(e) && e != body)
                    inBody << e;
            // Falls back to body when every element under it has been removed.
            Element *target = inBody.isEmpty() ? body : inBody[rng.bounded(int(inBody.size()))];
            switch (rng.bounded(6)) {
            case 0: {
                // The piece is parsed inside a new span, then added under either the target or the
                // body.
                auto piece = doc->createElement(QStringLiteral("span"));
                piece->setInnerHTML(QString::fromUtf8(kPieces[rng.bounded(int(std::size(kPieces)))]));
                (rng.bounded(2) ? target : body)->appendChild(piece);
                break;
            }
            case 1:
                // Body is the one element that is never removed.
                if (target != body)
                    target->parentNode()->removeChild(target);
                break;
            case 2:
                target->setAttribute(QString::fromLatin1(attributes[rng.bounded(4)]),
                                     QString::fromLatin1(values[rng.bounded(4)]));
                break;
            case 3:
                target->removeAttribute(QString::fromLatin1(attributes[rng.bounded(4)]));
                break;
            case 4:
                target->appendChild(doc->createTextNode(QStringLiteral("typed")));
                break;
            case 5: {
                // a heading or paragraph among the body's own children
                Element *e = doc->createElement(rng.bounded(2) ? QStringLiteral("h1") : QStringLiteral("p"));
                // The reference node is target only when target is one of body's own children, so
                // the new h1 or p stays a child of body.
                body->insertBefore(e, target->parentNode() == body ? target : nullptr);
                break;
            }
            }
            // Only about one step in three reads the index, so several changes can pass between
            // reads.
            if (rng.bounded(3) == 0)  // not read after every change
                expectFresh(index, doc.get(), QStringLiteral("seed %1 step %2").arg(seed).arg(step));
        }
        // The index is always checked once at the end of each seed.
        expectFresh(index, doc.get(), QStringLiteral("seed %1 end").arg(seed));
    }
}

// The index outlives its document and follows the next one.
TEST(LayoutViewFieldIndex, FollowsANewDocumentAfterTheOldOneIsGone)
{
    // The index is created before either document and lives past the first one.
    LayoutFieldIndex index;
    {
        auto first = Document::fromHtml(QString::fromUtf8(kStart));
        // The qwpno span with an id and the one with a name make 2 page fields.
        EXPECT_EQ(index.fields(first.get()).pages.size(), 2);
    }
    // The second document has one count field, no page field and one toc DIV.
    auto second = Document::fromHtml(QStringLiteral("<body><span id=qwtotpages>1</span><div toc></div></body>"));
    EXPECT_TRUE(index.fields(second.get()).pages.isEmpty());
    EXPECT_EQ(index.fields(second.get()).counts.size(), 1);
    EXPECT_EQ(index.contentsDivs(second.get()).size(), 1);
    // A field is added after the index has read the second document, so the last check needs the
    // index to have followed this insert.
    Element *p = second->createElement(QStringLiteral("p"));
    p->setAttribute(QStringLiteral("id"), QStringLiteral("qwpno"));
    second->body()->appendChild(p);
    expectFresh(index, second.get(), QStringLiteral("second document"));
}
