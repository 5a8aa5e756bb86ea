// The clipboard's pure pieces: HTML clipboard text byte for byte, reading a
// format, the legacy Thaana encodings, and foreign HTML as lines.

#include "exchange/clipboard/ClipboardFormats.h"
#include "exchange/clipboard/ForeignContent.h"
#include "exchange/clipboard/LegacyThaana.h"

#include "writing/WritingTestSupport.h"

#include <QBuffer>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// Builds the expected text on its own terms: five header lines of 13 + 20 + 18 + 24 + 22 = 97
// bytes (hence StartHTML 97), a fixed document head that ends at byte 269, the fragment, and a
// 32-byte tail, so an empty fragment gives 301 bytes in all.
QByteArray expectedClipboardText(const QByteArray &fragment, const char *startHtml, const char *endHtml,
                                 const char *startFragment, const char *endFragment)
{
    return QByteArray("Version:1.0\r\n") + "StartHTML:" + startHtml + "\r\nEndHTML:" + endHtml + "\r\nStartFragment:"
         + startFragment + "\r\nEndFragment:" + endFragment + "\r\n"
         + "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"
         + "<html><head><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"></head><body><!--StartFragment-->"
         + fragment + "<!--EndFragment--></body></html>";
}

// Flattens pieces into strings so a whole reading compares in one check: a Line piece gives its
// text, and any other piece gives "[img source WxH]".
QStringList lines(const QList<ForeignPiece> &pieces)
{
    QStringList out;
    for (const ForeignPiece &p : pieces)
        out << (p.kind == ForeignPiece::Line ? p.text
                                             : QStringLiteral("[img %1 %2x%3]").arg(p.source).arg(p.width).arg(p.height));
    return out;
}

} // namespace

TEST(ClipboardHtmlText, IsByteExactForFragmentsOfAnyLength)
{
    // Each Thaana letter takes two bytes in UTF-8, so the fragment's byte length differs from its
    // character count, and the offsets must count bytes.
    const QByteArray thaana = QString::fromUtf16(u"<b>\u078B\u07A8\u0788\u07AC\u0780\u07A8</b>").toUtf8(); // 7 + 12 bytes
    ASSERT_EQ(thaana.size(), 19);
    // StartHTML (97) and StartFragment (269) are the same for every fragment, while both ends grow
    // with its byte length: 300 'x' bytes give EndFragment 269 + 300 = 569 and EndHTML 301 + 300 =
    // 601.
    const struct {
        QByteArray fragment;
        const char *endHtml, *endFragment;
    } cases[] = {
        {QByteArray(), "00000301", "00000269"},
        {QByteArray("abc"), "00000304", "00000272"},
        {QByteArray(300, 'x'), "00000601", "00000569"},
        {thaana, "00000320", "00000288"},
    };
    for (const auto &c : cases) {
        const QByteArray built = BuildHtmlClipboardText(c.fragment);
        // The fragment size is streamed on failure to show which case broke.
        EXPECT_EQ(built, expectedClipboardText(c.fragment, "00000097", c.endHtml, "00000269", c.endFragment))
            << c.fragment.size();
        // The offsets point where they say, and no zero ends the text.
        EXPECT_EQ(built.mid(269, c.fragment.size()), c.fragment);
        EXPECT_TRUE(built.mid(97).startsWith("<!DOCTYPE"));
        EXPECT_EQ(built.size(), 301 + c.fragment.size());
        EXPECT_FALSE(built.endsWith('\0'));
    }
    // text/html carries the document without the header lines.
    EXPECT_EQ(HtmlClipboardDocument(QString::fromUtf8(thaana)).toUtf8(), BuildHtmlClipboardText(thaana).mid(97));
}

TEST(ClipboardHtmlText, ReadClipboardFormatCopiesTheWholeDataAndRewinds)
{
    QMimeData mime;
    // The length is passed explicitly because the data holds zero bytes (8 signature bytes, 2
    // zeros, 4 more), which would otherwise end the array early.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0rest", 14);
    mime.setData(QStringLiteral("image/png"), png);
    QBuffer stream;
    // The stream starts with other content at position 5, so the check shows the read replaces
    // everything and rewinds instead of writing from the old position.
    stream.setData("old content");
    stream.open(QIODevice::ReadWrite);
    stream.seek(5);
    EXPECT_TRUE(ReadClipboardFormat(&mime, ClipFormat::Png, stream));
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.readAll(), png);
    // An absent format leaves the stream empty.
    EXPECT_FALSE(ReadClipboardFormat(&mime, ClipFormat::Gif, stream));
    // The stream held the PNG a moment ago, so a size of 0 shows that a failed read clears earlier
    // content too.
    EXPECT_EQ(stream.size(), 0);
    // No mime data at all is a plain false.
    EXPECT_FALSE(ReadClipboardFormat(nullptr, ClipFormat::Png, stream));
}

TEST(ClipboardLegacyThaana, TurnsBothEncodingsIntoThaana)
{
    const QString dhivehi = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"); // ދިވެހި
    const QString bahuge = QString::fromUtf16(u"\u0784\u07A6\u0780\u07AA\u078E\u07AC");  // ބަހުގެ
    const QString raajje = QString::fromUtf16(u"\u0783\u07A7\u0787\u07B0\u0796\u07AC");  // ރާއްޖެ
    const struct {
        const char *text;
        int mode;
        QString expected;
    } cases[] = {
        // Haveeru keeps the phonetic letters in reading order.
        {"divehi bwhuge", 103, u' ' + dhivehi + u' ' + bahuge},
        {"rWacje", 103, u' ' + raajje},
        // Accent stores every word back to front.
        {"ihevid eguhwb", 101, u' ' + dhivehi + u' ' + bahuge},
        {"ejcaWr", 101, u' ' + raajje},
        {"cba", 101, QString::fromUtf16(u" \u0787\u0784\u07B0")}, // "abc" mapped
        // Digits and punctuation go; empty pieces and runs of blanks leave single blanks.
        {"divehi,   2011 (bwhuge).", 103, u' ' + dhivehi + u' ' + bahuge},
        {"12 ,. !", 103, QString()},
        // Line breaks stay, and a word never turns across one.
        {"ihevid\r\neguhwb", 101, u' ' + dhivehi + u'\n' + u' ' + bahuge},
        {"divehi\n\nbwhuge\n", 103, u' ' + dhivehi + u'\n' + u'\n' + u' ' + bahuge},
        // "<" is no punctuation: it arrives as itself, never as markup.
        {"a<b", 103, QString::fromUtf16(u" \u0787<\u0784")},
    };
    for (const auto &c : cases) {
        const LegacyThaanaEncoding *e = LegacyThaanaEncodingOfMode(c.mode);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(LegacyThaanaToUnicode(QString::fromLatin1(c.text), *e), c.expected) << c.text << " " << c.mode;
    }
    // Characters outside Windows-1252 pass unchanged instead of turning into "?".
    const QString mixed = QStringLiteral("d") + QChar(0x0101) + QStringLiteral("i");
    EXPECT_EQ(LegacyThaanaToUnicode(mixed, *LegacyThaanaEncodingOfMode(103)),
              QString::fromUtf16(u" \u078B\u0101\u07A8"));
    // Mode 100 has no encoding, so callers must check for null before dereferencing the result.
    EXPECT_EQ(LegacyThaanaEncodingOfMode(100), nullptr);
}

TEST(ClipboardForeignContent, KeepsAllTextAsLinesAndPicturesInOrder)
{
    const struct {
        const char *name;
        QString html;
        bool pictures;
        QStringList expected;
    } cases[] = {
        {"browser page", QStringLiteral("<html><head><title>T</title><style>p{}</style></head><body>"
                                         "<h1>Title</h1><p>One &amp; two &lt;three&gt;</p><ul><li>a</li><li>b</li></ul>"
                                         "<p></p><p>   </p>line<br>break<script>x()</script></body></html>"),
         false, {"Title", "One & two <three>", "a", "b", "line", "break"}},
        {"text straight in the body", QStringLiteral("before <b>bold</b> after<div>block</div>tail"), false,
         {"before bold after", "block", "tail"}},
        {"fragment markers", QStringLiteral("<html><body><p>outside</p><!--StartFragment--><p>inside</p><!--EndFragment-->"
                                            "</body></html>"),
         false, {"inside"}},
        {"pictures left out", QStringLiteral("<p>a<img src=x.png>b</p>"), false, {"ab"}},
        {"pictures in place", QStringLiteral("<p>a</p><img src=\"http://x/y.png\" width=40 height=\"30px\"><p>b<img src=z.gif "
                                             "width=50%>c</p>"),
         true, {"a", "[img http://x/y.png 40x30]", "b", "[img z.gif 0x0]", "c"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lines(ReadForeignHtml(c.html, c.pictures)), c.expected) << c.name;
    // Plain text splits on CRLF, LF and CR alike, and empty or blank-only lines are dropped.
    EXPECT_EQ(lines(ReadForeignText(QStringLiteral("one\r\n\r\ntwo\nthree\r  \n"))),
              (QStringList{"one", "two", "three"}));
    // Markup characters are escaped, and the flag picks rtl or ltr.
    EXPECT_EQ(ParagraphHtml(QStringLiteral("a<b & c"), true), QStringLiteral("<p  dir=rtl name=parablock>a&lt;b &amp; c</p>"));
    EXPECT_EQ(ParagraphHtml(QStringLiteral("x"), false), QStringLiteral("<p  dir=ltr name=parablock>x</p>"));
}
