#pragma once
// Screen and PDF readers shared by the real-program tests of the Layout
// page's output (printing, export).
#include "shell/InkMatch.h"

#include <QFont>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace mirevo::test {

inline QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &pdf)
{
    for (const QString &line : runTool(QStringLiteral("pdfinfo"), {pdf}).split(u'\n'))
        if (line.startsWith(u"Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The thumbnails of the navigator left of the page: white boxes down the
// middle of its column.
inline int thumbnailCount(const QImage &img, int deskLeft)
{
    const int y = img.height() / 2;
    int right = 1;
    while (right < deskLeft && img.pixel(right, y) != img.pixel(deskLeft - 5, y))
        ++right;
    const int x = right / 2 - 5;
    int count = 0;
    for (int yy = 60; yy < img.height();) {
        if (qGray(img.pixel(x, yy)) < 250) {
            ++yy;
            continue;
        }
        const int top = yy;
        while (yy < img.height() && qGray(img.pixel(x, yy)) >= 250)
            ++yy;
        if (yy - top >= 10 && yy - top <= 60)
            ++count;
    }
    return count;
}

// The page on the desk: the widest run of white across the screen's middle.
inline int pageLeft(const QImage &img)
{
    const int y = img.height() / 2;
    int bestLeft = 0, bestWidth = 0;
    for (int x = 40; x < img.width();) {
        if (qGray(img.pixel(x, y)) < 250) {
            ++x;
            continue;
        }
        const int left = x;
        while (x < img.width() && qGray(img.pixel(x, y)) >= 250)
            ++x;
        if (x - left > bestWidth) {
            bestLeft = left;
            bestWidth = x - left;
        }
    }
    return bestLeft;
}

} // namespace mirevo::test
