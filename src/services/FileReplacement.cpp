/*
 * Implements FileReplacement and the sweeps that clean up after it. create picks a free
 * ".NAME.~save-HEX" name beside the resolved target, gives it the target's permissions, takes a
 * flock on it and notes it in the unfinished-writes list. write and sync fill the file and flush
 * it. commit renames it over the target, drops the note, closes the descriptor (releasing the
 * lock) and syncs the folder. discard runs on every failure and in the destructor; it deletes the
 * new file, its SQLite side files and its note. The sweeps take any matching file they can lock as
 * one left by a dead writer.
 */
#include "services/FileReplacement.h"

#include "services/AppFolders.h"
#include "services/SyncToDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirevo {

namespace {

// Suffixes of the files SQLite keeps beside a database; they are removed together with the file
// they belong to.
const char *const SqliteSideFiles[] = {"-journal", "-wal", "-shm"};

QString osError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

// Where tests stop a writer: the process dies at once, as in a crash.
// "stage#n" stops the n-th write of the process to reach the stage; with
// MIREVO_TEST_KILL_FOR only writes whose target ends with that text count.
void stage(const char *name, const QString &target)
{
    // The environment is read once per process; with no kill stage set, every call returns at
    // once.
    static const QByteArray killAt = qgetenv("MIREVO_TEST_KILL_AT");
    if (killAt.isEmpty())
        return;
    static const QString killFor = qEnvironmentVariable("MIREVO_TEST_KILL_FOR");
    static const QList<QByteArray> parts = killAt.split('#');
    // "created#3" splits into {"created", "3"}, giving killCount 3; a missing or unreadable count
    // gives 1. reached is shared by all stages but counts only calls that match the stage name and
    // the target suffix.
    static const int killCount = qMax(1, parts.value(1).toInt());
    static std::atomic<int> reached = 0;
    if (parts.first() == name && (killFor.isEmpty() || target.endsWith(killFor)) && ++reached == killCount)
        ::kill(::getpid(), SIGKILL);
}

QString replacementPrefix(const QString &target)
{
    // For "/a/notes.db" this gives ".notes.db.~save-", which replacementName also matches once hex
    // digits follow.
    return QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral(".~save-");
}

void removeWithSideFiles(const QString &path)
{
    for (const char *suffix : SqliteSideFiles)
        QFile::remove(path + QLatin1String(suffix));
    // Removes the side files first, then the file itself.
    QFile::remove(path);
}

// The new files in folder whose name passes `ours` and whose writer is gone
// (a writer at work holds the lock).
template<typename Pred>
QStringList staleIn(const QString &folder, Pred ours)
{
    const QDir dir(folder);
    QStringList stale;
    // Listed whole: a file's name may hold wildcard characters.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // Side files are skipped here because removeWithSideFiles removes them with their main
        // file.
        if (!ours(name) || name.endsWith(u"-journal") || name.endsWith(u"-wal") || name.endsWith(u"-shm"))
            continue;
        const QString path = dir.filePath(name);
        // O_NOFOLLOW keeps a symbolic link with a matching name from being followed; a file that
        // can't be opened is left alone.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A live writer's lock makes this non-blocking lock fail, so only files no process holds
        // are listed. The probe lock ends with close.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            stale << path;
        ::close(fd);
    }
    return stale;
}

template<typename Pred>
void removeStale(const QString &folder, Pred ours)
{
    for (const QString &path : staleIn(folder, ours))
        removeWithSideFiles(path);
}

// Changes the list of new files under its lock. The list is small and
// only a guide for the start-up sweep: it is not synced.
template<typename Change>
void editNotes(const QString &list, Change change)
{
    if (list.isEmpty())
        return;
    // The list is created on first use with mode 0600. The blocking lock serialises edits by all
    // writers and sweeps.
    const int fd = ::open(QFile::encodeName(list).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::flock(fd, LOCK_EX);
    QByteArray bytes;
    char buffer[4096];
    // Reads to end of file and retries on EINTR; a read error keeps what was read so far.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, n);
    }
    QStringList lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    // The list is rewritten only when change reports a change: the file is truncated, then written
    // from offset 0 with pwrite. An empty list leaves an empty file.
    if (change(lines)) {
        const QByteArray out = lines.isEmpty() ? QByteArray() : (lines.join(u'\n') + u'\n').toUtf8();
        if (::ftruncate(fd, 0) == 0) {
            qsizetype done = 0;
            while (done < out.size()) {
                const ssize_t n = ::pwrite(fd, out.constData() + done, size_t(out.size() - done), off_t(done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += n;
            }
        }
    }
    ::close(fd);
}

void note(const QString &list, const QString &newFile)
{
    editNotes(list, [&](QStringList &lines) {
        lines.append(newFile);
        return true;
    });
}

void forget(const QString &list, const QString &newFile)
{
    // removeAll drops every copy of the line; when there was none, the file is not rewritten.
    editNotes(list, [&](QStringList &lines) { return lines.removeAll(newFile) > 0; });
}

// Whether a writer holds the new file (or it is not there to take).
bool heldOrGone(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // A file that can't be opened counts as held or gone, so it is never reported as stale.
    if (fd < 0)
        return true;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

const QRegularExpression &replacementName()
{
    // The capture is NAME. The hex part has one to eight digits because newNameBeside writes a
    // 32-bit random number without leading zeros.
    static const QRegularExpression re(QStringLiteral("^\\.(.+)\\.~save-[0-9a-f]{1,8}$"));
    return re;
}

} // namespace

QString FileReplacement::resolvedTarget(const QString &target)
{
    const QFileInfo fi(target);
    if (fi.isSymLink()) {
        // A dangling link has no canonical path, so the path the link names is used instead.
        const QString canonical = fi.canonicalFilePath();
        return canonical.isEmpty() ? fi.symLinkTarget() : canonical;
    }
    return fi.absoluteFilePath();
}

QString FileReplacement::newNameBeside(const QString &target)
{
    return QFileInfo(target).absolutePath() + u'/' + replacementPrefix(target)
        + QString::number(QRandomGenerator::global()->generate(), 16);
}

FileReplacement::FileReplacement(const QString &target)
    : m_target(resolvedTarget(target))
{
}

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::create(QString *why)
{
    // Drops any new file left from an earlier create, so one object can be reused.
    discard();
    const QFileInfo fi(m_target);
    struct stat targetStat {};
    const bool exists = ::stat(QFile::encodeName(m_target).constData(), &targetStat) == 0;
    // a file the user may not write stays as it is, as writing over it would
    if (exists && !fi.isWritable())
        return fail(why, QStringLiteral("%1 is read-only").arg(m_target));
    const QString dir = fi.absolutePath();
    // New files that killed writers left beside the same target are removed first.
    RemoveStaleReplacements(m_target);
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QString name = newNameBeside(m_target);
        const QByteArray encoded = QFile::encodeName(name);
        // O_EXCL turns a clash with another writer's name into EEXIST, and the loop then tries
        // another random name, up to 50 times. A replacement for an existing file starts at 0600
        // and gets the target's mode just below. A brand-new target uses m_newMode, less the
        // umask.
        const int fd = ::open(encoded.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC,
                              exists ? mode_t(0600) : m_newMode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(why, QStringLiteral("A new file can't be made in %1: %2").arg(dir, osError(errno)));
        }
        // the target's permissions from the start: its content is never
        // readable by more people than the old file's
        if (exists && ::fchmod(fd, targetStat.st_mode & 07777) != 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(encoded.constData());
            return fail(why, QStringLiteral("A new file can't be made in %1: %2").arg(dir, osError(err)));
        }
        ::flock(fd, LOCK_EX | LOCK_NB);
        m_path = name;
        m_fd = fd;
        m_synced = false;
        // The list path is kept, so the note is later dropped from the same list it was added to.
        m_notes = UnfinishedWritesFile();
        note(m_notes, m_path);
        stage("created", m_target);
        return true;
    }
    return fail(why, QStringLiteral("No free file name in %1").arg(dir));
}

bool FileReplacement::write(const QByteArray &bytes, QString *why)
{
    if (m_fd < 0)
        return fail(why, QStringLiteral("No new file for %1").arg(m_target));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 is taken as a full disk (ENOSPC). Any failure discards the new
        // file, so later calls report that there is no new file.
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            discard();
            return fail(why, QStringLiteral("Writing %1 failed: %2").arg(m_target, osError(err)));
        }
        done += n;
    }
    m_synced = false;
    return true;
}

bool FileReplacement::sync(QString *why)
{
    if (m_fd < 0)
        return fail(why, QStringLiteral("No new file for %1").arg(m_target));
    stage("written", m_target);
    // what SQLite wrote went through its own descriptors: the file's pages
    // are synced whoever wrote them
    if (::fsync(m_fd) != 0) {
        const int err = errno;
        discard();
        return fail(why, QStringLiteral("Writing %1 to disk failed: %2").arg(m_target, osError(err)));
    }
    // While this stays true, commit skips its own fsync; write sets it back to false.
    m_synced = true;
    stage("synced", m_target);
    return true;
}

bool FileReplacement::commit(QString *why)
{
    if (!m_synced && !sync(why))
        return false;
    if (m_database)
        for (const char *suffix : SqliteSideFiles)
            QFile::remove(m_target + QLatin1String(suffix));
    // rename replaces the target in one step. When it fails, the target is untouched and the new
    // file is removed.
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0) {
        const int err = errno;
        discard();
        return fail(why, QStringLiteral("%1 can't be replaced: %2").arg(m_target, osError(err)));
    }
    // the name is the target's now: nothing of ours to remove
    forget(m_notes, m_path);
    // Clearing the path keeps discard and the destructor from removing the renamed file. Closing
    // the descriptor releases the lock.
    m_path.clear();
    ::close(m_fd);
    m_fd = -1;
    stage("renamed", m_target);
    SyncToDisk(QFileInfo(m_target).absolutePath(), true);
    return true;
}

void FileReplacement::discard()
{
    // Nothing is removed when no new file was made or commit has already cleared the path.
    if (!m_path.isEmpty()) {
        removeWithSideFiles(m_path);
        forget(m_notes, m_path);
    }
    m_path.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_synced = false;
}

bool ReplaceFileContents(const QString &target, const QByteArray &bytes, QString *why)
{
    FileReplacement file(target);
    // Each step runs only if the one before succeeded; on failure the destructor of file discards
    // whatever was made.
    return file.create(why) && file.write(bytes, why) && file.commit(why);
}

void RemoveStaleReplacements(const QString &target)
{
    const QString resolved = FileReplacement::resolvedTarget(target);
    const QString prefix = replacementPrefix(resolved);
    // Only names that start with this target's prefix count, so files of other targets in the same
    // folder are left alone.
    removeStale(QFileInfo(resolved).absolutePath(), [&](const QString &name) { return name.startsWith(prefix); });
}

void RemoveStaleReplacementsIn(const QString &folder)
{
    if (folder.isEmpty())
        return;
    // Matches new files of any target in the folder.
    removeStale(folder, [](const QString &name) { return replacementName().match(name).hasMatch(); });
}

QStringList StaleReplacementsIn(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    return staleIn(folder, [](const QString &name) { return replacementName().match(name).hasMatch(); });
}

QString ReplacementTargetOf(const QString &newFile)
{
    const QFileInfo fi(newFile);
    const QRegularExpressionMatch m = replacementName().match(fi.fileName());
    // For "/d/.a.txt.~save-1f" this gives "/d/a.txt".
    return m.hasMatch() ? fi.dir().filePath(m.captured(1)) : QString();
}

void RemoveReplacementFile(const QString &newFile)
{
    removeWithSideFiles(newFile);
    ForgetNotedReplacement(newFile);
}

QString UnfinishedWritesFile()
{
    return UserDataFolder.isEmpty() ? QString() : UserDataFolder + QStringLiteral("unfinished-writes.txt");
}

QStringList StaleNotedReplacements()
{
    QStringList stale;
    editNotes(UnfinishedWritesFile(), [&](QStringList &lines) {
        const qsizetype before = lines.size();
        // Paths no longer on disk are dropped and duplicates merged. Of the rest, those no live
        // writer holds are returned but stay listed; RemoveReplacementFile drops such a line. The
        // list is written back only when its length changed.
        lines.removeIf([](const QString &path) { return !QFileInfo::exists(path); });
        lines.removeDuplicates();
        for (const QString &path : std::as_const(lines))
            if (!heldOrGone(path))
                stale << path;
        return lines.size() != before;
    });
    return stale;
}

void ForgetNotedReplacement(const QString &newFile) { forget(UnfinishedWritesFile(), newFile); }

} // namespace mirevo
