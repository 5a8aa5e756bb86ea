#pragma once
// Cuts a laid-out document into pages from its line boxes alone.
//
// Everything is in document pixels, measured from the top of the page
// (PageTop). Lines are taken in order of their top; a page closes before the
// first line whose bottom lies more than one page height below PageTop
// (when the page already holds a line), and the next page starts at the
// greatest bottom placed on the closed page. So pages follow each other
// without a gap, the spacing at a break clips no line, and a line beside a
// longer one (table cells) is cut at most once.
//
// A line taller than a page gets a page of its own and shows clipped; its
// page has a negative BottomGap. Text beside such a line (a tall picture in
// a table) is not lost: while lines beside it go on, each page ends one page
// height below its top and the rest of the tall line goes on over the next.
#include "docframe/docdb/PageTemplateCodec.h"

#include <QList>
#include <QRectF>

#include <vector>

namespace mirevo {

// One line box: its top and bottom edge in document pixels.
struct LineSpan {
    int top = 0;
    int bottom = 0;
    bool operator==(const LineSpan &) const = default;
};

struct Pagination {
    // Page entries: PageIndex, PageTop, BottomGap and UsedHeight set, the
    // rest zero. Never empty. The last page's BottomGap and UsedHeight are 0.
    QList<LayoutPage> pages;
    // The body's bottom margin that lets the last page's top be scrolled to
    // the top of a page-high view.
    int bodyMarginBottom = 0;
};

class Paginator {
public:
    // pageHeight: one page of content; below 1 it counts as 1.
    static Pagination Paginate(std::vector<LineSpan> lines, int pageHeight);

    // Line rectangles (any order) in document pixels; edges taken outwards
    // to whole pixels.
    static std::vector<LineSpan> SpansOf(const QList<QRectF> &documentRects);
};

// The 1-based page holding the document offset y: 1 with at most one page,
// else the last page whose PageTop is at or above y.
int PageOfOffset(const QList<LayoutPage> &pages, int y);

} // namespace mirevo
