/*
 * Tests how DocumentTabs puts documents into the host's tab widget: which files get a tab, what
 * each tab is called, which become recent documents, and what closing a tab or the whole program
 * asks and does. TabsFixture builds a loaded TQWHost whose tab factory makes either FakeFrames,
 * which only record the calls they get, or real TQWDocFrm frames. It points the host's open and
 * close hooks at the tabs and starts each test with an empty recent-documents table. Tests then
 * open, close and save through the tabs or the host, and check captions, the current index, host
 * messages, recent rows and recovery files. Modal dialogs are answered by onNextModal handlers,
 * which must be queued before the call that opens the dialog, because the dialog runs inside that
 * call.
 */
#include "services/FoundationFixture.h"
#include "shell/ModalDriver.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "docframe/lifecycle/RecoveryList.h"
#include "docframe/lifecycle/RecoveryOptionsBar.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "shell/InstallStartPageHooks.h"
#include "engine/dom/Element.h"
#include "engine/view/HtmlView.h"
#include "services/TextCipher.h"
#include "services/recent/RecentFiles.h"
#include "services/settings/SettingsDatabase.h"
#include "shell/DocFrameTab.h"
#include "shell/DocumentTabs.h"
#include "shell/HelpPages.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"
#include "shell/Ttmpasswordfrm.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QSpontaneKeyEvent>
#include <QTest>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Every host message line starts with this bullet and a space, so expected lines are built with it
// and compared whole.
const QString Bullet = QString(QChar(0x25CF)) + u' ';

// A document frame that remembers what the tabs asked of it.
class FakeFrame : public QWidget, public DocumentTab {
public:
    // path is only filled by an open of kind 'e'. title is what documentTitle reports, which is
    // why recent rows name "Own title" and not the file.
    QString path, title = QStringLiteral("Own title");
    // The test sets modified and openResult to steer what the tabs see. closing and
    // removedFromRecovery record whether prepareClose and RemoveFromRecoveryList were called.
    bool modified = false, closing = false, openResult = true, removedFromRecovery = false;
    // What save reports. Only Saved clears modified, so after Cancelled or Failed the tabs still
    // see a modified document.
    DocumentSaveResult saveResult = DocumentSaveResult::Saved;
    QStringList *log = nullptr;
    // Counts every call to save, whatever it returned, so a test can tell a Yes that tried to save
    // from a No that never did.
    int saves = 0;

    // The frame is its own tab widget. The const_cast only lets the const override return a
    // non-const pointer to itself.
    QWidget *widget() const override { return const_cast<FakeFrame *>(this); }
    // With any kind but 'e', DocumentPath stays empty, just as it would for a document that has
    // not been saved yet.
    bool OpenDocument(const QString &p, char kind, bool) override
    {
        if (kind == 'e')
            path = p;
        return openResult;
    }
    // The import test reads this to check which file the tabs handed over.
    QString imported;
    void ImportFile(const QString &p) override { imported = p; }
    QString DocumentPath() const override { return path; }
    QString documentTitle() const override { return title; }
    bool isModified() const override { return modified; }
    void prepareClose() override { closing = true; }
    // Every call is counted, even one that fails or is cancelled.
    DocumentSaveResult save() override
    {
        ++saves;
        if (saveResult == DocumentSaveResult::Saved)
            modified = false;
        return saveResult;
    }
    void RemoveFromRecoveryList() override { removedFromRecovery = true; }
};

// Chooses what the fixture's tab factory builds.
enum FrameKind { FakeFrames, RealFrames };

// A loaded host whose tabs are made of FakeFrames or of real document frames.
struct TabsFixture {
    const QString realShare = shareDir(); // before f points the environment elsewhere
    // Gives the tests their scratch, home and share folders. Members are set up in the order they
    // are declared, so realShare is read before this runs.
    FoundationFolders f;
    // Declared before host, which is built from it. Members are destroyed in reverse order, so the
    // host goes before these hooks.
    StartupHooks hooks;
    std::unique_ptr<TQWHost> host;
    // Set in the constructor. The hook lambdas reach the tabs through this pointer.
    DocumentTabs *tabs = nullptr;
    // Held through QPointer, so a test can see that a frame was deleted with its tab, because the
    // pointer reads null, without touching freed memory.
    QList<QPointer<FakeFrame>> made;
    // The real frames, in the order the factory made them. These are also QPointers, so a closed
    // tab's frame reads null.
    QList<QPointer<TQWDocFrm>> frames;
    // Copied into each FakeFrame as it is made, so a test can make the next open fail before
    // calling OpenDocumentTab.
    bool nextOpenResult = true;

    // Runs in this order: link the share data, make the host, make the tabs, fill the hooks, run
    // the loader, then reset the recent table.
    explicit TabsFixture(FrameKind kind = FakeFrames)
    {
        // What real frames read from the shared data folder.
        for (const char *name : {"plate.dat", "Templates"})
            QFile::link(realShare + QString::fromLatin1(name), f.share + QString::fromLatin1(name));
        // The open, close-query and close hooks are filled only after both the host and the tabs
        // exist, because each of them calls into tabs.
        host = std::make_unique<TQWHost>(hooks);
        // kind is captured by value and this by pointer. Every tab the tabs ask for is appended to
        // made or to frames.
        tabs = new DocumentTabs(*host, [this, kind]() -> DocumentTab * {
            if (kind == RealFrames) {
                DocumentTab *tab = DocFrameTab::Make();
                // The cast takes Make's result to be a DocFrameTab, and records its frame for the
                // real-frame tests.
                frames << static_cast<DocFrameTab *>(tab)->frame();
                return tab;
            }
            auto *frame = new FakeFrame;
            frame->openResult = nextOpenResult;
            made << frame;
            return frame;
        });
        // A file handed over through the host reaches the same OpenDocumentTab that the tests call
        // directly.
        hooks.openDocumentTab = [this](const QString &path, char kind, bool recovered) {
            tabs->OpenDocumentTab(path, kind, recovered);
        };
        hooks.closeQuery = [this] { return tabs->closeQuery(); };
        hooks.closeDocumentTab = [this](int index) { tabs->closeTab(index); };
        // The loader runs before the table reset, so whatever it writes to the mru table is
        // dropped.
        host->RunLoader();
        // The recent-documents table as the shipped settings have it.
        SqliteDatabase db(SettingsFile);
        // Dropping the table and then creating the settings tables leaves the mru table empty and
        // in its shipped shape for every fixture.
        db.exec(QStringLiteral("drop table if exists mru;"));
        createSettingsTables(db);
    }
    QTabWidget *ui() const { return host->documentTabs(); }
    // Index 0 is the tab that is there with no document open, so captions start at index 1. A
    // fixture with no documents gives an empty list.
    QStringList captions() const
    {
        QStringList c;
        for (int i = 1; i < ui()->count(); ++i)
            c << ui()->tabText(i);
        return c;
    }
    // Each row is joined as title|file name|location. For example: "Own
    // title|Report.QWDoc|/…/Report.QWDoc".
    QStringList recentRows() const
    {
        QStringList rows;
        for (const RecentFile &r : RecentFilesStore(SettingsFile).LoadRecentFiles())
            rows << r.title + u'|' + r.fileName + u'|' + r.location;
        return rows;
    }
    // removeAll drops every copy of the loader's two usual lines, so any line that is left counts
    // as an error.
    QStringList errorsSinceLoad() const
    {
        QStringList lines = host->hostMessages();
        lines.removeAll(Bullet + QStringLiteral("Open blank documents to start a new document"));
        lines.removeAll(Bullet + QStringLiteral("Ready!"));
        return lines;
    }
};

// A document database; with a password row when storedPassword is given.
QString makeDocument(const QString &path, const std::optional<QString> &storedPassword = std::nullopt)
{
    // The old file is removed first, so a rerun starts from a new database instead of adding rows
    // to an old one.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    SqliteDatabase db(path, SqliteDatabase::ReadWriteCreate);
    db.exec(PlateSchemaSql());
    // One content row, so the file passes as a document when FakeFrames are used.
    db.exec(QStringLiteral("insert into docstreams (rectype, content) values (1, '<p>text</p>');"));
    // The value is bound as given, so a case can store an encrypted, an empty or an unreadable
    // password.
    if (storedPassword) {
        SqliteStatement q(db, QStringLiteral("insert into docstreams (rectype, content) values (17, ?);"));
        q.bind(1, *storedPassword).exec();
    }
    return path;
}

} // namespace

// Caption numbers follow the tab's place. Report is at index 1, the two templates at 2 and 3
// become "Document 2" and "Document 3", and the recovered file keeps its own name at index 4.
TEST(DocumentTabs, CaptionsCountEveryTabAndOnlyOpenedDocumentsBecomeRecent)
{
    TabsFixture t;
    // Spaces and Thaana letters in the folder name: paths must pass unchanged into captions and
    // recent rows.
    const QString folder = t.f.scratch.path() + QStringLiteral(u"/my docs \u078B\u07A8/");
    const QString report = makeDocument(folder + QStringLiteral("Report.QWDoc"));
    const QString letter = makeDocument(folder + QStringLiteral("Letter.QWPlate"));
    const QString recovered = makeDocument(folder + QStringLiteral("Unsaved file 1.QWDoc"));

    t.tabs->OpenDocumentTab(report, 'e', false);
    t.tabs->OpenDocumentTab(letter, 'f', false);
    t.tabs->OpenDocumentTab(letter, 'f', false);
    t.tabs->OpenDocumentTab(recovered, 'f', true);
    EXPECT_EQ(t.captions(), (QStringList{QStringLiteral("Report.QWDoc"), QStringLiteral("Document 2"),
                                         QStringLiteral("Document 3"), QStringLiteral("Unsaved file 1.QWDoc")}));
    // The last tab opened is in front.
    EXPECT_EQ(t.ui()->currentIndex(), 4);
    EXPECT_EQ(t.ui()->widget(1)->objectName(), QStringLiteral("_QDoc"));
    // The title is the document's own, not what the start page shows.
    EXPECT_EQ(t.recentRows(), QStringList{QStringLiteral("Own title|Report.QWDoc|") + report});

    // Open again: the tab comes to the front; no new tab, no new count.
    t.tabs->OpenDocumentTab(folder + QStringLiteral("./Report.QWDoc"), 'e', false);
    // Five tabs: the start tab plus the four documents opened above. The "./" form of Report's
    // path found its open tab instead of adding one.
    EXPECT_EQ(t.ui()->count(), 5);
    EXPECT_EQ(t.ui()->currentIndex(), 1);
    EXPECT_EQ(t.tabs->tabOf(t.ui()->widget(1))->DocumentPath(), report);
    // With five tabs before it, the new template lands at index 5 and is called "Document 5".
    t.tabs->OpenDocumentTab(letter, 'f', false);
    EXPECT_EQ(t.captions().last(), QStringLiteral("Document 5"));
    EXPECT_TRUE(t.errorsSinceLoad().isEmpty()) << t.errorsSinceLoad().join(u'\n').toStdString();
}

// Each case must leave no tab, exactly one message, and the file byte for byte as it was.
TEST(DocumentTabs, WhatIsNoDocumentLeavesNoTabButAMessageNamingTheFileAndWhy)
{
    TabsFixture t;
    const QString junk = t.f.scratch.file(QStringLiteral("junk.QWDoc"));
    writeFile(junk, "This is a text file, not a document database.\n");
    const QString empty = t.f.scratch.file(QStringLiteral("empty.QWDoc"));
    writeFile(empty, "");
    // A password row whose stored value the case below expects to be reported as damaged.
    const QString badPassword = makeDocument(t.f.scratch.file(QStringLiteral("bad.QWDoc")), QStringLiteral("%%%"));
    const QString refused = makeDocument(t.f.scratch.file(QStringLiteral("refused.QWDoc")));
    const QString other = t.f.scratch.file(QStringLiteral("other.QWDoc"));
    {
        // A real SQLite database that has none of a document's tables.
        SqliteDatabase db(other, SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("create table photos (name text);"));
    }
    // A document whose table of tables is overwritten with garbage.
    const QString damaged = makeDocument(t.f.scratch.file(QStringLiteral("damaged.QWDoc")));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The first 100 bytes are the SQLite file header, so writing after them keeps the file
        // looking like SQLite while the start of its first page becomes garbage.
        f.seek(100);
        f.write(QByteArray(2000, '\xA5'));
    }

    // message is compared as a prefix. A leading ':' means the line starts with "Error creating
    // Document from <path>".
    struct Case {
        QString path;
        bool frameRefuses;
        QString message; // the start of the message
    } cases[] = {
        {t.f.scratch.file(QStringLiteral("missing.QWDoc")), false, QStringLiteral("File not found")},
        {junk, false, QStringLiteral(": the file is not a Mirevo document")},
        {empty, false, QStringLiteral(": the file is empty")},
        {other, false, QStringLiteral(": the file is not a Mirevo document (it is a database of another kind)")},
        {damaged, false, QStringLiteral(": the file is damaged (")},
        {badPassword, false, QStringLiteral(": its stored password is damaged")},
        {refused, true, QStringLiteral(": it could not be loaded")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray before = readFile(c.path);
        // Only the refused case lets the open reach a frame, and this makes that frame's
        // OpenDocument return false.
        t.nextOpenResult = !c.frameRefuses;
        // Messages are counted before the open, so only the lines this case added are checked.
        const int messages = t.host->hostMessages().size();
        t.tabs->OpenDocumentTab(c.path, 'e', false);
        EXPECT_EQ(t.ui()->count(), 1);
        const QStringList said = t.host->hostMessages().mid(messages);
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        // For example, the empty file expects "● Error creating Document from …/empty.QWDoc: the
        // file is empty", while the missing one expects just "● File not found".
        const QString expected = c.message.startsWith(u':')
                                     ? Bullet + QStringLiteral("Error creating Document from ") + c.path + c.message
                                     : Bullet + c.message;
        EXPECT_TRUE(said[0].startsWith(expected)) << said[0].toStdString();
        EXPECT_EQ(readFile(c.path), before) << "the check changed the file";
    }
    EXPECT_TRUE(t.recentRows().isEmpty());
    // The frame that was made for the refused file is gone with its tab.
    ASSERT_EQ(t.made.size(), 1);
    EXPECT_TRUE(t.made.at(0).isNull());
}

TEST(DocumentTabs, AFolderOrPipeWithADocumentsNameIsRefusedWithItsName)
{
    TabsFixture t;
    const QString folder = t.f.scratch.file(QStringLiteral("Folder.QWDoc"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pipe = t.f.scratch.file(QStringLiteral("Pipe.QWPlate"));
    // mkfifo makes a named pipe with owner-only access. The expected message shows the file is
    // refused because of what kind of file it is.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString missing = t.f.scratch.file(QStringLiteral("Missing.QWDoc"));

    // Named on the command line (or by a second start): each is told with
    // its reason; a name that is no file at all is passed over.
    const int messages = t.host->hostMessages().size();
    // Three names handed over at once, the way a second start of the program passes them.
    t.host->QWAppInstanceCmdLineReceived({folder, pipe, missing});
    EXPECT_EQ(t.ui()->count(), 1);
    EXPECT_TRUE(t.made.isEmpty());
    // Only two lines. Unlike OpenDocumentTab, which reports "File not found", this path says
    // nothing about the name that does not exist.
    EXPECT_EQ(t.host->hostMessages().mid(messages),
              (QStringList{Bullet + QStringLiteral("Error creating Document from %1: it is a folder, not a document").arg(folder),
                           Bullet + QStringLiteral("Error creating Document from %1: it is a named pipe (FIFO), not a "
                                                   "document file")
                                        .arg(pipe)}));
}

TEST(DocumentTabs, AnImportGetsATabNamedAfterTheFileAndClosesItWhenItFails)
{
    TabsFixture t;
    const QString docx = t.f.scratch.file(QStringLiteral("Letter.docx"));
    // A FakeFrame only records the import path, so the bytes of this file don't matter.
    writeFile(docx, "PK");
    // An import makes a tab named after the file and calls ImportFile on its frame.
    t.tabs->OpenDocumentTab(docx, TQWHost::OpenImportKind, false);
    ASSERT_EQ(t.ui()->count(), 2);
    EXPECT_EQ(t.ui()->tabText(1), QStringLiteral("Letter.docx"));
    EXPECT_EQ(t.ui()->currentIndex(), 1);
    ASSERT_EQ(t.made.size(), 1);
    EXPECT_EQ(t.made[0]->imported, docx);
    // An import is a new document: no recent entry, no password check.
    EXPECT_TRUE(t.recentRows().isEmpty());

    const QString message = QStringLiteral("Could not import Letter.docx: the converter failed (exit code 1)");
    // The failure is reported with the tab's widget, so the tabs can find which tab to close.
    t.tabs->importFailed(t.ui()->widget(1), message);
    // The frame is deleted only once the event loop runs, so the test waits for its QPointer to
    // turn null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.made.at(0).isNull(); }, 2000));
    EXPECT_EQ(t.ui()->count(), 1);
    EXPECT_EQ(t.ui()->currentIndex(), 0);
    ASSERT_FALSE(t.errorsSinceLoad().isEmpty());
    // The converter's message reaches the host as it is, behind the bullet.
    EXPECT_EQ(t.errorsSinceLoad().last(), Bullet + message);
}

TEST(DocumentTabs, AFailedOpenBringsTheStartPageWithItsMessageToTheFront)
{
    // A file handed over while a document is in front: the message must not
    // stay hidden behind that document.
    TabsFixture t;
    const QString open = makeDocument(t.f.scratch.file(QStringLiteral("open.QWDoc")));
    const QString junk = t.f.scratch.file(QStringLiteral("junk.QWDoc"));
    // Starts like an SQLite file and holds nothing more.
    writeFile(junk, "SQLite format 3");
    for (const QString &path : {junk, t.f.scratch.file(QStringLiteral("missing.QWDoc"))}) {
        // Reopening the open document brings tab 1 to the front at the start of each round.
        t.tabs->OpenDocumentTab(open, 'e', false);
        ASSERT_EQ(t.ui()->currentIndex(), 1);
        t.tabs->OpenDocumentTab(path, 'e', false);
        // The failed open adds no tab, and the start tab at index 0 comes to the front to show the
        // message.
        EXPECT_EQ(t.ui()->count(), 2) << path.toStdString();
        EXPECT_EQ(t.ui()->currentIndex(), 0) << path.toStdString();
    }
}

TEST(DocumentTabs, PasswordPromptDecidesWhetherATabIsMade)
{
    TabsFixture t;
    enum class Answer { Ok, Cancel, CloseBox };
    struct Case {
        const char *name;
        // nullopt means no password row at all. The "empty password row" case stores an empty
        // string, and the test expects that to ask for nothing, just like no row.
        std::optional<QString> stored; // as kept in the file
        QString typed;
        Answer answer;
        bool opens;
        bool prompted;
        QString message;
    } cases[] = {
        {"no password row", std::nullopt, {}, Answer::Ok, true, false, {}},
        {"empty password row", QString(), {}, Answer::Ok, true, false, {}},
        {"right", EncryptText(QStringLiteral(u"\u078B\u07A8 secret")), QStringLiteral(u"\u078B\u07A8 secret"),
         Answer::Ok, true, true, {}},
        {"wrong case", EncryptText(QStringLiteral("Secret")), QStringLiteral("secret"), Answer::Ok, false, true,
         QStringLiteral("Incorrect password")},
        {"cancel", EncryptText(QStringLiteral("Secret")), QStringLiteral("Secret"), Answer::Cancel, false, true, {}},
        {"close box", EncryptText(QStringLiteral("Secret")), QStringLiteral("Secret"), Answer::CloseBox, false, true,
         {}},
        {"stored by earlier versions", QStringLiteral("ZSYQ+z+UNA0b"), QStringLiteral(u"p\u00E4ssword"), Answer::Ok,
         true, true, {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets its own file, doc1 to doc7, so no case finds the tab of an earlier one
        // already open.
        const QString path = makeDocument(t.f.scratch.file(QStringLiteral("doc%1.QWDoc").arg(++n)), c.stored);
        bool prompted = false;
        // Queues a handler for the next modal prompt. The returned function stops that wait when
        // no prompt comes.
        const auto stopPolling = onNextModal<Ttmpasswordfrm>([&](Ttmpasswordfrm *prompt) {
            prompted = true;
            // insert puts the Thaana letters in directly, without needing a keyboard layout that
            // can type them.
            prompt->passwordedt()->insert(c.typed);
            if (c.answer == Answer::Ok)
                QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
            else if (c.answer == Answer::Cancel)
                QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
            else
                prompt->close();
        });
        const int tabsBefore = t.ui()->count();
        const int messages = t.host->hostMessages().size();
        // the prompt is modal inside the call: once it returns, one came or none will
        t.tabs->OpenDocumentTab(path, 'e', false);
        EXPECT_EQ(prompted, c.prompted) << c.name;
        // One tab is added only when the password was accepted or none was asked for.
        EXPECT_EQ(t.ui()->count() - tabsBefore, c.opens ? 1 : 0) << c.name;
        EXPECT_EQ(t.host->hostMessages().mid(messages),
                  c.message.isEmpty() ? QStringList() : QStringList{Bullet + c.message})
            << c.name;
        if (!c.prompted) { // the poll that waited in vain must not answer the next case
            stopPolling();
            // A prompt that still came up after the wait stopped is rejected here, so the next
            // case starts with no dialog.
            if (auto *stray = qobject_cast<Ttmpasswordfrm *>(QApplication::activeModalWidget()))
                stray->reject();
        }
    }
}

TEST(DocumentTabs, PasswordPromptStartsMaskedAndKeepsInputMethodsOut)
{
    Ttmpasswordfrm prompt;
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Enter Password"));
    EXPECT_EQ(prompt.maskchk()->text(), QStringLiteral("Mask Password"));
    EXPECT_EQ(prompt.okButton()->text(), QStringLiteral("Ok"));
    EXPECT_EQ(prompt.cancelButton()->text(), QStringLiteral("Cancel"));
    QLineEdit *edit = prompt.passwordedt();
    // All three hints must be set. Other hints may be set as well.
    const Qt::InputMethodHints hints = Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText;
    EXPECT_EQ(edit->inputMethodHints() & hints, hints);

    prompt.show();
    // keyClicks types the Latin letters as key events, and insert adds the Thaana letter the same
    // way the password test does.
    QTest::keyClicks(edit, QStringLiteral("ab"));
    edit->insert(QStringLiteral(u"\u078B"));
    // Masked, each of the three characters shows as one bullet, the Thaana letter too.
    EXPECT_EQ(edit->displayText(), QString(3, QChar(0x25CF)));
    // The check box switches masking off, and the second click switches it back on.
    prompt.maskchk()->click();
    EXPECT_EQ(edit->displayText(), QStringLiteral(u"ab\u078B"));
    prompt.maskchk()->click();
    EXPECT_EQ(edit->displayText(), QString(3, QChar(0x25CF)));
    // Masking only changes how the text is shown. The text itself stays as typed.
    EXPECT_EQ(edit->text(), QStringLiteral(u"ab\u078B"));
}

namespace {

// Answers every "Save Changes" question in turn and records their texts.
struct SaveQuestions {
    // Each question asked, as title|text|informative text, in the order asked.
    QStringList asked;
    explicit SaveQuestions(QList<QMessageBox::StandardButton> answers) { next(answers); }
    // Each handler takes one answer and queues the next handler before it clicks. The next
    // question may open while the click has not returned yet, so its handler has to be waiting
    // already.
    void next(QList<QMessageBox::StandardButton> answers)
    {
        if (answers.isEmpty())
            return;
        // answers is captured by value, and mutable lets takeFirst shorten the lambda's own copy.
        onNextModal<QMessageBox>([this, answers](QMessageBox *box) mutable {
            asked << box->windowTitle() + u'|' + box->text() + u'|' + box->informativeText();
            const auto button = answers.takeFirst();
            next(answers);
            box->button(button)->click();
        });
    }
};

// For example, "Essay.QWDoc" gives "Save Changes|The contents of Essay.QWDoc have changed|Would
// you like to save your changes?".
QString question(const QString &caption)
{
    return QStringLiteral("Save Changes|The contents of ") + caption
           + QStringLiteral(" have changed|Would you like to save your changes?");
}

} // namespace

TEST(DocumentTabs, CloseButtonKeepsTheTabUnlessTheAnswerLetsItGo)
{
    struct Case {
        const char *name;
        bool modified;
        std::optional<QMessageBox::StandardButton> answer;
        DocumentSaveResult saveResult;
        bool closes;
        int saves;
    } cases[] = {
        {"unmodified", false, std::nullopt, DocumentSaveResult::Saved, true, 0},
        {"yes, saved", true, QMessageBox::Yes, DocumentSaveResult::Saved, true, 1},
        {"yes, save dialog cancelled", true, QMessageBox::Yes, DocumentSaveResult::Cancelled, false, 1},
        {"yes, save failed", true, QMessageBox::Yes, DocumentSaveResult::Failed, false, 1},
        {"no", true, QMessageBox::No, DocumentSaveResult::Saved, true, 0},
        {"cancel", true, QMessageBox::Cancel, DocumentSaveResult::Saved, false, 0},
    };
    // A fresh fixture for each case, so every case starts with a single tab at index 1.
    for (const Case &c : cases) {
        TabsFixture t;
        t.tabs->OpenDocumentTab(makeDocument(t.f.scratch.file(QStringLiteral("Essay.QWDoc"))), 'e', false);
        ASSERT_EQ(t.made.size(), 1);
        QPointer<FakeFrame> frame = t.made.at(0);
        frame->modified = c.modified;
        frame->saveResult = c.saveResult;
        // With no answer, no handler is queued: an unmodified document must close without asking
        // anything.
        SaveQuestions questions(c.answer ? QList{*c.answer} : QList<QMessageBox::StandardButton>{});
        // Through the tab bar's own close button.
        auto *close = t.ui()->tabBar()->tabButton(1, QTabBar::RightSide);
        ASSERT_NE(close, nullptr);
        static_cast<QAbstractButton *>(close)->click();
        EXPECT_EQ(questions.asked, c.modified ? QStringList{question(QStringLiteral("Essay.QWDoc"))} : QStringList())
            << c.name;
        EXPECT_EQ(frame.isNull(), c.closes) << c.name;
        EXPECT_EQ(t.ui()->count(), c.closes ? 1 : 2) << c.name;
        // A tab that stays open must not have been told to close or removed from recovery. Its
        // save count shows whether Yes tried to save.
        if (!c.closes) {
            EXPECT_EQ(frame->saves, c.saves) << c.name;
            EXPECT_FALSE(frame->removedFromRecovery) << c.name;
            EXPECT_FALSE(frame->closing) << c.name;
        }
    }
}

TEST(DocumentTabs, ProgramCloseAsksLeftToRightAndActsOnlyWhenNoAnswerWasCancel)
{
    TabsFixture t;
    QStringList names = {QStringLiteral("A.QWDoc"), QStringLiteral("Clean.QWDoc"), QStringLiteral("B.QWDoc"),
                         QStringLiteral("C.QWDoc")};
    for (const QString &name : names)
        t.tabs->OpenDocumentTab(makeDocument(t.f.scratch.file(name)), 'e', false);
    ASSERT_EQ(t.made.size(), 4);
    // A, B and C are modified and Clean is not, so only three questions can come.
    for (int i : {0, 2, 3})
        t.made[i]->modified = true;

    {
        // No for A, then Cancel for B. C is never asked, the program stays open, and no frame is
        // saved, closed or removed from recovery.
        SaveQuestions questions({QMessageBox::No, QMessageBox::Cancel});
        EXPECT_FALSE(t.host->close());
        EXPECT_EQ(questions.asked, (QStringList{question(names[0]), question(names[2])}));
        for (const auto &frame : t.made) {
            EXPECT_FALSE(frame->closing);
            EXPECT_FALSE(frame->removedFromRecovery);
            EXPECT_EQ(frame->saves, 0);
        }
    }
    {
        // A save that fails keeps the program open and touches nothing else.
        t.made[3]->saveResult = DocumentSaveResult::Failed;
        // No for A, then Yes for B, which saves and clears its modified flag, then Yes for C,
        // whose save fails. That makes three questions and the program stays open.
        SaveQuestions questions({QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes});
        EXPECT_FALSE(t.host->close());
        EXPECT_EQ(questions.asked.size(), 3);
        EXPECT_EQ(t.made[3]->saves, 1);
        EXPECT_FALSE(t.made[3]->closing);
        // The tab whose save failed is brought to the front.
        EXPECT_EQ(t.ui()->currentWidget(), t.made[3].data());
        EXPECT_FALSE(t.made[0]->removedFromRecovery);
        EXPECT_FALSE(t.made[0]->closing);
    }
    {
        t.made[3]->saveResult = DocumentSaveResult::Saved;
        // Only two answers are needed: No for A and Yes for C.
        SaveQuestions questions({QMessageBox::No, QMessageBox::Yes});
        EXPECT_TRUE(t.host->close());
        // B was saved before, so only A and C are asked now.
        EXPECT_EQ(questions.asked, (QStringList{question(names[0]), question(names[3])}));
        // Once every answer lets the program go, each frame is told to close and is removed from
        // recovery.
        EXPECT_TRUE(t.made[0]->closing && t.made[0]->removedFromRecovery);
        EXPECT_TRUE(t.made[3]->closing && t.made[3]->removedFromRecovery);
        // A clean quit leaves no recovery files, of unmodified documents neither.
        EXPECT_TRUE(t.made[1]->closing && t.made[1]->removedFromRecovery);
    }
}

TEST(DocumentTabs, DeferredCloseFindsItsTabAfterATabToItsLeftClosed)
{
    TabsFixture t;
    t.tabs->OpenDocumentTab(makeDocument(t.f.scratch.file(QStringLiteral("Left.QWDoc"))), 'e', false);
    t.tabs->OpenDocumentTab(makeDocument(t.f.scratch.file(QStringLiteral("Right.QWDoc"))), 'e', false);
    t.tabs->OpenDocumentTab(makeDocument(t.f.scratch.file(QStringLiteral("Other.QWDoc"))), 'e', false);
    QPointer<FakeFrame> left = t.made[0], right = t.made[1], other = t.made[2];
    // The right frame asks, from inside itself, to be closed later.
    auto *inside = new QWidget(right);
    // The close is asked for now and carried out later.
    t.host->CloseTabDeferred(inside);
    // Closing Left at once moves Right from index 2 to index 1. The deferred close has to find
    // Right by its widget, not by the index it had when it was asked for.
    EXPECT_TRUE(t.tabs->closeTab(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return right.isNull(); }, 2000));
    EXPECT_TRUE(left.isNull());
    ASSERT_FALSE(other.isNull());
    // Only Other is left after both closes.
    EXPECT_EQ(t.captions(), QStringList{QStringLiteral("Other.QWDoc")});
}

namespace {

// A real document: its title and one paragraph of text.
QString writeRealDocument(const QString &path, const QString &title, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    DocumentWriteData data;
    // The blank content gives every part a document needs; only the first editor page and the
    // title are changed after it.
    data.content = BlankDocumentContent(false);
    // The text is put into the page as it is, so the tests pass plain words here.
    data.content.editorHtml[0] = QStringLiteral("<HTML><HEAD></HEAD><BODY><DIV id=qwd_comtmplt dir=ltr><P dir=ltr>%1</P>"
                                                "</DIV></BODY></HTML>")
                                     .arg(text);
    data.content.properties.docTitle = title;
    WriteDocumentDatabase(path, data);
    return path;
}

bool loaded(TQWDocFrm *frame)
{
    // A QPointer whose frame is gone reads null, and so does a frame without a lifecycle; both
    // count as not loaded.
    DocumentLifecycle *life = frame ? Lifecycle(*frame) : nullptr;
    return life && life->IsLoaded();
}

QString composeText(TQWDocFrm *frame)
{
    // Empty when the frame or its compose root is missing, so a test gets a failed comparison
    // instead of a crash.
    return frame && frame->ComposeRoot() ? frame->ComposeRoot()->innerText().trimmed() : QString();
}

} // namespace

TEST(DocumentTabsWithRealFrames, CommandLineAndSecondStartOpenOneTabEach)
{
    TabsFixture t(RealFrames);
    const QString folder = t.f.home + QStringLiteral(u"/my letters \u078B\u07A8\u0788\u07AC\u0780\u07A8/");
    const QString report = writeRealDocument(folder + QStringLiteral("Report.QWDoc"), QStringLiteral("Yearly report"),
                                             QStringLiteral("report text"));
    const QString letter = writeRealDocument(folder + QStringLiteral("Letter.QWPlate"), QStringLiteral("A letter"),
                                             QStringLiteral("Dear"));
    const QString notes = writeRealDocument(folder + QStringLiteral(u"\u078B\u07A8 notes.QWDoc"), QString(),
                                            QStringLiteral("notes text"));

    // Files named at start are opened once the host is shown, which is why the test waits for the
    // second tab.
    t.host->commandLineFiles = {report};
    t.host->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.ui()->count() == 2; }, 5000)) << t.ui()->count();
    // Letter twice makes two new documents, notes makes one more, and report only comes back to
    // the front.
    t.host->QWAppInstanceCmdLineReceived({letter, letter, notes, report});
    EXPECT_EQ(t.captions(), (QStringList{QStringLiteral("Report.QWDoc"), QStringLiteral("Document 2"),
                                         QStringLiteral("Document 3"), QStringLiteral(u"\u078B\u07A8 notes.QWDoc")}));
    // The document already open came to the front.
    EXPECT_EQ(t.ui()->currentIndex(), 1);
    for (const auto &frame : t.frames)
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(frame); }, 5000));
    EXPECT_EQ(composeText(t.frames[0]), QStringLiteral("report text"));
    EXPECT_EQ(composeText(t.frames[1]), QStringLiteral("Dear"));
    // Documents only, each with its own title (or its name when it has none).
    EXPECT_EQ(t.recentRows(), (QStringList{QStringLiteral("Yearly report|Report.QWDoc|") + report,
                                           QStringLiteral(u"\u078B\u07A8 notes|\u078B\u07A8 notes.QWDoc|") + notes}));
    EXPECT_TRUE(t.errorsSinceLoad().isEmpty()) << t.errorsSinceLoad().join(u'\n').toStdString();

    // A new document saved under a name shows it on its tab.
    const QString dear = folder + QStringLiteral("Dear.QWDoc");
    // The save dialog is replaced with one that answers the Dear.QWDoc path.
    Lifecycle(*t.frames[1])->SetSaveDialog([&](const QString &, const QString &) { return dear; });
    // A content change is reported first, so the frame has something to save.
    t.frames[1]->Changes().Report(ModifiedState::Change::Content);
    ASSERT_EQ(SaveDocument(*t.frames[1]), SaveOutcome::Saved);
    EXPECT_EQ(t.ui()->tabText(2), QStringLiteral("Dear.QWDoc"));
    // The other template keeps "Document 3"; captions are not renumbered when a tab changes its
    // name.
    EXPECT_EQ(t.ui()->tabText(3), QStringLiteral("Document 3"));
}

TEST(DocumentTabsWithRealFrames, ASaveThatDoesNotHappenKeepsTheTabAndItsText)
{
    TabsFixture t(RealFrames);
    const QString folder = t.f.home + QStringLiteral("/docs/");
    const QString letter = writeRealDocument(folder + QStringLiteral("Letter.QWPlate"), {}, QStringLiteral("Dear"));
    const QString report = writeRealDocument(folder + QStringLiteral("sub/Report.QWDoc"), {}, QStringLiteral("Report"));
    t.tabs->OpenDocumentTab(letter, 'f', false);
    t.tabs->OpenDocumentTab(report, 'e', false);
    ASSERT_EQ(t.frames.size(), 2);
    for (const auto &frame : t.frames) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(frame); }, 5000));
        // Both frames are changed, so closing each one asks about saving.
        frame->ComposeRoot()->setInnerHTML(QStringLiteral("<P dir=ltr>typed here</P>"));
    }
    // The untitled document: Yes, then Cancel in the save dialog.
    Lifecycle(*t.frames[0])->SetSaveDialog([](const QString &, const QString &) { return QString(); });
    {
        SaveQuestions questions({QMessageBox::Yes});
        // After Yes, the save dialog returns an empty path. That counts as cancelled, and the tab
        // stays.
        EXPECT_FALSE(t.tabs->closeTab(1));
        EXPECT_EQ(questions.asked, QStringList{question(QStringLiteral("Document 1"))});
    }
    // The named one: its folder can't be written any more.
    ASSERT_TRUE(QDir(folder + QStringLiteral("sub")).removeRecursively());
    writeFile(folder + QStringLiteral("sub"), "a file where the folder was");
    QStringList frameLines;
    // Collects the lines the frame shows in the document itself.
    QObject::connect(t.frames[1], &TQWDocFrm::DocMessageShown, [&](const QString &l) { frameLines << l; });
    {
        // Then the failed save names the file and offers Save As: Cancel.
        SaveQuestions questions({QMessageBox::Yes, QMessageBox::Cancel});
        // Yes tries to save and fails. The second question offers Save As, and Cancel keeps the
        // tab.
        EXPECT_FALSE(t.tabs->closeTab(2));
        ASSERT_EQ(questions.asked.size(), 2);
        EXPECT_TRUE(questions.asked[1].startsWith(QStringLiteral("Save Failed|") + report + QStringLiteral(" could not be saved.|")))
            << questions.asked[1].toStdString();
    }
    EXPECT_TRUE(std::any_of(frameLines.begin(), frameLines.end(), [&](const QString &l) {
        return l.contains(QStringLiteral("Could not save to ") + report);
    })) << frameLines.join(u'\n').toStdString();
    EXPECT_EQ(t.ui()->count(), 3);
    // Neither refused close lost anything: both frames are still there, still modified, with their
    // text.
    for (const auto &frame : t.frames) {
        ASSERT_FALSE(frame.isNull());
        EXPECT_TRUE(frame->Modified());
        EXPECT_EQ(composeText(frame), QStringLiteral("typed here"));
    }
}

TEST(DocumentTabsWithRealFrames, CancelInTheCloseQueryKeepsEveryRecoveryFile)
{
    TabsFixture t(RealFrames);
    const QString folder = t.f.home + QStringLiteral("/docs/");
    for (const char *name : {"One.QWDoc", "Two.QWDoc", "Three.QWDoc"})
        t.tabs->OpenDocumentTab(writeRealDocument(folder + QString::fromLatin1(name), {}, QStringLiteral("text")), 'e',
                                false);
    ASSERT_EQ(t.frames.size(), 3);
    for (const auto &frame : t.frames) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(frame); }, 5000));
        frame->ComposeRoot()->setInnerHTML(QStringLiteral("<P dir=ltr>changed</P>"));
        // Autosave writes the recovery copy that the close query must keep or remove.
        ASSERT_TRUE(Lifecycle(*frame)->Autosave(true));
        ASSERT_TRUE(QFileInfo::exists(frame->File().RecoveryPath()));
    }
    {
        // No for One, then Cancel for Two, so Three is never asked. Nothing is closed and no
        // recovery file is removed.
        SaveQuestions questions({QMessageBox::No, QMessageBox::Cancel});
        EXPECT_FALSE(t.host->close());
        EXPECT_EQ(questions.asked, (QStringList{question(QStringLiteral("One.QWDoc")), question(QStringLiteral("Two.QWDoc"))}));
    }
    for (const auto &frame : t.frames) {
        EXPECT_FALSE(frame->File().Closing());
        EXPECT_TRUE(QFileInfo::exists(frame->File().RecoveryPath())) << frame->File().RecoveryPath().toStdString();
    }
    // All three documents are still on the recovery list.
    EXPECT_EQ(RecoveryList::load(RecoveryListPath(RecoveredDocsFolder)).entries().size(), 3);
    {
        // No three times lets the program close. Each recovery entry is removed.
        SaveQuestions questions({QMessageBox::No, QMessageBox::No, QMessageBox::No});
        EXPECT_TRUE(t.host->close());
    }
    EXPECT_TRUE(RecoveryList::load(RecoveryListPath(RecoveredDocsFolder)).entries().isEmpty());
}

// Open, edit, save, quit: the next start finds no unsaved files.
TEST(DocumentTabsWithRealFrames, AQuitAfterASaveLeavesNoRecoveryFiles)
{
    TabsFixture t(RealFrames);
    const QString folder = t.f.home + QStringLiteral("/docs/");
    t.tabs->OpenDocumentTab(writeRealDocument(folder + QStringLiteral("Saved.QWDoc"), {}, QStringLiteral("text")), 'e',
                            false);
    ASSERT_EQ(t.frames.size(), 1);
    TQWDocFrm &frame = *t.frames[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(&frame); }, 5000));
    frame.ComposeRoot()->setInnerHTML(QStringLiteral("<P dir=ltr>changed</P>"));
    // The save leaves the recovery copy that the edit made. Only the quit removes it.
    ASSERT_EQ(SaveDocument(frame), SaveOutcome::Saved);
    const QString recovery = frame.File().RecoveryPath();
    ASSERT_TRUE(QFileInfo::exists(recovery));
    EXPECT_TRUE(t.host->close());
    EXPECT_FALSE(QFileInfo::exists(recovery));
    EXPECT_TRUE(RecoveryList::load(RecoveryListPath(RecoveredDocsFolder)).entries().isEmpty());
    // The next start would find nothing to offer for recovery.
    EXPECT_FALSE(HasUnsavedFiles(RecoveredDocsFolder));
}

// Two tabs writing one document would overwrite each other's work, so every
// name of an open document (links, "..", its recovery copy, the recovered
// file it was opened from) brings its tab to the front.
TEST(DocumentTabsWithRealFrames, ADocumentOpensOnceWhicheverFileNamesIt)
{
    TabsFixture t(RealFrames);
    const QString folder = t.f.home + QStringLiteral("/docs/");
    const QString report = writeRealDocument(folder + QStringLiteral("Report.QWDoc"), {}, QStringLiteral("saved"));
    QDir().mkpath(folder + QStringLiteral("sub"));
    t.tabs->OpenDocumentTab(report, 'e', false);
    ASSERT_EQ(t.frames.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(t.frames[0]); }, 5000));
    t.frames[0]->ComposeRoot()->setInnerHTML(QStringLiteral("<P dir=ltr>unsaved work</P>"));
    // Autosave gives the frame a recovery copy, which the cases below also open by name.
    ASSERT_TRUE(Lifecycle(*t.frames[0])->Autosave(true));
    const QString recovery = t.frames[0]->File().RecoveryPath();
    ASSERT_TRUE(QFileInfo::exists(recovery));
    ASSERT_TRUE(QFile::link(report, folder + QStringLiteral("link.QWDoc")));
    ASSERT_TRUE(QFile::link(recovery, folder + QStringLiteral("recovery link.QWDoc")));

    struct Case {
        const char *what;
        QString path;
        char kind;
        bool recovered;
    };
    const Case cases[] = {
        {"the same path", report, 'e', false},
        {"a path through ..", folder + QStringLiteral("sub/../Report.QWDoc"), 'e', false},
        {"a symbolic link", folder + QStringLiteral("link.QWDoc"), 'e', false},
        {"its recovery copy as a recovered file", recovery, 'f', true},
        {"its recovery copy opened as a document", recovery, 'e', false},
        {"a link to its recovery copy", folder + QStringLiteral("recovery link.QWDoc"), 'f', true},
    };
    for (const Case &c : cases) {
        // The start tab is put in front first, so a case only passes if the open brings the
        // document's tab to the front.
        t.ui()->setCurrentIndex(0);
        t.tabs->OpenDocumentTab(c.path, c.kind, c.recovered);
        EXPECT_EQ(t.ui()->count(), 2) << c.what;
        EXPECT_EQ(t.ui()->currentIndex(), 1) << c.what;
    }
    // A template is a new document each time.
    const QString letter = writeRealDocument(folder + QStringLiteral("Letter.QWPlate"), {}, QStringLiteral("Dear"));
    // Two opens of a template make two tabs, four in all.
    t.tabs->OpenDocumentTab(letter, 'f', false);
    t.tabs->OpenDocumentTab(letter, 'f', false);
    EXPECT_EQ(t.ui()->count(), 4);
}

TEST(DocumentTabsWithRealFrames, AnOpenCrashCopyKeepsItsDocumentFromASecondTab)
{
    TabsFixture t(RealFrames);
    const QString report = writeRealDocument(t.f.home + QStringLiteral("/docs/Report.QWDoc"), {}, QStringLiteral("saved"));
    // A copy left by a crash, newer than the document.
    const QString crash = writeRealDocument(RecoveredDocsFolder + QStringLiteral("Auto saved version of Report (0badf00d).QWDoc"),
                                            {}, QStringLiteral("crash work"));
    {
        QFile f(crash);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The copy's time is set a minute ahead, so it is newer than the document.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    // Lists the crash copy as the recovery copy of report.
    ASSERT_TRUE(AddToRecoveryList(RecoveredDocsFolder, report, crash));

    // Opening the document offers the crash copy, in a frame that writes it.
    t.tabs->OpenDocumentTab(report, 'e', false);
    ASSERT_EQ(t.frames.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(t.frames[0]); }, 5000));
    // The frame loads the crash copy's text instead of the saved document's.
    EXPECT_EQ(composeText(t.frames[0]), QStringLiteral("crash work"));
    // This frame writes its work to the crash copy.
    ASSERT_EQ(t.frames[0]->File().RecoveryPath(), crash);

    // The document and the crash copy, named either way, each bring back the one tab.
    for (const auto &[path, kind, recovered] :
         {std::tuple{report, 'e', false}, std::tuple{crash, 'f', true}, std::tuple{crash, 'e', false}}) {
        t.ui()->setCurrentIndex(0);
        t.tabs->OpenDocumentTab(path, kind, recovered);
        EXPECT_EQ(t.ui()->count(), 2) << path.toStdString();
        EXPECT_EQ(t.ui()->currentIndex(), 1) << path.toStdString();
    }
}

TEST(DocumentTabsWithRealFrames, ADocumentThatOpensAsFileCorruptIsNoRecentDocument)
{
    TabsFixture t(RealFrames);
    // A database with a stream table but no properties: the frame says
    // "File corrupt" and shows a new blank document instead.
    const QString broken = t.f.home + QStringLiteral("/Broken.QWDoc");
    {
        SqliteDatabase db(broken, SqliteDatabase::ReadWriteCreate);
        // Only the stream table, with no property rows.
        db.exec(QStringLiteral("create table docstreams (rectype integer, content);"));
    }
    const QString good = writeRealDocument(t.f.home + QStringLiteral("/Good.QWDoc"), QStringLiteral("Good one"),
                                           QStringLiteral("text"));
    t.tabs->OpenDocumentTab(broken, 'e', false);
    t.tabs->OpenDocumentTab(good, 'e', false);
    ASSERT_EQ(t.frames.size(), 2);
    // The blank document that took the broken file's place has no path.
    EXPECT_TRUE(t.frames[0]->File().DocumentPath().isEmpty());
    // Only the good document became recent.
    EXPECT_EQ(t.recentRows(), QStringList{QStringLiteral("Good one|Good.QWDoc|") + good});
}

TEST(DocumentTabsWithRealFrames, F1InTheTextSaysOnceInTheDocumentWhenNothingCanShowTheHelp)
{
    TabsFixture t(RealFrames);
    // The help hooks are what react to F1.
    InstallHelpHooks(t.hooks);
    const QString doc = writeRealDocument(t.f.home + QStringLiteral("/Doc.QWDoc"), {}, QStringLiteral("text"));
    t.tabs->OpenDocumentTab(doc, 'e', false);
    ASSERT_EQ(t.frames.size(), 1);
    TQWDocFrm *frame = t.frames[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(frame); }, 5000));
    // A help file that does not exist, so nothing can show the help.
    t.host->helpFile = t.f.scratch.file(QStringLiteral("no-help.htm"));
    const int hostLines = t.host->hostMessages().size();
    const int frameLines = frame->QWDocMsgs->count();
    // The key as it arrives in the text: passed on from the view upwards.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // Marked as spontaneous, so it goes through the same path as a key the user pressed.
    QSpontaneKeyEvent::setSpontaneous(&f1);
    qApp->notify(frame->com_le, &f1);
    // One line in the document's own message list.
    ASSERT_EQ(frame->QWDocMsgs->count(), frameLines + 1);
    EXPECT_TRUE(frame->QWDocMsgs->item(frameLines)->text().contains(QStringLiteral("The help is missing")))
        << frame->QWDocMsgs->item(frameLines)->text().toStdString();
    // The host's messages stay as they were, so the help problem is reported only once.
    EXPECT_EQ(t.host->hostMessages().size(), hostLines);
}

TEST(RecoveryOptionsInTabs, OpenShowsTheUsersFileBesideTheCopyAndOverWriteWaitsTillThatTabCloses)
{
    TabsFixture t(RealFrames);
    // The frames reach the tabs as the program's do: through the host.
    StartupHooks unused;
    // A factory installed on unused hooks. It also appends every frame it makes to t.frames, so
    // tabs made by the options bar can be checked.
    InstallDocumentTabHooks(unused, [&t] {
        DocumentTab *tab = DocFrameTab::Make();
        t.frames << static_cast<DocFrameTab *>(tab)->frame();
        return tab;
    });
    // Its destructor puts back an empty factory when the test ends, also when an ASSERT returns
    // early.
    struct Uninstall {
        ~Uninstall()
        {
            StartupHooks none;
            InstallDocumentTabHooks(none, {});
        }
    } uninstall;
    const QString report = writeRealDocument(t.f.home + QStringLiteral("/docs/Report.QWDoc"), {}, QStringLiteral("saved"));
    const QString crash = writeRealDocument(RecoveredDocsFolder + QStringLiteral("Auto saved version of Report (0badf00d).QWDoc"),
                                            {}, QStringLiteral("crash work"));
    {
        QFile f(crash);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(AddToRecoveryList(RecoveredDocsFolder, report, crash));
    t.tabs->OpenDocumentTab(report, 'e', false);
    ASSERT_EQ(t.frames.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(t.frames[0]); }, 5000));
    // The recovery options bar over the crash copy.
    auto *bar = t.frames[0]->comletop->findChild<Tqw_adroptionsfrm *>();
    ASSERT_NE(bar, nullptr);
    // It shows the user's own file, the one the copy belongs to.
    ASSERT_EQ(bar->ufilenameEdit->text(), report);

    // Open: the user's own file, in a tab of its own beside the copy.
    bar->openbtn->click();
    // The start tab, the copy and the user's file: three tabs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.ui()->count() == 3; }, 5000));
    ASSERT_EQ(t.frames.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(t.frames[1]); }, 5000));
    EXPECT_EQ(t.frames[1]->File().DocumentPath(), report);
    EXPECT_EQ(composeText(t.frames[1]), QStringLiteral("saved"));
    // Again: that tab comes to the front; no third one.
    t.ui()->setCurrentIndex(1);
    bar->openbtn->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.ui()->currentIndex() == 2; }, 5000));
    EXPECT_EQ(t.ui()->count(), 3);

    // Over write would make two tabs write one file: refused while it is open.
    const QByteArray before = readFile(report);
    // Refused while the user's file has its own tab: the copy keeps no path, the file stays the
    // same and the bar stays.
    bar->overwritebtn->click();
    EXPECT_TRUE(t.frames[0]->File().DocumentPath().isEmpty());
    EXPECT_EQ(readFile(report), before);
    EXPECT_TRUE(t.frames[0]->comletop->isVisibleTo(t.frames[0]));
    // Once that tab is closed, Over write succeeds: the copy takes the user's path and its text is
    // written into the file.
    ASSERT_TRUE(t.tabs->closeTab(2));
    bar->overwritebtn->click();
    EXPECT_EQ(t.frames[0]->File().DocumentPath(), report);
    EXPECT_TRUE(ReadDocumentFile(report).content.editorHtml[0].contains(QStringLiteral("crash work")));
}
