/*
 * Converts region rectangles to edge form, puts them in reading order, and writes and reads the
 * region text file. RegionFileBytes produces exactly the layout ParseRegionFile accepts, for
 * rectangles within the coordinate limit. SaveRegionFileTo and LoadRegionFileFrom wrap the two
 * with the file services and turn any failure into one message that names the file.
 */
#include "ocr/OcrRegions.h"

#include "services/FileReplacement.h"
#include "services/ReadWholeFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace mirevo {

namespace {

// After trimming, the first line must equal this exactly; ParseRegionFile rejects a file with any
// other first line.
const QByteArray FileHeader = QByteArrayLiteral("Tarvol Mirevo OCR Regions 1");
// More than anyone marks on a page; a larger count is a damaged file.
constexpr int MaxRegions = 100000;
// Bound on the absolute value of each of the four numbers on a region line, which keeps parsed
// left plus width well inside int range.
constexpr int MaxCoordinate = 1000000;

QString tr(const char *text) { return QCoreApplication::translate("OcrRegions", text); }

} // namespace

RegionRect RegionRectOf(const QRect &region, int number)
{
    // Right is left plus width, not QRect::right(), which is one less: a rectangle at left 5 and
    // 10 wide gives right 15.
    return RegionRect{region.left(), region.top(), region.left() + region.width(), region.top() + region.height(),
                      number};
}

ti OrderRegionRects(const ta &rects, bool rtl, int pictureWidth, int pictureHeight)
{
    const int n = int(rects.size());
    // First pass: a ranking by the edge on the reading side.
    ti first;
    QList<bool> picked(n, false);
    for (int round = 0; round < n; ++round) {
        int pick = -1;
        int best = rtl ? 0 : pictureWidth;
        for (int j = 0; j < n; ++j) {
            if (picked[j])
                continue;
            const int edge = rtl ? rects[j].right : rects[j].left;
            // The comparison is strict, so a tie keeps the earlier index: left edges 30, 10, 10
            // rank as indexes 1, 2, 0.
            if (rtl ? edge > best : edge < best) {
                best = edge;
                pick = j;
            }
        }
        if (pick < 0)
            break;
        picked[pick] = true;
        first.append(pick);
    }
    // Second pass: over the ranking, the smallest top each time.
    ti order;
    picked.fill(false);
    for (int round = 0; round < int(first.size()); ++round) {
        int pick = -1;
        int best = pictureHeight;
        for (int j : first) {
            // Strict again, so equal tops keep their ranking order. Left to right, with A (left
            // 100, top 20), B (left 10, top 20) and C (left 5, top 50), the ranking is C, B, A and
            // the result is B, A, C.
            if (!picked[j] && rects[j].top < best) {
                best = rects[j].top;
                pick = j;
            }
        }
        if (pick < 0)
            break;
        picked[pick] = true;
        // The result holds the regions' number fields, not indexes into rects.
        order.append(rects[pick].number);
    }
    return order;
}

QByteArray RegionFileBytes(const QList<QRect> &regions)
{
    // The count line is taken from the list size, so the written file always passes
    // ParseRegionFile's line-count check.
    QByteArray out = FileHeader + '\n' + QByteArray::number(regions.size()) + '\n';
    for (const QRect &r : regions)
        out += QByteArray::number(r.left()) + ' ' + QByteArray::number(r.top()) + ' ' + QByteArray::number(r.width()) +
               ' ' + QByteArray::number(r.height()) + '\n';
    return out;
}

std::optional<QList<QRect>> ParseRegionFile(const QByteArray &bytes, QString *why)
{
    auto damaged = [why](const QString &detail) -> std::optional<QList<QRect>> {
        if (why)
            *why = detail;
        return std::nullopt;
    };
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed(); // CR LF written elsewhere reads the same
    // Trailing empty lines, including the one after the final newline, are dropped so that the
    // line count can be compared exactly.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.first() != FileHeader)
        return damaged(tr("it is not a region file"));
    bool ok = false;
    // With only the header line, ok stays false and the file is rejected, so even an empty list
    // needs its 0 line.
    const int count = lines.size() > 1 ? lines.at(1).toInt(&ok) : 0;
    if (!ok || count < 0 || count > MaxRegions)
        return damaged(tr("the number of regions is missing or wrong"));
    // Both extra and missing region lines are rejected. A blank line inside the file counts as a
    // line and then fails the four-field check.
    if (lines.size() != count + 2)
        return damaged(tr("it holds %1 region lines where it announces %2").arg(lines.size() - 2).arg(count));
    QList<QRect> regions;
    regions.reserve(count);
    for (int i = 0; i < count; ++i) {
        // simplified collapses runs of spaces and tabs, so split(' ') sees one separator between
        // fields.
        const QList<QByteArray> fields = lines.at(i + 2).simplified().split(' ');
        int v[4] = {};
        bool good = fields.size() == 4;
        for (int k = 0; good && k < 4; ++k) {
            v[k] = fields.at(k).toInt(&good);
            good = good && std::abs(v[k]) <= MaxCoordinate;
        }
        // Negative left and top are accepted; only width and height must be positive. Messages
        // number the regions from 1.
        if (!good || v[2] <= 0 || v[3] <= 0)
            return damaged(tr("region %1 is damaged").arg(i + 1));
        regions.append(QRect(v[0], v[1], v[2], v[3]));
    }
    return regions;
}

bool SaveRegionFileTo(const QString &path, const QList<QRect> &regions, QString *why)
{
    QString reason;
    if (ReplaceFileContents(path, RegionFileBytes(regions), &reason))
        return true;
    if (why)
        *why = tr("Cannot save %1: %2").arg(QFileInfo(path).fileName(), reason);
    return false;
}

std::optional<QList<QRect>> LoadRegionFileFrom(const QString &path, QString *why)
{
    // reason collects the failure from either the read or the parse, so the message has the same
    // form in both cases.
    QString reason;
    const std::optional<QByteArray> bytes = ReadWholeFile(path, &reason);
    std::optional<QList<QRect>> regions;
    if (bytes)
        regions = ParseRegionFile(*bytes, &reason);
    if (!regions && why)
        *why = tr("Cannot open %1: %2").arg(QFileInfo(path).fileName(), reason);
    return regions;
}

} // namespace mirevo
