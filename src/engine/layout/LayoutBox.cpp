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

int InlineContent::lineAt(int pos) const
{
    int lo = 0, hi = int(lines.size()) - 1, found = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (lines[size_t(mid)].start <= pos) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

LayoutBox::~LayoutBox() = default;

bool LayoutBox::createsBfc() const
{
    return type == Type::Viewport || (parent && parent->type == Type::Viewport) || type == Type::Cell || type == Type::Table || type == Type::Image
        || isFloat() || isOutOfFlow() || atomicInline || style.overflow != Overflow::Visible
        || style.display == Display::InlineBlock || style.display == Display::TableCell || rotated();
}

QPointF LayoutBox::absolutePosition() const
{
    QPointF p(x + relOffset.x(), y + relOffset.y());
    for (const LayoutBox *b = parent; b; b = b->parent) {
        p += QPointF(b->x + b->relOffset.x(), b->y + b->relOffset.y());
        if (b->clipsContent())
            p -= b->scroll;
    }
    return p;
}

void LayoutBox::markNeedsLayout()
{
    needsLayout = true;
    minContent = maxContent = -1;
    for (LayoutBox *b = parent; b; b = b->parent) {
        b->minContent = b->maxContent = -1;
        if (b->childNeedsLayout)
            break;
        b->childNeedsLayout = true;
    }
}

} // namespace mirevo::engine::layout
