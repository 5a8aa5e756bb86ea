#pragma once
#include "ocr/LatinOcr.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace mirevo {

// What reading one region gave: its text for the document (may be empty)
// and lines for the user's message list.
struct RegionReading {
    QString text;
    QStringList messages;
    bool cancelled = false;
};

// Reads one region picture; runs on the recognition worker, so it touches
// nothing but its arguments. cancel turns true when the run is stopped.
using RegionRecognizer = std::function<RegionReading(const QImage &region, const std::atomic_bool &cancel)>;

// The left-to-right route: tesseract with the setup's language; "scan
// error" when the program fails, the missing-data message when the
// language has no data.
RegionRecognizer LatinRecognizer(const LatinOcrSetup &setup);

// The right-to-left route: the region cut to the rows that hold ink, read
// by the Thaana recogniser, its repeated marks collapsed, the text
// corrected with the user's Dhivehi word lists. Empty, with the reason in
// error, when the recogniser's glyph stores cannot be read.
RegionRecognizer ThaanaRecognizer(QString &error);

} // namespace mirevo
