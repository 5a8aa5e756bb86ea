/*
 * Fills and numbers the table-of-contents DIVs of a layout document. BuildTableOfContents reads
 * the H1 to H4 direct children of the compose root and rewrites each contents DIV as one entry
 * paragraph per heading, each holding a "num" span set to "#". Once the layout has pages,
 * NumberTableOfContents turns each heading's top (from topOf, such as HeadingTop) into a page with
 * PageOfOffset and writes those pages into the "num" spans in document order. The pairing rests on
 * order alone: the n-th "num" span met gets the n-th heading's page. ClearTableOfContents empties
 * the DIVs again.
 */
#include "layoutpage/TableOfContents.h"

#include "engine/dom/Document.h"
#include "engine/layout/RenderedDocument.h"
#include "layoutpage/Paginator.h"

#include <cmath>

namespace mirevo {

namespace {

// 1 to 4 for H1 to H4, else 0.
int headingLevel(const engine::Element *e)
{
    // Index i holds the tag of level i + 1, so "h3" at index 2 gives 3.
    static const QLatin1StringView tags[] = {QLatin1StringView("h1"), QLatin1StringView("h2"),
                                             QLatin1StringView("h3"), QLatin1StringView("h4")};
    for (int i = 0; i < 4; ++i)
        if (e->hasTagName(tags[i]))
            return i + 1;
    return 0;
}

void removeChildren(engine::Element *e)
{
    // Takes the first child until none is left, so the loop stops on an empty element.
    while (engine::Node *c = e->firstChild())
        e->removeChild(c);
}

// <p style="text-indent:…" listitem="1" bval=""><span id=txt>text</span> <span id=num>#</span><br></p>
engine::Element *entryFor(engine::Document *doc, int level, const QString &text)
{
    // Indexed by level - 1, so H1 hangs out to -30pt and H3 sits at 0pt; level must be 1 to 4,
    // which is all headingLevel returns once headings are filtered.
    static const char *const indents[] = {"-30pt", "-15pt", "0pt", "15pt"};
    engine::Element *p = doc->createElement(QStringLiteral("p"));
    p->setAttribute(QStringLiteral("style"), QStringLiteral("text-indent:") + QLatin1String(indents[level - 1]));
    p->setAttribute(QStringLiteral("listitem"), QStringLiteral("1"));
    p->setAttribute(QStringLiteral("bval"), QString());
    engine::Element *txt = doc->createElement(QStringLiteral("span"));
    txt->setId(QStringLiteral("txt"));
    txt->appendChild(doc->createTextNode(text));
    p->appendChild(txt);
    p->appendChild(doc->createTextNode(QStringLiteral(" ")));
    engine::Element *num = doc->createElement(QStringLiteral("span"));
    num->setId(QStringLiteral("num"));
    num->appendChild(doc->createTextNode(QStringLiteral("#")));
    p->appendChild(num);
    p->appendChild(doc->createElement(QStringLiteral("br")));
    return p;
}

} // namespace

bool IsContentsHeading(const engine::Element *e)
{
    return headingLevel(e) != 0;
}

QList<engine::Element *> ContentsHeadings(const engine::Element *layoutBody)
{
    QList<engine::Element *> out;
    if (layoutBody)
        for (engine::Element *c = layoutBody->firstElementChild(); c; c = c->nextElementSibling())
            if (headingLevel(c))
                out.append(c);
    return out;
}

bool IsContentsDiv(const engine::Element *e)
{
    return e->localName() == u"div" && e->hasAttribute(u"toc");
}

engine::ElementList ContentsDivs(engine::Document *doc)
{
    engine::ElementList out;
    if (!doc)
        return out;
    for (engine::Element *e : doc->getElementsByTagName(u"div"))
        if (IsContentsDiv(e))
            out.push_back(e);
    return out;
}

void BuildTableOfContents(const engine::Element *composeRoot, engine::Document *layout)
{
    const engine::ElementList divs = ContentsDivs(layout);
    if (divs.empty())
        return;
    // Only the level and text are kept, so the compose content is read once however many DIVs are
    // filled.
    QList<QPair<int, QString>> headings;
    if (composeRoot)
        for (engine::Element *c = composeRoot->firstElementChild(); c; c = c->nextElementSibling())
            if (const int level = headingLevel(c))
                headings.append({level, c->innerText()});
    // Each DIV is emptied first, so a rebuild replaces the old entries rather than adding to them,
    // and every DIV gets the full list.
    for (engine::Element *div : divs) {
        removeChildren(div);
        for (const auto &[level, text] : headings)
            div->appendChild(entryFor(layout, level, text));
    }
}

void ClearTableOfContents(engine::Document *layout)
{
    for (engine::Element *div : ContentsDivs(layout))
        removeChildren(div);
}

void NumberTableOfContents(engine::Element *layoutBody, const QList<LayoutPage> &pages,
                           const std::function<int(engine::Element *)> &topOf)
{
    // A null body does nothing; otherwise the headings and DIVs are gathered here and passed to
    // the overload below.
    if (layoutBody)
        NumberTableOfContents(ContentsHeadings(layoutBody), ContentsDivs(layoutBody->ownerDocument()), pages, topOf);
}

void NumberTableOfContents(const engine::ElementList &headings, const engine::ElementList &divs,
                           const QList<LayoutPage> &pages, const std::function<int(engine::Element *)> &topOf)
{
    if (divs.empty())
        return;
    // All pages are computed before any span is touched, one per heading, in heading order.
    QList<int> numbers;
    for (engine::Element *h : headings)
        numbers.append(PageOfOffset(pages, topOf(h)));
    // The counter runs on across DIVs, so numbering picks up in the next DIV where the last one
    // stopped; once every number is used the function returns, leaving any later spans as they
    // were.
    qsizetype next = 0;
    for (engine::Element *div : divs)
        for (engine::Element *span : div->getElementsByTagName(u"span")) {
            if (next >= numbers.size())
                return;
            // The "txt" span of each entry is skipped, so only "num" spans use up a number.
            if (span->id() != QLatin1String("num"))
                continue;
            const QString text = QString::number(numbers.at(next++));
            // Writes only on a change, so renumbering an unchanged layout leaves the DOM alone.
            if (span->innerText() != text)
                span->setInnerText(text);
        }
}

int HeadingTop(engine::RenderedDocument &rendered, engine::Element *heading)
{
    const QList<QRectF> lines = rendered.getContentClientRects(heading);
    // A heading with no line box, such as an empty one, falls back to its whole box.
    const QRectF r = lines.isEmpty() ? rendered.getBoundingClientRect(heading) : lines.constFirst();
    // The rects are relative to the viewport, so the scroll offset is added to give a document
    // position; rounding to the nearest pixel, 99.6 becomes 100.
    return int(std::lround(r.top() + rendered.scrollPosition().y()));
}

} // namespace mirevo
