#include "services/ReadOnlyDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace mirevo {

namespace {

// Reading a whole document over its real tables takes a few thousand
// virtual machine steps; the budget of one connection is far above that and
// still ends a runaway query in well under a second.
constexpr int kStepsPerCheck = 1000;
constexpr qint64 kMaxChecks = 20000;

[[noreturn]] void corrupt(const QString &path, const QString &why)
{
    throw SqliteError(SQLITE_CORRUPT, QStringLiteral("%1: %2").arg(path, why));
}

// The header says WAL (read and write versions 2) and a log file lies
// beside it with content that an immutable read would not see.
bool hasPendingWriteAheadLog(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    if (head.size() < 20 || !head.startsWith("SQLite format 3") || head[18] != 2)
        return false;
    return QFileInfo(path + QStringLiteral("-wal")).size() > 0;
}

const char JournalMagic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};

} // namespace

bool HasHotJournal(const QString &path)
{
    // A journal that exists, is not empty and still opens with the magic
    // number (a finished transaction deletes, truncates or zeroes it).
    QFile journal(path + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = journal.read(sizeof JournalMagic);
    return head == QByteArray::fromRawData(JournalMagic, sizeof JournalMagic);
}

void RollBackHotJournal(const QString &path)
{
    if (!HasHotJournal(path))
        return;
    // An ordinary connection rolls the journal back on its first read, as
    // SQLite does after any crash; nothing of the file's schema runs.
    QString why;
    try {
        SqliteDatabase db(path, SqliteDatabase::ReadWrite);
        sqlite3 *h = db.handle();
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        db.scalar(QStringLiteral("PRAGMA schema_version;"));
    } catch (const SqliteError &e) {
        why = e.message();
    }
    // Still there: the file or its folder can't be written, or a writer is
    // at work. Its content is half old, half new; it is not read.
    if (HasHotJournal(path))
        throw SqliteError(SQLITE_READONLY_ROLLBACK,
                          QStringLiteral("%1: a change to this file was cut short and can't be undone here (%2)")
                              .arg(path, why.isEmpty() ? QStringLiteral("the journal stays") : why));
}

struct ReadOnlyDocument::Budget {
    qint64 checks = 0;
    static int onProgress(void *self)
    {
        return ++static_cast<Budget *>(self)->checks > kMaxChecks ? 1 : 0;
    }
};

ReadOnlyDocument::ReadOnlyDocument(const QString &path)
    : m_budget(std::make_unique<Budget>()), m_path(path)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile())
        corrupt(path, QStringLiteral("not a file"));
    if (hasPendingWriteAheadLog(path))
        corrupt(path, QStringLiteral("the file is open in another program (write-ahead log)"));
    // An immutable read would see the half-written pages of a change that
    // a crash cut short; the journal puts them back first.
    RollBackHotJournal(path);
    // An immutable URI: no locks, no journal, no -wal/-shm, never created.
    QUrl uri = QUrl::fromLocalFile(fi.absoluteFilePath());
    uri.setQuery(QStringLiteral("immutable=1"));
    m_db.open(QString::fromUtf8(uri.toEncoded()), SqliteDatabase::ReadOnlyUri);
    sqlite3 *h = m_db.handle();
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Work past the budget is interrupted (SQLITE_INTERRUPT).
    sqlite3_progress_handler(h, kStepsPerCheck, &Budget::onProgress, m_budget.get());
    // Touch the schema now, so a file that is no database fails here.
    m_db.scalar(QStringLiteral("select count(*) from sqlite_master;"));
}

ReadOnlyDocument::~ReadOnlyDocument() = default;
ReadOnlyDocument::ReadOnlyDocument(ReadOnlyDocument &&) noexcept = default;
ReadOnlyDocument &ReadOnlyDocument::operator=(ReadOnlyDocument &&) noexcept = default;

void ReadOnlyDocument::requireTable(const char *table, std::initializer_list<const char *> columns)
{
    try {
        SqliteStatement kind(m_db, QStringLiteral("select sql from sqlite_master where type='table' and name=?;"));
        kind.bind(1, QString::fromLatin1(table));
        if (!kind.step() || kind.text(0).trimmed().startsWith(u"create virtual", Qt::CaseInsensitive))
            corrupt(m_path, QStringLiteral("no table %1").arg(QLatin1String(table)));
        SqliteStatement info(m_db, QStringLiteral("select name, hidden from pragma_table_xinfo(?);"));
        info.bind(1, QString::fromLatin1(table));
        QStringList found;
        while (info.step()) {
            if (info.int32(1) != 0)
                corrupt(m_path, QStringLiteral("%1 has a generated column").arg(QLatin1String(table)));
            found << info.text(0).toLower();
        }
        for (const char *c : columns)
            if (!found.contains(QString::fromLatin1(c)))
                corrupt(m_path, QStringLiteral("%1 has no column %2").arg(QLatin1String(table), QLatin1String(c)));
    } catch (const SqliteError &e) {
        if (e.code() == SQLITE_CORRUPT)
            throw;
        corrupt(m_path, e.message());
    }
}

void ReadOnlyDocument::requireDocumentTables()
{
    requireTable("docstreams", {"rectype", "content"});
    requireTable("resources", {"rectype", "data"});
    requireTable("properties", {"author", "company", "version", "doctitle", "docver", "summary", "keyword"});
}

QString ReadOnlyDocument::textEncoding()
{
    return m_db.scalar(QStringLiteral("PRAGMA encoding;")).toString();
}

} // namespace mirevo
