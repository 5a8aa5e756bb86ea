#pragma once
// Finding drawn text in screenshots of the real program: ink boxes, where
// two screenshots differ, and how much ink looks like a word drawn in a
// given font.

#include <QFont>
#include <QList>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QVector>

#include <algorithm>

namespace mirevo::test {

inline bool dark(QRgb c) { return qGray(c) < 150; }

// Where two screenshots differ (a null rectangle when they don't).
inline QRect changedArea(const QImage &a, const QImage &b)
{
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60)
                r |= QRect(x, y, 1, 1);
    return r;
}

inline int inkIn(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += dark(img.pixel(x, y));
    return n;
}

inline QRect inkBox(const QImage &img, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The dark pixels of an image, cut to their bounding box.
struct InkMask {
    int w = 0, h = 0;
    QVector<bool> on;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[y * w + x]; }
    int count() const { return int(std::count(on.begin(), on.end(), true)); }
};

inline InkMask inkMask(const QImage &img, QRect area)
{
    const QRect box = inkBox(img, area);
    InkMask m;
    m.w = box.width();
    m.h = box.height();
    m.on.resize(m.w * m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            m.on[y * m.w + x] = dark(img.pixel(box.left() + x, box.top() + y));
    return m;
}

// Share of a's ink lying within a pixel of b's ink, b moved by (dx, dy).
inline double covered(const InkMask &a, const InkMask &b, int dx, int dy)
{
    int hit = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            if (!a.at(x, y))
                continue;
            bool near = false;
            for (int ny = -1; ny <= 1 && !near; ++ny)
                for (int nx = -1; nx <= 1 && !near; ++nx)
                    near = b.at(x - dx + nx, y - dy + ny);
            hit += near;
        }
    return a.count() ? double(hit) / a.count() : 0;
}

// The word drawn black on white.
inline QImage drawn(const QString &word, const QFont &font)
{
    QImage img(400, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, word);
    return img;
}

// How well the ink on screen matches the word drawn in the given font at
// the best size and offset: 1 = the same shapes.
inline double likeness(const InkMask &screen, const QString &word, const QFont &base)
{
    const int dpi = QImage(1, 1, QImage::Format_RGB32).logicalDpiY();
    double best = 0;
    for (double px = 9; px <= 30; px += 0.5) {
        QFont f = base;
        f.setPointSizeF(px * 72.0 / dpi);
        const QImage ref = drawn(word, f);
        const InkMask m = inkMask(ref, ref.rect());
        if (m.w == 0 || qAbs(m.w - screen.w) > 3 || qAbs(m.h - screen.h) > 3)
            continue;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                best = std::max(best, std::min(covered(screen, m, dx, dy), covered(m, screen, -dx, -dy)));
    }
    return best;
}


// Words drawn in an area: boxes of ink separated by blank lines and by gaps
// of `gap` blank columns.
inline QList<QRect> words(const QImage &img, const QRect &wanted, int gap = 6)
{
    const QRect area = wanted & img.rect();
    QList<QRect> out;
    int y = area.top();
    auto rowHasInk = [&](int yy) {
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(img.pixel(x, yy)))
                return true;
        return false;
    };
    while (y <= area.bottom()) {
        if (!rowHasInk(y)) {
            ++y;
            continue;
        }
        const int top = y;
        while (y <= area.bottom() && rowHasInk(y))
            ++y;
        const QRect line(area.left(), top, area.width(), y - top);
        int blank = 0, start = -1;
        for (int x = line.left(); x <= line.right() + gap; ++x) {
            bool ink = false;
            for (int yy = line.top(); x <= line.right() && yy <= line.bottom() && !ink; ++yy)
                ink = dark(img.pixel(x, yy));
            if (ink) {
                if (start < 0)
                    start = x;
                blank = 0;
            } else if (start >= 0 && ++blank >= gap) {
                out << inkBox(img, QRect(start, line.top(), x - blank - start + 1, line.height()));
                start = -1;
            }
        }
    }
    return out;
}

// How findWord reads an area: the blank columns that part two words, and
// the likeness a box needs to count as the word.
struct WordSearch {
    int gap = 6;
    double threshold = 0.7;
};

// The box of the drawn word in the area that looks most like `word`, or a
// null rectangle when none reaches the threshold; *score gets the best
// likeness found.
inline QRect findWord(const QImage &img, const QRect &area, const QString &word, const QFont &font,
                      double *score = nullptr, const WordSearch &search = {})
{
    QRect best;
    double bestScore = 0;
    for (const QRect &w : words(img, area, search.gap)) {
        if (w.width() < 3 || w.height() < 4 || w.width() > 400)
            continue;
        const double s = likeness(inkMask(img, w), word, font);
        if (s > bestScore) {
            bestScore = s;
            best = w;
        }
    }
    if (score)
        *score = bestScore;
    return bestScore >= search.threshold ? best : QRect();
}

// Pixels of a colour in an area; each channel may be off by `tolerance`.
inline int pixelsOf(const QImage &img, const QRect &area, QRgb colour, int tolerance = 0)
{
    int n = 0;
    const QRect r = area & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += qAbs(qRed(p) - qRed(colour)) <= tolerance && qAbs(qGreen(p) - qGreen(colour)) <= tolerance
                 && qAbs(qBlue(p) - qBlue(colour)) <= tolerance;
        }
    return n;
}

// The bounding box of the pixels of one colour in an area.
inline QRect colourBox(const QImage &img, const QRect &area, QRgb colour)
{
    QRect box;
    const QRect r = area & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace mirevo::test
