/*
 * Reads a ZIP archive from a mapped file or from caller-owned bytes and lists its stored and
 * deflated files. open() finds the first local header, then the end record, then walks the central
 * directory, checking each offset with inView() before u16()/u32() read it. ExtractEntry() later
 * uses the saved header offset, sizes and CRC to copy or inflate one entry. Every failure goes
 * through fail(), and failures while opening also Close() the reader, leaving it empty.
 */
#include "services/zip/TZipRead.h"

#include <QStringDecoder>

#include <cstring>
#include <zlib.h>

namespace mirevo {

namespace {
constexpr quint32 LocalSignature = 0x04034B50;
constexpr quint32 CentralSignature = 0x02014B50;
constexpr quint32 EndSignature = 0x06054B50;
constexpr qint64 LocalHeaderSize = 30;
constexpr qint64 CentralHeaderSize = 46;
constexpr qint64 EndRecordSize = 22;
constexpr qint64 MaxCommentSize = 0xFFFF;
// Deflate cannot expand data by more than about 1032:1; a larger claim is a
// damaged or hostile header, refused before anything is allocated.
constexpr qint64 MaxDeflateRatio = 1032;

QString entryName(const char *p, int len)
{
    // Strict UTF-8 first; any invalid sequence makes the whole name Latin-1 instead, and slashes
    // become backslashes, so FindEntry() callers must write backslash paths.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(QByteArrayView(p, len));
    if (utf8.hasError())
        name = QString::fromLatin1(p, len);
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return name;
}
} // namespace

TZipRead::TZipRead(const QString &fileName, bool report, qint64 size, qint64 startOffset)
    : m_report(report)
{
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::ReadOnly))
        return; // no file: simply an empty reader
    qint64 len = m_file.size();
    if (size > 0 && size < len)
        len = size;
    // A zero-byte file is not mapped and gets the same "No File" result as a failed mapping; a
    // file that cannot be opened records nothing.
    m_base = len > 0 ? m_file.map(0, len) : nullptr;
    if (!m_base) {
        m_file.close();
        fail(fileName, QStringLiteral("No File"), false);
        return;
    }
    m_size = len;
    open(startOffset);
}

TZipRead::TZipRead(const QByteArray &data, bool report, qint64 startOffset)
    : m_report(report)
{
    m_base = reinterpret_cast<const uchar *>(data.constData());
    m_size = data.size();
    open(startOffset);
}

TZipRead::~TZipRead()
{
    Close();
}

void TZipRead::Close()
{
    // Only a mapped file is unmapped; bytes given to the in-memory constructor stay the caller's.
    // Clearing the entries makes each failure path leave an empty reader.
    if (m_file.isOpen()) {
        if (m_base)
            m_file.unmap(const_cast<uchar *>(m_base));
        m_file.close();
    }
    m_base = nullptr;
    m_size = 0;
    m_entries.clear();
}

void TZipRead::fail(const QString &text, const QString &caption, bool always)
{
    if (always || m_report) {
        m_errorText = text;
        m_errorCaption = caption;
    }
}

// Little-endian reads without bounds checks: each caller first checks the bytes with inView() or a
// loop bound.
quint16 TZipRead::u16(qint64 at) const
{
    return quint16(m_base[at] | (m_base[at + 1] << 8));
}

quint32 TZipRead::u32(qint64 at) const
{
    return quint32(m_base[at]) | (quint32(m_base[at + 1]) << 8) | (quint32(m_base[at + 2]) << 16)
        | (quint32(m_base[at + 3]) << 24);
}

void TZipRead::open(qint64 startOffset)
{
    const QString zipFormat = QStringLiteral("ZIP format");
    // The archive starts at the first local header, so a stub in front of it
    // (a self-extracting archive) is skipped; offsets count from there.
    qint64 start = -1;
    if (startOffset >= 0 && m_size >= startOffset + 5) {
        static const char sig[4] = {'P', 'K', 3, 4};
        const char *from = reinterpret_cast<const char *>(m_base) + startOffset;
        const void *hit = memmem(from, size_t(m_size - startOffset), sig, 4);
        if (hit)
            start = static_cast<const char *>(hit) - reinterpret_cast<const char *>(m_base);
    }
    if (start < 0) {
        Close();
        fail(QStringLiteral("No ZIP found"), QString(), false);
        return;
    }
    m_archiveOffset = start;

    // The end record sits 22 bytes before the end plus the archive comment,
    // which may be up to 65535 bytes long. Prefer a record whose comment
    // length reaches exactly to the end; a signature inside a comment won't.
    qint64 endRecord = -1, loose = -1;
    const qint64 last = m_size - EndRecordSize;
    const qint64 first = qMax(m_archiveOffset, last - MaxCommentSize);
    // For a 1000-byte file without a comment, the scan starts at 978, whose comment length 0 gives
    // end 1000 exactly; it never goes below the archive start.
    for (qint64 p = last; p >= first; --p) {
        if (m_base[p] != 'P' || u32(p) != EndSignature)
            continue;
        const qint64 end = p + EndRecordSize + u16(p + 20);
        if (end == m_size) {
            endRecord = p;
            break;
        }
        if (end < m_size && loose < 0)
            loose = p;
    }
    if (endRecord < 0)
        endRecord = loose;
    if (endRecord < 0) {
        Close();
        fail(zipFormat, QString(), true);
        return;
    }

    const quint16 total = u16(endRecord + 10);
    // The directory offset counts from the archive start, so a stub in front is allowed for, and
    // the directory must begin at or before the end record.
    qint64 pos = m_archiveOffset + qint64(u32(endRecord + 16));
    if (!inView(pos, 0) || pos > endRecord) {
        Close();
        fail(zipFormat, QString(), true);
        return;
    }
    m_entries.reserve(total);
    for (int i = 0; i < total; ++i) {
        if (!inView(pos, CentralHeaderSize) || u32(pos) != CentralSignature) {
            Close();
            fail(zipFormat, QString(), true);
            return;
        }
        const quint16 nameLen = u16(pos + 28);
        // Each central header is 46 fixed bytes followed by name, extra field and comment, whose
        // lengths sit at 28, 30 and 32; their sum gives the next header.
        const qint64 next = pos + CentralHeaderSize + nameLen + u16(pos + 30) + u16(pos + 32);
        const qint64 local = m_archiveOffset + qint64(u32(pos + 42));
        if (!inView(pos, next - pos) || !inView(local, LocalHeaderSize) || u32(local) != LocalSignature) {
            Close();
            fail(zipFormat, QString(), true);
            return;
        }
        // Sizes and CRC come from the central directory: an entry written
        // with a data descriptor has zeros in its local header.
        Entry e;
        e.name = entryName(reinterpret_cast<const char *>(m_base + pos + CentralHeaderSize), nameLen);
        e.localHeader = local;
        e.method = u16(pos + 10);
        e.crc = u32(pos + 16);
        e.compressedSize = u32(pos + 20);
        e.uncompressedSize = u32(pos + 24);
        // Other methods and directory entries are skipped, so Count() can be below the total in
        // the end record.
        if ((e.method == 0 || e.method == 8) && !e.name.endsWith(QLatin1Char('\\')))
            m_entries.push_back(std::move(e));
        pos = next;
    }
}

int TZipRead::FindEntry(const QString &name) const
{
    if (name.isEmpty())
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QByteArray TZipRead::ExtractEntry(int index, bool *ok)
{
    if (ok)
        *ok = false;
    if (index < 0 || size_t(index) >= m_entries.size() || !m_base)
        return {};
    const Entry &e = m_entries[size_t(index)];
    // The local header's own name and extra lengths are used, since they may differ from the
    // central directory's.
    const qint64 data = e.localHeader + LocalHeaderSize + u16(e.localHeader + 26) + u16(e.localHeader + 28);
    // With the ratio limit, 100 compressed bytes may claim at most 100 * 1032 + 1024 = 104224
    // uncompressed bytes; stored entries must claim equal sizes.
    if (!inView(data, e.compressedSize)
        || (e.method == 0 && e.compressedSize != e.uncompressedSize)
        || qint64(e.uncompressedSize) > qint64(e.compressedSize) * MaxDeflateRatio + 1024) {
        fail(QStringLiteral("ZIP format"), e.name, true);
        return {};
    }

    QByteArray out(qsizetype(e.uncompressedSize), Qt::Uninitialized);
    qint64 produced = 0;
    if (e.method == 0) {
        memcpy(out.data(), m_base + data, e.uncompressedSize);
        produced = e.uncompressedSize;
    } else {
        z_stream zs{};
        // Negative window bits select a raw deflate stream, which ZIP stores without a zlib header
        // or checksum.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
            fail(QStringLiteral("CRC"), e.name, true);
            return {};
        }
        char spare;
        zs.next_in = const_cast<Bytef *>(m_base + data);
        zs.avail_in = e.compressedSize;
        zs.next_out = reinterpret_cast<Bytef *>(out.isEmpty() ? &spare : out.data());
        zs.avail_out = e.uncompressedSize ? e.uncompressedSize : 0;
        // All input and the full output buffer are at hand, so one Z_FINISH call suffices;
        // anything but Z_STREAM_END means truncated, overlong or corrupt data.
        int rc = inflate(&zs, Z_FINISH);
        produced = qint64(zs.total_out);
        // More output than the stated size counts as a mismatch.
        if (rc != Z_STREAM_END)
            produced = -1;
        inflateEnd(&zs);
    }
    // Both the byte count and the central directory's CRC must match; an empty entry's CRC is 0.
    if (produced != qint64(e.uncompressedSize)
        || crc32(0L, reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size())) != e.crc) {
        fail(QStringLiteral("CRC"), e.name, true);
        return {};
    }
    if (ok)
        *ok = true;
    return out;
}

} // namespace mirevo
