#include "ocr/OcrRoutes.h"

#include <QCoreApplication>

namespace mirevo {

RegionRecognizer LatinRecognizer(const LatinOcrSetup &setup)
{
    return [setup](const QImage &region, const std::atomic_bool &cancel) {
        RegionReading r;
        switch (RecognizeLatinBitmap(region, setup, r.text, &cancel)) {
        case LatinOcrResult::Text:
            break;
        case LatinOcrResult::ScanError:
            r.messages << QCoreApplication::translate("LatinOcr", "scan error");
            break;
        case LatinOcrResult::MissingLanguageData:
            r.messages << MissingLanguageDataMessage(setup);
            break;
        case LatinOcrResult::Cancelled:
            r.cancelled = true;
            break;
        }
        return r;
    };
}

RegionRecognizer ThaanaRecognizer()
{
    // The Thaana recogniser and its corrector plug in here (they run on
    // the worker like the Latin route): the region cut to its ink rows,
    // RecognizeThaanaBitmap, CollapseRepeatedMarks, CorrectOcrTextParallel.
    return {};
}

} // namespace mirevo
