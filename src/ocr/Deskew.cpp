#include "ocr/Deskew.h"

#include <QCoreApplication>

#include <leptonica/allheaders.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace mirevo {

namespace {

struct PixFree {
    void operator()(PIX *p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixFree>;

// Leptonica reports through stderr; what goes wrong here shows in the
// result, so it keeps quiet.
void quietLeptonica()
{
    static const bool quiet = [] {
        setMsgSeverity(L_SEVERITY_NONE);
        return true;
    }();
    (void)quiet;
}

bool isGray(const QImage &img)
{
    return img.format() == QImage::Format_Grayscale8 || img.format() == QImage::Format_Mono ||
           img.format() == QImage::Format_MonoLSB || img.format() == QImage::Format_Grayscale16 ||
           (img.format() == QImage::Format_Indexed8 && img.isGrayscale());
}

// 8 bits a pixel: rows copied whole, then put in Leptonica's byte order
// within each 32-bit word.
PixPtr grayPix(const QImage &source)
{
    const QImage g = source.format() == QImage::Format_Grayscale8 ? source
                                                                   : source.convertToFormat(QImage::Format_Grayscale8);
    PixPtr pix(pixCreate(g.width(), g.height(), 8));
    if (!pix)
        return nullptr;
    l_uint32 *data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < g.height(); ++y)
        std::memcpy(data + size_t(y) * wpl, g.constScanLine(y), size_t(g.width()));
    pixEndianByteSwap(pix.get());
    return pix;
}

QImage imageOfGrayPix(PIX *pix)
{
    pixEndianByteSwap(pix);
    const int w = pixGetWidth(pix), h = pixGetHeight(pix), wpl = pixGetWpl(pix);
    QImage out(w, h, QImage::Format_Grayscale8);
    if (out.isNull())
        return {};
    const l_uint32 *data = pixGetData(pix);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), data + size_t(y) * wpl, size_t(w));
    return out;
}

// 32 bits a pixel: Qt's 0xffRRGGBB words against Leptonica's 0xRRGGBBAA.
PixPtr colourPix(const QImage &source)
{
    const QImage c = source.convertToFormat(QImage::Format_RGB32);
    PixPtr pix(pixCreate(c.width(), c.height(), 32));
    if (!pix)
        return nullptr;
    l_uint32 *data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < c.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(c.constScanLine(y));
        l_uint32 *row = data + size_t(y) * wpl;
        for (int x = 0; x < c.width(); ++x)
            row[x] = l_uint32(in[x]) << 8;
    }
    return pix;
}

QImage imageOfColourPix(PIX *pix)
{
    const int w = pixGetWidth(pix), h = pixGetHeight(pix), wpl = pixGetWpl(pix);
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const l_uint32 *data = pixGetData(pix);
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        const l_uint32 *in = data + size_t(y) * wpl;
        for (int x = 0; x < w; ++x)
            row[x] = 0xff000000u | (in[x] >> 8);
    }
    return out;
}

double roundToTenth(double angle)
{
    const double r = std::round(angle * 10.0) / 10.0;
    return r == 0.0 ? 0.0 : r; // no "-0"
}

} // namespace

double DetectSkewAngle(const QImage &page)
{
    quietLeptonica();
    const int w = page.width(), h = page.height();
    const int mx = w * 10 / 100, my = h * 10 / 100;
    if (w - 2 * mx < 8 || h - 2 * my < 8)
        return 0.0;
    PixPtr gray = grayPix(page.copy(mx, my, w - 2 * mx, h - 2 * my));
    if (!gray)
        return 0.0;
    PixPtr ink(pixConvertTo1(gray.get(), 160));
    if (!ink)
        return 0.0;
    l_float32 angle = 0, confidence = 0;
    // Sweep 10 degrees either way in steps of 1 at a quarter of the size,
    // then halve the interval down to a hundredth at half the size.
    if (pixFindSkewSweepAndSearch(ink.get(), &angle, &confidence, 4, 2, 10.0f, 1.0f, 0.01f) != 0)
        return 0.0;
    // Below this the sweep found no lines worth trusting (Leptonica's own
    // deskew leaves such a page alone too).
    if (confidence < 3.0f || std::abs(angle) > 10.0f)
        return 0.0;
    // Leptonica gives the clockwise turn that straightens the page.
    return roundToTenth(-double(angle));
}

QImage RotatePage(const QImage &page, double angle)
{
    quietLeptonica();
    if (page.isNull() || angle == 0.0)
        return page;
    const bool gray = isGray(page);
    PixPtr pix = gray ? grayPix(page) : colourPix(page);
    if (!pix)
        return page;
    // Clockwise positive; 0, 0: the picture keeps its size.
    const l_float32 radians = l_float32(-angle * M_PI / 180.0);
    PixPtr turned(pixRotate(pix.get(), radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    if (!turned)
        return page;
    QImage out = gray ? imageOfGrayPix(turned.get()) : imageOfColourPix(turned.get());
    if (out.isNull())
        return page;
    out.setDotsPerMeterX(page.dotsPerMeterX());
    out.setDotsPerMeterY(page.dotsPerMeterY());
    return out;
}

QString SkewCorrectedMessage(double angle)
{
    return QCoreApplication::translate("Deskew", "Skew corrected by %1\u00B0")
        .arg(QString::number(roundToTenth(angle), 'g', 15));
}

} // namespace mirevo
