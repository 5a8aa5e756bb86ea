#pragma once
#include <QByteArray>
#include <QString>

class QImage;

namespace mirevo {

class ThaanaGlyphStores;
struct InkPicture;

// What the recogniser gives for a picture without a letter.
inline constexpr char LinesNotDetectedText[] = "(OCR Error. Lines not detected)";

// Ink where the intensity (61 red + 174 green + 21 blue) div 256 is below
// 200; transparent parts read as white paper.
InkPicture BinarizeRegion(const QImage &region);

// Turns the picture of printed Dhivehi into Thaana text: text lines from
// the row profile, glyphs of each line, base letters in right-to-left
// order with the marks above and below them, words at wide gaps, one
// blank after each line. LinesNotDetectedText when no letter was found.
// A pure computation: safe on any thread.
QString RecognizeThaanaBitmap(const ThaanaGlyphStores &stores, const QImage &region);

// The same, stopping before the phonetic letters are turned into Thaana:
// empty when no letter was found.
QByteArray RecognizePhoneticText(const ThaanaGlyphStores &stores, const InkPicture &picture);

// The letters of one line picture (baseline: its densest row) in reading
// order, each base letter with its marks, a blank before each new word.
void AppendLineLetters(const ThaanaGlyphStores &stores, const InkPicture &line, int baseline, QByteArray &result);

// Reverses every run of digits, "." and "/" that something follows
// (numbers are read right to left, like the letters around them).
QByteArray ReverseDigitRuns(const QByteArray &phonetic);

} // namespace mirevo
