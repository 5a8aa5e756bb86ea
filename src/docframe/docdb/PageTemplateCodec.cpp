/*
 * Converts page records to and from their fixed 368-byte little-endian form and supplies a default
 * record. Encoding writes every field at a fixed offset into a zero-filled buffer. Decoding reads
 * all fields first and only then checks them, so any one bad value rejects the whole record with a
 * reason. Both directions must use the same offsets.
 */
#include "docframe/docdb/PageTemplateCodec.h"

#include "services/Windows1252.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace mirevo {

namespace {
void putI32(QByteArray &b, int at, qint32 v) { qToLittleEndian<qint32>(v, b.data() + at); }
void putU32(QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }
// A double is stored as its raw bit pattern; memcpy moves the bits between the two types without
// changing any of them.
void putF64(QByteArray &b, int at, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian<quint64>(bits, b.data() + at);
}
// Readers of a template whose size was checked: a view's data, unlike
// QByteArray's, is never the shared one-byte empty array.
qint32 getI32(QByteArrayView b, int at) { return qFromLittleEndian<qint32>(b.data() + at); }
quint32 getU32(QByteArrayView b, int at) { return qFromLittleEndian<quint32>(b.data() + at); }
double getF64(QByteArrayView b, int at)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.data() + at);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// Upper bounds for the decoder's range checks on pixel and centimetre values.
constexpr qint32 MaxPx = 1000000;
constexpr double MaxCm = 10000.0;
} // namespace

QByteArray EncodeLayoutPage(const LayoutPage &p)
{
    // Zero-filling leaves the bytes of the paper-name field that follow a short name at zero.
    QByteArray b(LayoutPageSize, '\0');
    qToLittleEndian<quint16>(p.PageIndex, b.data());
    b[2] = char(p.Landscape);
    for (int i = 0; i < 5; ++i)
        b[3 + i] = char(p.Reserved3[i]);
    putF64(b, 8, p.Scale);
    putI32(b, 16, p.RightPx);
    putI32(b, 20, p.LeftPx);
    putI32(b, 24, p.TopPx);
    putI32(b, 28, p.BottomPx);
    putI32(b, 32, p.PageHeightPx);
    putI32(b, 36, p.PageWidthPx);
    // The name has a length byte at offset 40 and up to 255 bytes from offset 41, ending before
    // the field at 296. That is why it is cut to 255 bytes.
    const QByteArray name = ToWindows1252(p.PaperName).left(255);
    b[40] = char(name.size());
    std::memcpy(b.data() + 41, name.constData(), size_t(name.size()));
    putI32(b, 296, p.ContentHeightPx);
    putI32(b, 300, p.ContentWidthPx);
    putI32(b, 304, p.PageTop);
    putI32(b, 308, p.BottomGap);
    putI32(b, 312, p.UsedHeight);
    putU32(b, 316, p.Reserved316);
    putF64(b, 320, p.HeightCm);
    putF64(b, 328, p.WidthCm);
    putF64(b, 336, p.LeftCm);
    putF64(b, 344, p.RightCm);
    putF64(b, 352, p.TopCm);
    putF64(b, 360, p.BottomCm);
    return b;
}

std::optional<LayoutPage> DecodeLayoutPage(const QByteArray &b, QString *problem)
{
    auto fail = [problem](const QString &why) -> std::optional<LayoutPage> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // The exact size check guarantees that every fixed offset read below lies inside the buffer.
    if (b.size() != LayoutPageSize)
        return fail(QStringLiteral("page template is %1 bytes, not %2").arg(b.size()).arg(LayoutPageSize));

    LayoutPage p;
    p.PageIndex = qFromLittleEndian<quint16>(b.constData());
    p.Landscape = quint8(b[2]);
    for (int i = 0; i < 5; ++i)
        p.Reserved3[i] = quint8(b[3 + i]);
    p.Scale = getF64(b, 8);
    p.RightPx = getI32(b, 16);
    p.LeftPx = getI32(b, 20);
    p.TopPx = getI32(b, 24);
    p.BottomPx = getI32(b, 28);
    p.PageHeightPx = getI32(b, 32);
    p.PageWidthPx = getI32(b, 36);
    // The length byte is at most 255, so the name read stays within its field.
    const int nameLength = quint8(b[40]);
    p.PaperName = FromWindows1252(b.mid(41, nameLength));
    p.ContentHeightPx = getI32(b, 296);
    p.ContentWidthPx = getI32(b, 300);
    p.PageTop = getI32(b, 304);
    p.BottomGap = getI32(b, 308);
    p.UsedHeight = getI32(b, 312);
    p.Reserved316 = getU32(b, 316);
    p.HeightCm = getF64(b, 320);
    p.WidthCm = getF64(b, 328);
    p.LeftCm = getF64(b, 336);
    p.RightCm = getF64(b, 344);
    p.TopCm = getF64(b, 352);
    p.BottomCm = getF64(b, 360);

    if (p.Landscape > 1)
        return fail(QStringLiteral("landscape flag is %1").arg(p.Landscape));
    if (!std::isfinite(p.Scale) || p.Scale <= 0 || p.Scale > 10000)
        return fail(QStringLiteral("scale %1 is out of range").arg(p.Scale));
    if (p.PageHeightPx <= 0 || p.PageHeightPx > MaxPx || p.PageWidthPx <= 0 || p.PageWidthPx > MaxPx)
        return fail(QStringLiteral("page size %1 x %2 px is out of range").arg(p.PageWidthPx).arg(p.PageHeightPx));
    for (const qint32 m : {p.RightPx, p.LeftPx, p.TopPx, p.BottomPx}) {
        if (m < 0 || m > MaxPx)
            return fail(QStringLiteral("a margin of %1 px is out of range").arg(m));
    }
    // The sums are taken in 64 bits so that two margins near MaxPx can't overflow. The margins
    // must leave at least one pixel: a width of 794 with margins of 96 + 96 leaves 602.
    if (qint64(p.LeftPx) + p.RightPx >= p.PageWidthPx || qint64(p.TopPx) + p.BottomPx >= p.PageHeightPx)
        return fail(QStringLiteral("the margins leave no room on the page"));
    if (p.ContentHeightPx < 0 || p.ContentHeightPx > p.PageHeightPx || p.ContentWidthPx < 0
        || p.ContentWidthPx > p.PageWidthPx)
        return fail(QStringLiteral("content size %1 x %2 px does not fit the page")
                        .arg(p.ContentWidthPx)
                        .arg(p.ContentHeightPx));
    // NaN and infinity fail isfinite, so they are rejected here as well as values out of range.
    for (const double cm : {p.HeightCm, p.WidthCm}) {
        if (!std::isfinite(cm) || cm <= 0 || cm > MaxCm)
            return fail(QStringLiteral("paper size of %1 cm is out of range").arg(cm));
    }
    for (const double cm : {p.LeftCm, p.RightCm, p.TopCm, p.BottomCm}) {
        if (!std::isfinite(cm) || cm < 0 || cm > MaxCm)
            return fail(QStringLiteral("a margin of %1 cm is out of range").arg(cm));
    }
    if (p.LeftCm + p.RightCm >= p.WidthCm || p.TopCm + p.BottomCm >= p.HeightCm)
        return fail(QStringLiteral("the margins in centimetres leave no room on the page"));
    return p;
}

LayoutPage DefaultLayoutPage()
{
    LayoutPage p;
    p.Scale = 100.0;
    p.PaperName = QStringLiteral("A4");
    p.HeightCm = 29.7;
    p.WidthCm = 21.0;
    p.LeftCm = p.RightCm = p.TopCm = p.BottomCm = 2.54;
    // This uses 96 pixels per inch and 2.54 cm per inch. For example, 21.0 * 96 / 2.54 = 793.7,
    // which rounds to 794, and 2.54 cm gives 96.
    auto px = [](double cm) { return qint32(std::lround(cm * 96.0 / 2.54)); };
    p.PageHeightPx = px(p.HeightCm); // 1123
    p.PageWidthPx = px(p.WidthCm);   // 794
    p.LeftPx = p.RightPx = p.TopPx = p.BottomPx = px(2.54);
    // The content area is 1123 - 96 - 96 = 931 high and 794 - 96 - 96 = 602 wide. PageTop,
    // BottomGap and UsedHeight stay zero.
    p.ContentHeightPx = p.PageHeightPx - p.TopPx - p.BottomPx;
    p.ContentWidthPx = p.PageWidthPx - p.LeftPx - p.RightPx;
    return p;
}

} // namespace mirevo
