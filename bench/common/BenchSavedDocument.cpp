/*
 * Makes the material for the saved-document benchmarks: JPEG pictures filled with random noise,
 * and a compose body of chapters with a picture on every fourth page.
 */
#include "common/BenchSavedDocument.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

namespace mirevo::bench {

QByteArray BenchPhoto(int seed)
{
    QImage img(700, 560, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = rng.generate() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setQuality(90);
    w.write(img);
    return bytes;
}

QString BenchBodyHtml(const QStringList &pictures, int pageCount)
{
    const QString thaana = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8 \u0784\u07A6\u0790\u07B0 ");
    QString html;
    for (int page = 0; page < pageCount; ++page) {
        html += QStringLiteral("<H2 dir=ltr>Chapter %1</H2>").arg(page + 1);
        for (int para = 0; para < 5; ++para) {
            html += QStringLiteral("<P dir=rtl>");
            for (int w = 0; w < 50; ++w)
                html += thaana;
            html += QStringLiteral("</P><P dir=ltr>");
            for (int w = 0; w < 25; ++w)
                html += QStringLiteral("writing in <B>English</B> ");
            html += QStringLiteral("</P>");
        }
        // Pages 0, 4, 8 and so on take picture page / 4, so 50 pages use 13 addresses; value()
        // gives an empty src once the list runs out.
        if (page % 4 == 0)
            html += QStringLiteral("<DIV id=imagecover><IMG src=\"%1\"></DIV>").arg(pictures.value(page / 4));
    }
    return html;
}

} // namespace mirevo::bench
