#include "layoutpage/Paginator.h"

#include <algorithm>
#include <cmath>

namespace mirevo {

namespace {

LayoutPage pageEntry(int index, int top)
{
    LayoutPage p{};
    p.Scale = 0;
    p.PageIndex = quint16(std::min(index, 0xFFFF));
    p.PageTop = top;
    return p;
}

} // namespace

Pagination Paginator::Paginate(std::vector<LineSpan> lines, int pageHeight)
{
    const int h = std::max(1, pageHeight);
    // In order of their top; of lines starting together the longer first,
    // so a tall line and the lines beside it share its page.
    std::stable_sort(lines.begin(), lines.end(), [](const LineSpan &a, const LineSpan &b) {
        return a.top != b.top ? a.top < b.top : a.bottom > b.bottom;
    });

    Pagination out;
    int pageTop = 0;
    int maxBottom = 0;
    bool holdsLine = false;
    out.pages.append(pageEntry(0, 0));
    for (const LineSpan &r : lines) {
        const int bottom = std::max(r.bottom, r.top);
        if (holdsLine && qint64(bottom) - pageTop > h) {
            // The greatest bottom on the page. Only a line taller than a page
            // reaches lower than one page; lines beside it then go on from
            // one page down, and when none does it is clipped.
            int next = maxBottom;
            if (qint64(maxBottom) - pageTop > h)
                next = std::min<qint64>(maxBottom, std::max<qint64>(qint64(pageTop) + h, r.top));
            if (next > pageTop) {
                LayoutPage &cur = out.pages.last();
                cur.UsedHeight = next - pageTop;
                cur.BottomGap = h - cur.UsedHeight;
                out.pages.append(pageEntry(int(out.pages.size()), next));
                pageTop = next;
                // What is left of a tall line goes on over the new page.
                holdsLine = maxBottom > next;
                maxBottom = std::max(maxBottom, next);
            }
        }
        maxBottom = holdsLine ? std::max(maxBottom, bottom) : std::max(pageTop, bottom);
        holdsLine = true;
    }
    const int last = holdsLine ? maxBottom - pageTop : 0;
    out.bodyMarginBottom = std::max(0, h - last);
    return out;
}

std::vector<LineSpan> Paginator::SpansOf(const QList<QRectF> &documentRects)
{
    std::vector<LineSpan> spans;
    spans.reserve(size_t(documentRects.size()));
    auto px = [](qreal v) { return int(std::clamp<qreal>(v, -2147483647.0, 2147483647.0)); };
    // Outwards to whole pixels (a hair of rounding noise aside), so that a
    // page cut at a line's bottom leaves none of its last pixel row to the
    // next page.
    for (const QRectF &r : documentRects)
        spans.push_back({px(std::floor(r.top() + 0.01)), px(std::ceil(r.bottom() - 0.01))});
    return spans;
}

int PageOfOffset(const QList<LayoutPage> &pages, int y)
{
    if (pages.size() <= 1)
        return 1;
    // PageTop grows with the index: the last page starting at or above y.
    auto it = std::upper_bound(pages.begin(), pages.end(), y,
                               [](int v, const LayoutPage &p) { return v < p.PageTop; });
    const qsizetype n = it - pages.begin();
    return int(std::max<qsizetype>(1, n));
}

} // namespace mirevo
