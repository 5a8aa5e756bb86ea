// The file binder of the File page and the recovery options of a recovered
// document, driven through their widgets on documents the tests save.
#include "LifecycleTestSupport.h"

#include "docframe/DocNamespaceProvider.h"
#include "docframe/binder/Tqwfile_embed.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/DocBinderStore.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "engine/view/HtmlView.h"
#include "docframe/lifecycle/FileSizeText.h"
#include "docframe/lifecycle/RecoveryList.h"
#include "docframe/lifecycle/RecoveryOptionsBar.h"
#include "services/SqliteDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Returns the path so the call can sit inside a list of chosen files. A failed open marks the test
// failed but does not stop it.
QString makeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(bytes);
    return path;
}

// Streams the file through the hash instead of reading it whole, which matters for the 200 MiB
// file below. An unreadable file gives an empty array, which never equals a real digest.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

// In these tests rectype 3 counts the binder's attached files and rectype 1 counts the document's
// pictures.
int rowsOfType(const QString &doc, int rectype)
{
    SqliteDatabase db(doc, SqliteDatabase::ReadOnly);
    return db.scalar(QStringLiteral("select count(*) from resources where rectype=%1").arg(rectype)).toInt();
}

// A saved document open in a frame, its binder on the File page, and the
// binder's dialogs answered by the test.
struct BinderDoc {
    // Members are built in declaration order. The folders must exist before path, which writes
    // into them, and before the frame, so the frame sees the test's own folders.
    Folders folders;
    ScratchDir files;
    QString path = writeDocument(folders.doc(QStringLiteral("Binder.QWDoc")));
    Frame fr;
    Tqwfile_embed *binder = nullptr;
    QStringList toAdd;            // what the open dialog "chooses"
    QString saveTarget;           // what the save dialog "chooses"
    QStringList saveProposals;

    // With saved false the frame opens a template instead, so it has no document path. The binder
    // is fetched only after the File page is shown.
    explicit BinderDoc(bool saved = true)
    {
        if (saved) {
            EXPECT_TRUE(fr.open(path, 'e'));
        } else {
            const QString plate = writeDocument(folders.doc(QStringLiteral("Plain.QWPlate")));
            EXPECT_TRUE(fr.open(plate, 'f'));
        }
        fr.frame.ShowPage(TQWDocFrm::PageFile);
        binder = qobject_cast<Tqwfile_embed *>(fr.frame.BinderFrame());
        EXPECT_NE(binder, nullptr);
        // Both dialogs are replaced. Adding "chooses" toAdd, and saving out "chooses" saveTarget
        // and records each proposed path for later checks.
        binder->SetOpenFilesDialog([this](const QString &) { return toAdd; });
        binder->SetSaveFileDialog([this](const QString &proposed) {
            saveProposals << proposed;
            return saveTarget;
        });
    }
    QTableWidget &grid() const { return *binder->binderfiles; }
    // A missing item reads as an empty string, so the empty placeholder row gives "" for every
    // column.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = grid().item(row, column);
        return item ? item->text() : QString();
    }
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < grid().rowCount(); ++r)
            out << cell(r, Tqwfile_embed::NameColumn);
        return out;
    }
    void add(const QStringList &chosen)
    {
        toAdd = chosen;
        binder->addembed->click();
    }
    // Gives -1 when no row has that name.
    int rowNamed(const QString &name) const { return int(names().indexOf(name)); }
    // Checks only the newest message, so an earlier matching message does not count.
    bool saidLast(const QString &text) const { return !fr.lines.isEmpty() && fr.lines.last() == TQWDocFrm::MessageLine(text); }
};

} // namespace

// The placeholder row disappears once there are files: four files give four rows, not five.
TEST(FileBinder, AddsFilesAndListsTheirNamesDatesAndComments)
{
    BinderDoc d;
    ASSERT_NE(d.binder, nullptr);
    // Before anything is added: the header and one empty row.
    EXPECT_EQ(d.grid().rowCount(), 1);
    EXPECT_EQ(d.grid().horizontalHeaderItem(0)->text(), QStringLiteral("File Name"));
    EXPECT_EQ(d.grid().horizontalHeaderItem(1)->text(), QStringLiteral("Date"));
    EXPECT_EQ(d.grid().horizontalHeaderItem(2)->text(), QStringLiteral("Comment"));
    EXPECT_TRUE(d.grid().isColumnHidden(Tqwfile_embed::ResidColumn));

    const QString thaanaName = Thaana + QStringLiteral(".txt");
    const QStringList three{makeFile(d.files.file(QStringLiteral("notes.txt")), "plain notes"),
                            makeFile(d.files.file(thaanaName), Thaana.toUtf8()),
                            makeFile(d.files.file(QStringLiteral("with blanks in it.pdf")), QByteArray(5000, 'p'))};
    d.add(three);
    EXPECT_TRUE(d.saidLast(QStringLiteral("3 Files Added")));
    EXPECT_EQ(d.names(), (QStringList{QStringLiteral("notes.txt"), thaanaName, QStringLiteral("with blanks in it.pdf")}));

    d.add({makeFile(d.files.file(QStringLiteral("one more")), "x")});
    // The count message uses the singular for one file.
    EXPECT_TRUE(d.saidLast(QStringLiteral("1 File Added")));
    ASSERT_EQ(d.grid().rowCount(), 4);

    // Dates: the stored minute in the system's short date-time form; each
    // row keeps the id of its own stored file.
    const QList<BinderFile> stored = DocBinderStore(d.path).list(true);
    ASSERT_EQ(stored.size(), 4);
    for (int row = 0; row < 4; ++row) {
        // Dates are stored to the minute as "yyyy-MM-ddTHH:mm". The grid shows the same minute in
        // the system locale's short form.
        const QDateTime added = QDateTime::fromString(stored.at(row).sdate, QStringLiteral("yyyy-MM-ddTHH:mm"));
        ASSERT_TRUE(added.isValid()) << qPrintable(stored.at(row).sdate);
        EXPECT_EQ(d.cell(row, Tqwfile_embed::DateColumn), QLocale::system().toString(added, QLocale::ShortFormat));
        EXPECT_EQ(d.cell(row, Tqwfile_embed::ResidColumn).toLongLong(), stored.at(row).resid);
        EXPECT_EQ(stored.at(row).filename, d.cell(row, Tqwfile_embed::NameColumn));
    }
    EXPECT_EQ(stored.at(1).data, Thaana.toUtf8());
    EXPECT_EQ(stored.at(2).data, QByteArray(5000, 'p'));

    // Only the comment can be edited.
    EXPECT_FALSE(d.grid().item(0, Tqwfile_embed::NameColumn)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(d.grid().item(0, Tqwfile_embed::DateColumn)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(d.grid().item(0, Tqwfile_embed::CommentColumn)->flags() & Qt::ItemIsEditable);

    // A comment typed on row 1 and ended with the Down key (which selects
    // row 2 first) belongs to row 1's file.
    d.grid().setCurrentCell(1, Tqwfile_embed::CommentColumn);
    // The key press that opens the editor is itself typed, which is why the typed text below
    // starts at "udget".
    QTest::keyClicks(&d.grid(), QStringLiteral("B")); // a key starts the edit
    auto *editor = d.grid().viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("udget "));
    editor->insert(Thaana);
    // Down moves the current row to 2 before the editor commits. The check below makes sure the
    // comment still goes to row 1's file.
    QTest::keyClick(editor, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.fr.said("Updated"));
    const QList<BinderFile> after = DocBinderStore(d.path).list();
    EXPECT_EQ(after.at(1).comment.value_or(QString()), QStringLiteral("Budget ") + Thaana);
    // A row that was never given a comment has no comment value at all, not an empty string.
    EXPECT_FALSE(after.at(2).comment.has_value());
    EXPECT_EQ(d.cell(1, Tqwfile_embed::CommentColumn), QStringLiteral("Budget ") + Thaana);

    // The document's own save keeps the files and their comments.
    d.fr.frame.Changes().Report(ModifiedState::Change::Properties);
    ASSERT_EQ(d.fr.life.Save(), SaveOutcome::Saved);
    EXPECT_EQ(d.names().size(), 4);
    EXPECT_EQ(DocBinderStore(d.path).list().at(1).comment.value_or(QString()), QStringLiteral("Budget ") + Thaana);
    // The grid was listed again: its ids are those of the new file.
    EXPECT_EQ(d.cell(3, Tqwfile_embed::ResidColumn).toLongLong(), DocBinderStore(d.path).list().at(3).resid);
}

// The File page's Size and Saved labels describe the file as the binder
// left it, not as the last save did.
TEST(FileBinder, SizeAndSavedLabelsFollowTheBinderChanges)
{
    BinderDoc d;
    ASSERT_NE(d.binder, nullptr);
    // Dating the file far back makes a later rewrite show as a different saved time.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5));
    QFile doc(d.path);
    ASSERT_TRUE(doc.open(QIODevice::ReadWrite));
    ASSERT_TRUE(doc.setFileTime(old, QFileDevice::FileModificationTime));
    doc.close();
    // The lifecycle is told the file was rewritten. Leaving the File page and coming back then
    // fills the labels from the file as it now stands.
    d.fr.life.DocumentFileRewritten();
    d.fr.frame.ShowPage(TQWDocFrm::PageCompose);
    d.fr.frame.ShowPage(TQWDocFrm::PageFile);
    const QString oldSaved = d.fr.frame.saveddatetxt->text();
    ASSERT_EQ(oldSaved, QLocale::system().toString(old, QLocale::ShortFormat));
    auto sizeText = [&] { return FileSizeText(QFileInfo(d.path).size()); };
    ASSERT_EQ(d.fr.frame.sizetxt->text(), sizeText());
    const QString oldSize = d.fr.frame.sizetxt->text();

    // A 300 KiB attachment changes the file's size enough for the size text to change.
    d.add({makeFile(d.files.file(QStringLiteral("large.bin")), QByteArray(300 * 1024, 'b'))});
    ASSERT_TRUE(d.saidLast(QStringLiteral("1 File Added")));
    EXPECT_EQ(d.fr.frame.sizetxt->text(), sizeText());
    EXPECT_NE(d.fr.frame.sizetxt->text(), oldSize);
    EXPECT_NE(d.fr.frame.saveddatetxt->text(), oldSaved);

    d.binder->removeallbtn->click();
    ASSERT_TRUE(d.saidLast(QStringLiteral("All Files Removed")));
    // Removing the files rewrites the file again, and the size label follows it.
    EXPECT_EQ(d.fr.frame.sizetxt->text(), sizeText());
}

TEST(FileBinder, RemovesOneFileOrAllOfThemAndLeavesThePictures)
{
    BinderDoc d;
    ASSERT_NE(d.binder, nullptr);
    // Nothing to remove yet.
    d.binder->Removeembed->click();
    // With no files at all, the message asks for a file to be selected.
    EXPECT_TRUE(d.saidLast(QStringLiteral("Please select a file")));

    d.add({makeFile(d.files.file(QStringLiteral("a.txt")), "a"), makeFile(d.files.file(QStringLiteral("b.txt")), "b"),
           makeFile(d.files.file(QStringLiteral("c.txt")), "c")});
    // Files, but none picked.
    d.binder->Removeembed->click();
    // When files are listed but none is picked, a different message is shown and nothing is
    // deleted.
    EXPECT_TRUE(d.saidLast(QStringLiteral("Please click to select a file to remove")));
    EXPECT_EQ(rowsOfType(d.path, 3), 3);

    d.grid().setCurrentCell(d.rowNamed(QStringLiteral("b.txt")), Tqwfile_embed::NameColumn);
    d.binder->Removeembed->click();
    EXPECT_TRUE(d.saidLast(QStringLiteral("File Removed")));
    EXPECT_EQ(d.names(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    // The reload clears the selection, so a second Remove can't hit whichever row moved into the
    // removed row's place.
    EXPECT_EQ(d.grid().currentRow(), -1); // no stale pick after the reload

    const int pictures = rowsOfType(d.path, 1);
    ASSERT_GT(pictures, 0);
    // Remove All deletes only the attached files. The picture rows stay.
    d.binder->removeallbtn->click();
    EXPECT_TRUE(d.saidLast(QStringLiteral("All Files Removed")));
    EXPECT_EQ(d.grid().rowCount(), 1);
    EXPECT_EQ(d.cell(0, Tqwfile_embed::NameColumn), QString());
    EXPECT_EQ(rowsOfType(d.path, 3), 0);
    EXPECT_EQ(rowsOfType(d.path, 1), pictures);

    // The document still shows its picture when it is opened again.
    Frame again;
    ASSERT_TRUE(again.open(d.path, 'e'));
    // The picture written by writeDocument (png, seed 9) is still served byte for byte from the
    // reopened file.
    const auto picture = again.life.Provider()->fetch(QUrl(QStringLiteral("http://mirevo.invalid/resources/1.png")));
    EXPECT_TRUE(picture.found);
    EXPECT_EQ(picture.data, pictureBytes("png", 9));
}

TEST(FileBinder, AnUnsavedDocumentHasNoBinder)
{
    // Opened from a template, so the document has no path yet.
    BinderDoc d(false);
    ASSERT_NE(d.binder, nullptr);
    ASSERT_TRUE(d.fr.frame.File().DocumentPath().isEmpty());
    d.add({makeFile(d.files.file(QStringLiteral("a.txt")), "a")});
    EXPECT_TRUE(d.saidLast(QStringLiteral("Please save the file first")));
    d.binder->removeallbtn->click();
    EXPECT_TRUE(d.saidLast(QStringLiteral("Please save the file first")));
    d.binder->Removeembed->click();
    // With an empty grid, Remove and Save Out both ask for a selection, and no save dialog opens.
    EXPECT_TRUE(d.saidLast(QStringLiteral("Please select a file")));
    d.binder->saveoutbtn->click();
    EXPECT_TRUE(d.saidLast(QStringLiteral("Please select a file")));
    EXPECT_TRUE(d.saveProposals.isEmpty());

    // Its first save gives it a binder.
    d.fr.dialogAnswer = d.folders.doc(QStringLiteral("Now saved.QWDoc"));
    ASSERT_EQ(d.fr.life.Save(), SaveOutcome::Saved);
    // a.txt was made before the first add was refused, so it is chosen again here without being
    // written anew.
    d.add({d.files.file(QStringLiteral("a.txt"))});
    EXPECT_TRUE(d.saidLast(QStringLiteral("1 File Added")));
    EXPECT_EQ(rowsOfType(d.fr.dialogAnswer, 3), 1);
}

TEST(FileBinder, AnOlderTableGetsItsColumnsOnTheFirstListing)
{
    Folders folders;
    const QString path = writeDocument(folders.doc(QStringLiteral("Old.QWDoc")));
    {
        // As an older version saved it: four columns.
        SqliteDatabase db(path);
        // Dropping the two binder columns gives the older four-column layout.
        db.exec(QStringLiteral("alter table resources drop column comment; alter table resources drop column filename;"));
        ASSERT_FALSE(db.columnExists(QStringLiteral("resources"), QStringLiteral("comment")));
        ASSERT_FALSE(db.columnExists(QStringLiteral("resources"), QStringLiteral("filename")));
    }
    Frame fr;
    ASSERT_TRUE(fr.open(path, 'e'));
    // Showing the File page lists the binder, and that listing adds the missing columns back.
    fr.frame.ShowPage(TQWDocFrm::PageFile);
    ASSERT_NE(fr.frame.BinderFrame(), nullptr);
    {
        SqliteDatabase db(path);
        EXPECT_TRUE(db.columnExists(QStringLiteral("resources"), QStringLiteral("comment")));
        EXPECT_TRUE(db.columnExists(QStringLiteral("resources"), QStringLiteral("filename")));
    }
    // Remaking the table keeps the document's one picture.
    EXPECT_EQ(rowsOfType(path, 1), 1);
    // The document knows its file was changed by its own binder.
    fr.frame.Changes().Report(ModifiedState::Change::Properties);
    EXPECT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_TRUE(fr.changedOnDiskAsked.isEmpty());
}

TEST(FileBinder, SaveOutProposesOnlyASafeNameAndWritesTheSameBytes)
{
    // Only the last path part is kept, with both slashes and backslashes as separators. Leading
    // dots and control characters are dropped. A name with nothing left becomes "attachment". For
    // example, "../../.bashrc" keeps ".bashrc" and then loses its dot to give "bashrc".
    const struct {
        QString stored, proposed;
    } names[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("../../.bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\Users\\x\\notes.txt"), QStringLiteral("notes.txt")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral(".."), QStringLiteral("attachment")},
        {QStringLiteral("a\nb\tc\x01.txt"), QStringLiteral("abc.txt")},
        {QString(), QStringLiteral("attachment")},
        {QStringLiteral("dir/"), QStringLiteral("attachment")},
        {QStringLiteral("two words.txt"), QStringLiteral("two words.txt")},
        {Thaana + QStringLiteral(".docx"), Thaana + QStringLiteral(".docx")},
    };
    for (const auto &n : names)
        EXPECT_EQ(BinderSaveOutName(n.stored), n.proposed) << qPrintable(n.stored);

    BinderDoc d;
    ASSERT_NE(d.binder, nullptr);
    // The explicit length 13 keeps the embedded NUL and the 0xff byte: 6 + 1 + 5 + 1 bytes.
    // Repeated 1000 times that makes 13000 bytes.
    const QByteArray bytes = QByteArray("binary\0bytes\xff", 13).repeated(1000);
    d.add({makeFile(d.files.file(QStringLiteral("payload.bin")), bytes)});
    {
        // As a received document may name it.
        SqliteDatabase db(d.path);
        // The stored name is changed straight in the database. RefreshBinder then lists it, so the
        // save-out proposal has to clean it.
        db.exec(QStringLiteral("update resources set filename='../../.bashrc' where rectype=3"));
    }
    d.binder->RefreshBinder();

    // Nothing picked.
    d.binder->saveoutbtn->click();
    EXPECT_TRUE(d.saidLast(QStringLiteral("Please select a file")));

    ScratchDir out;
    d.grid().setCurrentCell(0, 0);
    d.saveTarget = out.file(QStringLiteral("kept.bin"));
    d.binder->saveoutbtn->click();
    ASSERT_EQ(d.saveProposals.size(), 1);
    // The first save-out proposes the cleaned name in the documents folder.
    EXPECT_EQ(d.saveProposals.at(0), QDir(DocumentsFolder).filePath(QStringLiteral("bashrc")));
    EXPECT_TRUE(d.saidLast(QStringLiteral("Saved Out")));
    EXPECT_EQ(fileBytes(d.saveTarget), bytes);

    // Again: the dialog opens in the folder used last; an existing file is
    // replaced whole.
    makeFile(out.file(QStringLiteral("old.bin")), "older content");
    d.grid().setCurrentCell(0, 0);
    d.saveTarget = out.file(QStringLiteral("old.bin"));
    d.binder->saveoutbtn->click();
    // The second proposal uses the folder of the last save-out.
    EXPECT_EQ(d.saveProposals.at(1), out.file(QStringLiteral("bashrc")));
    EXPECT_EQ(fileBytes(d.saveTarget), bytes);

    // A target that can't be written: a message, no "Saved Out", nothing
    // left behind.
    const QStringList before = QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    d.grid().setCurrentCell(0, 0);
    d.saveTarget = out.file(QStringLiteral("no such folder/x.bin"));
    d.binder->saveoutbtn->click();
    // A missing folder makes the write fail. The message names the file and appends the reason.
    EXPECT_TRUE(d.fr.lines.last().startsWith(TQWDocFrm::MessageLine(QStringLiteral("Could not save x.bin: "))))
        << qPrintable(d.fr.lines.last());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

    // Nor over the document's own file.
    d.grid().setCurrentCell(0, 0);
    // Choosing the open document's own file as the target is refused, and its bytes stay as they
    // were.
    d.saveTarget = d.path;
    const QByteArray docBytes = fileBytes(d.path);
    d.binder->saveoutbtn->click();
    EXPECT_FALSE(d.saidLast(QStringLiteral("Saved Out")));
    EXPECT_EQ(fileBytes(d.path), docBytes);
}

TEST(FileBinder, AddingStopsAtAnUnreadableFileAndSkipsOneTooLarge)
{
    BinderDoc d;
    ASSERT_NE(d.binder, nullptr);
    // Past one row's limit (a sparse file: nothing is read before it is refused).
    const QString huge = d.files.file(QStringLiteral("huge.iso"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing makes a sparse file one byte over 1,000,000,000, SQLite's default limit on a
        // string or blob, without writing its contents.
        ASSERT_TRUE(f.resize(1'000'000'001));
    }
    d.add({makeFile(d.files.file(QStringLiteral("first.txt")), "1"), huge,
           makeFile(d.files.file(QStringLiteral("second.txt")), "2")});
    // The oversized file is named and skipped, and adding goes on with the next file, so two of
    // the three are added.
    EXPECT_TRUE(d.fr.said("huge.iso is too large for the binder"));
    EXPECT_TRUE(d.saidLast(QStringLiteral("2 Files Added")));
    EXPECT_EQ(d.names(), (QStringList{QStringLiteral("first.txt"), QStringLiteral("second.txt")}));

    // A file gone since it was chosen stops the adding there, named.
    d.add({makeFile(d.files.file(QStringLiteral("third.txt")), "3"), d.files.file(QStringLiteral("vanished.txt")),
           d.files.file(QStringLiteral("first.txt"))});
    // A file that can't be read ends the adding there: third.txt goes in, vanished.txt is
    // reported, and first.txt is not added a second time. That leaves three files.
    EXPECT_TRUE(d.fr.said("1 File Added"));
    EXPECT_TRUE(d.fr.lines.last().startsWith(TQWDocFrm::MessageLine(QStringLiteral("Could not read vanished.txt: "))))
        << qPrintable(d.fr.lines.last());
    EXPECT_EQ(d.names().size(), 3);
    EXPECT_EQ(rowsOfType(d.path, 3), 3);
}

// Only regular files go in: a pipe (which would wait for a writer), a
// folder or a device is named and the other files are added.
TEST(FileBinder, APipeAFolderOrADeviceIsNamedAndTheRestAdded)
{
    BinderDoc d;
    ASSERT_NE(d.binder, nullptr);
    const QString pipe = d.files.file(QStringLiteral("news.fifo"));
    // A named pipe that only the owner can read and write. Opening it to read would block until a
    // writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = d.files.file(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(folder));
    d.add({makeFile(d.files.file(QStringLiteral("first.txt")), "1"), pipe, folder, QStringLiteral("/dev/null"),
           makeFile(d.files.file(QStringLiteral("second.txt")), "2")});
    // Each refused entry is named by its last path part, so /dev/null shows as "null".
    for (const char *line : {"news.fifo is not a regular file", "photos is not a regular file",
                             "null is not a regular file", "2 Files Added"})
        EXPECT_TRUE(d.fr.said(line)) << line;
    EXPECT_EQ(d.names(), (QStringList{QStringLiteral("first.txt"), QStringLiteral("second.txt")}));
}

TEST(FileBinder, ADatabaseErrorIsReportedAndChangesNothing)
{
    BinderDoc d;
    ASSERT_NE(d.binder, nullptr);
    d.add({makeFile(d.files.file(QStringLiteral("a.txt")), "a")});
    const QByteArray docBytes = fileBytes(d.path);

    // Another program holds the file locked.
    SqliteDatabase other(d.path);
    // A second connection holding an exclusive transaction makes every binder write fail with
    // SQLite's "database is locked".
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    d.add({makeFile(d.files.file(QStringLiteral("b.txt")), "b")});
    EXPECT_TRUE(d.saidLast(QStringLiteral("Could not change the binder: database is locked")));
    d.binder->removeallbtn->click();
    EXPECT_TRUE(d.saidLast(QStringLiteral("Could not change the binder: database is locked")));
    // A failed Remove All must not report success.
    EXPECT_FALSE(d.fr.said("All Files Removed"));
    // The grid still shows what the file holds.
    EXPECT_EQ(d.names(), QStringList{QStringLiteral("a.txt")});
    other.exec(QStringLiteral("ROLLBACK"));
    other.close();
    // Once the other connection rolls back, the file is byte for byte what it was before the
    // failed changes.
    EXPECT_EQ(fileBytes(d.path), docBytes);
    d.binder->RefreshBinder();
    EXPECT_EQ(d.names(), QStringList{QStringLiteral("a.txt")});
}

TEST(FileBinder, ALargeAttachmentGoesInAndOutWhole)
{
    BinderDoc d;
    ASSERT_NE(d.binder, nullptr);
    const QString big = d.files.file(QStringLiteral("big.bin"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        // A fixed seed gives the same 200 MiB each run. fillRange counts 32-bit words, so each 1
        // MiB chunk takes 262144 of them.
        QRandomGenerator gen(37);
        for (int i = 0; i < 200; ++i) {
            gen.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            ASSERT_EQ(f.write(chunk), chunk.size());
        }
    }
    const QByteArray hash = fileHash(big);
    d.add({big});
    ASSERT_TRUE(d.saidLast(QStringLiteral("1 File Added")));
    // The source is removed, so the bytes saved out below can only come from the document.
    QFile::remove(big);

    // The document still saves (keeping the file) and opens.
    d.fr.frame.Changes().Report(ModifiedState::Change::Properties);
    ASSERT_EQ(d.fr.life.Save(), SaveOutcome::Saved);
    // A second frame opens the saved file, which checks that a document holding 200 MiB still
    // opens.
    Frame again;
    ASSERT_TRUE(again.open(d.path, 'e'));

    d.grid().setCurrentCell(0, 0);
    d.saveTarget = d.files.file(QStringLiteral("big out.bin"));
    d.binder->saveoutbtn->click();
    ASSERT_TRUE(d.saidLast(QStringLiteral("Saved Out")));
    // 200 << 20 is 209,715,200 bytes, and the hash must match the removed source.
    EXPECT_EQ(QFileInfo(d.saveTarget).size(), 200 << 20);
    EXPECT_EQ(fileHash(d.saveTarget), hash);
}

// Add File reserves the row and writes the file in pieces: SQLite never
// holds the attachment whole (it did when the bytes were not the row's last
// column). A document of the older layout is made over with its rows whole.
TEST(FileBinder, AnAttachmentGoesInInPiecesAndOlderTablesAreMadeOver)
{
    BinderDoc d;
    ASSERT_NE(d.binder, nullptr);
    // An older layout: the binder's columns after the bytes, one attached
    // file already in it.
    const QByteArray earlier = QByteArray(3 << 20, 'e');
    {
        SqliteDatabase db(d.path);
        // Rebuilds the table with the bytes column before the comment and filename columns, which
        // is the older layout.
        db.exec(QStringLiteral("ALTER TABLE resources RENAME TO r0; CREATE TABLE resources (resid INTEGER PRIMARY KEY, "
                               "rectype INTEGER, sdate TEXT, data BLOB); alter table resources add column comment text; "
                               "alter table resources add column filename varchar(100); INSERT INTO resources "
                               "(resid,rectype,sdate,data) SELECT resid,rectype,sdate,data FROM r0; DROP TABLE r0;"));
        SqliteStatement st(db, QStringLiteral("insert into resources (rectype,sdate,data,comment,filename) values "
                                              "(3,'2020-01-02T03:04',?,'kept','earlier.bin');"));
        st.bindBlob(1, earlier);
        st.exec();
    }
    const QString big = d.files.file(QStringLiteral("video.bin"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray chunk(1 << 20, 'v');
        for (int i = 0; i < 24; ++i)
            ASSERT_EQ(f.write(chunk), chunk.size());
    }
    sqlite3_int64 current = 0, highest = 0;
    // A reset flag of 1 sets SQLite's high-water mark to current use, so highest below measures
    // only the add.
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 1);
    d.add({big});
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 0);
    ASSERT_TRUE(d.saidLast(QStringLiteral("1 File Added")));
    // Under 12 MiB is half of the 24 MiB file, so a copy of the whole attachment held in SQLite's
    // memory would fail the check.
    EXPECT_LT(highest, 12 << 20) << "SQLite held " << highest << " bytes";

    SqliteDatabase db(d.path, SqliteDatabase::ReadOnly);
    SqliteStatement cols(db, QStringLiteral("PRAGMA table_info(resources);"));
    QStringList columns;
    while (cols.step())
        columns << cols.text(1);
    // After the add the bytes are the table's last column again, so the table has been made over.
    EXPECT_EQ(columns.last(), QStringLiteral("data"));
    const QList<BinderFile> files = ReadBinderFiles(d.path);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(rowsOfType(d.path, 1), 1); // the picture stays
    EXPECT_EQ(files[0].filename, QStringLiteral("earlier.bin"));
    EXPECT_EQ(files[0].comment.value_or(QString()), QStringLiteral("kept"));
    EXPECT_EQ(files[0].data, earlier);
    // 24 << 20 is 25,165,824 bytes, the full size of the written file.
    EXPECT_EQ(files[1].data.size(), 24 << 20);
    EXPECT_EQ(fileHash(big), QCryptographicHash::hash(files[1].data, QCryptographicHash::Sha256));
    // quick_check reports "ok" only when the rebuilt file's structure is consistent.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

// ---- recovery options ----

namespace {
// A recovered file open in a frame, with its options bar.
struct Recovered {
    Folders folders;
    // The recovered copy lives in the recovery folder and carries its own text, so it can be told
    // apart from the user's file.
    QString recovered = writeDocument(folders.rec.file(QStringLiteral("Unsaved file 1.QWDoc")), QStringLiteral("Recovered work"));
    Frame fr;
    Tqw_adroptionsfrm *bar = nullptr;
    explicit Recovered(const QString &listedDocument = QString())
    {
        // When a document is given, the copy is listed as that document's recovery copy before it
        // is opened.
        if (!listedDocument.isEmpty()) {
            EXPECT_TRUE(AddToRecoveryList(RecoveredDocsFolder, listedDocument, recovered));
        }
        // Opened as recovered, which is what brings up the options bar.
        EXPECT_TRUE(fr.open(recovered, 'f', true));
        bar = fr.frame.comletop->findChild<Tqw_adroptionsfrm *>();
        EXPECT_NE(bar, nullptr);
    }
};
} // namespace

TEST(RecoveryOptions, TellWhereTheUserSavedAndOfferWhatFits)
{
    Folders folders;
    const QString saved = writeDocument(folders.doc(QStringLiteral("Mine.QWDoc")));
    Frame fr;
    const struct {
        QString userSaved, shown;
        bool canOpen;
    } cases[] = {
        {QString(), QStringLiteral("File has not been saved by the user"), false},
        {QStringLiteral("FN"), QStringLiteral("Cannot find the file saved by the user"), false},
        {saved, saved, true},
    };
    for (const auto &c : cases) {
        // Each case builds its own bar on the same frame and passes the user-saved path directly.
        Tqw_adroptionsfrm bar(fr.frame, fr.life, c.userSaved);
        bar.ShowRecoveredFileInfo();
        EXPECT_EQ(bar.ufilenameEdit->text(), c.shown);
        EXPECT_EQ(bar.openbtn->isEnabled(), c.canOpen) << qPrintable(c.shown);
        EXPECT_EQ(bar.overwritebtn->isEnabled(), c.canOpen) << qPrintable(c.shown);
        EXPECT_TRUE(bar.deletebtn->isEnabled());
        EXPECT_TRUE(bar.saveasbtn->isEnabled());
        // The expected label includes a trailing space.
        EXPECT_EQ(bar.overwritebtn->text(), QStringLiteral("Over write "));
    }
}

TEST(RecoveryOptions, OpenAsksForADocumentOnlyForTheDocumentExtension)
{
    Folders folders;
    Frame fr;
    const struct {
        const char *file;
        char kind;
    } cases[] = {{"x.qwdoc", 'e'}, {"Report.QWDoc", 'e'}, {"Letter.QWPlate", 'f'}, {"notes.txt", 'f'}};
    for (const auto &c : cases) {
        const QString path = folders.doc(QString::fromLatin1(c.file));
        Tqw_adroptionsfrm bar(fr.frame, fr.life, path);
        bar.ShowRecoveredFileInfo();
        QSignalSpy asked(&fr.life, &DocumentLifecycle::openInNewTab);
        bar.openbtn->click();
        ASSERT_EQ(asked.size(), 1) << c.file;
        EXPECT_EQ(asked.at(0).at(0).toString(), path);
        EXPECT_EQ(asked.at(0).at(1).value<char>(), c.kind) << c.file;
    }
}

TEST(RecoveryOptions, OverWriteIsRefusedWhileTheFileIsOpenElsewhereAndKeepsTheBarWhenItFails)
{
    Folders folders;
    const QString mine = writeDocument(folders.doc(QStringLiteral("Mine.QWDoc")), QStringLiteral("The user's own"));
    Recovered r(mine);
    ASSERT_NE(r.bar, nullptr);
    ASSERT_TRUE(r.bar->overwritebtn->isEnabled());
    const QByteArray mineBytes = fileBytes(mine);

    QStringList asked;
    // The check reports the file as open in another tab. It should be asked about the user's path
    // exactly once.
    r.fr.life.SetOpenElsewhereCheck([&](const QString &path) {
        asked << path;
        return true;
    });
    r.bar->overwritebtn->click();
    EXPECT_EQ(asked, QStringList{mine});
    EXPECT_TRUE(r.fr.said(qPrintable(mine + QStringLiteral(" is open in another tab"))));
    EXPECT_EQ(fileBytes(mine), mineBytes);
    EXPECT_TRUE(r.fr.frame.File().DocumentPath().isEmpty());
    EXPECT_FALSE(r.fr.frame.comletop->isHidden());
    // The refusal changes nothing: the file on disk, the unnamed document, the shown bar and the
    // modified state all stay as they were.
    EXPECT_TRUE(r.fr.frame.Modified());

    // Closed elsewhere: the recovered work goes over the user's file.
    r.fr.life.SetOpenElsewhereCheck([](const QString &) { return false; });
    r.bar->overwritebtn->click();
    EXPECT_EQ(r.fr.frame.File().DocumentPath(), mine);
    EXPECT_TRUE(ReadDocumentFile(mine).content.editorHtml[0].contains(QStringLiteral("Recovered work")));
    // A successful overwrite names the document after the user's file and hides the bar.
    EXPECT_TRUE(r.fr.frame.comletop->isHidden());
}

TEST(RecoveryOptions, AFailedOverWriteKeepsTheDocumentUnnamedAndTheBarShown)
{
    Folders folders;
    const QString mine = writeDocument(folders.doc(QStringLiteral("Mine.QWDoc")));
    Recovered r(mine);
    ASSERT_NE(r.bar, nullptr);
    ASSERT_TRUE(r.bar->overwritebtn->isEnabled());
    // The user's file became a folder meanwhile: the save can't replace it.
    ASSERT_TRUE(QFile::remove(mine));
    // A child folder inside keeps the path from being removed or replaced as a file.
    ASSERT_TRUE(QDir().mkpath(mine + QStringLiteral("/inside")));
    r.bar->overwritebtn->click();
    EXPECT_TRUE(r.fr.frame.File().DocumentPath().isEmpty());
    EXPECT_FALSE(r.fr.frame.comletop->isHidden());
    EXPECT_TRUE(r.fr.frame.Modified());
    // The failed overwrite keeps the recovered copy on disk.
    EXPECT_TRUE(QFileInfo::exists(r.recovered));
}

TEST(RecoveryOptions, DeleteThisAsksFirstWhenTheDocumentWasChangedSinceItWasRecovered)
{
    // Each pass builds fresh folders and a fresh frame, so the two cases share nothing.
    for (const bool changed : {false, true}) {
        Folders folders;
        const QString mine = writeDocument(folders.doc(QStringLiteral("Mine.QWDoc")));
        Recovered r(mine);
        ASSERT_NE(r.bar, nullptr);
        QSignalSpy closeAsked(&r.fr.life, &DocumentLifecycle::closeTabRequested);
        int asked = 0;
        bool answer = false;
        r.bar->ConfirmDiscardEdits = [&] {
            ++asked;
            return answer;
        };
        if (changed) {
            r.fr.frame.ShowPage(TQWDocFrm::PageCompose);
            QTest::keyClicks(r.fr.frame.com_le, QStringLiteral("later words"));
            QCoreApplication::processEvents();
            // The typed words are closed into an undo step before Delete is pressed, so they count
            // as an edit made since recovery.
            r.fr.frame.Part<ComposeEditor>()->CloseUndoStep();
            // No: nothing is thrown away.
            r.bar->deletebtn->click();
            EXPECT_EQ(asked, 1);
            EXPECT_TRUE(QFileInfo::exists(r.recovered));
            EXPECT_TRUE(r.fr.frame.Modified());
            QCoreApplication::processEvents();
            // Events are processed first, so a close request queued by the refused delete would
            // have arrived by now.
            EXPECT_TRUE(closeAsked.isEmpty());
            answer = true;
        }
        r.bar->deletebtn->click();
        // An unchanged document is deleted without asking. The changed one is asked once on each
        // of its two clicks.
        EXPECT_EQ(asked, changed ? 2 : 0);
        EXPECT_FALSE(QFileInfo::exists(r.recovered)) << changed;
        EXPECT_TRUE(RecoveryList::load(RecoveryListPath(RecoveredDocsFolder)).entries().isEmpty()) << changed;
        // Discarded through the one modified state: closing asks nothing.
        EXPECT_FALSE(r.fr.frame.Modified()) << changed;
        EXPECT_TRUE(closeAsked.isEmpty());
        // The close request arrives only after the event loop runs, so it is missing right after
        // the click and then arrives within the wait.
        EXPECT_TRUE(closeAsked.wait(2000)) << changed;
        EXPECT_TRUE(QFileInfo::exists(mine));
    }
}
