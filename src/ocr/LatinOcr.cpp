/*
 * Reads Latin text from a picture by running the tesseract program and turning its text output
 * into running text. The program path comes either from SetLatinOcrProgram, held in two
 * function-local statics, or from a PATH lookup on every call. RecognizeLatinBitmap checks the
 * language code and its data file, writes the picture as a temporary PNG, and runs the program
 * with that PNG's name minus ".png" as the output base. It then reads the <base>.txt file the
 * program writes and passes its text through JoinOcrLines. A WorkFiles guard deletes both files on
 * every return path, including the early ones.
 */
#include "ocr/LatinOcr.h"

#include "services/Launchers.h"
#include "services/ReadWholeFile.h"
#include "services/TempFileWithExt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStringList>

#include <algorithm>

namespace mirevo {

namespace {

QString &programPath()
{
    static QString path;
    return path;
}
// Records that a path was given, so even an empty path passed to SetLatinOcrProgram is returned as
// it is, with no PATH lookup.
bool &programSet()
{
    static bool set = false;
    return set;
}

// Removes the work files whatever way the run ends.
struct WorkFiles {
    QString picture, text;
    ~WorkFiles()
    {
        if (!picture.isEmpty())
            QFile::remove(picture);
        if (!text.isEmpty())
            QFile::remove(text);
    }
};

} // namespace

void SetLatinOcrProgram(const QString &path)
{
    programPath() = path;
    programSet() = true;
}

QString LatinOcrProgram()
{
    return programSet() ? programPath() : FindOutsideProgram(QStringLiteral("tesseract"));
}

QString LatinOcrLanguage(const QString &docLangName)
{
    // "English" gives "eng"; a name shorter than three characters is used whole.
    return docLangName.left(3).toLower();
}

QString MissingLanguageDataMessage(const LatinOcrSetup &setup)
{
    return QCoreApplication::translate("LatinOcr", "OCR needs the language data for %1 (Debian package tesseract-ocr-%2)")
        .arg(setup.languageName, setup.language);
}

LatinOcrResult RecognizeLatinBitmap(const QImage &bitmap, const LatinOcrSetup &setup, QString &text,
                                    const std::atomic_bool *cancel)
{
    text.clear();
    // The code goes into a file name: letters only.
    const bool plainCode = !setup.language.isEmpty() &&
                           std::all_of(setup.language.begin(), setup.language.end(),
                                       [](QChar c) { return c.isLetter() && c.unicode() < 128; });
    if (!plainCode || !QFileInfo::exists(setup.dataFolder + setup.language + QStringLiteral(".traineddata")))
        return LatinOcrResult::MissingLanguageData;
    if (bitmap.isNull())
        return LatinOcrResult::ScanError;

    WorkFiles work;
    work.picture = TempFileWithExt(QStringLiteral(".png"));
    if (work.picture.isEmpty())
        return LatinOcrResult::ScanError;
    // Drops ".png"; tesseract appends ".txt" to this base, so the output is the picture's name
    // with its extension swapped.
    const QString base = work.picture.chopped(4);
    work.text = base + QStringLiteral(".txt");
    // Removes any leftover file of that name, so the existence check below only sees what this run
    // wrote.
    QFile::remove(work.text);
    QImageWriter writer(work.picture, "png");
    if (!writer.write(bitmap))
        return LatinOcrResult::ScanError;

    RunOptions options;
    options.timeLimitMs = setup.timeLimitMs;
    options.cancel = cancel;
    // tesseract's own threads only slow it down on a busy machine (ten
    // times over); regions are read one at a time anyway.
    options.environment << QStringLiteral("OMP_THREAD_LIMIT=1");
    RunStatus status = RunStatus::NotStarted;
    const int code = RunAndWait(setup.program, {work.picture, base, QStringLiteral("-l"), setup.language}, options,
                                &status);
    // A cancelled run is reported as such before its exit code is looked at.
    if (status == RunStatus::Cancelled)
        return LatinOcrResult::Cancelled;
    if (code != 0 || !QFileInfo::exists(work.text))
        return LatinOcrResult::ScanError;
    const std::optional<QByteArray> bytes = ReadWholeFile(work.text);
    if (!bytes)
        return LatinOcrResult::ScanError;
    text = JoinOcrLines(QString::fromUtf8(*bytes));
    return LatinOcrResult::Text;
}

QString JoinOcrLines(const QString &raw)
{
    QString s = raw;
    // CRLF is turned into a single newline first; replacing the lone CR alone would leave two
    // newlines, and the empty line between them would split the paragraph.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    s.remove(u'\f');
    QStringList paragraphs;
    QString current;
    for (const QString &rawLine : s.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty()) {
            if (!current.isEmpty())
                paragraphs << current;
            current.clear();
            continue;
        }
        // A line ending in a hyphen joins without a blank and keeps the hyphen: "exam-" then "ple"
        // gives "exam-ple".
        if (!current.isEmpty() && !current.endsWith(u'-'))
            current += u' ';
        current += line;
    }
    // Flushes the last paragraph, which has no blank line after it.
    if (!current.isEmpty())
        paragraphs << current;
    return paragraphs.join(u'\n');
}

} // namespace mirevo
