// What an imported file's HTML becomes in the compose document: paragraphs
// holding all their text, list covers and items, picture covers and
// tables, the direction, and how the bytes of a file are read.

#include "exchange/import/ImportMarkup.h"

#include "common/TestSupport.h"
#include "docframe/compose/PictureCover.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "services/LocalPictureRegistry.h"
#include "writing/table/TableGrid.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");

// The markup of a body, converted left to right unless told.
QString convert(const QString &body, bool rtl = false, const QString &sourceFile = {})
{
    // The fragment is wrapped in html and body tags so that doc->body() is the element whose
    // children are exactly the fragment, and conversion starts from there.
    const auto doc = engine::Document::fromHtml(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"));
    QString html;
    // The third argument is 1 in every call here. The brace pair carries the direction and the
    // source file; the picture test needs the source file so that relative addresses can find
    // their pictures.
    ConvertImportedDom(doc->body(), html, 1, {rtl, sourceFile});
    return html;
}

// Builds the exact expected paragraph, trailing CRLF included, so that whole outputs can be
// compared with EXPECT_EQ. For example, para("x") gives <p dir="ltr" name="parablock">x</p>
// followed by \r\n.
QString para(const QString &text, const char *dir = "ltr")
{
    return QStringLiteral("<p dir=\"%1\" name=\"parablock\">%2</p>\r\n").arg(QLatin1String(dir), text);
}

// Builds an expected list item whose marker is held in bval, for example "c." for the third item
// of a list in small letters.
QString item(const QString &marker, const QString &text)
{
    return QStringLiteral("<p bval=\"%1\" listitem=\"1\">%2</p>\r\n").arg(marker, text);
}

// Builds the opening tag of a numbered list cover and leaves it open. The tests close each cover
// with EndCover after its items, so the nesting is checked by where the closing tag falls. The
// type numbers are passed as the converter is expected to emit them.
QString numbered(int level, int start, int type, const char *dir = "ltr")
{
    return QStringLiteral("<div dir=\"%1\" id=\"listcover\" olist=\"1\" lvl=\"%2\" lstart=\"%3\" ltype=\"%4\" lseperator=\".\">\r\n")
        .arg(QLatin1String(dir))
        .arg(level)
        .arg(start)
        .arg(type);
}

// Unlike a numbered cover, this one has no olist and no lstart, its ltype is fixed at 1, and its
// lseperator attribute has no value.
QString bulleted(int level, const char *bullet)
{
    return QStringLiteral("<div dir=\"ltr\" id=\"listcover\" lvl=\"%1\" lbullet=\"%2\" ltype=\"1\" lseperator>\r\n")
        .arg(level)
        .arg(QLatin1String(bullet));
}

// Closes one list cover, so a list nested three deep needs three of these.
const QString EndCover = QStringLiteral("</div>\r\n");

// The values of one attribute over the markup, in order.
QStringList attributeValues(const QString &html, const QString &name)
{
    QStringList out;
    // The word boundary stops "width" from matching the tail of "Defaultwidth", because t and w
    // are both word characters. The name goes into the pattern unescaped, so it must hold no
    // regular-expression characters.
    const QRegularExpression re(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    for (auto it = re.globalMatch(html); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

} // namespace

TEST(ImportConversion, TextAndListsBecomeTheDocumentsOwnMarkup)
{
    // Each case holds its input, its direction and the whole expected output. The what field goes
    // to SCOPED_TRACE, so a failure names its case.
    struct Case {
        const char *what;
        QString body;
        bool rtl;
        QString expected;
    } cases[] = {
        {"plain words and a bold part stay one paragraph", QStringLiteral("<p>plain words <b>bold part</b></p>"), false,
         para(QStringLiteral("plain words bold part"))},
        {"two runs in one paragraph", QStringLiteral("<p><span style='color:red'>one</span><i> two</i></p>"), false,
         para(QStringLiteral("one two"))},
        {"text directly in the body and beside blocks",
         QStringLiteral("loose <b>text</b><p>para</p>tail<div>in div<p>inner</p>after</div>"), false,
         para(QStringLiteral("loose text")) + para(QStringLiteral("para")) + para(QStringLiteral("tail"))
             + para(QStringLiteral("in div")) + para(QStringLiteral("inner")) + para(QStringLiteral("after"))},
        {"headings, quotes and line breaks", QStringLiteral("<h1>Title</h1><blockquote>a<br>b</blockquote><p> </p>"),
         false, para(QStringLiteral("Title")) + para(QStringLiteral("a<br>b"))},
        {"text that looks like markup stays text", QStringLiteral("<p>a &lt;b&gt; &amp; &quot;c&quot;</p>"), false,
         para(QStringLiteral("a &lt;b&gt; &amp; &quot;c&quot;"))},
        {"preformatted text keeps its lines and blanks", QStringLiteral("<pre>a  b\nc</pre>"), false,
         para(QStringLiteral(u"a\u00A0\u00A0b<br>c"))},
        {"scripts and styles are no text", QStringLiteral("<style>p{}</style><script>x()</script><p>seen</p>"), false,
         para(QStringLiteral("seen"))},
        {"right to left", QStringLiteral("<p>") + Thaana + QStringLiteral("</p>"), true, para(Thaana, "rtl")},
        {"numbered from 3 in small letters", QStringLiteral("<ol start=3 type=a><li>x</li><li>y</li></ol>"), false,
         numbered(1, 3, 2) + item(QStringLiteral("c."), QStringLiteral("x")) + item(QStringLiteral("d."), QStringLiteral("y"))
             + EndCover},
        {"roman numerals, lower case also for I", QStringLiteral("<ol type=I start=4><li>x</li></ol>"), false,
         numbered(1, 4, 7) + item(QStringLiteral("iv."), QStringLiteral("x")) + EndCover},
        {"a type without a style is numbered", QStringLiteral("<ol type=x><li>kept</li></ol>"), false,
         numbered(1, 1, 1) + item(QStringLiteral("1."), QStringLiteral("kept")) + EndCover},
        {"circle bullets", QStringLiteral("<ul type=circle><li>x</li></ul>"), false,
         bulleted(1, "&#9675;") + item(QStringLiteral("&#9675;"), QStringLiteral("x")) + EndCover},
        {"square bullets", QStringLiteral("<ul type=square><li>x</li></ul>"), false,
         bulleted(1, "&#9830;") + item(QStringLiteral("&#9830;"), QStringLiteral("x")) + EndCover},
        {"three levels, each item's text once, each cover closed after its last item",
         QStringLiteral("<ul><li>a<ul><li>b<ol><li>c</li></ol></li></ul></li><li>d</li></ul><p>after</p>"), false,
         bulleted(1, "&#9679;") + item(QStringLiteral("&#9679;"), QStringLiteral("a")) + bulleted(2, "&#9679;")
             + item(QStringLiteral("&#9679;"), QStringLiteral("b")) + numbered(3, 1, 1)
             + item(QStringLiteral("1."), QStringLiteral("c")) + EndCover + EndCover
             + item(QStringLiteral("&#9679;"), QStringLiteral("d")) + EndCover + para(QStringLiteral("after"))},
        {"an item of paragraphs is one item with its lines",
         QStringLiteral("<ol><li><p>first</p><p>second</p></li><li>two</li></ol>"), false,
         numbered(1, 1, 1) + item(QStringLiteral("1."), QStringLiteral("first<br>second"))
             + item(QStringLiteral("2."), QStringLiteral("two")) + EndCover},
        {"a list standing directly in a list goes one level deeper",
         QStringLiteral("<ol><li>a</li><ol><li>b</li></ol><li>c</li></ol>"), false,
         numbered(1, 1, 1) + item(QStringLiteral("1."), QStringLiteral("a")) + numbered(2, 1, 1)
             + item(QStringLiteral("1."), QStringLiteral("b")) + EndCover + item(QStringLiteral("2."), QStringLiteral("c"))
             + EndCover},
    };
    // Every case is converted with no source file, so none of them can depend on where pictures
    // are found.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(convert(c.body, c.rtl), c.expected);
    }
}

TEST(ImportConversion, CapitalLettersRunAToZThenStayA)
{
    QString items;
    // Thirty items with the texts 0 to 29, four more than the alphabet holds.
    for (int i = 0; i < 30; ++i)
        items += QStringLiteral("<li>%1</li>").arg(i);
    // Only the bval values are collected, so each item gives exactly one marker. The ASSERT on the
    // size stops the test before indexing when items are lost.
    const QStringList markers = attributeValues(convert(QStringLiteral("<ol type=A>") + items + QStringLiteral("</ol>")),
                                                QStringLiteral("bval"));
    ASSERT_EQ(markers.size(), 30);
    EXPECT_EQ(markers[0], QStringLiteral("A."));
    // Index 25 is the 26th item, the last letter. Index 26 would go on to a two-letter marker if
    // the lettering continued, but here it is expected to start again at "A.".
    EXPECT_EQ(markers[25], QStringLiteral("Z."));
    for (int i = 26; i < 30; ++i)
        EXPECT_EQ(markers[i], QStringLiteral("A.")) << i;
}

TEST(ImportConversion, TablesKeepEveryCellWithItsSpanAndAlignment)
{
    // The table has three rows. The first holds a cell spanning two columns and two rows, then
    // "12". The second holds only the Thaana cell, which falls into the third column beside the
    // merge. The third holds an empty cell, an escaped a<b and c.
    const QString html = convert(QStringLiteral("<table><tr><td colspan=2 rowspan=2>merged</td><td>12</td></tr>"
                                                "<tr><td>") + Thaana
                                 + QStringLiteral("</td></tr><tr><td></td><td>a&lt;b</td><td>c</td></tr></table>"),
                                 true);
    // A right-to-left conversion is expected to put direction:rtl on the cover and
    // text-align:right on the table. The output starts with a <br> before the cover.
    EXPECT_TRUE(html.startsWith(QStringLiteral("<br><div id=tablecover style=\"direction:rtl;\" ><TABLE id=testtable  "
                                               "border=\"0\" style=\"border-collapse: collapse;text-align:right;\" "
                                               "bordercolor=\"#000000\">\r\n<TBODY>\r\n<TR style=\"height:17pt;\">\r\n")))
        << html.toStdString();
    // The span attributes are written once, on the merged cell alone. The places it covers get no
    // cell of their own.
    EXPECT_EQ(html.count(QStringLiteral("colspan=2 rowspan=2")), 1);
    EXPECT_EQ(html.count(QStringLiteral("colspan=")), 1);
    // In this right-to-left table the cells holding "12" and the Thaana text carry
    // text-align:right, and the Thaana cell also carries dir=rtl. The empty cell and "a&lt;b"
    // carry only the width.
    EXPECT_TRUE(html.contains(QStringLiteral("<TD style=\"width:72pt; text-align:right;\">12</TD>\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<TD style=\"width:72pt; text-align:right;\" dir=rtl>") + Thaana
                              + QStringLiteral("</TD>\r\n")));
    // An empty cell is written as &nbsp; so that it still occupies its place.
    EXPECT_TRUE(html.contains(QStringLiteral("<TD style=\"width:72pt;\">&nbsp;</TD>\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<TD style=\"width:72pt;\">a&lt;b</TD>\r\n")));
    // After the table comes an empty right-to-left paragraph, so there is a place to type after
    // it.
    EXPECT_TRUE(html.endsWith(QStringLiteral("</TBODY></TABLE>\r\n</DIV><br>\r\n<p dir=rtl name=parablock>&nbsp;</p>")));
    // Three rows of three places, the merge taking four: six cells.
    EXPECT_EQ(html.count(QStringLiteral("<TD")), 6);
}

TEST(ImportConversion, AShortFirstRowLosesNoCellOfLaterRows)
{
    // The first row has one cell and the second has three, so the grid must take its column count
    // from the widest row and not from the first.
    const auto doc = engine::Document::fromHtml(
        QStringLiteral("<table><tr><td>a</td></tr><tr><td>b</td><td>c</td><td>d</td></tr></table>"));
    TableGrid grid;
    ImportTableIntoGrid(doc->body()->firstElementChild(), grid);
    ASSERT_EQ(grid.columnCount(), 3);
    // Indexes count from zero, so row 1 and column 2 name the third cell of the second row, "d".
    EXPECT_EQ(grid.text(1, 2), QStringLiteral("d"));
    QString html;
    ImportGridToTableHtml(grid, false, html);
    for (const char *text : {">a<", ">b<", ">c<", ">d<"})
        EXPECT_TRUE(html.contains(QLatin1String(text))) << text;
    // The first row is filled up.
    EXPECT_EQ(html.count(QStringLiteral(">&nbsp;</TD>")), 2);
}

TEST(ImportConversion, PicturesAreCopiedOnlyWhenTheyArePictures)
{
    ScratchDir dir;
    // A 7 × 5 picture is used so that the width and height attributes can be checked against known
    // numbers.
    QImage red(7, 5, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The space, the plus and the ü test the decoding of escapes. In the relative case they appear
    // as %20, %2B and %C3%BC, the last being the UTF-8 bytes of ü.
    const QString named = dir.file(QStringLiteral(u"my pic+\u00FC.png"));
    ASSERT_TRUE(red.save(named, "PNG"));
    // The file has a picture's extension but text for content, so the extension alone must not
    // make it count as a picture.
    QFile fake(dir.file(QStringLiteral("fake.png")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a picture");
    fake.close();
    // The page the pictures are found from. The file is never written; only its folder matters to
    // the relative cases.
    const QString source = dir.file(QStringLiteral("page.htm"));
    const QString placeholder = QString::fromUtf16(PlaceholderPictureSource);

    struct Case {
        const char *what;
        QString src;
        bool copied;
    } cases[] = {
        {"a relative address, every escape decoded", QStringLiteral("my%20pic%2B%C3%BC.png"), true},
        {"a file address", QUrl::fromLocalFile(named).toString(QUrl::FullyEncoded), true},
        {"a plain path", named, true},
        {"a missing file", QStringLiteral("nothere.png"), false},
        {"a file that is no picture", QStringLiteral("fake.png"), false},
        {"a web address is never fetched", QStringLiteral("http://127.0.0.1:9/x.png"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The source is HTML-escaped so that characters in a path or address cannot end the
        // attribute early.
        const QString html = convert(QStringLiteral("<p>before<img src=\"") + c.src.toHtmlEscaped()
                                         + QStringLiteral("\">after</p>"),
                                     false, source);
        // The picture splits its paragraph. The text before it and the text after it become
        // separate paragraphs around the imagecover block, which ends with a caption.
        ASSERT_TRUE(html.startsWith(para(QStringLiteral("before")) + QStringLiteral("<div id=\"imagecover\" align=\"center\" "
                                                                                  "classname=\"imagewrap\"><img border=\"0\" src=\"")))
            << html.toStdString();
        EXPECT_TRUE(html.endsWith(QStringLiteral("<div class=\"objectcaptions\">Caption</div></div>") + para(QStringLiteral("after"))));
        const QString src = attributeValues(html, QStringLiteral("src")).value(0);
        const QString w = attributeValues(html, QStringLiteral("width")).value(0);
        const QString h = attributeValues(html, QStringLiteral("height")).value(0);
        // A copied picture is a new file, not the original. It must still be embeddable, keep its
        // 7 × 5 size, and report that size in width, height and Defaultwidth.
        if (c.copied) {
            const QString copy = QUrl(src).toLocalFile();
            EXPECT_NE(copy, named);
            EXPECT_TRUE(IsEmbeddableLocalPicture(copy));
            EXPECT_EQ(QImage(copy).size(), red.size());
            EXPECT_EQ(w, QStringLiteral("7"));
            EXPECT_EQ(h, QStringLiteral("5"));
            EXPECT_EQ(attributeValues(html, QStringLiteral("Defaultwidth")).value(0), w);
        } else {
            // Every picture that is not copied falls back to the placeholder source and the
            // placeholder dimensions.
            EXPECT_EQ(src, placeholder);
            EXPECT_EQ(w, QString::number(PlaceholderWidth));
            EXPECT_EQ(h, QString::number(PlaceholderHeight));
        }
    }
}

TEST(ImportText, DirectionFollowsTheFirstStrongCharacter)
{
    struct Case {
        QString text;
        bool rtl;
    } cases[] = {
        {Thaana, true},                                   // a letter, then a vowel mark
        {QStringLiteral(" \r\n") + Thaana, true},         // blanks and line breaks first
        {QStringLiteral("12, ") + Thaana, true},          // digits and marks are weak
        {QStringLiteral(u"\u0627\u0644"), true},           // Arabic (AL)
        {QStringLiteral("Hello ") + Thaana, false},
        {QStringLiteral("1.5"), false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImportIsRightToLeft(QStringView(c.text)), c.rtl) << c.text.toStdString();

    // The element overload is given only the body, so the English title in the head does not
    // count. The style text and the blank paragraph are passed over. The first strong character is
    // then Thaana, even though English follows it.
    const auto doc = engine::Document::fromHtml(QStringLiteral("<html><head><title>English</title></head><body><style>"
                                                               "p{}</style><p> </p><p>") + Thaana
                                                + QStringLiteral(" and English</p></body></html>"));
    EXPECT_TRUE(ImportIsRightToLeft(doc->body()));
}

TEST(ImportText, BytesAreReadByTheirMarkElseAsUtf8ElseWindows1252)
{
    // The text mixes é, which is not ASCII, with Thaana and a CRLF, so each decoding below must
    // get all three right.
    const QString text = QStringLiteral("caf\u00E9 ") + Thaana + QStringLiteral("\r\nline two");
    QByteArray utf16le("\xFF\xFE");
    QByteArray utf16be("\xFE\xFF");
    // Each UTF-16 code unit is written as two bytes in the order the byte order mark announces.
    // For example, é (U+00E9) becomes E9 00 in little-endian and 00 E9 in big-endian.
    for (QChar c : text) {
        utf16le += char(c.unicode() & 0xFF);
        utf16le += char(c.unicode() >> 8);
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xFF);
    }
    EXPECT_EQ(DecodeImportedText(utf16le), text);
    EXPECT_EQ(DecodeImportedText(utf16be), text);
    // The UTF-8 byte order mark is expected to be dropped and not decoded into the text.
    EXPECT_EQ(DecodeImportedText("\xEF\xBB\xBF" + text.toUtf8()), text);
    EXPECT_EQ(DecodeImportedText(text.toUtf8()), text);
    // Not UTF-8: Windows-1252 (0x80 is the euro sign there).
    EXPECT_EQ(DecodeImportedText("caf\xE9 \x80"), QStringLiteral(u"caf\u00E9 \u20AC"));

    // A declared charset is honoured, and the meta tag itself stays in the decoded text.
    EXPECT_EQ(DecodeImportedHtml("<meta charset=\"windows-1252\"><p>caf\xE9</p>"), QStringLiteral(u"<meta charset=\"windows-1252\"><p>caf\u00E9</p>"));
    EXPECT_EQ(DecodeImportedHtml("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + Thaana.toUtf8()),
              QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">") + Thaana);
    // With no declaration, HTML follows the same rule as plain text: UTF-8 if the bytes are valid
    // UTF-8, else Windows-1252.
    EXPECT_EQ(DecodeImportedHtml("<p>" + Thaana.toUtf8()), QStringLiteral("<p>") + Thaana);
    EXPECT_EQ(DecodeImportedHtml("<p>caf\xE9"), QStringLiteral(u"<p>caf\u00E9"));

    // A byte order mark, a CRLF and spaces before the doctype must not stop the file from being
    // recognised as HTML.
    EXPECT_TRUE(LooksLikeHtml("\xEF\xBB\xBF\r\n <!DOCTYPE html><html>"));
    EXPECT_FALSE(LooksLikeHtml("garbage written by a broken converter"));
    // The explicit length of 9 keeps the NUL byte in the array: six bytes of "<html>" and three
    // control bytes. Those control bytes reject the file.
    EXPECT_FALSE(LooksLikeHtml(QByteArray("<html>\0\x01\x02", 9)));
    EXPECT_FALSE(LooksLikeHtml(QByteArray()));
}
