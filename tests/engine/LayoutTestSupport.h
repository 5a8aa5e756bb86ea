/*
 * Helpers for layout tests. LaidOut parses HTML and lays it out at a viewport size, and offers a
 * text dump, lookup by id and border boxes. expectSameBoxes compares two box trees recursively:
 * box kinds, styles, inline content and children.
 */
#pragma once
#include "engine/dom/Document.h"
#include "engine/layout/LayoutDump.h"
#include "engine/layout/RenderedDocument.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirevo::engine::test {

// A document parsed from HTML with its layout at a given viewport width.
struct LaidOut
{
    // Declared before view: members are built in declaration order, so doc exists when view
    // receives doc.get(), and view is destroyed first.
    std::unique_ptr<Document> doc;
    std::unique_ptr<RenderedDocument> view;

    // The viewport defaults to 400 by 300.
    explicit LaidOut(const QString &html, qreal width = 400, qreal height = 300)
        : doc(Document::fromHtml(html)),
          view(std::make_unique<RenderedDocument>(doc.get(), QSizeF(width, height)))
    {
    }
    QString dump(bool lines = true) { return layout::dumpLayout(view->layout(), lines); }
    Element *byId(const char *id) { return doc->getElementById(QString::fromLatin1(id)); }
    // Border box of the element with that id, taken from the current layout.
    QRectF box(const char *id) { return view->layout().borderBox(byId(id)); }
};

// Two box trees alike: kinds, nodes, every style (the inline boxes' and
// runs' too) and the paragraphs' text.
inline void expectSameBoxes(const layout::LayoutBox *a, const layout::LayoutBox *b, const QString &where)
{
    SCOPED_TRACE(where.toStdString());
    // Kind, anonymity and whether inline content is present are asserted, so the comparison stops
    // before comparing contents that cannot match; ASSERT returns only from this call.
    ASSERT_EQ(a->type, b->type);
    ASSERT_EQ(a->anonymous, b->anonymous);
    EXPECT_TRUE(a->style.sameAs(b->style)) << "box style";
    EXPECT_EQ(a->marker, b->marker);
    ASSERT_EQ(!a->inlines, !b->inlines);
    if (a->inlines) {
        const layout::InlineContent &x = *a->inlines, &y = *b->inlines;
        EXPECT_EQ(x.text, y.text);
        EXPECT_TRUE(x.rootStyle.sameAs(y.rootStyle)) << "paragraph style";
        ASSERT_EQ(x.items.size(), y.items.size());
        for (size_t i = 0; i < x.items.size(); ++i) {
            EXPECT_EQ(x.items[i].kind, y.items[i].kind) << "item " << i;
            EXPECT_TRUE(x.items[i].style->sameAs(*y.items[i].style)) << "item " << i;
        }
        ASSERT_EQ(x.boxes.size(), y.boxes.size());
        // The sizes were asserted equal first, so j never runs past its end.
        for (auto i = x.boxes.begin(), j = y.boxes.begin(); i != x.boxes.end(); ++i, ++j) {
            EXPECT_EQ(i->pseudo, j->pseudo);
            EXPECT_TRUE(i->style.sameAs(j->style)) << "inline box of " << x.text.toStdString();
        }
    }
    // Children are collected first so their counts can be compared before recursing. The path
    // grows as where/i, for example "root/0/2".
    std::vector<const layout::LayoutBox *> ca, cb;
    a->forEachChild([&](const layout::LayoutBox *c) { ca.push_back(c); });
    b->forEachChild([&](const layout::LayoutBox *c) { cb.push_back(c); });
    ASSERT_EQ(ca.size(), cb.size());
    for (size_t i = 0; i < ca.size(); ++i)
        expectSameBoxes(ca[i], cb[i], where + u'/' + QString::number(i));
}

} // namespace mirevo::engine::test
