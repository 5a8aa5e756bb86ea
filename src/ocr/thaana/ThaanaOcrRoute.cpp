/*
 * Runs one region picture through the Thaana OCR route. It trims the blank rows above and below,
 * recognises the bitmap, collapses repeated marks and corrects the words against the word lists,
 * reporting failures as messages.
 */
#include "ocr/thaana/ThaanaOcrRoute.h"

#include "ocr/thaana/OcrCorrector.h"
#include "ocr/thaana/ThaanaRecognizer.h"
#include "services/SqliteDb.h"

namespace mirevo {

namespace {

bool rowHasBlack(const QImage &rgb, int y)
{
    // Reading the line as QRgb relies on the ARGB32 conversion; only opaque pure black counts, so
    // grey or antialiased rows are trimmed.
    const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
        if (line[x] == 0xFF000000u)
            return true;
    return false;
}

} // namespace

QImage CutToInkRows(const QImage &region)
{
    const QImage rgb = region.convertToFormat(QImage::Format_ARGB32);
    int first = 0, last = rgb.height() - 1;
    while (first <= last && !rowHasBlack(rgb, first))
        ++first;
    while (last >= first && !rowHasBlack(rgb, last))
        --last;
    // This holds when no row has black, a zero-height picture included.
    if (first > last)
        return region;
    return region.copy(0, first, region.width(), last - first + 1);
}

ThaanaRegionText RecognizeThaanaRegion(const ThaanaGlyphStores &stores, const OcrWordLists &files, const QImage &region)
{
    ThaanaRegionText out;
    QString text = RecognizeThaanaBitmap(stores, CutToInkRows(region));
    if (text == QLatin1String(LinesNotDetectedText)) {
        out.messages << text;
        return out;
    }
    CollapseRepeatedMarks(text);
    // Only SqliteError is caught here; any other exception from the corrector propagates to the
    // caller.
    try {
        CorrectOcrTextParallel(text, files);
    } catch (const SqliteError &e) {
        out.messages << QStringLiteral("Cannot open the OCR word lists: ") + e.message();
    }
    out.text = text;
    return out;
}

} // namespace mirevo
