#pragma once
// PDF readers shared by the real-program tests of the Layout page's output
// (printing, export); their screens are read with LayoutPageScreen.h.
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

} // namespace mirevo::test
