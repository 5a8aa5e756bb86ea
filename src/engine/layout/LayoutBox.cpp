/*
 * Answers queries on a paragraph's inline runs and gives layout boxes their basic behaviour.
 * textLayout() lays the text out again in any kept lines before handing out the shared
 * QTextLayout, and span() reads line geometry through it. itemAt() finds runs by position for
 * span(). A LayoutBox hands its used-values slot back to its state when destroyed, says whether it
 * starts a block formatting context, and flags itself and its ancestors for incremental layout.
 */
#include "engine/layout/LayoutBox.h"

#include "engine/layout/InlineFormattingContext.h"

#include <QGlyphRun>
#include <QRawFont>

#include <algorithm>

namespace mirevo::engine::layout {

bool InlineContent::isEmpty() const
{
    return atomics.empty() && text.isEmpty();
}

QTextLayout *InlineContent::textLayout() const
{
    // Kept lines mean the text changed since it was laid out, so lines are rebuilt before anyone
    // reads them. The const_cast is there because this lazy step mutates a const paragraph.
    if (!pendingLines.empty())
        InlineFormattingContext::layOutKeptLines(const_cast<InlineContent &>(*this));
    return sharedLayout.get();
}

int InlineContent::itemAt(int pos) const
{
    // upper_bound finds the first item starting after pos, so the one before it holds pos. With
    // starts 0, 5, 5, 9 and pos 5 it lands on index 3, found is 2, and the loop steps back to 1.
    // It returns -1 when pos lies before every item.
    const auto after = std::upper_bound(items.begin(), items.end(), pos,
                                        [](int p, const InlineItem &i) { return p < i.start; });
    int found = int(after - items.begin()) - 1;
    // prefer the first item that starts at pos when several do (empty ones)
    while (found > 0 && items[size_t(found - 1)].start == items[size_t(found)].start
           && items[size_t(found - 1)].start == pos)
        --found;
    return found;
}

namespace {

bool mixesDirections(const QString &text, int from, int to, bool rtl)
{
    for (int i = qMax(0, from); i < to && i < text.size(); ++i) {
        const QChar::Direction d = text[i].direction();
        const bool r = d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN;
        // Neutral characters never count: only a strong letter or a number against the root
        // direction makes the line mixed.
        if (r != rtl && (r || d == QChar::DirL || d == QChar::DirEN))
            return true;
    }
    return false;
}

} // namespace

std::pair<qreal, qreal> InlineContent::span(const LineBox &lb, int a, int z) const
{
    QTextLayout *layout = textLayout();
    const QTextLine line = layout->lineAt(lb.textLine);
    qreal x1 = line.cursorToX(a), x2 = line.cursorToX(z);
    // In right-to-left text the later cursor can lie to the left.
    if (x1 > x2)
        std::swap(x1, x2);
    if (z > a && mixesDirections(text, lb.start, lb.start + lb.length, rootStyle.isRtl())) {
        // These bounds start inverted, so when nothing widens them the cursor span above is kept.
        qreal l = 1e9, r = -1e9;
        auto widen = [&](qreal u, qreal v) {
            l = qMin(l, qMin(u, v));
            r = qMax(r, qMax(u, v));
        };
        for (int i = qMax(0, itemAt(a)); i < int(items.size()) && items[size_t(i)].start < z; ++i) {
            const InlineItem &it = items[size_t(i)];
            const int from = qMax(a, it.start), to = qMin(z, it.start + it.length);
            if (to <= from)
                continue;
            if (it.kind == InlineItem::Text || it.kind == InlineItem::Generated) {
                // text where its glyphs are drawn: at a change of direction
                // a cursor position's x lies with the run before it
                const BoxStyle &st = it.style ? *it.style : rootStyle;
                const qreal scale = st.fontScale();
                for (const QGlyphRun &g : layout->glyphRuns(from, to - from)) {
                    const QList<QPointF> at = g.positions();
                    const QList<QPointF> advances = g.rawFont().advancesForGlyphIndexes(g.glyphIndexes());
                    for (qsizetype k = 0; k < at.size() && k < advances.size(); ++k)
                        widen(at[k].x(), at[k].x() + advances[k].x() * scale + st.letterSpacing);
                }
                continue;
            }
            // pictures and spacers: the edges of their positions
            for (int p = from; p < to; ++p) {
                int c = p;
                // A position's leading and trailing x bound its character whichever way it runs.
                const qreal lead = line.cursorToX(&c, QTextLine::Leading);
                c = p;
                widen(lead, line.cursorToX(&c, QTextLine::Trailing));
            }
        }
        if (l <= r) {
            x1 = l;
            x2 = r;
        }
    }
    return {x1, x2};
}

LayoutBox::~LayoutBox()
{
    // The slot belongs to the state that allocated it, so it goes back only when that state is
    // set.
    if (m_state)
        m_state->release(this);
}


bool LayoutBox::createsBfc() const
{
    return type == Type::Viewport || (parent && parent->type == Type::Viewport) || type == Type::Cell || type == Type::Table || type == Type::Image
        || isFloat() || isOutOfFlow() || atomicInline || style.overflow() != Overflow::Visible
        || style.display == Display::InlineBlock || style.display == Display::TableCell || rotated();
}

void LayoutBox::markNeedsLayout()
{
    needsLayout = true;
    intrinsicStale = true;
    // The walk stops at the first ancestor already flagged, whose own ancestors were flagged then.
    // That ancestor still gets intrinsicStale.
    for (LayoutBox *b = parent; b; b = b->parent) {
        b->intrinsicStale = true;
        if (b->childNeedsLayout)
            break;
        b->childNeedsLayout = true;
    }
}

} // namespace mirevo::engine::layout
