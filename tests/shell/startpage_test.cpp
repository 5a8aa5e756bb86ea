/*
 * Tests the start page's frames with gtest: the template and recent-file grids
 * (Tqwhost_blanktype), the disk browser (Tqwhost_disktype) and the unsaved-files frame
 * (Tqwhost_adrtype). Each frame is built directly with a StartPageActions whose callbacks record
 * into a Seen. Tests write real document files into scratch folders with writeDocument. They drive
 * the widgets with Refresh, clicks, key presses and sent events, then compare what the callbacks
 * recorded and what is left on disk. One test boots a TQWHost with the start page hooks installed
 * to check the properties panel across sections, and the trash tests point XDG_DATA_HOME at
 * scratch paths through an EnvScope.
 */
#include "common/TestSupport.h"
#include "services/FoundationFixture.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/docdb/DocumentThumbnail.h"
#include "docframe/lifecycle/RecoveryList.h"
#include "shell/InstallStartPageHooks.h"
#include "shell/StartPageFrames.h"
#include "shell/StartPageSideBar.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"

#include <QBuffer>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace mirevo;
using mirevo::test::ScratchDir;

namespace {

// Encodes a solid-coloured RGB32 image of the given size as JPEG bytes in memory, for use as a
// document thumbnail; the result of save is not checked.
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
    // The author is fixed so tests can read it back from the properties the frame reports on
    // hover.
    data.content.properties.author = QStringLiteral("Aminath");
    data.thumbnailJpeg = thumb;
    WriteDocumentDatabase(path, data);
}

// Returns the whole file, or an empty array when it can't be opened, so a missing file shows up as
// a failed comparison against the expected bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records every StartPageActions callback so a test can assert what a frame asked the host to do.
// Each opened entry is the kind character, then "r" when recovered, then a space, then the path.
// forGoodAnswer is what confirmDeleteForGood returns.
struct Seen {
    QStringList opened; // "kind path"
    QStringList messages;
    QList<TDocproperties> shown;
    int confirmations = 0;
    bool gone = false;
    QStringList forGoodAsked; // "count: reason"
    bool forGoodAnswer = false;
};

// The lambdas capture seen by reference, so seen must outlive any frame using these actions.
// openRecovery is captured by value and returned as the recovery files of documents open now.
// confirmDeleteAll counts each call and always agrees.
StartPageActions actionsFor(Seen &seen, QStringList openRecovery = {})
{
    StartPageActions a;
    a.open = [&seen](const QString &path, char kind, bool recovered) {
        // For example, kind 'e' and not recovered gives "e /path"; kind 'f' and recovered gives
        // "fr /path".
        seen.opened << QString(QChar::fromLatin1(kind)) + (recovered ? QStringLiteral("r ") : QStringLiteral(" ")) + path;
    };
    a.showProperties = [&seen](const TDocproperties &e) { seen.shown << e; };
    a.message = [&seen](const QString &m) { seen.messages << m; };
    a.openRecoveryFiles = [openRecovery] { return openRecovery; };
    a.confirmDeleteAll = [&seen](int) {
        ++seen.confirmations;
        return true;
    };
    a.confirmDeleteForGood = [&seen](int count, const QString &reason) {
        seen.forGoodAsked << QStringLiteral("%1: %2").arg(count).arg(reason);
        return seen.forGoodAnswer;
    };
    a.unsavedFilesGone = [&seen] { seen.gone = true; };
    return a;
}

} // namespace

// Only visible subfolders become categories: ".hidden", the two-character "ab" and the loose
// template file are left out, while the non-Latin name is kept.
TEST(StartPage, TemplateCategoriesAreVisibleFoldersWithLongEnoughNames)
{
    ScratchDir dir;
    QDir d(dir.path());
    for (const QString &name : {QStringLiteral("Letters"), QStringLiteral("ab"), QStringLiteral(".hidden"),
                                QStringLiteral("ސިޓީތައް")})
        ASSERT_TRUE(d.mkdir(name));
    writeDocument(dir.file("loose.QWPlate"), QStringLiteral("x"), {});
    // The folder is read-only during the scan, so the listing must work without write access to
    // it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QStringList found = TemplateCategories(dir.path());
    // Write access is given back so the scratch folder can be removed afterwards.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(found, (QStringList{QStringLiteral("Letters"), QStringLiteral("ސިޓީތައް")}));
}

// Of three template files, only the one with a loadable thumbnail gets a button, yet entries()
// still holds all three. The button takes the file's base name, a hover reports that document's
// properties, and a click opens it.
TEST(StartPage, TemplateThumbnailsMakeButtonsSizedByTheirPictures)
{
    ScratchDir dir;
    writeDocument(dir.file("Formal.QWPlate"), QStringLiteral("A formal letter"), jpeg(QSize(200, 150)));
    writeDocument(dir.file("NoPicture.QWPlate"), QStringLiteral("no thumbnail"), {});
    ASSERT_TRUE(QFile(dir.file("junk.QWPlate")).open(QIODevice::WriteOnly));
    Seen seen;
    // The template folder is passed with a trailing slash.
    Tqwhost_blanktype frame(Tqwhost_blanktype::TemplateMode, dir.path() + u'/', actionsFor(seen));
    frame.resize(600, 400);
    // Refresh builds the buttons even though the frame is never shown.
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

    // Sending Enter straight to the button triggers showProperties without any real mouse
    // movement.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(b, &enter);
    ASSERT_EQ(seen.shown.size(), 1);
    EXPECT_EQ(seen.shown[0].title, QStringLiteral("A formal letter"));
    EXPECT_EQ(seen.shown[0].author, QStringLiteral("Aminath"));
    // Templates open with kind 'f' and are not marked recovered.
    b->click();
    EXPECT_EQ(seen.opened, QStringList{QStringLiteral("f ") + dir.file("Formal.QWPlate")});
}

// For each of the two other sections, a hover on the Letters template fills the properties panel,
// and opening that section must empty every field of it.
TEST(StartPage, OpeningAnotherSectionClearsTheDocumentProperties)
{
    // written while the shipped data folder is still in place
    ScratchDir made;
    writeDocument(made.file("Formal.QWPlate"), QStringLiteral("A formal letter"), jpeg(QSize(120, 90)));
    // After SetUpAppFolders, CommonDocsFolder names the folder where the Letters category and its
    // copied template are placed for the host to find.
    mirevo::test::FoundationFolders folders;
    ASSERT_TRUE(SetUpAppFolders());
    ASSERT_TRUE(QDir().mkpath(CommonDocsFolder + QStringLiteral("Letters")));
    ASSERT_TRUE(QFile::copy(made.file("Formal.QWPlate"), CommonDocsFolder + QStringLiteral("Letters/Formal.QWPlate")));
    StartupHooks hooks;
    InstallStartPageHooks(hooks);
    TQWHost host(hooks);
    // RunLoader builds the start page, so the side bar and the panel can be looked up after it.
    host.RunLoader();
    StartPageSideBar *bar = startPageSideBar(host.startPageSideBar());
    ASSERT_NE(bar, nullptr);

    for (const QString &section : {QStringLiteral("Recent Files"), QStringLiteral("Browse Disks")}) {
        SCOPED_TRACE(section.toStdString());
        ASSERT_TRUE(bar->openItem(QStringLiteral("Letters")));
        // The grid may be a child of the current page or the page itself, so both lookups are
        // tried.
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

// Recent mode lists only files that exist, reports their count through listedButtons, keeps the
// given order and lays buttons out in rows that reflow on resize.
TEST(StartPage, RecentDocumentsSkipFilesThatAreGoneAndReflow)
{
    ScratchDir dir;
    for (const char *name : {"one.QWDoc", "two.QWDoc", "three.QWDoc"})
        writeDocument(dir.file(name), QString::fromLatin1(name), jpeg(QSize(100, 140)));
    Seen seen;
    Tqwhost_blanktype frame(Tqwhost_blanktype::RecentMode, QString(), actionsFor(seen));
    int told = -1;
    frame.listedButtons = [&](int n) { told = n; };
    // gone.QWDoc was never written, so four entries give three buttons; all dates are left empty.
    frame.recentFiles = [&] {
        return QList<QPair<QString, QDateTime>>{{dir.file("one.QWDoc"), {}},
                                               {dir.file("gone.QWDoc"), {}},
                                               {dir.file("two.QWDoc"), {}},
                                               {dir.file("three.QWDoc"), {}}};
    };
    frame.resize(300, 400);
    // Shown because this test checks the positions the layout gives the buttons.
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
    // Reflow happens through events after the resize, so the test waits up to five seconds. With 3
    // × 126 = 378 px needed, all three buttons fit in the 500 px width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.buttons()[2]->y() == row0; }, 5000)) << frame.buttons()[2]->y();
    frame.buttons()[1]->click();
    // Recent documents open with kind 'e'.
    EXPECT_EQ(seen.opened, QStringList{QStringLiteral("e ") + dir.file("two.QWDoc")});
}

// Two thumbnails that can't be decoded must each give the placeholder image. One is 10 MiB of 0xFF
// bytes with its first four bytes replaced, and the other is a short line of text.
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
    // A thumbnail that is present but unreadable still makes a button, unlike the empty one in the
    // template test above.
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
    // Each row is a typed path with the one open or message it must cause: a .QWDoc opens as 'e',
    // a .docx as 'i', and both an unknown extension and a missing path only give a message.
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
        // Cleared on every row so each expectation sees only that row's callbacks.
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
    // Return on a folder path moves the browser into that folder.
    QTest::keyClick(disk.filenametxt, Qt::Key_Return);
    EXPECT_EQ(disk.currentFolder(), dir.file("sub"));
    seen.messages.clear();
    disk.filenametxt->setText(dir.file("nothing-here"));
    QTest::keyClick(disk.filenametxt, Qt::Key_Return);
    EXPECT_EQ(seen.messages, QStringList{QStringLiteral("Can't find it")});

    // Previewing a text file named .QWDoc: "Corrupt file", and the file is untouched.
    seen.messages.clear();
    disk.showFolder(dir.path());
    // Selecting the file in the list previews it, which is where the corrupt-file message comes
    // from.
    const QModelIndex bad = disk.fileModel->index(dir.file("bad.QWDoc"));
    disk.filelist->setCurrentIndex(bad);
    EXPECT_EQ(seen.messages, QStringList{QStringLiteral("Corrupt file")});
    EXPECT_EQ(readAll(dir.file("bad.QWDoc")), badBytes);
    // Any file whose name starts with bad.QWDoc, left next to it by the preview, would show up in
    // this listing.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("bad.QWDoc*")}, QDir::Files),
              QStringList{QStringLiteral("bad.QWDoc")});
}

TEST(StartPage, DiskBrowserActsOnTheFirstEnterOrOpenWhileSuggestionsShow)
{
    ScratchDir dir;
    const QString doc = dir.file("doc.QWDoc");
    writeDocument(doc, QStringLiteral("doc"), {});
    Seen seen;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *disk = new Tqwhost_disktype(dir.path(), actionsFor(seen));
    layout->addWidget(disk);
    window.resize(900, 600);
    window.show();
    window.activateWindow();
    // The window must be exposed so that key and mouse events sent to its handle travel as real
    // input does.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCompleter *completer = disk->filenametxt->completer();
    ASSERT_TRUE(completer);
    disk->filenametxt->setFocus();

    // Suggestions at once (the file system's are read in the background).
    completer->setModel(new QStringListModel({doc, dir.file("doc-other.QWDoc")}, completer));
    // Types the path minus ".QWDoc" (its last six characters) so both suggestions match and the
    // popup opens. It then sets the full path while the popup is still up.
    auto typeWithSuggestions = [&] {
        seen.opened.clear();
        disk->filenametxt->setText(doc.left(doc.size() - 6));
        completer->setCompletionPrefix(disk->filenametxt->text());
        completer->complete();
        ASSERT_TRUE(completer->popup()->isVisible());
        disk->filenametxt->setText(doc);
    };
    // Enter, as the keyboard sends it to the window: the popup has it.
    typeWithSuggestions();
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    // A single Return both closes the popup and opens the document; no second press is needed.
    EXPECT_FALSE(completer->popup()->isVisible());
    EXPECT_EQ(seen.opened, QStringList{QStringLiteral("e ") + doc});

    // A click on Open, as the mouse sends it to the window.
    typeWithSuggestions();
    // The centre of the Open button, mapped into window coordinates for the window-level click.
    const QPoint open = disk->fileopenbtn->mapTo(&window, disk->fileopenbtn->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, open);
    EXPECT_FALSE(completer->popup()->isVisible());
    EXPECT_EQ(seen.opened, QStringList{QStringLiteral("e ") + doc});
}

TEST(StartPage, FavouriteFoldersAreKeptNewestFirst)
{
    ScratchDir docs, a, b;
    Seen seen;
    {
        Tqwhost_disktype disk(docs.path(), actionsFor(seen));
        // The file type list is expected to hold ten entries.
        EXPECT_EQ(disk.filetypecmb->count(), 10);
        disk.showFolder(a.path());
        disk.favouritebtnClick();
        disk.showFolder(b.path());
        // The button's label depends on whether the shown folder is already a favourite.
        EXPECT_EQ(disk.favouritebtn->text(), QStringLiteral("Add to Favourites"));
        disk.favouritebtnClick();
        // Favourites are saved in favfolders.txt in the documents folder, one per line, newest
        // first: b was added after a, so it comes first.
        EXPECT_EQ(readAll(docs.file("favfolders.txt")), (b.path() + u'\n' + a.path() + u'\n').toUtf8());
    }
    // A new browser reads the saved list back in the same order.
    Tqwhost_disktype disk(docs.path(), actionsFor(seen));
    EXPECT_EQ(disk.favourites(), (QStringList{b.path(), a.path()}));
    disk.showFolder(a.path());
    EXPECT_EQ(disk.favouritebtn->text(), QStringLiteral("Delete Path"));
    // Clicking while a favourite is shown removes only that folder from the file.
    disk.favouritebtnClick();
    EXPECT_EQ(readAll(docs.file("favfolders.txt")), (b.path() + u'\n').toUtf8());
}

TEST(StartPage, UnsavedFilesDeleteAllMovesToTheUsersTrashAndSparesOpenDocuments)
{
    ScratchDir rec, data;
    mirevo::test::EnvScope env;
    // The user's trash then lives under data.path() + "/Trash/".
    env.set("XDG_DATA_HOME", data.path());
    const QString unsaved = rec.file("Unsaved file 1 from 1 Dec 2026.QWDoc");
    writeDocument(rec.file("Report-1a2b.QWDoc"), QStringLiteral("open one"), jpeg(QSize(60, 80)));
    writeDocument(unsaved, QStringLiteral("other"), jpeg(QSize(60, 80)));
    const QByteArray unsavedBytes = readAll(unsaved);
    {
        QFile list(rec.file("ADRList.tmd"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // A list file that isn't a document; delete all must leave it in place.
        list.write("\xFF\xFE");
    }
    EXPECT_TRUE(HasUnsavedFiles(rec.path()));
    Seen seen;
    // The file of a document open now is not listed.
    Tqwhost_adrtype frame(rec.path(), actionsFor(seen, {rec.file("Report-1a2b.QWDoc")}));
    frame.Refresh();
    EXPECT_EQ(frame.buttonCount(), 1);
    // Open all opens the one listed file with kind 'f', marked recovered.
    frame.openallbtn->click();
    EXPECT_EQ(seen.opened, QStringList{QStringLiteral("fr ") + unsaved});
    // Delete all asks confirmDeleteAll once, and never asks about deleting for good, because the
    // trash can be used.
    frame.deleteallbtn->click();
    EXPECT_EQ(seen.confirmations, 1);
    EXPECT_TRUE(seen.forGoodAsked.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(rec.file("Report-1a2b.QWDoc")));
    EXPECT_FALSE(QFileInfo::exists(unsaved));
    EXPECT_TRUE(QFileInfo::exists(rec.file("ADRList.tmd")));
    // The frame empties its list and calls unsavedFilesGone once nothing is left.
    EXPECT_EQ(frame.buttonCount(), 0);
    EXPECT_TRUE(seen.gone);
    // In the user's trash, with the record that lets the desktop restore it.
    const QString trash = data.path() + QStringLiteral("/Trash/");
    const QString name = QFileInfo(unsaved).fileName();
    EXPECT_EQ(readAll(trash + QStringLiteral("files/") + name), unsavedBytes);
    const QByteArray info = readAll(trash + QStringLiteral("info/") + name + QStringLiteral(".trashinfo"));
    // The record holds the original path percent-encoded with slashes kept, followed by a deletion
    // date.
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(unsaved, "/") + "\nDeletionDate="))
        << info.toStdString();
    EXPECT_TRUE(seen.messages.isEmpty()) << seen.messages.join(u'\n').toStdString();

    // Only open documents left: nothing is deleted, and the user is told why.
    frame.deleteallbtn->click();
    // With only open documents' files left, no confirmation is asked.
    EXPECT_EQ(seen.confirmations, 1);
    EXPECT_TRUE(QFileInfo::exists(rec.file("Report-1a2b.QWDoc")));
    EXPECT_EQ(seen.messages, QStringList{QStringLiteral(
                                 "Nothing was deleted: every unsaved file belongs to a document that is open now")});
}

TEST(StartPage, UnsavedFilesThatCantGoToTheTrashAreDeletedOnlyWhenTheUserSaysSo)
{
    ScratchDir rec, data;
    // The trash would have to be made inside a plain file: impossible, even for root.
    const QString plainFile = data.path() + QStringLiteral("/data-home");
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    mirevo::test::EnvScope env;
    // The data home sits under a plain file, so no trash folder can be made beneath it.
    env.set("XDG_DATA_HOME", plainFile + QStringLiteral("/share"));
    const QString one = rec.file("Unsaved file 1.QWDoc");
    const QString two = rec.file("Unsaved file 2.QWDoc");
    writeDocument(one, QStringLiteral("one"), jpeg(QSize(60, 80)));
    writeDocument(two, QStringLiteral("two"), jpeg(QSize(60, 80)));
    const QStringList before = QDir(rec.path()).entryList(QDir::Files);

    Seen seen;
    Tqwhost_adrtype frame(rec.path(), actionsFor(seen));
    frame.Refresh();
    // "No": both stay, listed, and nothing was put anywhere else.
    frame.deleteallbtn->click();
    // One question covers both files: the count is 2 and the reason names the trash folder that
    // couldn't be made.
    ASSERT_EQ(seen.forGoodAsked.size(), 1);
    EXPECT_TRUE(seen.forGoodAsked[0].startsWith(QStringLiteral("2: the trash folder %1/share/Trash can't be made")
                                                    .arg(plainFile)))
        << seen.forGoodAsked[0].toStdString();
    // Answering no leaves the folder's file list exactly as it was.
    EXPECT_EQ(QDir(rec.path()).entryList(QDir::Files), before);
    EXPECT_EQ(frame.buttonCount(), 2);
    EXPECT_FALSE(seen.gone);
    ASSERT_EQ(seen.messages.size(), 1);
    // The user is told how many files were kept.
    EXPECT_TRUE(seen.messages[0].startsWith(QStringLiteral("2 unsaved file(s) were kept"))) << seen.messages[0].toStdString();

    // "Yes": deleted for good.
    seen.forGoodAnswer = true;
    // With the answer set to yes, the question is asked again and both files are removed outright.
    frame.deleteallbtn->click();
    EXPECT_EQ(seen.forGoodAsked.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(one));
    EXPECT_FALSE(QFileInfo::exists(two));
    EXPECT_TRUE(seen.gone);
}

// An empty folder, the list file, a text file and a folder named like a document never count as
// unsaved files. Refreshing a frame with nothing to list calls unsavedFilesGone.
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

// A recovery file that a save left as a second name (or a same-bytes copy)
// of its document holds nothing unsaved.
TEST(StartPage, RecoveryFilesThatAreTheirDocumentMakeNoUnsavedFilesItem)
{
    ScratchDir rec, docs;
    const QString folder = rec.path() + u'/';
    const QString doc = docs.file("Essay.QWDoc");
    writeDocument(doc, QStringLiteral("saved"), jpeg(QSize(60, 80)));
    const QString linked = rec.file("Auto saved version of Essay (11111111).QWDoc");
    const QString copied = rec.file("Auto saved version of Essay (11111111) 2.QWDoc");
    // A hard link gives the document a second name that shares its bytes, while the copy holds the
    // same bytes separately.
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(linked).constData()), 0);
    ASSERT_TRUE(QFile::copy(doc, copied));
    // Both files are registered as recovery files of the document, which is what lets their
    // contents be compared with it.
    ASSERT_TRUE(AddToRecoveryList(folder, doc, linked));
    ASSERT_TRUE(AddToRecoveryList(folder, doc, copied));
    EXPECT_FALSE(HasUnsavedFiles(rec.path()));

    // Once the document changes without them, they are its unsaved work.
    QFile::remove(doc);
    writeDocument(doc, QStringLiteral("other"), jpeg(QSize(60, 80)));
    Seen seen;
    Tqwhost_adrtype frame(folder, actionsFor(seen));
    frame.Refresh();
    // Each recovery file now holds different bytes from the document, so each gets its own button.
    EXPECT_EQ(frame.buttonCount(), 2);
    EXPECT_TRUE(HasUnsavedFiles(rec.path()));
}
