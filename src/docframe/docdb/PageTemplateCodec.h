#pragma once
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace mirevo {

// One page record: the page template (docstream 11) and each entry of the
// layout's page list. 368 bytes, little-endian, on disk.
struct LayoutPage {
    quint16 PageIndex = 0;
    quint8 Landscape = 0;
    std::array<quint8, 5> Reserved3{}; // kept as the record holds it
    double Scale = 100.0;              // percent
    qint32 RightPx = 0;
    qint32 LeftPx = 0;
    qint32 TopPx = 0;
    qint32 BottomPx = 0;
    qint32 PageHeightPx = 0;
    qint32 PageWidthPx = 0;
    QString PaperName; // a short string in Windows-1252 on disk
    qint32 ContentHeightPx = 0;
    qint32 ContentWidthPx = 0;
    qint32 PageTop = 0;    // page entries only
    qint32 BottomGap = 0;  // page entries only
    qint32 UsedHeight = 0; // page entries only
    quint32 Reserved316 = 0;
    double HeightCm = 0;
    double WidthCm = 0;
    double LeftCm = 0;
    double RightCm = 0;
    double TopCm = 0;
    double BottomCm = 0;

    bool operator==(const LayoutPage &) const = default;
};
using tlayoutpage = LayoutPage;

inline constexpr int LayoutPageSize = 368;

// The 368 bytes of a record. A paper name longer than 255 bytes is cut.
QByteArray EncodeLayoutPage(const LayoutPage &page);

// A stored template, accepted only when it is exactly 368 bytes and its
// values are sane (landscape 0 or 1, a positive finite scale, positive page
// sizes, margins that fit the page, finite centimetres). Otherwise nullopt,
// with the reason in *problem.
std::optional<LayoutPage> DecodeLayoutPage(const QByteArray &bytes, QString *problem = nullptr);

// A4 portrait, 2.54 cm margins, at 96 pixels per inch, scale 100.
LayoutPage DefaultLayoutPage();

} // namespace mirevo
