// The export's HTML: list covers as standard lists, pictures written
// beside the file under names of their own.
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "exchange/export/ExportMarkup.h"
#include "services/ShareDir.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Encodes an 8 by 8 image of one colour as PNG in memory; the tests compare written files against
// a second call with the same colour, so equal bytes mean that very picture was copied.
QByteArray png(Qt::GlobalColor color)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(color);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

// Gives an empty array when the file can't be opened, so a missing output compares unequal to any
// picture instead of stopping the test.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper on failure; the calling test goes on,
// and its later checks on the file then fail.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Wraps a body fragment in an upper-case page skeleton and parses it; the caller owns the returned
// document.
std::unique_ptr<engine::Document> doc(const QString &body)
{
    return engine::Document::fromHtml(QStringLiteral("<HTML><HEAD></HEAD><BODY>%1</BODY></HTML>").arg(body));
}

} // namespace

// Each case pairs a cover DIV with the opening tag it must become. Ltype 1, 2, 3 and 6 give type
// 1, a, A and i. An lstart of 1 is dropped, while 5 and 2 are kept as start. A cover with lbullet
// and no olist becomes ul, with or without lseperator.
TEST(ExportLists, CoversBecomeStandardLists)
{
    struct Case {
        QString cover;
        bool rtl;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral(R"(<DIV id=listcover olist="1" lstart="1" ltype="1">)"), false, QStringLiteral(R"(<ol type="1" dir="ltr">)")},
        {QStringLiteral(R"(<DIV id=listcover olist="1" lstart="5" ltype="2">)"), false,
         QStringLiteral(R"(<ol start="5" type="a" dir="ltr">)")},
        {QStringLiteral(R"(<DIV id=listcover olist="1" lstart="1" ltype="3">)"), false, QStringLiteral(R"(<ol type="A" dir="ltr">)")},
        {QStringLiteral(R"(<DIV id=listcover olist="1" lstart="2" ltype="6">)"), true,
         QStringLiteral(R"(<ol start="2" type="i" dir="rtl">)")},
        {QStringLiteral(R"(<DIV id=listcover lbullet="&#9679;" ltype="1" lseperator>)"), false, QStringLiteral(R"(<ul dir="ltr">)")},
        {QStringLiteral(R"(<DIV id=listcover lbullet="&#9679;" ltype="1">)"), true, QStringLiteral(R"(<ul dir="rtl">)")},
    };
    for (const Case &c : cases) {
        auto d = doc(c.cover
                     + QStringLiteral(R"(<P listitem bval="1." class=x dir=ltr>One <B>b</B></P><P listitem bval="2.">Two</P></DIV>)"));
        // The flag sets the dir of the list it produces: false gives ltr and true gives rtl, while
        // the item's own dir=ltr stays on its li in both.
        ConvertListCovers(*d, c.rtl);
        const QString html = d->body()->innerHTML();
        // All cases run in one test, so the trace names the cover markup of a failing case.
        SCOPED_TRACE(c.cover.toStdString());
        // startsWith checks that the list tag replaced the DIV at the very start of the body, with
        // its attributes in exactly this order.
        EXPECT_TRUE(html.startsWith(c.expected)) << html.toStdString();
        // Items keep their class, dir and inline markup, which comes out lower-case, and bval is
        // dropped; the item without attributes becomes a bare li.
        EXPECT_TRUE(html.contains(QStringLiteral(R"(<li class="x" dir="ltr">One <b>b</b></li><li>Two</li>)")))
            << html.toStdString();
        EXPECT_FALSE(html.contains(u"bval"));
        EXPECT_FALSE(html.contains(u"listitem"));
        EXPECT_FALSE(html.contains(u"listcover"));
    }
}

// A nested cover is converted in place: the ul lands directly inside the ol, not inside an li, and
// the plain paragraph only changes to lower case.
TEST(ExportLists, NestedCoversAndPlainParagraphs)
{
    auto d = doc(QStringLiteral(R"(<P>plain</P><DIV id=listcover olist="1" lstart="1" ltype="1"><P listitem bval="1.">a</P>)"
                                R"(<DIV id=listcover lbullet="x"><P listitem bval="x">b</P></DIV></DIV>)"));
    ConvertListCovers(*d, false);
    EXPECT_EQ(d->body()->innerHTML(),
              QStringLiteral(R"(<p>plain</p><ol type="1" dir="ltr"><li>a</li><ul dir="ltr"><li>b</li></ul></ol>)"));
}

// 5.jpg is named three times, by two IMG tags and the stylesheet, yet it is fetched once and
// written once. 9.jpg is asked for, but the fetcher has nothing for it. The remote addresses never
// reach the fetcher.
TEST(ExportPictures, DocumentPicturesGoBesideTheFileOnceEach)
{
    ScratchDir out;
    int asked = 0;
    // The fetcher gets the full address and returns the picture's bytes, or nullopt when it has
    // none.
    ExportPictures pictures(out.path(), QStringLiteral("doc_files"), [&](const QString &address) -> std::optional<QByteArray> {
        ++asked;
        if (address.endsWith(u"/5.jpg"))
            return png(Qt::red);
        return std::nullopt;
    });
    auto d = doc(QStringLiteral(R"(<IMG src="http://mirevo.invalid/resources/5.jpg"><IMG src="http://mirevo.invalid/resources/5.jpg">)"
                                R"(<IMG src="http://mirevo.invalid/resources/9.jpg"><IMG src="http://example.com/a.png">)"));
    QString why;
    // Besides the document, RelocateAll takes stylesheet text whose url() addresses are handled
    // the same way as IMG sources.
    ASSERT_TRUE(pictures.RelocateAll(*d, QStringLiteral("BODY { background-image: url(\"http://mirevo.invalid/resources/5.jpg\") }"
                                                        " P { background: url(http://example.com/b.png) }"),
                                     &why));
    const engine::ElementList imgs = d->getElementsByTagName(u"img");
    EXPECT_EQ(imgs[0]->getAttribute(u"src"), u"doc_files/5.jpg");
    EXPECT_EQ(imgs[1]->getAttribute(u"src"), u"doc_files/5.jpg");
    // Missing and remote pictures keep their addresses and are never fetched.
    EXPECT_EQ(imgs[2]->getAttribute(u"src"), u"http://mirevo.invalid/resources/9.jpg");
    EXPECT_EQ(imgs[3]->getAttribute(u"src"), u"http://example.com/a.png");
    // Two calls: one for 5.jpg and one for 9.jpg; the repeated 5.jpg and both remote addresses add
    // none.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(fileBytes(out.file(QStringLiteral("doc_files/5.jpg"))), png(Qt::red));
    // One file only, since the unanswered 9.jpg leaves nothing behind.
    EXPECT_EQ(QDir(out.file(QStringLiteral("doc_files"))).entryList(QDir::Files).size(), 1);
}

// The stylesheet given to RelocateAll ends up in the document's markup. Its local address is
// rewritten to the files folder and keeps its single quotes, while the remote url() stays as
// written.
TEST(ExportPictures, BackgroundRulesPointAtTheCopies)
{
    ScratchDir out;
    ExportPictures pictures(out.path(), QStringLiteral("d_files"),
                            [&](const QString &) -> std::optional<QByteArray> { return png(Qt::blue); });
    auto d = engine::Document::fromHtml(QStringLiteral(
        "<HTML><HEAD><STYLE id=masterlayoutsheet>old</STYLE></HEAD><BODY></BODY></HTML>"));
    QString why;
    ASSERT_TRUE(pictures.RelocateAll(
        *d, QStringLiteral("BODY { background-image: url('http://mirevo.invalid/resources/2001.png') } "
                           "P { background-image: url(http://example.com/b.png) }"),
        &why));
    const QString html = d->documentElement()->innerHTML();
    EXPECT_TRUE(html.contains(u"url('d_files/2001.png')")) << html.toStdString();
    EXPECT_TRUE(html.contains(u"url(http://example.com/b.png)")) << html.toStdString();
    EXPECT_EQ(fileBytes(out.file(QStringLiteral("d_files/2001.png"))), png(Qt::blue));
}

TEST(ExportPictures, LocalFilesAreCopiedOnlyWhenTheyArePictures)
{
    ScratchDir out, src;
    writeFile(src.file(QStringLiteral("secret.txt")), "password=1234");
    writeFile(src.file(QStringLiteral("my pic.png")), png(Qt::green));
    QDir().mkpath(out.file(QStringLiteral("doc_files")));
    writeFile(out.file(QStringLiteral("doc_files/there.png")), png(Qt::yellow));
    // An empty fetcher is passed, since no address here needs one.
    ExportPictures pictures(out.path(), QStringLiteral("doc_files"), {});

    const QString text = QStringLiteral("file://") + src.file(QStringLiteral("secret.txt"));
    EXPECT_FALSE(pictures.Relocate(text));
    EXPECT_FALSE(pictures.Relocate(src.file(QStringLiteral("secret.txt"))));
    EXPECT_FALSE(QFileInfo::exists(out.file(QStringLiteral("doc_files/secret.txt"))));

    // Spaces written as %20 name the file with blanks.
    const auto spaced = pictures.Relocate(QStringLiteral("file://") + src.file(QStringLiteral("my%20pic.png")));
    ASSERT_TRUE(spaced);
    // The returned address keeps %20, while the file on disk has a blank in its name.
    EXPECT_EQ(*spaced, u"doc_files/my%20pic.png");
    EXPECT_EQ(fileBytes(out.file(QStringLiteral("doc_files/my pic.png"))), png(Qt::green));

    // The program's placeholder picture.
    const auto placeholder = pictures.Relocate(QStringLiteral("res://mirevo.exe/23/placeholder.jpg"));
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(*placeholder, u"doc_files/placeholder.jpg");
    EXPECT_EQ(fileBytes(out.file(QStringLiteral("doc_files/placeholder.jpg"))),
              fileBytes(sharedDataFolder() + QStringLiteral("placeholder.jpg")));
    // Guards against both sides being empty, which would also compare equal.
    EXPECT_FALSE(fileBytes(out.file(QStringLiteral("doc_files/placeholder.jpg"))).isEmpty());

    // A picture already at its destination stays as it is.
    const QString there = out.file(QStringLiteral("doc_files/there.png"));
    const auto same = pictures.Relocate(QStringLiteral("file://") + there);
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, u"doc_files/there.png");
    EXPECT_EQ(fileBytes(there), png(Qt::yellow));
    // Three files: the prepared there.png, the copied my pic.png and placeholder.jpg; the text
    // file added none.
    EXPECT_EQ(QDir(out.file(QStringLiteral("doc_files"))).entryList(QDir::Files).size(), 3);
}

// A different picture already holds the name, so the copy gets a numbered suffix before the
// extension. 5.jpg becomes 5-1.jpg, and the old file keeps its bytes.
TEST(ExportPictures, AnotherPictureOfTheSameNameIsNeverOverwritten)
{
    ScratchDir out;
    QDir().mkpath(out.file(QStringLiteral("doc_files")));
    writeFile(out.file(QStringLiteral("doc_files/5.jpg")), png(Qt::yellow));
    ExportPictures pictures(out.path(), QStringLiteral("doc_files"),
                            [&](const QString &) -> std::optional<QByteArray> { return png(Qt::red); });
    const auto moved = pictures.Relocate(QStringLiteral("http://mirevo.invalid/resources/5.jpg"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, u"doc_files/5-1.jpg");
    EXPECT_EQ(fileBytes(out.file(QStringLiteral("doc_files/5.jpg"))), png(Qt::yellow));
    EXPECT_EQ(fileBytes(out.file(QStringLiteral("doc_files/5-1.jpg"))), png(Qt::red));
}

// Runs the cleanup and export twice, and the flag picks the form of the charset meta. In both runs
// the windows-1252 meta is gone, so charset appears once, and the title comes from
// CleanForExport's second argument. The BODY loses contenteditable and style, and no doctype is
// written. The case of the opening tag follows the flag, lower-case with it and upper-case
// without, and CRLF comes after it.
TEST(ExportHtmlText, OneUtf8CharsetDeclarationFirstInHead)
{
    for (const bool converter : {false, true}) {
        auto d = engine::Document::fromHtml(QStringLiteral(
            "<HTML><HEAD><TITLE>t</TITLE><META http-equiv=Content-Type content=\"text/html; charset=windows-1252\">"
            "</HEAD><BODY contenteditable=true style=\"margin:0\"><P dir=rtl>\u078B\u07A8</P></BODY></HTML>"));
        CleanForExport(*d, QStringLiteral(u"\u078B title"));
        // The bytes are decoded as UTF-8 here, so the right-to-left text and the title survive
        // only when the export writes UTF-8.
        const QString html = QString::fromUtf8(ExportHtmlBytes(*d, converter));
        SCOPED_TRACE(converter);
        const QString meta = converter ? QStringLiteral(R"(<meta http-equiv="content-type" content="text/html;charset=UTF-8">)")
                                       : QStringLiteral(R"(<meta charset="utf-8">)");
        EXPECT_TRUE(html.contains(QStringLiteral("<head>") + meta)) << html.toStdString();
        EXPECT_EQ(html.count(u"charset"), 1) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral(u"<title>\u078B title</title>"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral(u"\u078B\u07A8")));
        EXPECT_TRUE(html.contains(u"<body>")) << html.toStdString();
        EXPECT_TRUE(html.startsWith(converter ? u"<html>\r\n" : u"<HTML>\r\n"));
        EXPECT_FALSE(html.contains(u"<!DOCTYPE", Qt::CaseInsensitive));
    }
}
