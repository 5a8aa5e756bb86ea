#pragma once
#include <QList>
#include <QString>

namespace mirevo {

inline constexpr const char *RecoveryListFileName = "ADRList.tmd";

// One line of the recovery list: a document and its recovery file.
struct RecoveryEntry {
    QString documentPath;
    QString recoveryPath;
    bool operator==(const RecoveryEntry &) const = default;
};

// The recovery list ADRList.tmd: UTF-16LE text with the byte-order mark
// FF FE, one "documentPath=recoveryPath" line per document, each ended by
// CR LF. A file holding only the mark is an empty list.
class RecoveryList {
public:
    // Reads the list; a missing or unreadable file gives an empty list.
    static RecoveryList load(const QString &listFile);
    static RecoveryList parse(const QByteArray &bytes);

    QByteArray bytes() const;
    // Writes the list through a new file beside it (synced, then renamed).
    // False when that failed; the old list is then left as it was.
    bool save(const QString &listFile, QString *why = nullptr) const;

    const QList<RecoveryEntry> &entries() const { return m_entries; }

    // The line of a document: the same path exactly if there is one, else
    // the first one equal without regard to letter case (lists written by
    // systems whose paths ignore case). -1 when none.
    int find(const QString &documentPath) const;
    // The line whose recovery file is recoveryPath, compared in lower case.
    int findByRecovery(const QString &recoveryPath) const;

    // Adds the pair unless that exact pair is listed. A document open in
    // two frames has a line per recovery file.
    bool add(const QString &documentPath, const QString &recoveryPath);
    // Removes the line of exactly this pair; with an empty recoveryPath every
    // line of the document.
    bool remove(const QString &documentPath, const QString &recoveryPath);

private:
    QList<RecoveryEntry> m_entries;
};

// <folder>ADRList.tmd
QString RecoveryListPath(const QString &recoveredDocsFolder);

// The recovered-documents folder in use: RecoveredDocsFolder, or its usual
// place under DocumentsFolder when that was not set.
QString CurrentRecoveryFolder();

// The document a recovery file stands for: the document of the list's line
// whose recovery file is the same file as path (links and ".." resolved);
// empty when path is no listed recovery file.
QString ListedDocumentOf(const RecoveryList &list, const QString &path);

// A key that is equal for two paths naming the same file: the device and
// inode of an existing file (so links, "..", hard links and a name in another
// case on a case-blind file system all meet), else the cleaned absolute path.
QString SameFileKey(const QString &path);

// Load, change and write back the list in the folder; false when the list
// could not be written (why tells).
bool AddToRecoveryList(const QString &recoveredDocsFolder, const QString &documentPath,
                       const QString &recoveryPath, QString *why = nullptr);
bool RemoveFromRecoveryList(const QString &recoveredDocsFolder, const QString &documentPath,
                            const QString &recoveryPath, QString *why = nullptr);

} // namespace mirevo
