#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace mirevo {

// Replaces a file the user cares about so that a crash at any moment leaves
// either the old file or the new one, whole: a new file is made beside the
// target, written (with bytes, or by the caller's own means through path(),
// such as SQLite), flushed and synced to disk, renamed over the target, and
// the folder is synced. Until the rename the target is untouched; on any
// failure, and when the object goes without commit(), the new file is
// removed. A symbolic link is followed: the link stays and the file it
// names gets the new content. The new file keeps the target's permissions.
//
// The new file is named ".NAME.~save-HEX" and locked while its writer
// lives, so that one left by a killed writer is known and removed by the
// next writer of that target (or RemoveStaleReplacementsIn). It is also
// noted, until it is renamed or removed, in a list in the user data folder
// (UnfinishedWritesFile), where the start-up sweep finds it wherever it is.
//
// Tests stop a writer at a stage with MIREVO_TEST_KILL_AT: "created" (an
// empty new file), "written" (all written, nothing synced), "synced" (just
// before the rename), "renamed" (before the folder is synced); the process
// kills itself there ("synced#2": at the second write that gets there).
// With MIREVO_TEST_KILL_FOR only writes whose target ends with that text
// stop (and count).
class FileReplacement
{
public:
    explicit FileReplacement(const QString &target);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // The target is an SQLite database: its journal files belong to the old
    // content and go just before the rename, else they would be rolled into
    // the new file.
    void setReplacesDatabase(bool on) { m_database = on; }
    // Permissions of the new file when there is no target yet (less the
    // umask); default 0666.
    void setNewFileMode(mode_t mode) { m_newMode = mode; }

    // Makes the new file. False, with why, when the target is read-only or
    // the folder takes no new file.
    bool create(QString *why = nullptr);
    const QString &path() const { return m_path; }
    const QString &target() const { return m_target; }
    bool write(const QByteArray &bytes, QString *why = nullptr);
    // Flushes the new file to disk; writers that check what they wrote do
    // so after this and before commit().
    bool sync(QString *why = nullptr);
    // Syncs (unless done), renames the new file over the target and syncs
    // the folder. On failure the new file is removed.
    bool commit(QString *why = nullptr);
    // Removes the new file (and what SQLite left beside it).
    void discard();

    // The file a write of target replaces: a symbolic link followed, the
    // path made absolute.
    static QString resolvedTarget(const QString &target);
    // A name for a new file beside target (not made; another writer may
    // take it first) that the sweeps know as a writer's.
    static QString newNameBeside(const QString &target);

private:
    QString m_target;
    QString m_path;
    QString m_notes; // the list the new file is noted in, empty for none
    int m_fd = -1;
    bool m_synced = false;
    bool m_database = false;
    mode_t m_newMode = 0666;
};

// The whole routine for a file whose content is bytes.
bool ReplaceFileContents(const QString &target, const QByteArray &bytes, QString *why = nullptr);

// Removes the new files beside target (or in folder) whose writer was
// killed before its rename; a writer at work keeps its own.
void RemoveStaleReplacements(const QString &target);
void RemoveStaleReplacementsIn(const QString &folder);
// The new files in folder whose writer was killed before its rename.
QStringList StaleReplacementsIn(const QString &folder);
// The file a new file made by a writer stands for (".NAME.~save-HEX" gives
// NAME in the same folder); empty for any other name.
QString ReplacementTargetOf(const QString &newFile);
// Removes a writer's new file and what SQLite left beside it.
void RemoveReplacementFile(const QString &newFile);

// The list of new files being written: UserDataFolder +
// "unfinished-writes.txt", one path a line (empty when there is no user
// data folder).
QString UnfinishedWritesFile();
// The noted new files whose writer is gone and which are still there;
// lines of files that are gone are dropped from the list.
QStringList StaleNotedReplacements();
// Drops a new file's line from the list.
void ForgetNotedReplacement(const QString &newFile);

} // namespace mirevo
