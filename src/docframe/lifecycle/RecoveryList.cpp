/*
 * Reads, edits and writes the recovery list, a text file of documentPath=recoveryPath lines in the
 * recovered-documents folder, and holds the helpers that match paths against it. Loading accepts
 * UTF-16 little-endian with its byte-order mark, or else UTF-8. Saving always writes the UTF-16
 * form with CRLF line ends through ReplaceFileContents. The edit helpers load, change and save in
 * one call, and they write nothing when the list already says what was asked. SameFileKey names an
 * existing file by device and inode, so different paths to one file compare equal.
 */
#include "docframe/lifecycle/RecoveryList.h"

#include "services/AppFolders.h"
#include "services/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace mirevo {

RecoveryList RecoveryList::parse(const QByteArray &bytes)
{
    QString text;
    // The bytes FF FE at the start mark UTF-16 little-endian; halving the remaining size drops an
    // odd trailing byte.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else
        text = QString::fromUtf8(bytes);
    RecoveryList list;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf(u'=');
        // Lines with no '=' or starting with one are skipped, so blank lines add nothing. Only the
        // first '=' splits: "a=b=c" gives document "a" and recovery "b=c".
        if (eq <= 0)
            continue;
        list.m_entries.append(RecoveryEntry{line.left(eq).toString(), line.mid(eq + 1).toString()});
    }
    return list;
}

RecoveryList RecoveryList::load(const QString &listFile)
{
    QFile f(listFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(f.readAll());
}

QByteArray RecoveryList::bytes() const
{
    QString text;
    for (const RecoveryEntry &e : m_entries)
        text += e.documentPath + u'=' + e.recoveryPath + QStringLiteral("\r\n");
    QByteArray out("\xFF\xFE", 2);
    // QString holds UTF-16 in the machine's order; the file is little-endian.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
    return out;
}

bool RecoveryList::save(const QString &listFile, QString *why) const
{
    return ReplaceFileContents(listFile, bytes(), why);
}

int RecoveryList::find(const QString &documentPath) const
{
    // An exact match wins over a case-insensitive one, and -1 means neither exists.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).documentPath == documentPath)
            return i;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).documentPath.compare(documentPath, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RecoveryList::findByRecovery(const QString &recoveryPath) const
{
    // Recovery paths are compared ignoring case here, unlike the exact comparisons in add and
    // remove.
    const QString lower = recoveryPath.toLower();
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).recoveryPath.toLower() == lower)
            return i;
    return -1;
}

bool RecoveryList::add(const QString &documentPath, const QString &recoveryPath)
{
    // Only an exact duplicate pair is refused; the same document with another copy becomes a new
    // line.
    if (m_entries.contains(RecoveryEntry{documentPath, recoveryPath}))
        return false;
    m_entries.append(RecoveryEntry{documentPath, recoveryPath});
    return true;
}

bool RecoveryList::remove(const QString &documentPath, const QString &recoveryPath)
{
    return m_entries.removeIf([&](const RecoveryEntry &e) {
        // An empty recoveryPath removes every line of the document. The result tells whether any
        // line went.
        return e.documentPath == documentPath && (recoveryPath.isEmpty() || e.recoveryPath == recoveryPath);
    }) > 0;
}

QString RecoveryListPath(const QString &recoveredDocsFolder)
{
    QString folder = recoveredDocsFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QLatin1String(RecoveryListFileName);
}

bool AddToRecoveryList(const QString &recoveredDocsFolder, const QString &documentPath, const QString &recoveryPath,
                       QString *why)
{
    const QString file = RecoveryListPath(recoveredDocsFolder);
    RecoveryList list = RecoveryList::load(file);
    // A pair already listed is not written again, but the file is still written when it does not
    // exist yet.
    if (!list.add(documentPath, recoveryPath) && QFileInfo::exists(file))
        return true;
    return list.save(file, why);
}

bool RemoveFromRecoveryList(const QString &recoveredDocsFolder, const QString &documentPath,
                            const QString &recoveryPath, QString *why)
{
    const QString file = RecoveryListPath(recoveredDocsFolder);
    // With no list file there is nothing to remove, which counts as success.
    if (!QFileInfo::exists(file))
        return true;
    RecoveryList list = RecoveryList::load(file);
    if (!list.remove(documentPath, recoveryPath))
        return true;
    return list.save(file, why);
}

QString CurrentRecoveryFolder()
{
    // The configured folder wins; otherwise a fixed subfolder name is appended to DocumentsFolder
    // with no separator added.
    if (!RecoveredDocsFolder.isEmpty())
        return RecoveredDocsFolder;
    return DocumentsFolder + QStringLiteral("Mirevo Recovered Documents/");
}

QString SameFileKey(const QString &path)
{
    if (path.isEmpty())
        return {};
    struct stat st {};
    // A path that can't be stat'ed, such as a missing file, falls back to its cleaned absolute
    // path, so it still gets a stable key.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return QStringLiteral("inode:%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
    return QStringLiteral("path:") + QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString ListedDocumentOf(const RecoveryList &list, const QString &path)
{
    const QString key = SameFileKey(path);
    if (key.isEmpty())
        return {};
    for (const RecoveryEntry &e : list.entries())
        if (SameFileKey(e.recoveryPath) == key)
            return e.documentPath;
    return {};
}

} // namespace mirevo
