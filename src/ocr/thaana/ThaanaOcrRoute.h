#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

namespace mirevo {

class ThaanaGlyphStores;
struct OcrWordLists;

// The right-to-left route of Process OCR for one region picture.
struct ThaanaRegionText
{
    QString text;         // what goes into the document; empty for nothing
    QStringList messages; // for the document's message list
};

// The rows from the first to the last that hold a pure black pixel, at
// full width; the whole picture when none does.
QImage CutToInkRows(const QImage &region);

// Cut to the ink rows, recognise, remove repeated marks, correct. No
// letter: "(OCR Error. Lines not detected)" as a message and no text. Word
// lists that cannot be read: "Cannot open the OCR word lists: <reason>" and
// the uncorrected text. Safe on any thread; never touches a widget.
ThaanaRegionText RecognizeThaanaRegion(const ThaanaGlyphStores &stores, const OcrWordLists &files, const QImage &region);

} // namespace mirevo
