#pragma once
#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

class QImage;

namespace mirevo {

struct Glyph;
struct GlyphPixel;

// The picture a glyph code is taken on. Pixels are white, black or
// neither (only pictures made elsewhere have the third kind).
struct GlyphPicture
{
    enum Pixel : uint8_t { White = 0, Black = 1, Other = 2 };
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    GlyphPicture() = default;
    GlyphPicture(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), White) {}
    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Pure white and pure black pixels are themselves, any other colour is
    // neither.
    static GlyphPicture fromImage(const QImage &image);
};

// The glyph alone on white, cut to its pixels' bounding box and enlarged
// three times in both directions.
GlyphPicture RenderGlyphPicture(const Glyph &glyph, const std::vector<GlyphPixel> &tartifacts);

inline constexpr int GlyphFeatureCount = 62;
inline constexpr int GlyphDescriptorLength = GlyphFeatureCount - 1;

// The 62 shape values of a glyph picture: 16 zone ink ratios; the upper,
// lower, left and right profiles in 10 bands each; ink crossings of three
// horizontal and three vertical bands. Values 17 to 62 are rounded to two
// decimals.
std::array<float, GlyphFeatureCount> GlyphFeatures(const GlyphPicture &picture);

// The glyph code: for each neighbouring pair of shape values "R" (rises),
// "D" (drops) or "P" (equal); 61 letters.
QByteArray GlyphDescriptor(const GlyphPicture &picture);

// value scaled by 10^decimals, rounded to the nearest integer (halves to
// even) and scaled back, in single precision.
float RoundToDecimals(double value, int decimals);

} // namespace mirevo
