/*
 * Answers the questions behind the language capability report. It finds which language a keyboard
 * layout identifier names, using an enciphered SQLite locale table. It checks which installed
 * tools (OCR data, spelling dictionaries, type-assist n-grams) exist for that language, and it
 * reads the summary words listed in that language's data file. Each function stands alone and
 * reads its files again on each call.
 */
#include "language/tools/LanguageReport.h"

#include "services/SqliteDb.h"
#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"
#include "services/thaana/ThaanaText.h"

#include <QFile>
#include <QFileInfo>

namespace mirevo {

LocaleLookup LookUpLayoutLanguage(const QString &tablePath, const QString &layoutId, DocumentLanguage &language,
                                  QString *why)
{
    bool ok = false;
    // Only the last four hexadecimal digits count: an identifier ending in 0409 gives 0x409 =
    // 1033. A tail that is not hexadecimal gives NoRow without opening the table.
    const int lcid = layoutId.right(4).toInt(&ok, 16);
    if (!ok)
        return LocaleLookup::NoRow;
    // A missing file is caught before opening, so it gives TableUnreadable with its own message
    // instead of an open error.
    if (!QFileInfo(tablePath).isFile()) {
        if (why)
            *why = QStringLiteral("%1 is missing").arg(tablePath);
        return LocaleLookup::TableUnreadable;
    }
    try {
        SqliteDatabase db = openEnciphered(tablePath, DataFilePassword, SqliteDatabase::ReadOnly);
        SqliteStatement q(db, QStringLiteral("select cn,language,iso6392 from natlangs where lcid=?;"));
        q.bind(1, lcid);
        if (!q.step())
            return LocaleLookup::NoRow;
        // The language column is cut at its first blank, so a two-word name keeps only its first
        // word; language is changed only once a row is found.
        QString name = q.text(1).toLower();
        const int blank = name.indexOf(u' ');
        if (blank >= 0)
            name.truncate(blank);
        language.name = name;
        language.code = q.text(0).left(2).toLower();
        language.iso = q.text(2).left(3).toLower();
        return LocaleLookup::Found;
    } catch (const SqliteError &e) {
        if (why)
            *why = e.message();
        return LocaleLookup::TableUnreadable;
    }
}

QStringList CapabilityLines(const DocumentLanguage &language, const QStringList &dictionaries,
                            const QString &tessdataFolder, const QString &typeAssistFolder)
{
    QStringList lines;
    // OCR needs <iso>.traineddata in the tessdata folder; the iso div is never counted, even when
    // its file exists. The folders are joined without a separator, so they must end in one.
    const bool ocr = language.iso != QLatin1String("div")
        && QFileInfo::exists(tessdataFolder + language.iso + QStringLiteral(".traineddata"));
    lines << (ocr ? QStringLiteral("OCR Available") : QStringLiteral("OCR Not Available"));
    bool spelling = false;
    for (const QString &line : dictionaries) {
        const QString dictionaryLanguage = line.section(u'=', 0, 0).toLower();
        // A dictionary matches when the part before '=' contains the language name anywhere,
        // lower-cased; an empty name never matches.
        if (!language.name.isEmpty() && dictionaryLanguage.contains(language.name)) {
            spelling = true;
            break;
        }
    }
    lines << (spelling ? QStringLiteral("Spellcheck is available") : QStringLiteral("Spellcheck not available"));
    lines << (QFileInfo::exists(typeAssistFolder + language.iso + QStringLiteral(".ngrams"))
                  ? QStringLiteral("Type Assist is Available")
                  : QStringLiteral("Type Assist is not available"));
    return lines;
}

QStringList LoadSummaryWords(const QString &commonDataFolder, const QString &iso, bool *found)
{
    QFile file(commonDataFolder + QStringLiteral("summdata/") + iso + QStringLiteral(".sum"));
    // An empty iso counts as not found without opening anything, and found is set in both cases.
    const bool open = !iso.isEmpty() && file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (found)
        *found = open;
    QStringList words;
    if (!open)
        return words;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

} // namespace mirevo
