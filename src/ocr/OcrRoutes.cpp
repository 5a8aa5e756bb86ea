/*
 * Builds the two RegionRecognizer functions that an OCR run calls once per region: one wraps the
 * Latin bitmap reader and its result codes, the other wraps the Thaana reader with glyph stores
 * loaded once and the chosen Dhivehi word lists.
 */
#include "ocr/OcrRoutes.h"

#include "ocr/thaana/GlyphStores.h"
#include "ocr/thaana/OcrCorrector.h"
#include "ocr/thaana/ThaanaOcrRoute.h"
#include "services/AppFolders.h"

#include <QCoreApplication>

#include <memory>

namespace mirevo {

RegionRecognizer LatinRecognizer(const LatinOcrSetup &setup)
{
    // The setup is captured by value, so later changes to the caller's setup do not reach a
    // recogniser already made; cancel is passed on so the reader can stop inside a region.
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

RegionRecognizer ThaanaRecognizer(QString &error)
{
    // The stores are loaded once here and shared by every call of the returned function through
    // the shared pointer.
    auto stores = std::make_shared<ThaanaGlyphStores>();
    if (!stores->load(ThaanaGlyphStores::ShippedFolder(), &error)) {
        error = QCoreApplication::translate("ThaanaOcr", "Cannot read Thaana pictures: %1").arg(error);
        // An empty std::function tells the caller there is no recogniser; OcrRun::start does
        // nothing with one.
        return {};
    }
    const OcrWordLists files =
        ChooseDhivehiWordLists(UserTypeAssistFolder, CommonDataFolder + QStringLiteral("typeassist/"));
    // The cancel flag is not read here, so a Thaana region is always read to its end; the run
    // checks the flag between regions.
    return [stores, files](const QImage &region, const std::atomic_bool &) {
        const ThaanaRegionText read = RecognizeThaanaRegion(*stores, files, region);
        RegionReading r;
        r.text = read.text;
        r.messages = read.messages;
        return r;
    };
}

} // namespace mirevo
