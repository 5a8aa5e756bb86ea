#pragma once
#include <QByteArray>

#include <vector>

namespace mirevo {

struct InkPicture;

// One ink pixel a flood fill reached.
struct GlyphPixel
{
    int x = 0;
    int y = 0;
};

// One connected ink component of a line picture. Its pixels are
// tartifacts[firstPixel .. lastPixel]; left, top, right and bottom lie one
// pixel outside them.
struct Glyph
{
    int number = 0;
    int firstPixel = 0;
    int lastPixel = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool onBaseline = false;
    bool ordered = false;
    bool wordStart = false;
    QByteArray letter; // phonetic letter with the letters of its marks
};

// Components of more pixels than this are glyphs; smaller ones are specks.
inline constexpr int GlyphSpeckPixels = 10;

// Cuts a line picture into its 4-connected ink components. Seeds lie
// inside the one-pixel border; a component may reach into it.
void SegmentGlyphs(const InkPicture &line, std::vector<Glyph> &tglyphs, std::vector<GlyphPixel> &tartifacts);

// Floods the component of (x, y) breadth first (right, left, below, above)
// and appends its pixels column by column to tartifacts, marking them in
// visited; appends a glyph when it has more than GlyphSpeckPixels pixels.
void FloodFillGlyph(const InkPicture &line, int x, int y, std::vector<uint8_t> &visited,
                    std::vector<Glyph> &tglyphs, std::vector<GlyphPixel> &tartifacts);

} // namespace mirevo
