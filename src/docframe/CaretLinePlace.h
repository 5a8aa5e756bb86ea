#pragma once
// Where a small window by the text goes (the type-assist box, the
// transliteration preview, a first-visit tip): below the line the caret is
// on, or above it when there is no room below, so that it never covers the
// line being typed; kept inside the editor's viewport.
#include <QRect>

namespace mirevo {

namespace engine {
class HtmlView;
}

struct CaretLine {
    QRect line;      // the caret's line across the viewport (viewport coordinates)
    int caretX = 0;  // the caret's x
    bool valid = false;
};

// The caret's line in `view` (invalid without a document or caret).
CaretLine CaretLineOf(const engine::HtmlView *view);

// A rectangle of `size` with its left at `left`, below `line` or, when the
// viewport has no room there and has room above, above it; moved
// sideways to stay inside the viewport. Viewport coordinates.
QRect PlaceBesideLine(const engine::HtmlView *view, const CaretLine &line, QSize size, int left);

} // namespace mirevo
