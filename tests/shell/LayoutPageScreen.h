#pragma once
// Screenshot helpers of the real-program tests that look at the Layout page.
#include <QImage>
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

} // namespace mirevo::test
