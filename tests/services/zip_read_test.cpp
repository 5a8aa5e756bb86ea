/*
 * Checks TZipRead, which lists and extracts ZIP entries from a file or a byte array. ZipTestWriter
 * builds archives with stored, deflated or bzip2 entries, optional data descriptors, an archive
 * comment and a prefixed stub. Other tests patch little-endian fields of the end record or the
 * central directory at fixed offsets to make broken archives. The tests check that folders and
 * unsupported methods are left out, that lookup ignores case and uses backslashes, and that
 * failures are reported through ErrorCaption and ErrorText. After any construction error Count is
 * 0 and ExtractEntry returns nothing.
 */
#include "ZipTestWriter.h"
#include "services/zip/TZipRead.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

using mirevo::TZipRead;
using mirevo::test::ScratchDir;
using mirevo::test::ZipTestWriter;

namespace {

// Numbered lines make text that is repetitive but never identical, and its size grows with the
// line count: 2000 lines come to tens of kilobytes.
QByteArray sampleText(int lines)
{
    QByteArray b;
    for (int i = 0; i < lines; ++i)
        b += "line " + QByteArray::number(i) + " of a dictionary file\n";
    return b;
}

// Writes v little-endian, as ZIP fields are stored, so 0x01020304 becomes the bytes 04 03 02 01.
// The range at to at+3 must already lie inside b.
void put32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Offset of the central directory entry of the index-th entry.
qsizetype centralEntry(const QByteArray &zip, int index)
{
    // Each later search starts 4 bytes past the previous match, so the index-th central header
    // signature is found. Index 1 gives the second entry.
    qsizetype p = zip.indexOf(QByteArray("PK\x01\x02", 4));
    for (int i = 0; i < index; ++i)
        p = zip.indexOf(QByteArray("PK\x01\x02", 4), p + 4);
    return p;
}

} // namespace

TEST(ZipRead, ListsFindsAndExtractsEntries)
{
    ScratchDir dir;
    const QByteArray big = sampleText(2000);
    ZipTestWriter w;
    w.add("description.xml", "<description/>", ZipTestWriter::Stored)
        .add("dict/", "", ZipTestWriter::Stored)
        .add("dict/en_US.dic", big, ZipTestWriter::Deflated)
        .add("empty.txt", "", ZipTestWriter::Deflated)
        .add("packed.bz2", "not really bzip2", ZipTestWriter::Bzip2);
    ASSERT_TRUE(w.write(dir.file("p.oxt")));

    TZipRead zip(dir.file("p.oxt"));
    EXPECT_FALSE(zip.HasError());
    // The folder and the entry in an unsupported method are not listed.
    ASSERT_EQ(zip.Count(), 3);
    EXPECT_EQ(zip.EntryAt(1).name, QStringLiteral("dict\\en_US.dic"));

    EXPECT_EQ(zip.FindEntry(QStringLiteral("DESCRIPTION.XML")), 0);
    EXPECT_EQ(zip.FindEntry(QStringLiteral("dict\\EN_us.dic")), 1);
    // Stored names use backslashes, so the forward-slash spelling is not found.
    EXPECT_EQ(zip.FindEntry(QStringLiteral("dict/en_US.dic")), -1);
    EXPECT_EQ(zip.FindEntry(QStringLiteral("dict\\")), -1);
    EXPECT_EQ(zip.FindEntry(QStringLiteral("packed.bz2")), -1);
    EXPECT_EQ(zip.FindEntry(QString()), -1);

    bool ok = false;
    EXPECT_EQ(zip.ExtractEntry(0, &ok), QByteArray("<description/>"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(zip.ExtractEntry(1, &ok), big);
    EXPECT_TRUE(ok);
    // An empty entry extracts to an empty array with ok true. Only the out-of-range index 3 sets
    // ok false.
    EXPECT_EQ(zip.ExtractEntry(2, &ok), QByteArray());
    EXPECT_TRUE(ok);
    EXPECT_EQ(zip.ExtractEntry(3, &ok), QByteArray());
    EXPECT_FALSE(ok);
    EXPECT_EQ(zip.ExtractEntry(-1), QByteArray());
    // A bad index clears ok but does not set the reader's error.
    EXPECT_FALSE(zip.HasError());
}

// Archive comments up to the format's limit, a fake end record inside the
// comment, data descriptors and a stub in front all read the same entries.
TEST(ZipRead, ReadsEveryArchiveLayout)
{
    const QByteArray dic = sampleText(300);
    struct Case {
        const char *what;
        QByteArray comment;
        bool descriptor;
        QByteArray stub;
    } cases[] = {
        {"plain", {}, false, {}},
        {"comment of 31 bytes", QByteArray(31, 'c'), false, {}},
        {"comment of 32 bytes", QByteArray(32, 'c'), false, {}},
        {"comment of 2000 bytes", QByteArray(2000, 'x'), false, {}},
        {"longest comment", QByteArray(65535, 'y'), false, {}},
        {"end signature inside the comment", QByteArray("PK\x05\x06", 4) + QByteArray(40, '\0'), false, {}},
        {"data descriptors", {}, true, {}},
        {"data descriptors and a comment", QByteArray(500, 'z'), true, {}},
        {"stub in front", QByteArray(100, 'z'), false, QByteArray("#!/bin/sh\nexit 0\n") + QByteArray(300, '\x90')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZipTestWriter w;
        w.add("a.aff", "SET UTF-8\n", ZipTestWriter::Stored, c.descriptor)
            .add("b.dic", dic, ZipTestWriter::Deflated, c.descriptor)
            .comment(c.comment)
            .stub(c.stub);
        const QByteArray bytes = w.bytes();
        TZipRead zip(bytes);
        EXPECT_FALSE(zip.HasError()) << qPrintable(zip.ErrorText());
        ASSERT_EQ(zip.Count(), 2);
        bool ok = false;
        EXPECT_EQ(zip.ExtractEntry(zip.FindEntry(QStringLiteral("a.aff")), &ok), QByteArray("SET UTF-8\n"));
        EXPECT_TRUE(ok);
        EXPECT_EQ(zip.ExtractEntry(zip.FindEntry(QStringLiteral("b.dic")), &ok), dic);
        EXPECT_TRUE(ok);
        // The stub is 17 bytes of script plus 300 filler bytes, so the offset is 317. Every other
        // case has offset 0.
        EXPECT_EQ(zip.ArchiveOffset(), c.stub.size());
    }
}

TEST(ZipRead, RejectsBrokenArchivesWithAClearError)
{
    ZipTestWriter w;
    w.add("a.txt", sampleText(50), ZipTestWriter::Deflated).add("b.txt", "bee", ZipTestWriter::Stored);
    const QByteArray good = w.bytes();
    // lastIndexOf locates the real end record. Its fields sit at fixed offsets from it: the total
    // entry count at +10 and the central directory offset at +16.
    const qsizetype end = good.lastIndexOf(QByteArray("PK\x05\x06", 4));

    QByteArray noEnd = good.left(end);
    QByteArray cdBeyond = good;
    // The central directory offset now points 1000 bytes past the end of the archive.
    put32(cdBeyond, end + 16, quint32(good.size() + 1000));
    QByteArray tooMany = good;
    // The total is set to 3, but the directory holds only two entries.
    tooMany[end + 10] = 3;
    QByteArray badLocal = good;
    put32(badLocal, centralEntry(good, 1) + 42, 7); // points into the first entry's data
    QByteArray nameBeyond = good;
    // A name length of 0xFFFF, which reaches past the end of the archive.
    nameBeyond[centralEntry(good, 1) + 28] = char(0xFF);
    nameBeyond[centralEntry(good, 1) + 29] = char(0xFF);

    struct Case {
        const char *what;
        QByteArray bytes;
        const char *error;
    } cases[] = {
        {"not a zip", "just some text that is long enough", "No ZIP found"},
        {"too short", "PK\x03", "No ZIP found"},
        {"no end record", noEnd, "ZIP format"},
        {"directory beyond the archive", cdBeyond, "ZIP format"},
        {"more entries than the directory holds", tooMany, "ZIP format"},
        {"local header offset wrong", badLocal, "ZIP format"},
        {"name longer than the archive", nameBeyond, "ZIP format"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TZipRead zip(c.bytes);
        EXPECT_EQ(zip.ErrorText(), QString::fromLatin1(c.error));
        EXPECT_EQ(zip.Count(), 0);
        EXPECT_EQ(zip.ExtractEntry(0), QByteArray());
    }

    // Every truncation of a good archive fails cleanly.
    for (qsizetype len = 0; len < good.size(); ++len) {
        TZipRead zip(good.left(len));
        EXPECT_TRUE(zip.HasError()) << len;
        EXPECT_EQ(zip.Count(), 0) << len;
    }

    // Without reporting only "ZIP format" is kept, as it always was shown.
    EXPECT_FALSE(TZipRead(QByteArray("no archive here at all"), false).HasError());
    EXPECT_EQ(TZipRead(noEnd, false).ErrorText(), QStringLiteral("ZIP format"));
}

TEST(ZipRead, DamagedEntryGivesCrcErrorAndNoData)
{
    const QByteArray text = sampleText(100);
    ZipTestWriter w;
    w.add("packed.dic", text, ZipTestWriter::Deflated).add("plain.aff", "SET UTF-8\nTRY abc\n", ZipTestWriter::Stored);
    const QByteArray good = w.bytes();

    QByteArray flipped = good;
    // The local header is 30 fixed bytes plus the 10-byte name "packed.dic", so byte 45 is the
    // fifth byte of the deflated data.
    flipped[30 + 10 + 5] = char(flipped[30 + 10 + 5] ^ 0x55); // inside the deflated data
    QByteArray flippedStored = good;
    // The first entry is deflated, so this text is found only in the stored entry's data.
    const qsizetype storedData = good.indexOf("SET UTF-8");
    flippedStored[storedData] = 'X';
    QByteArray hugeClaim = good;
    // Claiming an uncompressed size of 0xFFFFFFF0 must be rejected as a format error, not reached
    // as a CRC failure.
    put32(hugeClaim, centralEntry(good, 0) + 24, 0xFFFFFFF0u);
    QByteArray sizeBeyond = good;
    // The compressed and uncompressed sizes of the second entry both run far past the archive.
    put32(sizeBeyond, centralEntry(good, 1) + 20, 0x7FFFFFF0u);
    put32(sizeBeyond, centralEntry(good, 1) + 24, 0x7FFFFFF0u);

    struct Case {
        const char *what;
        QByteArray bytes;
        int index;
        const char *error;
        const char *caption;
    } cases[] = {
        {"deflated data changed", flipped, 0, "CRC", "packed.dic"},
        {"stored data changed", flippedStored, 1, "CRC", "plain.aff"},
        {"impossible uncompressed size", hugeClaim, 0, "ZIP format", "packed.dic"},
        {"data beyond the archive", sizeBeyond, 1, "ZIP format", "plain.aff"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TZipRead zip(c.bytes);
        ASSERT_EQ(zip.Count(), 2);
        // Construction succeeds because the damage shows only when the entry is extracted.
        // ErrorCaption then names the failing entry.
        EXPECT_FALSE(zip.HasError());
        bool ok = true;
        EXPECT_EQ(zip.ExtractEntry(c.index, &ok), QByteArray());
        EXPECT_FALSE(ok);
        EXPECT_EQ(zip.ErrorText(), QString::fromLatin1(c.error));
        EXPECT_EQ(zip.ErrorCaption(), QString::fromLatin1(c.caption));
        // The other entry is still whole.
        EXPECT_FALSE(zip.ExtractEntry(1 - c.index, &ok).isEmpty());
        EXPECT_TRUE(ok);
    }
}

TEST(ZipRead, FilesOnDisk)
{
    ScratchDir dir;
    // A missing file gives an empty reader and no message.
    TZipRead missing(dir.file("nothing.oxt"));
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_FALSE(missing.HasError());

    QFile empty(dir.file("empty.oxt"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    TZipRead zeroBytes(dir.file("empty.oxt"));
    // An existing empty file is reported with the caption "No File" and the path as the text.
    EXPECT_EQ(zeroBytes.ErrorCaption(), QStringLiteral("No File"));
    EXPECT_EQ(zeroBytes.ErrorText(), dir.file("empty.oxt"));

    // A size limit hides what follows; a start offset skips what precedes.
    ZipTestWriter w;
    w.add("x.txt", "first", ZipTestWriter::Stored);
    const QByteArray one = w.bytes();
    QFile f(dir.file("two.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(one + ZipTestWriter().add("y.txt", "second", ZipTestWriter::Stored).bytes());
    f.close();
    // The third argument limits the size and the fourth gives the start offset. The first reader
    // sees only the first archive, and the second reader skips past it.
    TZipRead first(dir.file("two.bin"), true, one.size(), 0);
    ASSERT_EQ(first.Count(), 1);
    EXPECT_EQ(first.ExtractEntry(0), QByteArray("first"));
    TZipRead second(dir.file("two.bin"), true, 0, one.size());
    ASSERT_EQ(second.Count(), 1);
    EXPECT_EQ(second.ExtractEntry(0), QByteArray("second"));
    // After Close the reader holds no entries and extraction returns nothing.
    second.Close();
    EXPECT_EQ(second.Count(), 0);
    EXPECT_EQ(second.ExtractEntry(0), QByteArray());
}
