// The internal document namespace served per document frame.
#include "DocdbTestSupport.h"
#include "common/TestSupport.h"
#include "docframe/DocNamespaceProvider.h"
#include "docframe/docdb/DocFileFormat.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/view/HtmlView.h"
#include "services/SqliteDb.h"
#include "services/TempFileWithExt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTest>

using namespace mirevo;
using mirevo::engine::HtmlView;
using mirevo::engine::ResourceProvider;

namespace {

// Checks that DocNamespaceProvider serves the internal host from a SQLite document file.
// Docstreams rows come back as HTML and resources rows as picture bytes. Any unusable address on
// that host gets a shared error page or error picture with found still set, and other hosts are
// declined. makeDocument writes the fixture, decoded turns bytes back into text through the mime
// type's charset, and renderView paints a view onto gray. The Thaana text below sits in every
// stream so that a wrong text decoding cannot go unnoticed.
const QString kThaana = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");

// Each stream's HTML carries its own number and the Thaana text, so a fetch of stream n can be
// compared exactly with streamHtml(n); the id p is what the view checks read back.
QString streamHtml(int n) { return QStringLiteral("<html><body><p id=p>stream %1 %2</p></body></html>").arg(n).arg(kThaana); }

// A document with streams 1-20, picture row 3 (rectype 1) and background
// row 4 (rectype 2), in the given text encoding.
void makeDocument(const QString &path, const char *encoding, const QByteArray &picture3, const QByteArray &background4)
{
    QFile::remove(path);
    SqliteDatabase db(path, SqliteDatabase::ReadWriteCreate);
    db.exec(QStringLiteral("PRAGMA encoding='%1';").arg(QLatin1String(encoding)));
    db.exec(PlateSchemaSql());
    SqliteStatement st(db, QStringLiteral("insert into docstreams (rectype, content) values (?, ?);"));
    // Stream i is stored with rectype i; LargeStreamLoadsWhole later rewrites stream 1 by
    // selecting on that column.
    for (int i = 1; i <= 20; ++i) {
        // reset() lets the one prepared statement run again with new bindings on every pass.
        st.reset();
        st.bind(1, i).bind(2, streamHtml(i)).exec();
    }
    SqliteStatement res(db, QStringLiteral("insert into resources (resid, rectype, data) values (?, ?, ?);"));
    // Row 3 has rectype 1 (picture) and row 4 rectype 2 (background); the address table below
    // reaches the background row as 2004, not as 4.
    res.bind(1, 3).bind(2, 1).bindBlob(3, picture3).exec();
    res.reset();
    res.bind(1, 4).bind(2, 2).bindBlob(3, background4).exec();
}

// Takes everything after "charset=" in the mime type and falls back to UTF-8 when there is none;
// an unknown charset name fails the test with the mime type printed.
QString decoded(const ResourceProvider::Resource &r)
{
    const QString charset = r.mimeType.section(QStringLiteral("charset="), 1);
    QStringDecoder d(charset.isEmpty() ? "utf-8" : charset.toLatin1().constData());
    EXPECT_TRUE(d.isValid()) << r.mimeType.toStdString();
    return d.decode(r.data);
}

QImage renderView(HtmlView &view, QSize size = QSize(120, 80))
{
    // The gray fill differs from every colour the tests expect, so a picture that was never
    // painted fails the pixel checks.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::gray);
    QPainter p(&img);
    view.render(&p, QRectF(QPointF(0, 0), QSizeF(size)), true);
    return img;
}

// Parametrised by the SQLite text encoding name; each test gets its own scratch directory and two
// pictures in different formats.
class NamespaceProvider : public ::testing::TestWithParam<const char *> {
protected:
    test::ScratchDir dir;
    QByteArray pictureA = test::pictureBytes("png", 1);
    QByteArray pictureB = test::pictureBytes("jpeg", 2);
};

} // namespace

TEST_P(NamespaceProvider, AnswersTheAddressTable)
{
    const QString doc = dir.file(QStringLiteral("a.QWDoc"));
    makeDocument(doc, GetParam(), pictureA, pictureB);
    DocNamespaceProvider provider(doc);
    const QByteArray errorImg = test::fileBytes(test::shareDir() + QStringLiteral("errorimg.png"));
    const QByteArray errorPage = test::fileBytes(test::shareDir() + QStringLiteral("seekerror.htm"));
    // These three checks keep the comparisons below from passing by comparing empty arrays or an
    // undecodable error picture.
    ASSERT_FALSE(errorImg.isEmpty());
    ASSERT_FALSE(errorPage.isEmpty());
    ASSERT_FALSE(QImage::fromData(errorImg).isNull());

    // The extension in the address picks neither the row nor the format: 3.jpg returns the PNG
    // bytes of row 3. Background rows are addressed as 2000 plus resid, so 2004 gives row 4, while
    // a bare 4 or 2003 names the wrong kind of row and gets the error picture.
    const struct {
        const char *url;
        QByteArray expected;
    } pictures[] = {
        {"http://mirevo.invalid/resources/3.png", pictureA},
        {"http://mirevo.invalid/resources/3.jpg", pictureA},
        {"http://mirevo.invalid/resources/2004.png", pictureB},
        {"http://mirevo.invalid/resources/4.png", errorImg},    // row 4 is a background
        {"http://mirevo.invalid/resources/2003.jpg", errorImg}, // row 3 is no background
        {"http://mirevo.invalid/resources/999.png", errorImg},
        {"http://mirevo.invalid/resources/x.png", errorImg},
    };
    // Every on-host picture address counts as found, even when it gets the error picture, so the
    // view draws that picture instead of looking elsewhere.
    for (const auto &c : pictures) {
        const auto r = provider.fetch(QUrl(QString::fromLatin1(c.url)));
        EXPECT_TRUE(r.found) << c.url;
        EXPECT_EQ(r.data, c.expected) << c.url;
    }
    // a picture is recognised by its content, whatever its name says
    EXPECT_EQ(QImage::fromData(provider.fetch(QUrl(QStringLiteral("http://mirevo.invalid/resources/2004.png"))).data).size(),
              QSize(8, 6));

    // The scheme and host are given in upper case here, and the stream is still served.
    const auto s1 = provider.fetch(QUrl(QStringLiteral("HTTP://MIREVO.INVALID/docstreams/1")));
    ASSERT_TRUE(s1.found);
    // The decoded text has to equal the stream exactly under both file encodings, Thaana included.
    EXPECT_EQ(decoded(s1), streamHtml(1));
    EXPECT_EQ(decoded(provider.fetch(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/20")))), streamHtml(20));
    // Only a bare stream number that exists is served. An extension, a non-number, an empty or
    // negative number, an extra segment or the root all get the error page, still marked found.
    for (const char *url : {"http://mirevo.invalid/docstreams/21", "http://mirevo.invalid/docstreams/1.htm",
                            "http://mirevo.invalid/docstreams/x", "http://mirevo.invalid/docstreams/",
                            "http://mirevo.invalid/docstreams/-1", "http://mirevo.invalid/docstreams/1/2",
                            "http://mirevo.invalid/"}) {
        const auto r = provider.fetch(QUrl(QString::fromLatin1(url)));
        EXPECT_TRUE(r.found) << url;
        EXPECT_EQ(r.data, errorPage) << url;
    }
    // Other hosts are declined, including one whose name merely begins with the internal host's
    // name.
    EXPECT_FALSE(provider.fetch(QUrl(QStringLiteral("http://example.org/a.png"))).found);
    EXPECT_FALSE(provider.fetch(QUrl(QStringLiteral("http://mirevo.invalid.example.org/docstreams/1"))).found);

    // the view shows the Thaana of the stream whatever the file's encoding
    HtmlView view;
    // The view navigates through its own provider, so the innerText check shows that the charset
    // the provider reports lets the view decode either file encoding.
    view.setResourceProvider(std::make_shared<DocNamespaceProvider>(doc));
    ASSERT_TRUE(view.navigate(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/2"))));
    EXPECT_EQ(view.document()->getElementById(u"p")->innerText(), QStringLiteral("stream 2 ") + kThaana);
}

// Each TEST_P above runs twice, once for a UTF-16le file and once for a UTF-8 file.
INSTANTIATE_TEST_SUITE_P(Encodings, NamespaceProvider, ::testing::Values("UTF-16le", "UTF-8"));

// Two views show the same page with the same picture address, each over a provider for a different
// file; each must paint its own file's row 3.
TEST(NamespaceProviderFrames, TwoDocumentsKeepTheirOwnPictures)
{
    test::ScratchDir dir;
    const QString red = dir.file(QStringLiteral("red.QWDoc"));
    const QString blue = dir.file(QStringLiteral("blue.QWDoc"));
    // Encodes a 20x20 PNG of one colour; with the body margin at 0 the picture covers pixel (10,
    // 10) of the rendered view.
    auto solid = [](QColor c) {
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(c);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return bytes;
    };
    makeDocument(red, "UTF-8", solid(Qt::red), QByteArray());
    makeDocument(blue, "UTF-8", solid(Qt::blue), QByteArray());

    const QString page = QStringLiteral(
        "<html><body style='margin:0'><img src='http://mirevo.invalid/resources/3.png' width=20 height=20></body></html>");
    HtmlView left, right;
    left.resize(120, 80);
    right.resize(120, 80);
    left.setResourceProvider(std::make_shared<DocNamespaceProvider>(red));
    right.setResourceProvider(std::make_shared<DocNamespaceProvider>(blue));
    left.setHtml(page);
    right.setHtml(page);
    EXPECT_EQ(renderView(left).pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(renderView(right).pixelColor(10, 10), QColor(Qt::blue));
}

// A provider reads its file again after dropCache, and after setDocumentFile it reads the new
// path.
TEST(NamespaceProviderFrames, SavedFileIsServedAfreshAfterTheCacheIsDropped)
{
    test::ScratchDir dir;
    const QString doc = dir.file(QStringLiteral("a.QWDoc"));
    const QString saved = dir.file(QStringLiteral("b.QWDoc"));
    const QByteArray before = test::pictureBytes("png", 1), after = test::pictureBytes("png", 5);
    makeDocument(doc, "UTF-8", before, QByteArray());
    DocNamespaceProvider provider(doc);
    const QUrl url(QStringLiteral("http://mirevo.invalid/resources/3.png"));
    EXPECT_EQ(provider.fetch(url).data, before);

    // a save writes the file again, with other pictures at the same rows
    makeDocument(doc, "UTF-8", after, QByteArray());
    provider.dropCache();
    // The fetch after dropCache must see the rewritten row rather than the bytes it returned
    // before.
    EXPECT_EQ(provider.fetch(url).data, after);

    // after a save under another name the frame points its provider there
    makeDocument(saved, "UTF-8", before, QByteArray());
    provider.setDocumentFile(saved);
    EXPECT_EQ(provider.documentFile(), saved);
    EXPECT_EQ(provider.fetch(url).data, before);
}

// Reading a document leaves no side file, and a provider whose file has been deleted answers with
// error content instead of creating the file again.
TEST(NamespaceProviderFrames, DeletedFileIsNeverCreatedAgain)
{
    test::ScratchDir dir;
    const QString doc = dir.file(QStringLiteral("gone.QWDoc"));
    makeDocument(doc, "UTF-8", test::pictureBytes("png", 1), QByteArray());
    HtmlView view;
    auto provider = std::make_shared<DocNamespaceProvider>(doc);
    view.setResourceProvider(provider);
    ASSERT_TRUE(view.navigate(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/1"))));
    // Hidden files are listed too, so a SQLite journal or any other file left beside the document
    // would show up here.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList{QStringLiteral("gone.QWDoc")}); // reading left nothing beside it

    ASSERT_TRUE(QFile::remove(doc));
    // With the file gone, stream and picture addresses fall back to the provider's error page and
    // error picture.
    EXPECT_EQ(provider->fetch(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/1"))).data, NamespaceErrorPage());
    EXPECT_EQ(provider->fetch(QUrl(QStringLiteral("http://mirevo.invalid/resources/3.png"))).data, NamespaceErrorPicture());
    // Navigation still succeeds and shows the error page, and the directory stays empty
    // afterwards, so opening the missing file did not create it.
    EXPECT_TRUE(view.navigate(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/1"))));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A default-constructed provider with no file answers stream addresses with the error page.
    DocNamespaceProvider none; // a frame that has read no file yet
    EXPECT_EQ(none.fetch(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/1"))).data, NamespaceErrorPage());
}

// A stream of over 5 MB comes back whole, with its last paragraph included.
TEST(NamespaceProviderFrames, LargeStreamLoadsWhole)
{
    test::ScratchDir dir;
    const QString doc = dir.file(QStringLiteral("big.QWDoc"));
    makeDocument(doc, "UTF-16le", QByteArray(), QByteArray());
    QString body;
    // Each pass adds 12 UTF-16 units, so the loop stops after 225,000 passes at exactly 2,700,000
    // units, which is 5,400,000 bytes as UTF-16.
    while (body.size() < 2'700'000) // 5 MB and more as UTF-16
        body += kThaana + QStringLiteral(" word ");
    const QString html = QStringLiteral("<html><body><p>") + body + QStringLiteral("</p><p id=end>end</p></body></html>");
    {
        // The scope closes this connection before the provider opens the file.
        SqliteDatabase db(doc);
        SqliteStatement st(db, QStringLiteral("update docstreams set content=? where rectype=1;"));
        st.bind(1, html).exec();
    }
    DocNamespaceProvider provider(doc);
    const auto r = provider.fetch(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/1")));
    // The size check and the exact comparison together catch a stream that was cut short.
    EXPECT_GT(r.data.size(), 5'000'000);
    EXPECT_EQ(decoded(r), html);
}

// Neither the provider nor a view using it opens a connection to an address outside the internal
// host.
TEST(NamespaceProviderFrames, OtherAddressesAreNeverFetched)
{
    test::ScratchDir dir;
    const QString doc = dir.file(QStringLiteral("a.QWDoc"));
    makeDocument(doc, "UTF-8", QByteArray(), QByteArray());
    QTcpServer listener;
    // A real listener on localhost, so any request for the other address would arrive as a
    // connection.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QString other = QStringLiteral("http://127.0.0.1:%1/a.png").arg(listener.serverPort());

    auto provider = std::make_shared<DocNamespaceProvider>(doc);
    EXPECT_FALSE(provider->fetch(QUrl(other)).found);
    HtmlView view;
    view.resize(100, 100);
    view.setResourceProvider(provider);
    view.setHtml(QStringLiteral("<html><body><img src='%1' width=20 height=20></body></html>").arg(other));
    renderView(view);
    // Both an inline picture and a navigation to the outside address are tried before the listener
    // is checked.
    EXPECT_FALSE(view.navigate(QUrl(other)));
    // anything the view had asked for would be knocking by now; a
    // connection ends the wait at once
    QCoreApplication::processEvents();
    // Any connection would end the 200 ms wait at once with true.
    EXPECT_FALSE(listener.waitForNewConnection(200));
}

// A provider, even one with no document, serves local picture files only from the private
// temporary folder made by TempFileWithExt.
TEST(NamespaceProviderFrames, LocalPicturesOnlyFromThePrivateTemporaryFolder)
{
    test::ScratchDir dir;
    const QByteArray png = test::pictureBytes("png", 3);
    const QString outside = dir.file(QStringLiteral("private.png"));
    ASSERT_TRUE(test::writeFile(outside, png));
    const QString temp = TempFileWithExt(QStringLiteral(".png"));
    ASSERT_FALSE(temp.isEmpty());
    ASSERT_TRUE(test::writeFile(temp, png));

    DocNamespaceProvider provider;
    const auto inTemp = provider.fetch(QUrl::fromLocalFile(temp));
    EXPECT_TRUE(inTemp.found);
    EXPECT_EQ(inTemp.data, png);
    // A file outside that folder is answered as found but with no bytes.
    const auto elsewhere = provider.fetch(QUrl::fromLocalFile(outside));
    EXPECT_TRUE(elsewhere.found); // answered, so the view reads nothing itself
    EXPECT_TRUE(elsewhere.data.isEmpty());
    // The temporary file lies outside the scratch directory, so the test removes it itself.
    QFile::remove(temp);
}
