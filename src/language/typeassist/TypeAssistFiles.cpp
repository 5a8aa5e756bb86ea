/*
 * Names a language's type-assist files in a folder, opens them as SQLite databases through
 * openEnciphered, and creates their schemas. The ngrams file alone decides whether a language is
 * available; the word list and corrections are optional. Each Open function checks for its table
 * and throws SqliteError when the table is missing. EscapeLike prepares prefixes for the LIKE
 * queries that use escape '\\'.
 */
#include "language/typeassist/TypeAssistFiles.h"

#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace mirevo::TypeAssistFiles {

QString NgramsPath(const QString &folder, const QString &iso)
{
    // folder is joined without a separator, so it must end with one.
    return folder + iso + QStringLiteral(".ngrams");
}

QString WordsPath(const QString &folder, const QString &iso)
{
    // For an enciphered list the file name is fixed and does not repeat iso.
    return WordsEnciphered(iso) ? folder + QStringLiteral("div.swords") : folder + iso + QStringLiteral(".words");
}

QString CorrectionsPath(const QString &folder, const QString &iso)
{
    return folder + iso + QStringLiteral(".corr");
}

bool WordsEnciphered(const QString &iso)
{
    return iso == u"div";
}

bool Available(const QString &folder, const QString &iso)
{
    // An empty iso is never available.
    return !iso.isEmpty() && QFileInfo(NgramsPath(folder, iso)).isFile();
}

namespace {

SqliteDatabase openChecked(const QString &path, const char *password, SqliteDatabase::OpenMode mode,
                           const char *table)
{
    // Opening alone does not read the file, so the table check is the first read. A missing table
    // throws SQLITE_CORRUPT, which switchOn catches as SqliteError.
    SqliteDatabase db = openEnciphered(path, password, mode);
    // The first read shows a wrong key or a damaged file.
    if (!db.tableExists(QString::fromLatin1(table)))
        throw SqliteError(SQLITE_CORRUPT, QStringLiteral("%1 has no table %2").arg(path, QLatin1String(table)));
    return db;
}

} // namespace

SqliteDatabase OpenNgrams(const QString &path, SqliteDatabase::OpenMode mode)
{
    return openChecked(path, DataFilePassword, mode, "ngrams");
}

SqliteDatabase OpenWords(const QString &path, bool enciphered, SqliteDatabase::OpenMode mode)
{
    return openChecked(path, enciphered ? DataFilePassword : "", mode, "d");
}

SqliteDatabase OpenCorrections(const QString &path, SqliteDatabase::OpenMode mode)
{
    return openChecked(path, DataFilePassword, mode, "corrections");
}

// The unique trigram index keeps one row for each (linkin, word, linkout), and a new row starts
// with a strength of 1.
void CreateNgramsSchema(SqliteDatabase &db)
{
    // ngrams_follow serves the phrase queries (word, linkin, by strength);
    // ngrams_prefix the completions (LIKE on word uses a NOCASE index).
    db.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ngrams (seqserial INTEGER PRIMARY KEY, linkin TEXT NOT NULL, "
        "word TEXT NOT NULL, linkout TEXT NOT NULL, strength INTEGER NOT NULL DEFAULT 1);"
        "CREATE UNIQUE INDEX IF NOT EXISTS ngrams_trigram ON ngrams (linkin, word, linkout);"
        "CREATE INDEX IF NOT EXISTS ngrams_follow ON ngrams (word, linkin, strength DESC);"
        "CREATE INDEX IF NOT EXISTS ngrams_prefix ON ngrams (word COLLATE NOCASE, strength DESC);"));
}

void CreateWordListSchema(SqliteDatabase &db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS d (w TEXT NOT NULL);"
                           "CREATE INDEX IF NOT EXISTS d_prefix ON d (w COLLATE NOCASE);"));
}

void CreateCorrectionsSchema(SqliteDatabase &db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS corrections (seqserial INTEGER PRIMARY KEY, "
                           "misspelt TEXT NOT NULL, word TEXT NOT NULL);"
                           "CREATE INDEX IF NOT EXISTS corrections_misspelt ON corrections (misspelt);"));
}

QString CannotOpenMessage(const QString &reason)
{
    return QStringLiteral("Type assist files cannot be opened: ") + reason;
}

// Each backslash, '%' and '_' gets a backslash in front, e.g. "a_b%" becomes "a\_b\%", so only the
// caller's appended '%' acts as a wildcard.
QString EscapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

} // namespace mirevo::TypeAssistFiles
