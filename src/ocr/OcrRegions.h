#pragma once
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace mirevo {

// One marked region in picture pixels: right is left plus the width,
// bottom is top plus the height; number is its place in the view's list of
// regions, from 0.
struct RegionRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int number = 0;
    bool operator==(const RegionRect &) const = default;
};
using ta = QList<RegionRect>;
using ti = QList<int>;

// The element of a region rectangle (a QRect's width and height are the
// region's).
RegionRect RegionRectOf(const QRect &region, int number);

// The order in which Process OCR reads the regions: by top edge, top to
// bottom; equal tops right to left in a right-to-left document, left to
// right otherwise, then in list order. Two passes: the first ranks the
// regions by their right edge (right to left) or left edge (left to
// right); the second walks that ranking for the smallest top each time. A
// region is picked once at most; one whose left edge is not left of the
// picture's right edge (left to right), whose right edge is not right of
// 0 (right to left) or whose top is not above the picture's bottom is
// never picked.
ti OrderRegionRects(const ta &rects, bool rtl, int pictureWidth, int pictureHeight);

// Region files (*.QWRgn): a small text file of our own, the rectangles in
// list order.
//   Tarvol Mirevo OCR Regions 1
//   <count>
//   <left> <top> <width> <height>      (one line per region)
QByteArray RegionFileBytes(const QList<QRect> &regions);
// The rectangles of a region file's bytes; nothing, with why, when the
// bytes are not such a file.
std::optional<QList<QRect>> ParseRegionFile(const QByteArray &bytes, QString *why);

// Writes the file crash-safe; false with why on failure (the old file stays).
bool SaveRegionFileTo(const QString &path, const QList<QRect> &regions, QString *why);
// Reads a region file; nothing with a message for the user when it cannot
// be read or is damaged.
std::optional<QList<QRect>> LoadRegionFileFrom(const QString &path, QString *why);

} // namespace mirevo
