#pragma once
#include <QImage>
#include <QString>

#include <atomic>

namespace mirevo {

// The Latin text route: a region picture read by Debian's tesseract.

// The program the route runs: what SetLatinOcrProgram gave (the program's
// start-up finds it), else tesseract on PATH.
void SetLatinOcrProgram(const QString &path);
QString LatinOcrProgram();

struct LatinOcrSetup {
    QString program;      // absolute path of tesseract
    QString language;     // its language code ("eng")
    QString languageName; // for the messages ("English")
    QString dataFolder;   // where <language>.traineddata lies, ending in '/'
    int timeLimitMs = 3 * 60 * 1000;
};

// The language code of a document language name: its first three letters
// ("english" gives "eng").
QString LatinOcrLanguage(const QString &docLangName);
// "OCR needs the language data for <language> (Debian package
// tesseract-ocr-<code>)".
QString MissingLanguageDataMessage(const LatinOcrSetup &setup);

enum class LatinOcrResult {
    Text,                // text holds what was read (maybe empty)
    ScanError,           // the program is missing, failed or wrote nothing
    MissingLanguageData, // no data for the language
    Cancelled,
};

// Writes the region picture as a lossless picture in the process's private
// temporary folder, runs
// `tesseract <picture> <base> -l <language>` (argument list, no shell,
// time limit), reads <base>.txt as UTF-8 and joins its lines
// (JoinOcrLines). The work files are removed before it returns. May run on
// any thread; cancel, when set, stops the program.
LatinOcrResult RecognizeLatinBitmap(const QImage &bitmap, const LatinOcrSetup &setup, QString &text,
                                    const std::atomic_bool *cancel = nullptr);

// The lines of a page of text as running text: the lines of a paragraph
// joined with a blank (a line ending in a hyphen joins without one), one
// line break between paragraphs (one or more blank lines), no blanks at
// the ends of lines, no page feeds.
QString JoinOcrLines(const QString &raw);

} // namespace mirevo
