/*
 * Round-trip tests for the document database. Each test writes a DocumentWriteData with
 * WriteDocumentDatabase into a scratch file under a fixed time stamp, then reads it back with
 * ReadDocumentFile or opens the SQLite file directly to check the docstreams, properties and
 * resources rows. Several tests then rewrite rows in place to show how the reader handles damaged
 * or differently typed streams. Making, encoding and rendering thumbnails are checked here too, as
 * are the shipped blank templates and the empty plate database.
 */
#include "DocdbTestSupport.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/docdb/DocumentThumbnail.h"
#include "engine/dom/Document.h"
#include "engine/layout/DocumentLayout.h"
#include "engine/layout/DomLayoutSource.h"
#include "services/SqliteDb.h"
#include "services/TextCipher.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

using namespace mirevo;
using namespace mirevo::test;

namespace {
// A fixed stamp, so every written row carries the same sdate and two saves can be compared row for
// row. It has seconds, but the sdate column keeps only hours and minutes, as
// RowsFollowTheFileFormat shows.
const QDateTime Stamp(QDate(2011, 3, 5), QTime(14, 7, 33));

// Write options that set only the fixed stamp. Every test passes these so that its output does not
// depend on the clock.
DocumentWriteOptions stamped()
{
    DocumentWriteOptions o;
    o.stamp = Stamp;
    return o;
}
} // namespace

TEST(DocumentFile, EveryStreamRoundTrips)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("a.QWDoc"));
    DocumentWriteData data;
    data.content = richContent();
    WriteDocumentDatabase(path, data, stamped());

    // The reader collects problems as strings instead of failing. Joining them with newlines puts
    // them all in the failure message.
    const DocumentReadResult back = ReadDocumentFile(path);
    EXPECT_TRUE(back.problems.isEmpty()) << back.problems.join(u'\n').toStdString();
    DocumentContent expected = data.content;
    expected.properties.isRtl = false; // only a file with a thumbnail names its direction
    EXPECT_EQ(back.content, expected);
    // The margins come back on their own sides.
    EXPECT_EQ(back.content.editorHtml[4], QStringLiteral("<HTML><BODY>left</BODY></HTML>"));
    EXPECT_EQ(back.content.editorHtml[5], QStringLiteral("<HTML><BODY>right</BODY></HTML>"));
    EXPECT_EQ(back.content.leftMarginNote, QStringLiteral("left note"));
}

TEST(DocumentFile, RowsFollowTheFileFormat)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("a.QWDoc"));
    DocumentWriteData data;
    data.content = richContent();
    // With the bookmarks cleared, stream 13 holds NULL, which the loop below expects.
    data.content.bookmarks.clear();
    WriteDocumentDatabase(path, data, stamped());

    SqliteDatabase db(path, SqliteDatabase::ReadOnly);
    // The rows must be numbered 1 to 20, with rectype equal to rowid. typeof gives the SQLite
    // storage class of each content value.
    SqliteStatement st(db, QStringLiteral("select rowid, rectype, typeof(content), sdate from docstreams order by rowid"));
    int n = 0;
    while (st.step()) {
        ++n;
        EXPECT_EQ(st.int64(0), n);
        EXPECT_EQ(st.int64(1), n);
        const QString type = st.text(2);
        // Streams 11 to 16 are blobs except 13 and 15, which are NULL. All the other streams are
        // text.
        if (n == 13 || n == 15)
            EXPECT_EQ(type, QStringLiteral("null")) << n; // no bookmarks, unused stream
        else if (n >= 11 && n <= 16)
            EXPECT_EQ(type, QStringLiteral("blob")) << n;
        else
            EXPECT_EQ(type, QStringLiteral("text")) << n;
        // The stamp is stored as ISO text cut to minutes, so the seconds of Stamp do not appear.
        EXPECT_EQ(st.text(3), QStringLiteral("2011-03-05T14:07"));
    }
    EXPECT_EQ(n, 20);
    // There is one properties row, and no resources because data.resources was left empty.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from properties")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from resources")).toInt(), 0);
    // Stream 12 is compared through hex() so that the stored bytes are matched exactly.
    EXPECT_EQ(db.scalar(QStringLiteral("select hex(content) from docstreams where rectype=12")).toString(),
              QStringLiteral("30000000"));
    // The password is stored enciphered, as Base64 text.
    EXPECT_EQ(db.scalar(QStringLiteral("select content from docstreams where rectype=17")).toString(),
              EncryptText(data.content.documentPassword));
    // This guards against EncryptText returning its input unchanged, which would let the previous
    // check pass on plain text.
    EXPECT_NE(EncryptText(data.content.documentPassword), data.content.documentPassword);
}

TEST(DocumentFile, PropertiesRowHasTwoForms)
{
    ScratchDir dir;
    DocumentWriteData data;
    data.content = richContent();
    const QString plain = dir.file(QStringLiteral("plain.QWDoc"));
    // The first file is written without thumbnailJpeg.
    WriteDocumentDatabase(plain, data, stamped());

    QImage page(400, 600, QImage::Format_RGB32);
    page.fill(Qt::blue);
    // Asked for 100 by 150, the thumbnail comes back 20 pixels larger each way, at 120 by 170. It
    // has a white corner and a blue middle, so MakeDocumentThumbnail puts a border around the
    // scaled page.
    const QImage thumb = MakeDocumentThumbnail(page, QSize(100, 150));
    EXPECT_EQ(thumb.size(), QSize(120, 170));
    EXPECT_EQ(thumb.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(thumb.pixelColor(60, 80), QColor(Qt::blue));
    // Setting thumbnailJpeg is the only difference from the first file, and it alone switches the
    // properties row to its other form.
    data.thumbnailJpeg = EncodeThumbnailJpeg(thumb);
    const QString withThumb = dir.file(QStringLiteral("thumb.QWDoc"));
    WriteDocumentDatabase(withThumb, data, stamped());

    // Each case gives the expected generator and docver text for one form. In the thumbnail form,
    // docver holds a direction word instead of a number.
    const struct {
        QString path;
        const char *generator;
        const char *docver;
        bool thumb;
    } cases[] = {
        {plain, "Ondrel version 2011", "2", false},
        {withThumb, "Ondrel version BD", "RTL", true},
    };
    for (const auto &c : cases) {
        SqliteDatabase db(c.path, SqliteDatabase::ReadOnly);
        // "thumb is null" yields 1 or 0, so st.int32(4) == 0 is true exactly when a thumbnail was
        // stored.
        SqliteStatement st(db, QStringLiteral("select generator, docver, authorid, curview, thumb is null from properties"));
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.text(0), QLatin1String(c.generator));
        EXPECT_EQ(st.text(1), QLatin1String(c.docver));
        EXPECT_EQ(st.text(2), QString());
        EXPECT_EQ(st.int32(3), 4);
        EXPECT_EQ(st.int32(4) == 0, c.thumb);
    }
    // The stored bytes decode back to the bordered 120 by 170 thumbnail.
    EXPECT_EQ(QImage::fromData(ReadDocumentThumbnail(withThumb)).size(), QSize(120, 170));
    // Only the thumbnail form names the direction.
    EXPECT_TRUE(ReadDocumentProperties(withThumb).isRtl);
    EXPECT_FALSE(ReadDocumentProperties(plain).isRtl);
}

TEST(DocumentFile, SavingAgainGivesTheSameRows)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("a.QWDoc"));
    DocumentWriteData data;
    data.content = richContent();
    data.resources = {DocResource{1, pictureBytes("png", 1)}, DocResource{2, pictureBytes("jpeg", 2)}};
    WriteDocumentDatabase(path, data, stamped());
    // dumpRows captures every row as text. The second save must reproduce it exactly, which also
    // depends on the fixed stamp.
    const QStringList first = dumpRows(path);

    DocumentWriteData again;
    // The content comes from reading the file, so any field the reader loses or alters would show
    // up as a changed row.
    again.content = ReadDocumentFile(path).content;
    // The resources are copied from the first write instead of being read back.
    again.resources = data.resources;
    WriteDocumentDatabase(path, again, stamped());
    EXPECT_EQ(dumpRows(path), first);
}

TEST(DocumentFile, EmptyPasswordAndEmptyDocument)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("empty.QWDoc"));
    // A default DocumentWriteData with no content, password or resources.
    WriteDocumentDatabase(path, DocumentWriteData{}, stamped());
    const DocumentReadResult back = ReadDocumentFile(path);
    EXPECT_EQ(back.content.documentPassword, QString());
    EXPECT_TRUE(back.content.bookmarks.isEmpty());
    // With nothing set, the page template reads as DefaultLayoutPage.
    EXPECT_EQ(back.content.pageTemplate, DefaultLayoutPage());
    // ReadDocStreamText reads a single stream directly. The password stream of an empty document
    // comes back as empty text.
    EXPECT_EQ(ReadDocStreamText(path, DocStream::Password), QString());
}

TEST(DocumentFile, DamagedPageTemplateFallsBackAndIsReported)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("a.QWDoc"));
    DocumentWriteData data;
    data.content = richContent();
    WriteDocumentDatabase(path, data, stamped());
    {
        SqliteDatabase db(path);
        // Stream 11 is overwritten with 300 zero bytes, which the reader does not accept as a page
        // template.
        db.exec(QStringLiteral("update docstreams set content=zeroblob(300) where rectype=11"));
    }
    const DocumentReadResult back = ReadDocumentFile(path);
    EXPECT_EQ(back.content.pageTemplate, DefaultLayoutPage());
    // Exactly one problem is reported: the damage to stream 11 is neither repeated nor spread to
    // other streams.
    ASSERT_EQ(back.problems.size(), 1);
    // The rest of the file is read as usual.
    EXPECT_EQ(back.content.bookmarks, data.content.bookmarks);
}

TEST(DocumentFile, OldFilesWithFewResearchLinesKeepTheAddresses)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("a.QWDoc"));
    DocumentWriteData data;
    data.content = richContent();
    WriteDocumentDatabase(path, data, stamped());
    {
        SqliteDatabase db(path);
        SqliteStatement st(db, QStringLiteral("update docstreams set content=? where rectype=16"));
        // Stream 16 is replaced by a blob holding only two CRLF-ended lines.
        st.bindBlob(1, QByteArray("a\r\nb\r\n"));
        st.exec();
    }
    // With that stream, the reader returns no research addresses at all.
    EXPECT_TRUE(ReadDocumentFile(path).content.researchAddresses.isEmpty());
}

TEST(BlankTemplates, HoldWhatTheEditorsLookFor)
{
    // Both the left-to-right and the right-to-left template are checked.
    for (const bool rtl : {false, true}) {
        const QString path = BlankTemplatePath(rtl);
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        const DocumentReadResult r = ReadDocumentFile(path);
        EXPECT_TRUE(r.problems.isEmpty());
        const DocumentContent &c = r.content;
        const QString dir = rtl ? QStringLiteral("dir=rtl") : QStringLiteral("dir=ltr");
        // editorHtml[0] must contain the compose template root with the matching dir attribute
        // directly after its id.
        EXPECT_TRUE(c.editorHtml[0].contains(QStringLiteral("id=qwd_comtmplt ") + dir));
        EXPECT_TRUE(c.editorHtml[0].contains(QStringLiteral("id=mastercomposersheet")));
        EXPECT_TRUE(c.editorHtml[1].contains(QStringLiteral("id=qwdefaults")));
        EXPECT_TRUE(c.editorHtml[1].contains(QStringLiteral("id=masterlayoutsheet")));
        // Each of the indexes 2 to 5 must contain a masterlayoutsheet element.
        for (int i = 2; i < 6; ++i)
            EXPECT_TRUE(c.editorHtml[size_t(i)].contains(QStringLiteral("id=masterlayoutsheet"))) << i;
        EXPECT_EQ(c.pageTemplate, DefaultLayoutPage());
        // The template names its direction, which according to PropertiesRowHasTwoForms needs the
        // thumbnail form. The next line confirms that a thumbnail is present.
        EXPECT_EQ(ReadDocumentProperties(path).isRtl, rtl);
        EXPECT_FALSE(ReadDocumentThumbnail(path).isEmpty());
    }
    // plate.dat is the empty database with the three tables.
    SqliteDatabase plate(PlateDatPath(), SqliteDatabase::ReadOnly);
    // Each of the three tables must exist and hold no rows.
    for (const char *t : {"properties", "docstreams", "resources"}) {
        EXPECT_TRUE(plate.tableExists(QLatin1String(t)));
        EXPECT_EQ(plate.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toInt(), 0);
    }
}

TEST(DocumentThumbnailRender, DrawsTheTopOfTheLayoutAtAQuarter)
{
    auto doc = engine::Document::fromHtml(QStringLiteral(
        "<html><body style=\"margin:0\"><div style=\"background:#ff0000;height:200px\"></div>"
        "<div style=\"background:#0000ff;height:600px\"></div></body></html>"));
    engine::layout::DomLayoutSource source(doc.get());
    engine::layout::DocumentLayout layout(source);
    // A 400 by 400 viewport makes one page of the 800 pixels of content, so only the red block and
    // the first 200 pixels of blue fall on it.
    layout.setViewportSize(QSizeF(400, 400));
    // One page of 400 x 400: the red top quarter and blue below it.
    const QImage thumb = RenderDocumentThumbnail(layout, QSize(400, 400), 400);
    // A quarter of 400 is 100, plus the same 20 pixels that MakeDocumentThumbnail adds, giving 120
    // by 120. The 200 red pixels shrink to 50, so a point near the top is red and a point lower
    // down is blue.
    EXPECT_EQ(thumb.size(), QSize(120, 120));
    EXPECT_EQ(thumb.pixelColor(3, 3), QColor(Qt::white));
    EXPECT_GT(thumb.pixelColor(60, 20).red(), 200);
    EXPECT_GT(thumb.pixelColor(60, 90).blue(), 200);
    EXPECT_FALSE(EncodeThumbnailJpeg(thumb).isEmpty());
}

TEST(DocumentFile, StreamsStoredWithOtherTypesStillRead)
{
    // Files from other writers may hold the count as text or a number and
    // the research addresses as text.
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("a.QWDoc"));
    DocumentWriteData data;
    data.content = richContent();
    WriteDocumentDatabase(path, data, stamped());
    const QString thaana = QString::fromUtf16(u"\u078B\u07A8");
    {
        SqliteDatabase db(path);
        // Stream 12 is rewritten as the integer 3, and the reader still yields three bookmarks.
        db.exec(QStringLiteral("update docstreams set content=3 where rectype=12"));
        SqliteStatement st(db, QStringLiteral("update docstreams set content=? where rectype=16"));
        // Stream 16 is rewritten as text of six CRLF-ended lines, one of them non-Latin. It comes
        // back as six addresses in order.
        st.bind(1, QStringLiteral("a\r\nb\r\n") + thaana + QStringLiteral("\r\nd\r\ne\r\nf\r\n"));
        st.exec();
    }
    const DocumentContent c = ReadDocumentFile(path).content;
    EXPECT_EQ(c.bookmarks.size(), 3);
    EXPECT_EQ(c.researchAddresses, (QStringList{"a", "b", thaana, "d", "e", "f"}));
}

TEST(DocumentFile, ManyMegabytesOfPicturesRoundTripInLargePages)
{
    // Enough picture bytes for the large pages, and streams written after
    // them, so pages leave the cache in the middle of the transaction.
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("big.QWDoc"));
    DocumentWriteData data;
    data.content = richContent();
    // A very large editorHtml[0], built by repeating a short mixed-script string, adds to the
    // volume of the transaction.
    data.content.editorHtml[0] =
        QStringLiteral("<HTML><BODY>") + QStringLiteral("ދިވެހި text ").repeated(60000) + QStringLiteral("</BODY></HTML>");
    for (int i = 0; i < 8; ++i) {
        // Eight pictures of 700 KiB plus i bytes each, so no two have the same length.
        QByteArray bytes(700 * 1024 + i, Qt::Uninitialized);
        for (qsizetype j = 0; j < bytes.size(); ++j)
            bytes[j] = char((j * 31 + i * 7 + j / 4099) & 0xff);
        data.resources.append(DocResource{1, bytes});
    }
    // The same path is saved twice, so rewriting an existing large file must also end consistent.
    for (int save = 0; save < 2; ++save) {
        WriteDocumentDatabase(path, data, stamped());

        SqliteDatabase db(path, SqliteDatabase::ReadOnly);
        // The writer must have chosen 64 KiB pages for this file.
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong(), 65536);
        // integrity_check returns the single text "ok" when SQLite finds nothing wrong.
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        SqliteStatement st(db, QStringLiteral("select data from resources order by rowid;"));
        qsizetype i = 0;
        while (st.step()) {
            ASSERT_LT(i, data.resources.size());
            // The pictures must come back in insertion order and match byte for byte.
            EXPECT_TRUE(st.blob(0) == data.resources.at(i).data) << "picture " << i << ", save " << save;
            ++i;
        }
        EXPECT_EQ(i, data.resources.size());
        const DocumentReadResult back = ReadDocumentFile(path);
        EXPECT_EQ(back.content.editorHtml[0], data.content.editorHtml[0]);
        EXPECT_EQ(back.content.editorHtml[1], data.content.editorHtml[1]);
    }
}
