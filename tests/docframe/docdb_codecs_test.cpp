/*
 * Checks the byte codecs for four stored streams against bytes written by hand: the 368-byte page
 * template record, the four-byte count stream, 264-byte bookmark records and the eleven-line
 * research address list. Each test builds the bytes directly, decodes them and compares fields,
 * then encodes and expects the same bytes back, so the layout is pinned from both directions.
 * Damaged or short input must decode to nothing, to zeros or to defaults, never to partial values.
 */
#include "docframe/docdb/BookmarkCodec.h"
#include "docframe/docdb/PageTemplateCodec.h"
#include "docframe/docdb/ResearchAddressCodec.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace mirevo;

namespace {

// Writes hex bytes ("00 a1 ...") into a record at an offset.
void put(QByteArray &rec, int offset, const char *hex)
{
    // Spaces are removed before QByteArray::fromHex, so "00 a1" gives two bytes; an empty string
    // gives no bytes and leaves the record unchanged.
    const QByteArray bytes = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    // Overwrites in place: as many bytes are replaced as are written, so the record keeps its size
    // while offset plus length stays inside it.
    rec.replace(offset, bytes.size(), bytes);
}

// The default A4 page as the original program stores it, byte by byte.
QByteArray handMadeA4()
{
    // Every byte not set below stays zero, and the decoder must accept that as the default page.
    QByteArray rec(368, '\0');
    put(rec, 0, "00 00");                   // PageIndex
    put(rec, 2, "00");                      // portrait
    put(rec, 8, "00 00 00 00 00 00 59 40"); // Scale 100
    put(rec, 16, "60 00 00 00");            // RightPx 96
    put(rec, 20, "60 00 00 00");            // LeftPx
    put(rec, 24, "60 00 00 00");            // TopPx
    put(rec, 28, "60 00 00 00");            // BottomPx
    put(rec, 32, "63 04 00 00");            // PageHeightPx 1123
    put(rec, 36, "1a 03 00 00");            // PageWidthPx 794
    put(rec, 40, "02 41 34");               // "A4"
    put(rec, 296, "a3 03 00 00");           // ContentHeightPx 931
    put(rec, 300, "5a 02 00 00");           // ContentWidthPx 602
    put(rec, 320, "33 33 33 33 33 b3 3d 40"); // HeightCm 29.7
    put(rec, 328, "00 00 00 00 00 00 35 40"); // WidthCm 21
    // Four doubles at 336, 344, 352 and 360 fill the record up to its last byte at 367.
    for (int at = 336; at < 368; at += 8)
        put(rec, at, "52 b8 1e 85 eb 51 04 40"); // margins 2.54
    return rec;
}

} // namespace

TEST(PageTemplateCodec, MatchesTheStoredByteLayout)
{
    const QByteArray rec = handMadeA4();
    const auto page = DecodeLayoutPage(rec);
    ASSERT_TRUE(page.has_value());
    // The decoded page must equal the default in every field, not only in the ones checked next.
    EXPECT_EQ(*page, DefaultLayoutPage());
    EXPECT_EQ(page->PaperName, QStringLiteral("A4"));
    EXPECT_EQ(page->ContentHeightPx, 931);
    EXPECT_EQ(page->ContentWidthPx, 602);
    // Encoding the decoded page must reproduce all 368 bytes, the zero bytes included.
    EXPECT_EQ(EncodeLayoutPage(*page), rec);
}

TEST(PageTemplateCodec, KeepsReservedAndPageEntryBytes)
{
    QByteArray rec = handMadeA4();
    // Bytes 3 to 7 lie between the orientation flag and the scale; no field is checked there, only
    // that the encoder gives them back unchanged.
    put(rec, 3, "01 02 03 04 05");
    // The first four bytes at 304 read as a signed little-endian int, -5 as PageTop; the twelve
    // bytes after them carry no checked field and must also round-trip.
    put(rec, 304, "fb ff ff ff 07 00 00 00 08 00 00 00 aa bb cc dd");
    // A length byte, then that many Windows-1252 bytes; 0xE9 must decode to é and encode back to
    // the same single byte.
    put(rec, 40, "05 4c 65 67 61 e9"); // "Lega\xe9" in Windows-1252
    const auto page = DecodeLayoutPage(rec);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->PageTop, -5);
    EXPECT_EQ(page->PaperName, QString::fromUtf16(u"Lega\u00E9"));
    EXPECT_EQ(EncodeLayoutPage(*page), rec);
}

TEST(PageTemplateCodec, RefusesDamagedTemplates)
{
    const struct {
        const char *why;
        int offset;
        const char *hex;
        int length;
    } cases[] = {
        {"too short", 0, "", 367},
        {"too long", 0, "", 369},
        {"empty", 0, "", 0},
        {"landscape flag 2", 2, "02", 368},
        {"scale NaN", 8, "00 00 00 00 00 00 f8 7f", 368},
        {"scale zero", 8, "00 00 00 00 00 00 00 00", 368},
        {"page height zero", 32, "00 00 00 00", 368},
        {"negative margin", 20, "fb ff ff ff", 368},
        {"margins wider than the page", 16, "00 03 00 00", 368},
        {"content taller than the page", 296, "00 10 00 00", 368},
        {"width in cm infinite", 328, "00 00 00 00 00 00 f0 7f", 368},
        {"margins in cm beyond the page", 336, "00 00 00 00 00 00 35 40", 368},
    };
    // Each case starts from the valid A4 record and breaks one thing, so a refusal can only come
    // from that field.
    for (const auto &c : cases) {
        QByteArray rec = handMadeA4();
        put(rec, c.offset, c.hex);
        // resize truncates or pads with zeros; cases of length 368 keep the size, the others test
        // the exact-length rule with 367, 369 and 0 bytes.
        rec.resize(c.length, '\0');
        QString problem;
        // A refused record must also fill in the problem text.
        EXPECT_FALSE(DecodeLayoutPage(rec, &problem).has_value()) << c.why;
        EXPECT_FALSE(problem.isEmpty()) << c.why;
    }
}

TEST(CountStream, WritesDigitsAsUtf16InFourBytes)
{
    const struct {
        int count;
        const char *hex;
    } cases[] = {
        {0, "30 00 00 00"},
        {3, "33 00 00 00"},
        {10, "31 00 30 00"},
        {123, "31 00 32 00"}, // only the first two code units fit
    };
    // Four bytes hold two UTF-16LE code units: shorter digit strings are padded with zero bytes,
    // longer ones are cut, so 123 is stored as "12".
    for (const auto &c : cases)
        EXPECT_EQ(EncodeCountStream(c.count).toHex(' '), QByteArray(c.hex)) << c.count;

    const struct {
        const char *hex;
        int count;
    } reads[] = {
        {"33 00 00 00", 3}, {"31 00 30 00", 10}, {"", 0}, {"00 00 39 00", 0}, {"41 00 00 00", 0}, {"37", 0},
    };
    // A count ends at a zero unit, as "33 00 00 00" reads 3; an empty or one-byte stream, one that
    // starts with a zero unit and one that starts with a non-digit all read 0.
    for (const auto &r : reads)
        EXPECT_EQ(DecodeCountStream(QByteArray::fromHex(QByteArray(r.hex).replace(' ', ""))), r.count) << r.hex;
}

TEST(BookmarkCodec, RecordsAre264BytesWithAShortUtf8String)
{
    const QString thaana = QString::fromUtf16(u"\u078B\u07A8");
    // The id -1 in the second record shows that ids are written as signed little-endian 32-bit
    // integers.
    const QByteArray stream = EncodeBookmarks({Bookmark{0x01020304, thaana, 0}, Bookmark{-1, QStringLiteral("ab"), 0}});
    ASSERT_EQ(stream.size(), 2 * 264);
    // Record layout: four id bytes, one length byte, then the UTF-8 text; each of the two Thaana
    // letters takes two bytes, so the length is 4.
    EXPECT_EQ(stream.left(9).toHex(' '), QByteArray("04 03 02 01 04 de 8b de a8"));
    // Offsets 9 to 263 are zero: the unused 251 bytes of the 255-byte text area and the four
    // trailing bytes of the record.
    EXPECT_EQ(stream.mid(9, 255), QByteArray(255 - 4, '\0') + QByteArray(4, '\0'));
    // The second record starts at offset 264.
    EXPECT_EQ(stream.mid(264, 7).toHex(' '), QByteArray("ff ff ff ff 02 61 62"));

    // No bookmarks give an empty stream, not a zero-filled record.
    EXPECT_TRUE(EncodeBookmarks({}).isEmpty());
    QList<Bookmark> ten;
    for (int i = 0; i < 10; ++i)
        ten.append(Bookmark{i, QString::number(i), 0});
    // Ten records take 10 × 264 = 2640 bytes, and decoding them with a count of 10 gives back
    // equal bookmarks.
    EXPECT_EQ(EncodeBookmarks(ten).size(), 2640);
    EXPECT_EQ(DecodeBookmarks(EncodeBookmarks(ten), 10), ten);
}

TEST(BookmarkCodec, LongTextIsCutAtACharacterBoundary)
{
    // 200 two-byte letters: 400 bytes, cut to 254 (127 letters), not 255.
    const QString text(200, QChar(0x0780));
    const QByteArray stream = EncodeBookmarks({Bookmark{1, text, 0}});
    // The length byte sits at offset 4; a length of 255 would split the 128th two-byte letter, so
    // the cut falls back to 254.
    EXPECT_EQ(quint8(stream[4]), 254);
    const QList<Bookmark> back = DecodeBookmarks(stream, 1);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].text, QString(127, QChar(0x0780)));
}

TEST(BookmarkCodec, MissingBytesLeaveRecordsZero)
{
    QByteArray stream = EncodeBookmarks({Bookmark{5, QStringLiteral("x"), 0}, Bookmark{6, QStringLiteral("y"), 0}});
    // 2 × 264 − 10 = 518 bytes: the first record is whole and the second lacks its last ten bytes.
    stream.chop(10); // the second record is incomplete
    // Asks for three records from less than two; every record that is not fully present decodes as
    // a default Bookmark.
    const QList<Bookmark> back = DecodeBookmarks(stream, 3);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0], (Bookmark{5, QStringLiteral("x"), 0}));
    EXPECT_EQ(back[1], Bookmark{});
    EXPECT_EQ(back[2], Bookmark{});
    // A count above MaxBookmarks is held to MaxBookmarks, even when there are no bytes at all.
    EXPECT_EQ(DecodeBookmarks(QByteArray(), 99).size(), MaxBookmarks);
}

TEST(ResearchAddressCodec, ElevenCrLfLinesInWindows1252)
{
    const QString thaana = QString::fromUtf16(u"\u078B\u07A8");
    QStringList addresses(11, QString());
    addresses[0] = QStringLiteral("http://example.com/?q=a%20b");
    addresses[1] = QStringLiteral("https://dv.wikipedia.org/wiki/") + thaana;
    addresses[2] = QString::fromUtf16(u"http://example.com/caf\u00E9");
    // Characters outside Windows-1252 are written as percent-encoded UTF-8, while é fits and
    // becomes the single byte 0xE9; the eight empty addresses still each produce a CRLF.
    const QByteArray stream = EncodeResearchAddresses(addresses);
    EXPECT_EQ(stream, QByteArray("http://example.com/?q=a%20b\r\n"
                                 "https://dv.wikipedia.org/wiki/%DE%8B%DE%A8\r\n"
                                 "http://example.com/caf\xE9\r\n"
                                 "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
    // Decoding must restore the Thaana letters from their escapes while the %20 in the first
    // address stays as written, so the list round-trips exactly.
    EXPECT_EQ(DecodeResearchAddresses(stream), addresses);
}

TEST(ResearchAddressCodec, ReadsWhatOlderFilesHold)
{
    // ANSI lines with a Windows-1252 letter, and a UTF-16 stream with a BOM.
    const QByteArray ansi("a\r\nb\r\ncaf\xE9\r\nd\r\ne\r\nf\r\n");
    // Six ANSI lines are enough, and they come back in order with é read from its Windows-1252
    // byte.
    EXPECT_EQ(DecodeResearchAddresses(ansi),
              (QStringList{"a", "b", QString::fromUtf16(u"caf\u00E9"), "d", "e", "f"}));

    const QString text = QString::fromUtf16(u"1\r\n2\r\n3\r\n\u078B\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n");
    // The bytes FF FE mark the stream as UTF-16LE, and the text's code units follow without
    // conversion.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const QStringList lines = DecodeResearchAddresses(utf16);
    // Twelve lines are given and only the first eleven are kept.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[3], QString::fromUtf16(u"\u078B"));

    // Five lines or fewer name no addresses; a bad escape stays as written.
    EXPECT_TRUE(DecodeResearchAddresses("a\r\nb\r\nc\r\nd\r\ne\r\n").isEmpty());
    // A lone %DE is not a complete UTF-8 sequence and %zz is not a hex escape, so both come back
    // unchanged.
    EXPECT_EQ(DecodeResearchAddresses("%DE\r\n%zz\r\n3\r\n4\r\n5\r\n6\r\n").mid(0, 2), (QStringList{"%DE", "%zz"}));
}
