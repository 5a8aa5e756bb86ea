// Draws the picture placeholder (210 by 150 pixels, the size a new
// placeholder is given): a framed landscape with a sun, in quiet colours,
// so that it reads as "a picture goes here" in either writing direction.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirevo_placeholder <output.jpg>\n");
        return 2;
    }
    QImage img(210, 150, QImage::Format_RGB32);
    img.fill(QColor(0xF2, 0xF4, 0xF7));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // The picture's frame.
    const QRectF frame(55.5, 30.5, 100, 80);
    p.setPen(QPen(QColor(0x87, 0xA7, 0xDC), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(frame, 6, 6);

    // Sun and two hills inside it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF5, 0xC2, 0x42));
    p.drawEllipse(QPointF(130, 55), 9, 9);
    QPainterPath hills;
    hills.moveTo(frame.left() + 4, frame.bottom() - 4);
    hills.lineTo(88, 68);
    hills.lineTo(108, 88);
    hills.lineTo(122, 76);
    hills.lineTo(frame.right() - 4, frame.bottom() - 4);
    hills.closeSubpath();
    p.setBrush(QColor(0x6A, 0x9F, 0xD8));
    p.drawPath(hills);

    // A thin border round the whole placeholder.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xC8, 0xCF, 0xD9), 1, Qt::DashLine));
    p.drawRect(QRectF(0.5, 0.5, 209, 149));
    p.end();

    if (!img.save(QString::fromLocal8Bit(argv[1]), "JPG", 90)) {
        std::fprintf(stderr, "mirevo_placeholder: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
