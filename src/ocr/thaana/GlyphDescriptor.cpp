#include "ocr/thaana/GlyphDescriptor.h"

#include "ocr/thaana/GlyphSegments.h"

#include <QImage>

#include <cmath>

namespace mirevo {

namespace {

constexpr int Enlargement = 3;

// A band's mean, 0 for a band without columns or rows.
double mean(double sum, int count) { return count > 0 ? sum / count : 0.0; }

// A profile value, 0 where the picture is too small to have the range.
double ratio(double part, int whole) { return whole > 0 ? part / whole : 0.0; }

// Ink entries of a walk: an ink pixel after a white one or at the start;
// pixels that are neither (or outside the picture) change nothing.
class CrossingCounter
{
public:
    void step(int pixel)
    {
        if (pixel == GlyphPicture::Black) {
            if (!m_inInk)
                ++m_count;
            m_inInk = true;
        } else if (pixel == GlyphPicture::White) {
            m_inInk = false;
        }
    }
    int count() const { return m_count; }

private:
    bool m_inInk = false;
    int m_count = 0;
};

} // namespace

GlyphPicture GlyphPicture::fromImage(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    GlyphPicture pic(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = line[x] & 0xFFFFFF;
            pic.pixels[size_t(y) * size_t(pic.width) + size_t(x)] =
                c == 0xFFFFFF ? White : c == 0 ? Black : Other;
        }
    }
    return pic;
}

GlyphPicture RenderGlyphPicture(const Glyph &glyph, const std::vector<GlyphPixel> &tartifacts)
{
    const int w = glyph.right - glyph.left - 1, h = glyph.bottom - glyph.top - 1;
    if (w <= 0 || h <= 0)
        return {};
    GlyphPicture pic(w * Enlargement, h * Enlargement);
    for (int i = glyph.firstPixel; i <= glyph.lastPixel; ++i) {
        const int x = (tartifacts[i].x - glyph.left - 1) * Enlargement;
        const int y = (tartifacts[i].y - glyph.top - 1) * Enlargement;
        for (int dy = 0; dy < Enlargement; ++dy)
            for (int dx = 0; dx < Enlargement; ++dx)
                pic.pixels[size_t(y + dy) * size_t(pic.width) + size_t(x + dx)] = GlyphPicture::Black;
    }
    return pic;
}

float RoundToDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // nearbyint rounds halves to even in the default rounding mode.
    return float(std::nearbyint(value * scale) / scale);
}

std::array<float, GlyphFeatureCount> GlyphFeatures(const GlyphPicture &pic)
{
    std::array<double, GlyphFeatureCount> v{};
    const int W = pic.width, H = pic.height;
    auto black = [&](int x, int y) { return pic.at(x, y) == GlyphPicture::Black; };
    int n = 0;

    // 1-16: ink ratios of 4 x 4 zones; here any pixel that is not white is ink.
    const int zoneH = H / 4, zoneW = W / 4;
    for (int zr = 0; zr < 4; ++zr)
        for (int zc = 0; zc < 4; ++zc) {
            int ink = 0;
            for (int y = zr * zoneH; y < (zr + 1) * zoneH; ++y)
                for (int x = zc * zoneW; x < (zc + 1) * zoneW; ++x)
                    if (pic.at(x, y) != GlyphPicture::White)
                        ++ink;
            v[n++] = ink > 0 ? double(ink) / (zoneH * zoneW) : 0.0;
        }

    const int halfH = H / 2, halfW = W / 2;
    // 17-26: how high the ink reaches in the upper half, per column band.
    const int bandW = W / 10;
    for (int b = 0; b < 10; ++b) {
        double sum = 0;
        for (int x = b * bandW; x < (b + 1) * bandW; ++x) {
            int t = 0;
            while (t < halfH && !black(x, t))
                ++t;
            sum += ratio(halfH - t, halfH);
        }
        v[n++] = mean(sum, bandW);
    }
    // 27-36: how low it reaches in the lower half.
    for (int b = 0; b < 10; ++b) {
        double sum = 0;
        for (int x = b * bandW; x < (b + 1) * bandW; ++x) {
            int l = 2 * halfH - 1;
            while (l > halfH && !black(x, l))
                --l;
            if (l <= halfH)
                l = halfH;
            sum += ratio(l - halfH, halfH - 1);
        }
        v[n++] = mean(sum, bandW);
    }
    // 37-46: how far left it reaches in the left half, per row band.
    const int bandH = H / 10;
    for (int b = 0; b < 10; ++b) {
        double sum = 0;
        for (int y = b * bandH; y < (b + 1) * bandH; ++y) {
            int c = 0;
            while (c < halfW && !black(c, y))
                ++c;
            sum += ratio(halfW - c, halfW);
        }
        v[n++] = mean(sum, bandH);
    }
    // 47-56: how far right in the right half.
    for (int b = 0; b < 10; ++b) {
        double sum = 0;
        for (int y = b * bandH; y < (b + 1) * bandH; ++y) {
            int c = 2 * halfW - 1;
            while (c > halfW && !black(c, y))
                --c;
            if (c <= halfW)
                c = halfW;
            sum += ratio(c - halfW, halfW - 1);
        }
        v[n++] = mean(sum, bandH);
    }
    // 57-59: ink entries along the rows of three row bands.
    const int thirdH = H / 3;
    for (int b = 0; b < 3; ++b) {
        double sum = 0;
        for (int y = b * thirdH; y < (b + 1) * thirdH; ++y) {
            CrossingCounter walk;
            for (int x = 0; x < W; ++x)
                walk.step(pic.at(x, y));
            sum += walk.count();
        }
        v[n++] = mean(sum, thirdH) / 7;
    }
    // 60-62: ink entries down the columns of three column bands. The
    // bands are a third of the height wide and the walks as long as the
    // width: the code has always been taken so, and the stored codes
    // depend on it.
    for (int b = 0; b < 3; ++b) {
        double sum = 0;
        for (int x = b * thirdH; x < (b + 1) * thirdH; ++x) {
            CrossingCounter walk;
            for (int y = 0; y < W; ++y)
                walk.step(x < W && y < H ? pic.at(x, y) : uint8_t(GlyphPicture::Other));
            sum += walk.count();
        }
        v[n++] = mean(sum, thirdH) / 7;
    }

    std::array<float, GlyphFeatureCount> out{};
    for (int i = 0; i < GlyphFeatureCount; ++i)
        out[i] = i < 16 ? float(v[i]) : RoundToDecimals(v[i], 2);
    return out;
}

QByteArray GlyphDescriptor(const GlyphPicture &picture)
{
    const auto v = GlyphFeatures(picture);
    QByteArray code(GlyphDescriptorLength, 'P');
    for (int i = 1; i < GlyphFeatureCount; ++i)
        code[i - 1] = v[i] > v[i - 1] ? 'R' : v[i] < v[i - 1] ? 'D' : 'P';
    return code;
}

} // namespace mirevo
