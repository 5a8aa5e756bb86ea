#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

namespace mirevo {

// One row of the recent-documents table.
struct RecentFile {
    qint64 rowId = 0;
    QString title;
    QString fileName;   // name with extension, no folder
    QString location;   // full path; the key a document is found by
    QString lastUpdate; // "yyyy-MM-ddThh:mm", local time
    int count = 0;      // opens and saves so far

    // lastUpdate as a local date and time (seconds 0); invalid when the
    // stored text is not a time stamp.
    QDateTime lastUpdateTime() const;
};

// The time stamp format of the recent-documents table.
QString recentFileStamp(const QDateTime &when);

// The recent documents kept in table "mru" of the settings database.
// Every call opens and closes its own connection; database errors raise
// SqliteError to the caller.
class RecentFilesStore {
public:
    explicit RecentFilesStore(QString settingsFile) : m_settingsFile(std::move(settingsFile)) {}

    // Inserts a row for path, or touches the row already there (the path is
    // compared exactly, letter case included).
    void AddRecentFile(const QString &title, const QString &fileName, const QString &path);
    // count + 1 and the current time for the row.
    void TouchRecentFile(qint64 rowId, int count);
    // Deletes every row.
    void ClearRecentFiles();
    // Every row, oldest first; rows of equal time keep the order they were
    // added in.
    QList<RecentFile> LoadRecentFiles() const;

    // The clock the stamps come from; tests replace it.
    void setClock(QDateTime (*clock)()) { m_clock = clock; }

private:
    QString now() const;

    QString m_settingsFile;
    QDateTime (*m_clock)() = &QDateTime::currentDateTime;
};

} // namespace mirevo
