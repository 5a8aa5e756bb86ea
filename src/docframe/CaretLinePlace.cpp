/*
 * Measures the caret's line in an editor view and places a small rectangle beside it. CaretLineOf
 * gives a band across the viewport and the caret's x, and PlaceBesideLine picks the side and
 * horizontal position from that band, all in viewport coordinates.
 */
#include "docframe/CaretLinePlace.h"

#include "engine/editing/Caret.h"
#include "engine/editing/Editor.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"

namespace mirevo {

CaretLine CaretLineOf(const engine::HtmlView *view)
{
    CaretLine out;
    // Any missing piece, including a null focus point, leaves the result invalid.
    if (!view || !view->document() || !view->selection() || view->selection()->focus().isNull())
        return out;
    engine::HtmlView *v = const_cast<engine::HtmlView *>(view);
    const QRectF caret = v->caretRectAt(v->selection()->focus());
    const engine::LineInfo info = v->editor()->lineInfo(v->caret()->displayPointer());
    // The editor's line metrics win when valid, so the band spans the whole line; the height is
    // kept at least 1.
    const int top = qRound(info.valid ? info.lineTop : caret.top());
    const int height = qMax(1, qRound(info.valid ? info.lineHeight : caret.height()));
    out.line = QRect(0, top, view->viewport()->width(), height);
    out.caretX = qRound(caret.left());
    out.valid = true;
    return out;
}

QRect PlaceBesideLine(const engine::HtmlView *view, const CaretLine &line, QSize size, int left)
{
    const QSize room = view->viewport()->size();
    // Example: viewport 400 high, line at 380 with height 20 (bottom 399), size 75 high: 400 + 75
    // > 400 and 380 - 75 = 305 >= 0, so top becomes 305. When neither side fits, it stays below.
    int top = line.line.bottom() + 1;
    if (top + size.height() > room.height() && line.line.top() - size.height() >= 0)
        top = line.line.top() - size.height();
    // The upper bound never goes below 0, so a rectangle wider than the viewport sits at x 0.
    left = qBound(0, left, qMax(0, room.width() - size.width()));
    return QRect(QPoint(left, top), size);
}

} // namespace mirevo
