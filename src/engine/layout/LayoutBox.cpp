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
    if (z > a && mixesDirections(text, lb.start, lb.start + lb.length, rootStyle.rtl)) {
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
