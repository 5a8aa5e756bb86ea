#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace mirevo {

// Lists and extracts the entries of a ZIP archive (dictionary packages).
// The file is mapped read-only, never copied or written. Every offset and
// size read from the archive is checked against the mapped view, so a
// damaged or hostile archive gives an error, never a read outside it.
//
// Errors are returned, not shown: after a failure ErrorCaption()/ErrorText()
// hold the message the caller shows on the GUI thread ("No File",
// "No ZIP found", "ZIP format", "CRC"). The reader may be used on any thread.
class TZipRead {
public:
    struct Entry {
        QString name;       // every "/" turned into "\"
        qint64 localHeader; // offset of the local file header in the view
        quint16 method;     // 0 stored, 8 deflated
        quint32 crc;
        quint32 compressedSize;
        quint32 uncompressedSize;
    };

    // Maps fileName; size 0 means the whole file; the archive is looked for
    // from startOffset on. With report false the errors that only matter when
    // reporting ("No File", "No ZIP found") are not recorded.
    explicit TZipRead(const QString &fileName, bool report = true, qint64 size = 0, qint64 startOffset = 0);
    // Reads an archive held in memory (the bytes must outlive the reader).
    explicit TZipRead(const QByteArray &data, bool report = true, qint64 startOffset = 0);
    ~TZipRead();
    TZipRead(const TZipRead &) = delete;
    TZipRead &operator=(const TZipRead &) = delete;

    int Count() const { return int(m_entries.size()); }
    const Entry &EntryAt(int index) const { return m_entries[size_t(index)]; }
    // Index of the first entry whose name equals name ignoring case; -1 when none.
    int FindEntry(const QString &name) const;
    // The entry's content; empty for an index outside the list or on a
    // damaged entry (then *ok is false and the error is recorded).
    QByteArray ExtractEntry(int index, bool *ok = nullptr);
    void Close();

    bool HasError() const { return !m_errorText.isEmpty(); }
    QString ErrorCaption() const { return m_errorCaption; }
    QString ErrorText() const { return m_errorText; }

    qint64 ArchiveOffset() const { return m_archiveOffset; }

private:
    void open(qint64 startOffset);
    void fail(const QString &text, const QString &caption, bool always);
    quint16 u16(qint64 at) const;
    quint32 u32(qint64 at) const;
    bool inView(qint64 at, qint64 len) const { return at >= 0 && len >= 0 && at <= m_size && len <= m_size - at; }

    QFile m_file;
    const uchar *m_base = nullptr;
    qint64 m_size = 0;
    qint64 m_archiveOffset = 0;
    bool m_report = true;
    std::vector<Entry> m_entries;
    QString m_errorCaption;
    QString m_errorText;
};

} // namespace mirevo
