/*
 * Splits a binarised line picture into its 4-connected ink components. SegmentGlyphs scans the
 * interior pixels row by row and starts FloodFillGlyph at each inked pixel not yet visited. The
 * shared visited buffer puts every pixel into exactly one component. Every component's pixels are
 * appended to tartifacts, specks included. Only components larger than GlyphSpeckPixels also get a
 * Glyph, whose pixel range and box refer back into tartifacts.
 */
#include "ocr/thaana/GlyphSegments.h"

#include "ocr/thaana/InkPicture.h"

#include <algorithm>
#include <climits>

namespace mirevo {

void FloodFillGlyph(const InkPicture &line, int x, int y, std::vector<uint8_t> &visited,
                    std::vector<Glyph> &tglyphs, std::vector<GlyphPixel> &tartifacts)
{
    const int w = line.width, h = line.height;
    // Pixels are marked when queued, so each is reached once; the queue
    // grows with the component, however large.
    std::vector<GlyphPixel> reached{{x, y}};
    visited[size_t(y) * size_t(w) + size_t(x)] = 1;
    static constexpr int dx[] = {1, -1, 0, 0};
    static constexpr int dy[] = {0, 0, 1, -1};
    for (size_t head = 0; head < reached.size(); ++head) {
        const GlyphPixel p = reached[head];
        for (int d = 0; d < 4; ++d) {
            const int nx = p.x + dx[d], ny = p.y + dy[d];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            const size_t at = size_t(ny) * size_t(w) + size_t(nx);
            if (visited[at] || !line.ink[at])
                continue;
            visited[at] = 1;
            reached.push_back({nx, ny});
        }
    }
    // Sorting by x, then y, stores the pixels column by column, so their order does not depend on
    // the breadth-first visiting order.
    std::sort(reached.begin(), reached.end(),
              [](const GlyphPixel &a, const GlyphPixel &b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // The start index is read before inserting, so the glyph's range covers exactly this
    // component's pixels.
    const int first = int(tartifacts.size());
    tartifacts.insert(tartifacts.end(), reached.begin(), reached.end());
    // Speck pixels stay in tartifacts, so a glyph's range may begin after earlier specks' pixels;
    // 10 pixels is a speck, 11 a glyph.
    if (int(reached.size()) <= GlyphSpeckPixels)
        return;
    Glyph g;
    // The glyph's number is its index in tglyphs, which counts glyphs only, not specks.
    g.number = int(tglyphs.size());
    g.firstPixel = first;
    g.lastPixel = int(tartifacts.size()) - 1;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const GlyphPixel &p : reached) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Pixels at x 5 to 9 give left 4 and right 10.
    g.left = minX - 1;
    g.top = minY - 1;
    g.right = maxX + 1;
    g.bottom = maxY + 1;
    tglyphs.push_back(g);
}

void SegmentGlyphs(const InkPicture &line, std::vector<Glyph> &tglyphs, std::vector<GlyphPixel> &tartifacts)
{
    tglyphs.clear();
    tartifacts.clear();
    // A picture under 3 pixels wide or high has no interior pixel to seed from.
    if (line.width < 3 || line.height < 3)
        return;
    std::vector<uint8_t> visited(line.ink.size(), 0);
    for (int y = 1; y <= line.height - 2; ++y)
        for (int x = 1; x <= line.width - 2; ++x) {
            const size_t at = size_t(y) * size_t(line.width) + size_t(x);
            if (line.ink[at] && !visited[at])
                FloodFillGlyph(line, x, y, visited, tglyphs, tartifacts);
        }
}

} // namespace mirevo
