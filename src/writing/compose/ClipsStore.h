#pragma once
// The quick clips table (clips: clip, clipdisplay, shortcut; rows by rowid)
// of the user's clips database. Every value is a bound parameter; errors
// are the SQLite layer's exceptions (SqliteError).
#include <QList>
#include <QString>

#include <optional>

namespace mirevo {

class SqliteDatabase;

struct ClipRow {
    qint64 rowid = 0;
    QString display;
    QString shortcut; // empty for NULL
};

class ClipsStore {
public:
    explicit ClipsStore(SqliteDatabase &db) : m_db(db) {}

    // A new clip without a shortcut; its rowid.
    qint64 Add(const QString &clip, const QString &display);
    // The clips, newest first.
    QList<ClipRow> List();
    // The clip recalled by a shortcut (lower case, trimmed).
    std::optional<QString> ClipByShortcut(const QString &shortcut);
    std::optional<QString> ClipByRowId(qint64 rowid);
    // Another row that holds this shortcut already.
    bool ShortcutTaken(const QString &shortcut, qint64 exceptRowId);
    // An empty shortcut is stored as NULL.
    void SetShortcut(qint64 rowid, const QString &shortcut);
    void Delete(qint64 rowid);
    void DeleteAll();

    // What a typed shortcut is stored as: trimmed, in lower case.
    static QString NormalShortcut(const QString &typed);

private:
    SqliteDatabase &m_db;
};

} // namespace mirevo
