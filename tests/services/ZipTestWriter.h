/*
 * Builds ZIP archive bytes in memory for tests. add, comment and stub only record data and return
 * the writer, so calls can be chained; nothing is built until bytes() is called. bytes() writes,
 * for each entry, a local header, its data and an optional data descriptor, gathering the matching
 * central directory records on the side; it then appends that directory and the end record with
 * the comment. The stub is prepended last, so every offset inside counts from the start of the
 * archive, not from the start of the stub.
 */
#pragma once
// Writes small ZIP archives for the tests: stored or deflated entries,
// optional data descriptors, an archive comment and a stub in front.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>
#include <zlib.h>

namespace mirevo::test {

class ZipTestWriter {
public:
    enum Method { Stored = 0, Deflated = 8, Bzip2 = 12 };

    ZipTestWriter &add(const QByteArray &name, const QByteArray &data, int method = Deflated,
                       bool dataDescriptor = false)
    {
        m_entries.push_back({name, data, method, dataDescriptor});
        return *this;
    }
    ZipTestWriter &comment(const QByteArray &c) { m_comment = c; return *this; }
    // Bytes in front of the archive; offsets stay relative to the archive.
    ZipTestWriter &stub(const QByteArray &s) { m_stub = s; return *this; }

    QByteArray bytes() const
    {
        QByteArray out, central;
        for (const Item &e : m_entries) {
            // The CRC is taken over the unpacked data, as ZIP requires, whatever method is used.
            const quint32 crc = quint32(::crc32(0L, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
            const QByteArray packed = e.method == Deflated ? deflateRaw(e.data) : e.data;
            const quint32 offset = quint32(out.size());
            const quint16 flags = e.descriptor ? 0x0008 : 0;
            u32(out, 0x04034B50);
            u16(out, 20);
            u16(out, flags);
            u16(out, quint16(e.method));
            // A zero time and date keeps the output the same from run to run.
            u32(out, 0); // time, date
            u32(out, e.descriptor ? 0 : crc);
            u32(out, e.descriptor ? 0 : quint32(packed.size()));
            u32(out, e.descriptor ? 0 : quint32(e.data.size()));
            u16(out, quint16(e.name.size()));
            u16(out, 0);
            out += e.name;
            out += packed;
            if (e.descriptor) {
                u32(out, 0x08074B50);
                u32(out, crc);
                u32(out, quint32(packed.size()));
                u32(out, quint32(e.data.size()));
            }
            u32(central, 0x02014B50);
            u16(central, 20);
            u16(central, 20);
            u16(central, flags);
            u16(central, quint16(e.method));
            u32(central, 0);
            u32(central, crc);
            u32(central, quint32(packed.size()));
            u32(central, quint32(e.data.size()));
            u16(central, quint16(e.name.size()));
            u16(central, 0); // extra
            u16(central, 0); // comment
            u16(central, 0); // disk
            u16(central, 0); // internal attributes
            u32(central, 0); // external attributes
            u32(central, offset);
            central += e.name;
        }
        const quint32 cdOffset = quint32(out.size());
        out += central;
        u32(out, 0x06054B50);
        u16(out, 0);
        u16(out, 0);
        // Entries on this disk and in total are the same, since everything is on one disk; both
        // are 16-bit fields.
        u16(out, quint16(m_entries.size()));
        u16(out, quint16(m_entries.size()));
        u32(out, quint32(central.size()));
        u32(out, cdOffset);
        u16(out, quint16(m_comment.size()));
        out += m_comment;
        // Prepending here, after all offsets are fixed, gives the archive a stub in front while
        // the offsets stay relative to the archive.
        return m_stub + out;
    }

    bool write(const QString &path) const
    {
        QFile f(path);
        // Returns false when the file cannot be opened or the write reports -1.
        return f.open(QIODevice::WriteOnly) && f.write(bytes()) >= 0;
    }

    static QByteArray deflateRaw(const QByteArray &data)
    {
        z_stream zs{};
        // Negative window bits give raw deflate data with no zlib header or trailer, which is the
        // form a ZIP entry holds.
        deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the largest possible output, and 16 bytes more are added on top, so
        // one Z_FINISH call can finish the stream.
        QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 16, '\0');
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        zs.avail_in = uInt(data.size());
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = uInt(out.size());
        deflate(&zs, Z_FINISH);
        // Cuts the buffer down to the bytes zlib actually wrote.
        out.truncate(qsizetype(zs.total_out));
        deflateEnd(&zs);
        return out;
    }

private:
    struct Item {
        QByteArray name, data;
        int method;
        bool descriptor;
    };
    // Both helpers append little-endian, low byte first, as every ZIP field is stored.
    static void u16(QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
    static void u32(QByteArray &b, quint32 v) { u16(b, quint16(v & 0xFFFF)); u16(b, quint16(v >> 16)); }

    std::vector<Item> m_entries;
    QByteArray m_comment, m_stub;
};

} // namespace mirevo::test
