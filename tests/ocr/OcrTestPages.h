#pragma once
// Pages of print for the OCR tests and benchmarks, drawn by our own HTML
// engine at a scanner's resolution, straight or turned.

#include "engine/dom/Document.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"
#include "ocr/thaana/OcrCorrector.h"

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTransform>

#include <cmath>

namespace mirevo::test {

// A4 at 300 dots per inch.
inline QSize A4At300() { return QSize(2480, 3508); }

// The HTML body drawn on a white page of `size` pixels at `dpi`, as 8-bit
// grey with the resolution recorded.
inline QImage RenderOcrPage(const QString &bodyHtml, QSize size = A4At300(), double dpi = 300)
{
    const double scale = dpi / 96.0;
    auto doc = engine::Document::fromHtml(QStringLiteral("<html><body style='margin:0'>%1</body></html>").arg(bodyHtml));
    const QSizeF viewport(size.width() / scale, size.height() / scale);
    engine::RenderedDocument view(doc.get(), viewport);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        engine::DocumentPainter(view.layout()).paint(&p, QRectF(QPointF(0, 0), viewport));
    }
    QImage gray = img.convertToFormat(QImage::Format_Grayscale8);
    const int dpm = int(std::lround(dpi / 0.0254));
    gray.setDotsPerMeterX(dpm);
    gray.setDotsPerMeterY(dpm);
    return gray;
}

// Paragraphs of English in a book face, placed from (left, top) in CSS
// pixels, 12 points.
inline QString EnglishParagraphs(const QStringList &paragraphs, int left = 96, int top = 96, int width = 600)
{
    QString html = QStringLiteral("<div style='position:absolute;left:%1px;top:%2px;width:%3px;"
                                  "font-family:\"DejaVu Serif\";font-size:16px;line-height:1.5'>")
                       .arg(left)
                       .arg(top)
                       .arg(width);
    for (const QString &p : paragraphs)
        html += QStringLiteral("<p style='margin:0 0 16px 0'>%1</p>").arg(p.toHtmlEscaped());
    return html + QStringLiteral("</div>");
}

// The page turned by angle degrees (clockwise on the screen for a positive
// angle) about its centre, same size, white where nothing was.
inline QImage TurnedPage(const QImage &page, double angle)
{
    QImage out(page.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(page.width() / 2.0, page.height() / 2.0);
        p.rotate(angle);
        p.translate(-page.width() / 2.0, -page.height() / 2.0);
        p.drawImage(0, 0, page);
    }
    QImage gray = out.convertToFormat(QImage::Format_Grayscale8);
    gray.setDotsPerMeterX(page.dotsPerMeterX());
    gray.setDotsPerMeterY(page.dotsPerMeterY());
    return gray;
}

// The share of the expected characters read right (1 - distance / length).
inline double CharacterAccuracy(const QString &read, const QString &expected)
{
    if (expected.isEmpty())
        return read.isEmpty() ? 1.0 : 0.0;
    return 1.0 - double(EditDistance(read, expected)) / expected.size();
}

} // namespace mirevo::test
