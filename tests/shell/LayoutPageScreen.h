#pragma once
// Screenshot helpers of the real-program tests that look at the Layout page.
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace mirevo::test {

// Paragraphs "Line 1" ... "Line n", every fifth one a Thaana word.
inline QString layoutParagraphs(int n)
{
    const QString thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"); // dhivehi
    QString out;
    for (int i = 1; i <= n; ++i)
        out += i % 5 == 0 ? QStringLiteral("<P dir=rtl>%1 %2</P>").arg(thaana).arg(i)
                          : QStringLiteral("<P dir=ltr>Line %1</P>").arg(i);
    return out;
}

// The page on the desk: the widest run of white across the screen's middle,
// from the page's top edge down.
inline QRect pageOn(const QImage &img)
{
    const int y = img.height() / 2;
    auto white = [&](int x, int yy) { return qGray(img.pixel(x, yy)) >= 250; };
    int bestLeft = 0, bestWidth = 0;
    for (int x = 40; x < img.width();) {
        if (!white(x, y)) {
            ++x;
            continue;
        }
        const int left = x;
        while (x < img.width() && white(x, y))
            ++x;
        if (x - left > bestWidth) {
            bestLeft = left;
            bestWidth = x - left;
        }
    }
    int top = y;
    while (top > 0 && white(bestLeft + 2, top - 1))
        --top;
    return QRect(bestLeft, top, bestWidth, y - top + 1);
}

// The image with every pixel lighter than `light` white and the rest black:
// the margin texts are drawn pale under their cover.
inline QImage blackOn(const QImage &img, int light)
{
    QImage out = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = qGray(row[x]) < light ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return out;
}

// The thumbnails of the navigator left of the desk, top to bottom: white
// boxes down its middle.
inline QList<QRect> thumbnails(const QImage &img, int deskLeft)
{
    // The navigator's column: from the screen's left edge to the first
    // column of desk colour left of the page.
    const int y = img.height() / 2;
    int right = 1;
    while (right < deskLeft && img.pixel(right, y) != img.pixel(deskLeft - 5, y))
        ++right;
    // Left of the numbers, inside the boxes.
    const int x = right / 2 - 5;
    QList<QRect> out;
    for (int yy = 60; yy < img.height();) {
        if (qGray(img.pixel(x, yy)) < 250) {
            ++yy;
            continue;
        }
        const int top = yy;
        while (yy < img.height() && qGray(img.pixel(x, yy)) >= 250)
            ++yy;
        if (yy - top < 10 || yy - top > 60)
            continue;
        int l = x, r = x;
        while (l > 0 && qGray(img.pixel(l - 1, top + 2)) >= 250)
            --l;
        while (r + 1 < right && qGray(img.pixel(r + 1, top + 2)) >= 250)
            ++r;
        out << QRect(l, top, r - l + 1, yy - top);
    }
    return out;
}

} // namespace mirevo::test
