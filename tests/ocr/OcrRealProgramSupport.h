#pragma once
// What the OCR tests in the real program read back: the saved document's
// text and where ink lies on the screen.
#include "docframe/docdb/DocumentFileReader.h"
#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegularExpression>
#include <QString>

namespace mirevo::test {

// The compose text of the saved document, tags gone, blanks made single.
inline QString savedText(const QString &doc)
{
    QString html;
    try {
        html = ReadDocStreamText(doc, 1);
    } catch (...) {
        return {};
    }
    html.remove(QRegularExpression(QStringLiteral("<style.*</style>"),
                                   QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption));
    html.replace(QRegularExpression(QStringLiteral("<br[^>]*>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\n"));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return html.trimmed();
}

// Blocks of ink (dark rows close together) in an area of the screen.
inline QList<QRect> inkBlocks(const QImage &shot, const QRect &area)
{
    QList<QRect> blocks;
    QRect current;
    int lastInk = -1000;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRect row;
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                row |= QRect(x, y, 1, 1);
        if (row.isNull())
            continue;
        if (y - lastInk > 25 && !current.isNull()) {
            blocks << current;
            current = QRect();
        }
        current |= row;
        lastInk = y;
    }
    if (!current.isNull())
        blocks << current;
    return blocks;
}

// The OCR buttons of the File page's toolbar.
struct OcrButtons
{
    QRect open, newRegion, process;
};

// File → OCR in the running program; the buttons it shows, or why not.
inline bool OpenOcrPage(RealProgram &run, OcrButtons &b, std::string *why)
{
    const QRect toolbar(0, 30, 1600, 40);
    QImage shot = run.openTab(QStringLiteral("File"), "file", why);
    if (shot.isNull())
        return false;
    const QRect ocr = findWord(shot, toolbar, QStringLiteral("OCR"), run.uiFont);
    if (ocr.isNull() || !run.click(ocr.center())) {
        *why = "no OCR button: " + run.failure(shot, "ocr-button");
        return false;
    }
    shot = run.shot("ocr-page");
    b = {findWord(shot, toolbar, QStringLiteral("Open Picture"), run.uiFont),
         findWord(shot, toolbar, QStringLiteral("New Region"), run.uiFont),
         findWord(shot, toolbar, QStringLiteral("Process OCR"), run.uiFont)};
    if (b.open.isNull() || b.newRegion.isNull() || b.process.isNull()) {
        *why = "no OCR buttons: " + run.failure(shot, "ocr-buttons");
        return false;
    }
    return true;
}

// Open Picture through the open dialog; waits until the picture shows
// `count` blocks of ink in the view and gives them, or says why not.
inline bool OpenOcrPicture(RealProgram &run, const OcrButtons &b, const QString &picture, int count,
                           QList<QRect> &blocks, std::string *why)
{
    if (!run.click(b.open.center()))
        return false;
    run.x.settledScreenshot();
    if (!run.type(picture, 20) || !run.keys({QStringLiteral("Return")}))
        return false;
    const QRect view(0, 75, 1570, 760);
    QImage shot;
    if (!pollUntil(20000, [&] {
            shot = run.x.settledScreenshot();
            blocks = inkBlocks(shot, view);
            return blocks.size() == count;
        })) {
        *why = std::to_string(blocks.size()) + " blocks of ink: " + run.failure(shot, "opened");
        return false;
    }
    run.shot("opened");
    return true;
}

// Drags a region from its top left to its bottom right corner.
inline bool DrawOcrRegion(RealProgram &run, const QRect &r)
{
    return !run.x
                .xdotool({QStringLiteral("mousemove"), QString::number(r.left()), QString::number(r.top()),
                          QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                          QString::number(r.center().x()), QString::number(r.center().y()), QStringLiteral("mousemove"),
                          QString::number(r.right()), QString::number(r.bottom()), QStringLiteral("mouseup"),
                          QStringLiteral("1")})
                .isNull();
}

} // namespace mirevo::test
