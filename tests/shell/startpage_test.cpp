#include "common/TestSupport.h"
#include "services/FoundationFixture.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/docdb/DocumentThumbnail.h"
#include "shell/InstallStartPageHooks.h"
#include "shell/StartPageFrames.h"
#include "shell/StartPageSideBar.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirevo;
using mirevo::test::ScratchDir;

namespace {

QByteArray jpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 220, 255));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "JPEG");
    return bytes;
}

// A document file with a title and, when thumb isn't empty, that thumbnail.
void writeDocument(const QString &path, const QString &title, const QByteArray &thumb)
{
    DocumentWriteData data;
    data.content = BlankDocumentContent(false);
    data.content.properties.docTitle = title;
    data.content.properties.author = QStringLiteral("Aminath");
    data.thumbnailJpeg = thumb;
    WriteDocumentDatabase(path, data);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Seen {
    QStringList opened; // "kind path"
    QStringList messages;
    QList<TDocproperties> shown;
    int confirmations = 0;
    bool gone = false;
};

StartPageActions actionsFor(Seen &seen, QStringList openRecovery = {})
{
    StartPageActions a;
    a.open = [&seen](const QString &path, char kind, bool recovered) {
        seen.opened << QString(QChar::fromLatin1(kind)) + (recovered ? QStringLiteral("r ") : QStringLiteral(" ")) + path;
    };
    a.showProperties = [&seen](const TDocproperties &e) { seen.shown << e; };
    a.message = [&seen](const QString &m) { seen.messages << m; };
    a.openRecoveryFiles = [openRecovery] { return openRecovery; };
    a.confirmDeleteAll = [&seen](int) {
        ++seen.confirmations;
        return true;
    };
    a.unsavedFilesGone = [&seen] { seen.gone = true; };
    return a;
}

} // namespace

TEST(StartPage, TemplateCategoriesAreVisibleFoldersWithLongEnoughNames)
{
    ScratchDir dir;
    QDir d(dir.path());
    for (const QString &name : {QStringLiteral("Letters"), QStringLiteral("ab"), QStringLiteral(".hidden"),
                                QStringLiteral("ސިޓީތައް")})
        ASSERT_TRUE(d.mkdir(name));
    writeDocument(dir.file("loose.QWPlate"), QStringLiteral("x"), {});
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QStringList found = TemplateCategories(dir.path());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(found, (QStringList{QStringLiteral("Letters"), QStringLiteral("ސިޓީތައް")}));
}

TEST(StartPage, TemplateThumbnailsMakeButtonsSizedByTheirPictures)
{
    ScratchDir dir;
    writeDocument(dir.file("Formal.QWPlate"), QStringLiteral("A formal letter"), jpeg(QSize(200, 150)));
    writeDocument(dir.file("NoPicture.QWPlate"), QStringLiteral("no thumbnail"), {});
    ASSERT_TRUE(QFile(dir.file("junk.QWPlate")).open(QIODevice::WriteOnly));
    Seen seen;
    Tqwhost_blanktype frame(Tqwhost_blanktype::TemplateMode, dir.path() + u'/', actionsFor(seen));
    frame.resize(600, 400);
    frame.Refresh();
    ASSERT_EQ(frame.buttonCount(), 1);
    EXPECT_EQ(frame.entries().size(), 3);
    QToolButton *b = frame.buttons().first();
    EXPECT_EQ(b->size(), QSize(226, 190));
    EXPECT_EQ(b->text(), QStringLiteral("Formal"));
    // The frame's corners are drawn in light blue.
    const QImage glyph = b->icon().pixmap(b->iconSize()).toImage();
    EXPECT_EQ(glyph.pixel(0, 0), qRgb(166, 203, 240));
    EXPECT_EQ(glyph.pixel(199, 75), qRgb(192, 192, 192));

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(b, &enter);
    ASSERT_EQ(seen.shown.size(), 1);
    EXPECT_EQ(seen.shown[0].title, QStringLiteral("A formal letter"));
    EXPECT_EQ(seen.shown[0].author, QStringLiteral("Aminath"));
    b->click();
    EXPECT_EQ(seen.opened, QStringList{QStringLiteral("f ") + dir.file("Formal.QWPlate")});
}

TEST(StartPage, OpeningAnotherSectionClearsTheDocumentProperties)
{
    // written while the shipped data folder is still in place
    ScratchDir made;
    writeDocument(made.file("Formal.QWPlate"), QStringLiteral("A formal letter"), jpeg(QSize(120, 90)));
    mirevo::test::FoundationFolders folders;
    ASSERT_TRUE(SetUpAppFolders());
    ASSERT_TRUE(QDir().mkpath(CommonDocsFolder + QStringLiteral("Letters")));
    ASSERT_TRUE(QFile::copy(made.file("Formal.QWPlate"), CommonDocsFolder + QStringLiteral("Letters/Formal.QWPlate")));
    StartupHooks hooks;
    InstallStartPageHooks(hooks);
    TQWHost host(hooks);
    host.RunLoader();
    StartPageSideBar *bar = startPageSideBar(host.startPageSideBar());
    ASSERT_NE(bar, nullptr);

    for (const QString &section : {QStringLiteral("Recent Files"), QStringLiteral("Browse Disks")}) {
        SCOPED_TRACE(section.toStdString());
        ASSERT_TRUE(bar->openItem(QStringLiteral("Letters")));
        auto *frame = bar->currentWidget()->findChild<Tqwhost_blanktype *>();
        if (!frame)
            frame = qobject_cast<Tqwhost_blanktype *>(bar->currentWidget());
        ASSERT_NE(frame, nullptr);
        frame->Refresh();  // the window is never shown here
        ASSERT_EQ(frame->buttonCount(), 1);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(frame->buttons().first(), &enter);
        auto *panel = host.startPage()->findChild<DocPropertiesPanel *>();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->titletxt->text(), QStringLiteral("A formal letter"));

        ASSERT_TRUE(bar->openItem(section));
        for (QLabel *field : {panel->titletxt, panel->summarytxt, panel->versiontxt, panel->authortxt,
                              panel->createdatetxt, panel->accesseddatetxt, panel->filepathtxt})
            EXPECT_EQ(field->text(), QString()) << field->objectName().toStdString();
    }
}

TEST(StartPage, RecentDocumentsSkipFilesThatAreGoneAndReflow)
{
    ScratchDir dir;
    for (const char *name : {"one.QWDoc", "two.QWDoc", "three.QWDoc"})
        writeDocument(dir.file(name), QString::fromLatin1(name), jpeg(QSize(100, 140)));
    Seen seen;
    Tqwhost_blanktype frame(Tqwhost_blanktype::RecentMode, QString(), actionsFor(seen));
    int told = -1;
    frame.listedButtons = [&](int n) { told = n; };
    frame.recentFiles = [&] {
        return QList<QPair<QString, QDateTime>>{{dir.file("one.QWDoc"), {}},
                                               {dir.file("gone.QWDoc"), {}},
                                               {dir.file("two.QWDoc"), {}},
                                               {dir.file("three.QWDoc"), {}}};
    };
    frame.resize(300, 400);
    frame.show();
    frame.Refresh();
    EXPECT_EQ(told, 3);
    ASSERT_EQ(frame.buttonCount(), 3);
    EXPECT_EQ(frame.buttons()[0]->text(), QStringLiteral("one")); // oldest first
    // 126 px per button: two fit in a row of 300, the third starts a new row.
    const int row0 = frame.buttons()[0]->y();
    EXPECT_EQ(frame.buttons()[1]->y(), row0);
    EXPECT_GT(frame.buttons()[2]->y(), row0);
    frame.resize(500, 400);
    QTest::qWait(10);
    EXPECT_EQ(frame.buttons()[2]->y(), row0);
    frame.buttons()[1]->click();
    EXPECT_EQ(seen.opened, QStringList{QStringLiteral("e ") + dir.file("two.QWDoc")});
}

TEST(StartPage, GarbageThumbnailGivesAPlaceholderQuickly)
{
    ScratchDir dir;
    QByteArray garbage(10 * 1024 * 1024, '\xFF');
    garbage.replace(0, 4, "\xFF\xD8\xFF\xE0");
    writeDocument(dir.file("big.QWPlate"), QStringLiteral("big"), garbage);
    writeDocument(dir.file("bad.QWPlate"), QStringLiteral("bad"), QByteArray("not a picture at all"));
    Seen seen;
    Tqwhost_blanktype frame(Tqwhost_blanktype::TemplateMode, dir.path() + u'/', actionsFor(seen));
    frame.Refresh();
    ASSERT_EQ(frame.buttonCount(), 2);
    for (QToolButton *b : frame.buttons())
        EXPECT_EQ(b->iconSize(), PlaceholderThumbnail().size());
}

TEST(StartPage, DiskBrowserOpensWhatItCanAndSaysWhyNot)
{
    ScratchDir dir;
    writeDocument(dir.file("doc.QWDoc"), QStringLiteral("doc"), {});
    ASSERT_TRUE(QFile(dir.file("x.docx")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(dir.file("x.xyz")).open(QIODevice::WriteOnly));
    {
        QFile bad(dir.file("bad.QWDoc"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("just some text, not a document\n");
    }
    const QByteArray badBytes = readAll(dir.file("bad.QWDoc"));
    Seen seen;
    Tqwhost_disktype disk(dir.path(), actionsFor(seen));
    const struct {
        QString path;
        QString opened, message;
    } rows[] = {
        {dir.file("doc.QWDoc"), QStringLiteral("e ") + dir.file("doc.QWDoc"), {}},
        {dir.file("x.docx"), QStringLiteral("i ") + dir.file("x.docx"), {}},
        {dir.file("x.xyz"), {}, QStringLiteral("Unsupported file type")},
        {QStringLiteral("/nope/x.QWDoc"), {}, QStringLiteral("Can't find it")},
    };
    for (const auto &r : rows) {
        seen.opened.clear();
        seen.messages.clear();
        disk.filenametxt->setText(r.path);
        disk.fileopenbtnClick();
        EXPECT_EQ(seen.opened, r.opened.isEmpty() ? QStringList{} : QStringList{r.opened}) << qPrintable(r.path);
        EXPECT_EQ(seen.messages, r.message.isEmpty() ? QStringList{} : QStringList{r.message}) << qPrintable(r.path);
    }
    // Enter on a folder shows it and empties the field; on nothing, says so.
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    disk.filenametxt->setText(dir.file("sub"));
    QTest::keyClick(disk.filenametxt, Qt::Key_Return);
    EXPECT_EQ(disk.currentFolder(), dir.file("sub"));
    seen.messages.clear();
    disk.filenametxt->setText(dir.file("nothing-here"));
    QTest::keyClick(disk.filenametxt, Qt::Key_Return);
    EXPECT_EQ(seen.messages, QStringList{QStringLiteral("Can't find it")});

    // Previewing a text file named .QWDoc: "Corrupt file", and the file is untouched.
    seen.messages.clear();
    disk.showFolder(dir.path());
    const QModelIndex bad = disk.fileModel->index(dir.file("bad.QWDoc"));
    disk.filelist->setCurrentIndex(bad);
    EXPECT_EQ(seen.messages, QStringList{QStringLiteral("Corrupt file")});
    EXPECT_EQ(readAll(dir.file("bad.QWDoc")), badBytes);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("bad.QWDoc*")}, QDir::Files),
              QStringList{QStringLiteral("bad.QWDoc")});
}

TEST(StartPage, FavouriteFoldersAreKeptNewestFirst)
{
    ScratchDir docs, a, b;
    Seen seen;
    {
        Tqwhost_disktype disk(docs.path(), actionsFor(seen));
        EXPECT_EQ(disk.filetypecmb->count(), 10);
        disk.showFolder(a.path());
        disk.favouritebtnClick();
        disk.showFolder(b.path());
        EXPECT_EQ(disk.favouritebtn->text(), QStringLiteral("Add to Favourites"));
        disk.favouritebtnClick();
        EXPECT_EQ(readAll(docs.file("favfolders.txt")), (b.path() + u'\n' + a.path() + u'\n').toUtf8());
    }
    Tqwhost_disktype disk(docs.path(), actionsFor(seen));
    EXPECT_EQ(disk.favourites(), (QStringList{b.path(), a.path()}));
    disk.showFolder(a.path());
    EXPECT_EQ(disk.favouritebtn->text(), QStringLiteral("Delete Path"));
    disk.favouritebtnClick();
    EXPECT_EQ(readAll(docs.file("favfolders.txt")), (b.path() + u'\n').toUtf8());
}

TEST(StartPage, UnsavedFilesDeleteAllSparesOpenDocuments)
{
    ScratchDir rec;
    writeDocument(rec.file("Report-1a2b.QWDoc"), QStringLiteral("open one"), jpeg(QSize(60, 80)));
    writeDocument(rec.file("Unsaved file 1 from 1 Dec 2026.QWDoc"), QStringLiteral("other"), jpeg(QSize(60, 80)));
    {
        QFile list(rec.file("ADRList.tmd"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("\xFF\xFE");
    }
    EXPECT_TRUE(HasUnsavedFiles(rec.path()));
    Seen seen;
    Tqwhost_adrtype frame(rec.path(), actionsFor(seen, {rec.file("Report-1a2b.QWDoc")}));
    frame.Refresh();
    EXPECT_EQ(frame.buttonCount(), 2);
    frame.openallbtn->click();
    EXPECT_EQ(seen.opened.size(), 2);
    EXPECT_TRUE(seen.opened[0].startsWith(QStringLiteral("fr ")));
    frame.deleteallbtn->click();
    EXPECT_EQ(seen.confirmations, 1);
    EXPECT_TRUE(QFileInfo::exists(rec.file("Report-1a2b.QWDoc")));
    EXPECT_FALSE(QFileInfo::exists(rec.file("Unsaved file 1 from 1 Dec 2026.QWDoc")));
    EXPECT_TRUE(QFileInfo::exists(rec.file("ADRList.tmd")));
    EXPECT_EQ(frame.buttonCount(), 1);
    EXPECT_FALSE(seen.gone);
}

TEST(StartPage, StrayFilesDontMakeAnUnsavedFilesItem)
{
    ScratchDir rec;
    EXPECT_FALSE(HasUnsavedFiles(rec.path()));
    ASSERT_TRUE(QFile(rec.file("ADRList.tmd")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(rec.file("notes.txt")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(rec.path()).mkdir(QStringLiteral("folder.QWDoc")));
    EXPECT_FALSE(HasUnsavedFiles(rec.path()));
    Seen seen;
    Tqwhost_adrtype frame(rec.path(), actionsFor(seen));
    frame.Refresh();
    EXPECT_TRUE(seen.gone);
}
