#include "engine/layout/LayoutBox.h"

namespace mirevo::engine::layout {

bool InlineContent::isEmpty() const
{
    return atomics.empty() && text.isEmpty();
}

int InlineContent::itemAt(int pos) const
{
    int lo = 0, hi = int(items.size()) - 1, found = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (items[size_t(mid)].start <= pos) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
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
        if (r != rtl && (r || d == QChar::DirL || d == QChar::DirEN))
            return true;
    }
    return false;
}

} // namespace

std::pair<qreal, qreal> InlineContent::span(const LineBox &lb, int a, int z) const
{
    const QTextLine line = layout->lineAt(lb.textLine);
    qreal x1 = line.cursorToX(a), x2 = line.cursorToX(z);
    if (x1 > x2)
        std::swap(x1, x2);
    if (z > a && mixesDirections(text, lb.start, lb.start + lb.length, rootStyle.isRtl())) {
        x1 = 1e9;
        x2 = -1e9;
        for (int p = a; p < z; ++p) {
            int c = p;
            const qreal lead = line.cursorToX(&c, QTextLine::Leading);
            c = p;
            const qreal trail = line.cursorToX(&c, QTextLine::Trailing);
            x1 = qMin(x1, qMin(lead, trail));
            x2 = qMax(x2, qMax(lead, trail));
        }
    }
    return {x1, x2};
}

LayoutBox::~LayoutBox()
{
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
    for (LayoutBox *b = parent; b; b = b->parent) {
        b->intrinsicStale = true;
        if (b->childNeedsLayout)
            break;
        b->childNeedsLayout = true;
    }
}

} // namespace mirevo::engine::layout
