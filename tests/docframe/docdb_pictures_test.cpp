/*
 * Tests how saving a document handles pictures and binder attachments. A fake editor set hands
 * SaveDocumentFile its picture addresses as PictureRef entries whose setters write rewritten
 * addresses back. The save stores each distinct picture once as a resource row, rewrites the
 * addresses to resource addresses, and calls the content callback to build stream 1 from the
 * rewritten HTML. A failed or refused save gives the editors their original addresses back and
 * leaves the target as it was. The binder tests check that attachments stored by DocBinderStore
 * survive saves, including into another file named as binderSource, and that older tables gain the
 * binder columns.
 */
#include "DocdbTestSupport.h"

#include "docframe/docdb/DocBinderStore.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocResourceReader.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentSaver.h"
#include "services/LocalPictureRegistry.h"
#include "services/TempFileWithExt.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Stands in for the editors: picture addresses that a save rewrites, and
// the compose stream made from them.
struct FakeEditors {
    QStringList images;      // IMG sources in document order
    QStringList backgrounds; // url() addresses of style rules

    // Each setter captures this and the index, so it writes into this FakeEditors; the lists must
    // keep their size, and the object must outlive the save that calls the setters. Images come
    // first, then backgrounds.
    QList<PictureRef> refs()
    {
        QList<PictureRef> out;
        for (int i = 0; i < images.size(); ++i)
            out.append(PictureRef{PictureRef::Picture, images[i], [this, i](const QString &a) { images[i] = a; }});
        for (int i = 0; i < backgrounds.size(); ++i)
            out.append(PictureRef{PictureRef::Background, backgrounds[i],
                                  [this, i](const QString &a) { backgrounds[i] = a; }});
        return out;
    }

    // Only the images reach the HTML; backgrounds are checked through their setters alone.
    DocumentContent content() const
    {
        DocumentContent c = BlankDocumentContent(false);
        QString html = QStringLiteral("<HTML><BODY>");
        for (const QString &a : images)
            html += QStringLiteral("<IMG src=\"%1\">").arg(a);
        c.editorHtml[0] = html + QStringLiteral("</BODY></HTML>");
        return c;
    }
};

// The content callback reads ed when the saver calls it, so it sees the addresses as rewritten at
// that moment. adjust can change any field of the request before it is sent.
SaveDocumentResult save(FakeEditors &ed, const QString &target, const QString &source,
                        const std::function<void(SaveDocumentRequest &)> &adjust = {})
{
    SaveDocumentRequest r;
    r.target = target;
    r.pictureSource = source;
    r.pictures = ed.refs();
    r.content = [&ed] { return ed.content(); };
    if (adjust)
        adjust(r);
    return SaveDocumentFile(r);
}

// Writes the bytes, registers the path as a local picture the save may take, and returns its file
// URL.
QString registeredFile(const QString &path, const QByteArray &bytes)
{
    writeFile(path, bytes);
    RegisterLocalPicture(path);
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

TEST(DocumentPictures, PicturesAndBackgroundsGetRowsInOrder)
{
    ScratchDir dir;
    const QString a = registeredFile(dir.file(QStringLiteral("a.jpg")), pictureBytes("jpeg", 1));
    const QString b = registeredFile(dir.file(QStringLiteral("b.jpg")), pictureBytes("jpeg", 2));
    const QString bg = registeredFile(dir.file(QStringLiteral("bg.jpg")), pictureBytes("jpeg", 3));
    FakeEditors ed{{a, b}, {bg}};
    const QString doc = dir.file(QStringLiteral("doc.QWDoc"));

    const SaveDocumentResult r = save(ed, doc, QString());
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_TRUE(r.problems.isEmpty());
    EXPECT_EQ(ed.images, (QStringList{"http://mirevo.invalid/resources/1.jpg", "http://mirevo.invalid/resources/2.jpg"}));
    // Backgrounds carry 2000 plus their row number: the background is the third picture, in row 3,
    // so its address ends 2003.jpg while the images take 1 and 2.
    EXPECT_EQ(ed.backgrounds, (QStringList{"http://mirevo.invalid/resources/2003.jpg"}));
    EXPECT_TRUE(ReadDocStreamText(doc, 1).contains(QStringLiteral("resources/2.jpg")));
    EXPECT_EQ(ReadDocResource(doc, ed.images[1]), pictureBytes("jpeg", 2));
    EXPECT_EQ(ReadDocResource(doc, ed.backgrounds[0]), pictureBytes("jpeg", 3));
    // No picture was stored in row 3 under a plain image address, so that address has no resource.
    EXPECT_FALSE(ReadDocResource(doc, QStringLiteral("http://mirevo.invalid/resources/3.jpg")).has_value());

    // Saving again takes the pictures from the file just written and
    // numbers them the same way.
    const QStringList rows = dumpRows(doc);
    // With doc as the source, the resource addresses already in the editors are read back from the
    // file being replaced.
    const SaveDocumentResult again = save(ed, doc, doc);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(ed.images, (QStringList{"http://mirevo.invalid/resources/1.jpg", "http://mirevo.invalid/resources/2.jpg"}));
    EXPECT_EQ(ed.backgrounds, (QStringList{"http://mirevo.invalid/resources/2003.jpg"}));
    const QStringList rowsAgain = dumpRows(doc);
    EXPECT_EQ(rowsAgain.filter(QStringLiteral("resources|")), rows.filter(QStringLiteral("resources|")));
}

TEST(DocumentPictures, ANewDocumentFromATemplateKeepsTheTemplatesPictures)
{
    ScratchDir dir;
    const QString tmpl = dir.file(QStringLiteral("letter.QWPlate"));
    {
        DocumentWriteData data;
        data.resources = {DocResource{1, pictureBytes("png", 7)}, DocResource{2, pictureBytes("png", 8)}};
        WriteDocumentDatabase(tmpl, data);
    }
    // The editors were served from the template; the new file is elsewhere.
    FakeEditors ed{{QStringLiteral("http://mirevo.invalid/resources/1.png")},
                   {QStringLiteral("http://mirevo.invalid/resources/2002.png")}};
    const QString doc = dir.file(QStringLiteral("new.QWDoc"));
    const SaveDocumentResult r = save(ed, doc, tmpl);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.problems.isEmpty());
    EXPECT_EQ(ReadDocResource(doc, ed.images[0]), pictureBytes("png", 7));
    EXPECT_EQ(ReadDocResource(doc, ed.backgrounds[0]), pictureBytes("png", 8));
}

TEST(DocumentPictures, EachKindOfAddressIsHandledSafely)
{
    ScratchDir dir;
    const QByteArray png = pictureBytes("png", 4);
    const QString registered = registeredFile(dir.file(QStringLiteral("Shot.PNG")), png);
    const QString notPicture = registeredFile(dir.file(QStringLiteral("notes.png")), QByteArray("plain text"));
    const QString gone = registeredFile(dir.file(QStringLiteral("gone.png")), png);
    QFile::remove(dir.file(QStringLiteral("gone.png")));
    const QString unregistered = dir.file(QStringLiteral("private.png"));
    writeFile(unregistered, png);
    // A data URL holding the same PNG bytes.
    const QString dataPng = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());

    // Registered files and PNG data URLs become resource row 1, keeping the file's extension case.
    // Unregistered local files, remote addresses and relative addresses stay unchanged without a
    // problem. Non-picture data, a non-picture or missing file, and a resource address with no
    // picture source are reported as problems; the last is also rewritten to row 0.
    const struct {
        QString address;
        QString expected; // the address after the save
        bool problem;
    } cases[] = {
        {registered, QStringLiteral("http://mirevo.invalid/resources/1.PNG"), false},
        {dataPng, QStringLiteral("http://mirevo.invalid/resources/1.png"), false},
        {QStringLiteral("file:///etc/hostname"), QStringLiteral("file:///etc/hostname"), false},
        {QUrl::fromLocalFile(unregistered).toString(), QUrl::fromLocalFile(unregistered).toString(), false},
        {unregistered, unregistered, false},
        {QStringLiteral("https://example.com/a.png"), QStringLiteral("https://example.com/a.png"), false},
        {QStringLiteral("http://example.com/a.png"), QStringLiteral("http://example.com/a.png"), false},
        {QStringLiteral("pics/relative.png"), QStringLiteral("pics/relative.png"), false},
        {QStringLiteral("data:text/plain,hello"), QStringLiteral("data:text/plain,hello"), true},
        {notPicture, notPicture, true},
        {gone, gone, true},
        {QStringLiteral("http://mirevo.invalid/resources/44.jpg"), QStringLiteral("http://mirevo.invalid/resources/0.jpg"), true},
    };
    // The same target path is reused, so each save replaces the previous case's file.
    for (const auto &c : cases) {
        FakeEditors ed{{c.address}, {}};
        const QString doc = dir.file(QStringLiteral("doc.QWDoc"));
        const SaveDocumentResult r = save(ed, doc, QString());
        ASSERT_TRUE(r.ok) << c.address.left(60).toStdString();
        EXPECT_EQ(ed.images[0], c.expected) << c.address.left(60).toStdString();
        EXPECT_EQ(!r.problems.isEmpty(), c.problem) << c.address.left(60).toStdString();
        SqliteDatabase db(doc, SqliteDatabase::ReadOnly);
        const int rows = db.scalar(QStringLiteral("select count(*) from resources")).toInt();
        // A row is stored only when the address became a resource address other than the row-0
        // one.
        EXPECT_EQ(rows, c.expected.startsWith(QLatin1String("http://mirevo.invalid/resources/")) &&
                                !c.expected.endsWith(QLatin1String("/0.jpg"))
                            ? 1
                            : 0)
            << c.address.left(60).toStdString();
        // Nothing stored is ever empty or not a picture.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from resources where length(data)=0 or data is null")).toInt(), 0);
    }
}

TEST(DocumentPictures, OnePictureUsedTwiceIsStoredOnce)
{
    ScratchDir dir;
    // A file made by TempFileWithExt is taken although it was never registered.
    const QString temp = TempFileWithExt(QStringLiteral(".png"));
    writeFile(temp, pictureBytes("png", 9));
    const QString url = QUrl::fromLocalFile(temp).toString();
    // The same address is used as three images and one background: one row serves the images and a
    // second row the background, as 2002 and the count of 2 show.
    FakeEditors ed{{url, url, url}, {url}};
    const QString doc = dir.file(QStringLiteral("doc.QWDoc"));
    ASSERT_TRUE(save(ed, doc, QString()).ok);
    EXPECT_EQ(ed.images[0], ed.images[2]);
    EXPECT_EQ(ed.images[0], QStringLiteral("http://mirevo.invalid/resources/1.png"));
    EXPECT_EQ(ed.backgrounds[0], QStringLiteral("http://mirevo.invalid/resources/2002.png"));
    SqliteDatabase db(doc, SqliteDatabase::ReadOnly);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from resources")).toInt(), 2);
}

TEST(DocumentPictures, AFailedSaveGivesTheEditorsTheirAddressesBack)
{
    ScratchDir dir;
    const QString a = registeredFile(dir.file(QStringLiteral("a.png")), pictureBytes("png", 1));
    FakeEditors ed{{a}, {}};
    const QString doc = dir.file(QStringLiteral("doc.QWDoc"));
    ASSERT_TRUE(writeFile(doc, QByteArray("old content")));
    QString writtenAddress;
    // The stage hook throws when the save reaches "streams", after the content callback has run
    // with the rewritten addresses.
    const SaveDocumentResult r = save(ed, doc, QString(), [&](SaveDocumentRequest &req) {
        req.options.stageHook = [&](const QString &stage) {
            if (stage == QLatin1String("streams"))
                throw std::runtime_error("disk trouble");
        };
        req.content = [&] {
            writtenAddress = ed.images[0];
            return ed.content();
        };
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.detail, QStringLiteral("disk trouble"));
    // The content was built from the rewritten address, yet the editors get the original back and
    // the old file stays.
    EXPECT_EQ(writtenAddress, QStringLiteral("http://mirevo.invalid/resources/1.png"));
    EXPECT_EQ(ed.images[0], a);
    EXPECT_EQ(fileBytes(doc), QByteArray("old content"));
}

TEST(DocumentPictures, MoreThan1999PicturesAreRefused)
{
    ScratchDir dir;
    FakeEditors ed;
    // Each picture gets its own size from i % 40 and i / 40, so no two are equal and none is
    // merged; 2000 pictures exceed the limit by one.
    for (int i = 0; i < 2000; ++i) {
        // Tiny distinct pictures.
        const QByteArray gif = pictureBytes("png", i, QSize(1 + i % 40, 1 + i / 40));
        ed.images.append(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(gif.toBase64()));
    }
    const QStringList before = ed.images;
    const QString doc = dir.file(QStringLiteral("doc.QWDoc"));
    const SaveDocumentResult r = save(ed, doc, QString());
    // Refused before anything is written: the editors keep their data URLs and no file appears.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.detail, QString::fromLatin1(TooManyPicturesMessage));
    EXPECT_EQ(ed.images, before);
    EXPECT_FALSE(QFileInfo::exists(doc));

    // With 1999 pictures the save succeeds, and the last picture takes row 1999.
    ed.images.removeLast();
    EXPECT_TRUE(save(ed, doc, QString()).ok);
    EXPECT_EQ(ed.images.last(), QStringLiteral("http://mirevo.invalid/resources/1999.png"));
}

TEST(DocumentBinder, AttachedFilesSurviveSaves)
{
    ScratchDir dir;
    const QString doc = dir.file(QStringLiteral("doc.QWDoc"));
    FakeEditors ed{{registeredFile(dir.file(QStringLiteral("p.png")), pictureBytes("png", 5))}, {}};
    ASSERT_TRUE(save(ed, doc, QString()).ok);

    const QString attachment = dir.file(QStringLiteral("notes.txt"));
    writeFile(attachment, QByteArray("my notes"));
    DocBinderStore binder(doc);
    EXPECT_TRUE(binder.list().isEmpty()); // adds the binder columns
    // Attachment rows share the resources table with pictures, yet the picture below still keeps
    // row 1.
    const qint64 id = binder.add(attachment, QDateTime(QDate(2012, 1, 2), QTime(3, 4)));
    binder.setComment(id, QString::fromUtf16(u"\u078B comment"));

    // Saved twice, the second time into a recovery file that gets the
    // attachments of the document file.
    ASSERT_TRUE(save(ed, doc, doc).ok);
    const QString recovery = dir.file(QStringLiteral("Auto saved version of doc.QWDoc"));
    // binderSource names the file whose attachments the recovery copy receives; its pictures also
    // come from doc.
    ASSERT_TRUE(save(ed, recovery, doc, [&](SaveDocumentRequest &r) { r.binderSource = doc; }).ok);
    for (const QString &file : {doc, recovery}) {
        const QList<BinderFile> files = DocBinderStore(file).list(true);
        ASSERT_EQ(files.size(), 1) << file.toStdString();
        EXPECT_EQ(files[0].filename, QStringLiteral("notes.txt"));
        EXPECT_EQ(files[0].comment, QString::fromUtf16(u"\u078B comment"));
        EXPECT_EQ(files[0].sdate, QStringLiteral("2012-01-02T03:04"));
        EXPECT_EQ(files[0].data, QByteArray("my notes"));
    }
    // The pictures keep the first rows.
    EXPECT_EQ(ed.images[0], QStringLiteral("http://mirevo.invalid/resources/1.png"));

    // Removing every attachment leaves the picture rows in place.
    DocBinderStore(doc).removeAll();
    EXPECT_TRUE(DocBinderStore(doc).list().isEmpty());
    EXPECT_EQ(ReadDocResource(doc, ed.images[0]), pictureBytes("png", 5));
}

TEST(DocumentBinder, AFileThatFailsToReadIsNotAttached)
{
    ScratchDir dir;
    const QString doc = dir.file(QStringLiteral("doc.QWDoc"));
    WriteDocumentDatabase(doc, DocumentWriteData{});
    // Opens, then every read fails with an I/O error.
    EXPECT_THROW(DocBinderStore(doc).add(QStringLiteral("/proc/self/mem")), DocFileError);
    // The failed add leaves no row behind.
    EXPECT_TRUE(DocBinderStore(doc).list().isEmpty());
}

TEST(DocumentBinder, AnOlderTableGetsItsColumnsWhenListed)
{
    ScratchDir dir;
    const QString doc = dir.file(QStringLiteral("old.QWDoc"));
    WriteDocumentDatabase(doc, DocumentWriteData{});
    SqliteDatabase db(doc);
    // The writer makes the binder's columns; an older file has none.
    EXPECT_TRUE(db.columnExists(QStringLiteral("resources"), QStringLiteral("comment")));
    db.exec(QStringLiteral("alter table resources drop column comment; alter table resources drop column filename;"));
    EXPECT_FALSE(db.columnExists(QStringLiteral("resources"), QStringLiteral("comment")));
    // The connection is closed first, so the store can change the table; list() then adds the
    // dropped columns back.
    db.close();
    DocBinderStore(doc).list();
    db.open(doc, SqliteDatabase::ReadOnly);
    EXPECT_TRUE(db.columnExists(QStringLiteral("resources"), QStringLiteral("comment")));
    EXPECT_TRUE(db.columnExists(QStringLiteral("resources"), QStringLiteral("filename")));
}
