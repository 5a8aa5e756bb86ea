#include "FrameTestSupport.h"
#include "LifecycleTestSupport.h"

#include "docframe/compose/ComposeEditor.h"
#include "docframe/compose/ComposerSheet.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "engine/view/HtmlView.h"
#include "services/FileReplacement.h"
#include "docframe/lifecycle/InterruptedSaves.h"
#include "docframe/lifecycle/RecoveryFiles.h"
#include "docframe/lifecycle/RecoveryList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>
#include <utime.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

void typeInto(TQWDocFrm &f, const QString &text)
{
    f.ComposeRoot()->insertAdjacentHTML(u"beforeEnd", QStringLiteral("<P dir=ltr>%1</P>").arg(text));
}

QString savedText(const QString &path) { return ReadDocumentFile(path).content.editorHtml[0]; }

void setModified(const QString &path, qint64 secondsFromNow)
{
    const qint64 t = QDateTime::currentSecsSinceEpoch() + secondsFromNow;
    struct utimbuf times{time_t(t), time_t(t)};
    ::utime(QFile::encodeName(path).constData(), &times);
}

} // namespace

// A save that fails offers Save As; the edits then go into the file chosen.
TEST(LifecycleMends, AFailedSaveOffersSaveAsAndTheEditsGoToTheNewFile)
{
    Folders folders;
    ASSERT_TRUE(QDir(folders.docs.path()).mkdir(QStringLiteral("away")));
    const QString path = writeDocument(folders.doc(QStringLiteral("away/Report.QWDoc")));
    Frame fr;
    ASSERT_TRUE(fr.open(path, 'e'));
    ASSERT_NE(fr.frame.filesaveasbtn, nullptr);
    EXPECT_TRUE(fr.frame.filesaveasbtn->isEnabled());
    typeInto(fr.frame, QStringLiteral("the new ending"));
    // The folder goes away (a removed stick, a share gone): no file can be made there.
    ASSERT_TRUE(QDir(folders.doc(QStringLiteral("away"))).removeRecursively());

    const QString elsewhere = folders.doc(QStringLiteral("Elsewhere.QWDoc"));
    fr.saveFailedAnswer = true;
    fr.dialogAnswer = elsewhere;
    EXPECT_EQ(fr.life.Save(), SaveOutcome::Saved);
    ASSERT_EQ(fr.saveFailedAsked.size(), 1);
    EXPECT_TRUE(fr.saveFailedAsked[0].startsWith(path + QStringLiteral(": ")));
    EXPECT_GT(fr.saveFailedAsked[0].size(), path.size() + 2); // a reason is given
    EXPECT_TRUE(savedText(elsewhere).contains(QStringLiteral("the new ending")));
    EXPECT_EQ(fr.frame.File().DocumentPath(), elsewhere);
    EXPECT_FALSE(fr.frame.Modified());

    // The File page's button asks for a file every time.
    const QString third = folders.doc(QStringLiteral("Third.QWDoc"));
    fr.dialogAnswer = third;
    fr.frame.filesaveasbtn->click();
    EXPECT_TRUE(QFileInfo::exists(third));
    EXPECT_EQ(fr.frame.File().DocumentPath(), third);
    fr.life.RemoveFromRecoveryList();
}

TEST(LifecycleMends, AFailedSaveWhoseSaveAsIsDeclinedKeepsTheWork)
{
    Folders folders;
    Frame fr;
    ASSERT_TRUE(fr.open(BlankTemplatePath(false), 'f'));
    typeInto(fr.frame, QStringLiteral("only here"));
    fr.dialogAnswer = folders.doc(QStringLiteral("missing/Doc.QWDoc"));
    EXPECT_EQ(fr.life.Save(), SaveOutcome::Failed);
    EXPECT_EQ(fr.saveFailedAsked.size(), 1);
    EXPECT_TRUE(fr.frame.Modified());
    EXPECT_TRUE(composeText(fr.frame).contains(QStringLiteral("only here")));
    fr.life.RemoveFromRecoveryList();
}

// The stored password is never put into the field; Set needs a typed one.
TEST(LifecycleMends, TheStoredPasswordIsNeverShown)
{
    Folders folders;
    const QString path = writeDocument(folders.doc(QStringLiteral("Secret.QWDoc")));
    {
        Frame fr;
        ASSERT_TRUE(fr.open(path, 'e'));
        fr.life.passwordedt->setText(QStringLiteral("hidden words"));
        fr.life.SetPassword();
        // A click in the text before the save keeps the new password.
        fr.frame.show();
        QTest::mouseClick(fr.frame.com_le->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
        settle();
        ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
        fr.life.RemoveFromRecoveryList();
    }
    Frame fr;
    ASSERT_TRUE(fr.open(path, 'e'));
    EXPECT_EQ(fr.frame.File().DocumentPassword(), QStringLiteral("hidden words"));
    EXPECT_TRUE(fr.life.passwordedt->text().isEmpty());
    EXPECT_FALSE(fr.life.passwordedt->placeholderText().contains(QStringLiteral("hidden")));

    // Set with nothing typed neither removes nor changes it.
    fr.life.SetPassword();
    EXPECT_TRUE(fr.said("Type the password first"));
    EXPECT_EQ(fr.frame.File().DocumentPassword(), QStringLiteral("hidden words"));
    EXPECT_FALSE(fr.frame.Modified());

    fr.life.ClearPassword();
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_TRUE(ReadDocumentFile(path).content.documentPassword.isEmpty());
    fr.life.RemoveFromRecoveryList();
}

// Code 2004 writes back the value the document held when it opened.
TEST(LifecycleMends, TheKeptComposerTextIsReadWhenADocumentOpens)
{
    Folders folders;
    const QString path = folders.doc(QStringLiteral("Spaced.QWDoc"));
    DocumentWriteData data;
    data.content = BlankDocumentContent(false);
    data.content.editorHtml[0] = QStringLiteral(
        "<HTML><HEAD><STYLE id=mastercomposersheet>*[dir=ltr] {line-height: 1.8}</STYLE></HEAD><BODY>"
        "<DIV id=qwd_comtmplt dir=ltr><P dir=ltr>Text</P></DIV></BODY></HTML>");
    WriteDocumentDatabase(path, data);

    Frame fr;
    ASSERT_TRUE(fr.open(path, 'e'));
    auto *compose = fr.frame.Part<ComposeEditor>();
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->KeptComposerText, QStringLiteral("1.8"));
    compose->SetComposerSheetRule(ComposerSheet::KeptText, QStringLiteral("3"));
    EXPECT_EQ(compose->GetComposerSheetRule(ComposerSheet::KeptText), QStringLiteral("1.8"));
}

TEST(LifecycleMends, UndoIsOffOnANewUntouchedDocument)
{
    Folders folders;
    Frame fr;
    ASSERT_TRUE(fr.open(BlankTemplatePath(false), 'f'));
    settle();
    ASSERT_NE(fr.frame.ctundo, nullptr);
    EXPECT_FALSE(fr.frame.ctundo->isEnabled());
    EXPECT_FALSE(fr.frame.Modified());
}

// The creation time is the document's own: every save makes a new file.
TEST(LifecycleMends, TheCreationTimeIsKeptAcrossSaves)
{
    Folders folders;
    const QString path = folders.doc(QStringLiteral("Diary.QWDoc"));
    QString created;
    {
        Frame fr;
        ASSERT_TRUE(fr.open(BlankTemplatePath(false), 'f'));
        EXPECT_TRUE(fr.life.CreatedStamp().isEmpty()); // not the template's
        fr.dialogAnswer = path;
        ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
        created = ReadDocumentFile(path).content.properties.created;
        EXPECT_EQ(created, DocTimeStamp(QDateTime::currentDateTime()).left(created.size()));
        fr.life.RemoveFromRecoveryList();
    }
    // Made a day ago, by the stamp the document keeps.
    const QString dayAgo = DocTimeStamp(QDateTime::currentDateTime().addDays(-1));
    {
        DocumentContent c = ReadDocumentFile(path).content;
        c.properties.created = dayAgo;
        DocumentWriteData data;
        data.content = c;
        QFile::remove(path);
        WriteDocumentDatabase(path, data);
    }
    Frame fr;
    ASSERT_TRUE(fr.open(path, 'e'));
    typeInto(fr.frame, QStringLiteral("more"));
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_EQ(ReadDocumentFile(path).content.properties.created, dayAgo);
    fr.life.ShowFileSize();
    const QString shown = QLocale::system().toString(
        QDateTime::fromString(dayAgo, QStringLiteral("yyyy-MM-dd'T'HH:mm")), QLocale::ShortFormat);
    EXPECT_EQ(fr.frame.createddatetxt->text(), shown);
    EXPECT_NE(fr.frame.createddatetxt->text(), fr.frame.saveddatetxt->text());
    fr.life.RemoveFromRecoveryList();
}

// A document that another program replaced or wrote since this frame read
// or saved it is not written over without asking.
TEST(LifecycleMends, ADocumentChangedOnDiskIsNotOverwrittenWithoutAsking)
{
    using Answer = DocumentLifecycle::ChangedOnDisk;
    Folders folders;
    const QString path = writeDocument(folders.doc(QStringLiteral("Work.QWDoc")));
    Frame fr;
    ASSERT_TRUE(fr.open(path, 'e'));

    // Saving twice in a row asks nothing: this frame wrote the file.
    typeInto(fr.frame, QStringLiteral("first edit"));
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    typeInto(fr.frame, QStringLiteral("second edit"));
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_TRUE(fr.changedOnDiskAsked.isEmpty());

    // Another program renames a different document over it.
    const QString other = writeDocument(folders.doc(QStringLiteral("Other.QWDoc")), QStringLiteral("their text"));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    const QByteArray theirs = fileBytes(path);
    typeInto(fr.frame, QStringLiteral("third edit"));

    fr.changedOnDiskAnswer = Answer::Cancel;
    EXPECT_EQ(fr.life.Save(), SaveOutcome::Cancelled);
    EXPECT_EQ(fr.changedOnDiskAsked, QStringList{path});
    EXPECT_EQ(fileBytes(path), theirs);
    EXPECT_TRUE(fr.frame.Modified());

    fr.changedOnDiskAnswer = Answer::SaveAs;
    const QString mine = folders.doc(QStringLiteral("Mine.QWDoc"));
    fr.dialogAnswer = mine;
    EXPECT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_EQ(fileBytes(path), theirs);
    EXPECT_TRUE(savedText(mine).contains(QStringLiteral("third edit")));
    fr.life.RemoveFromRecoveryList();

    // Written in place (same file, new size and time): asked too; Overwrite writes.
    Frame again;
    ASSERT_TRUE(again.open(path, 'e'));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(4096, '\0'));
    }
    typeInto(again.frame, QStringLiteral("fourth edit"));
    again.changedOnDiskAnswer = Answer::Overwrite;
    EXPECT_EQ(again.life.Save(), SaveOutcome::Saved);
    EXPECT_EQ(again.changedOnDiskAsked.size(), 1);
    EXPECT_TRUE(savedText(path).contains(QStringLiteral("fourth edit")));
    again.life.RemoveFromRecoveryList();
}

// Without a recovery folder the document is still saved; that recovery is
// off is said once.
TEST(LifecycleMends, ADocumentIsSavedWhenTheRecoveryFolderCantBeMade)
{
    Folders folders;
    const QString blocker = folders.doc(QStringLiteral("blocker"));
    ASSERT_TRUE(writeFile(blocker, "a file where the folder should be"));
    RecoveredDocsFolder = blocker + QStringLiteral("/Mirevo Recovered Documents/");
    const QString path = writeDocument(folders.doc(QStringLiteral("Plain.QWDoc")));
    Frame fr;
    ASSERT_TRUE(fr.open(path, 'e'));
    for (const char *edit : {"one", "two"}) {
        typeInto(fr.frame, QString::fromLatin1(edit));
        ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved) << fr.lines.join(u'\n').toStdString();
        EXPECT_TRUE(savedText(path).contains(QString::fromLatin1(edit)));
        EXPECT_FALSE(fr.frame.Modified());
    }
    typeInto(fr.frame, QStringLiteral("three"));
    fr.life.Autosave(true);
    int said = 0;
    for (const QString &l : std::as_const(fr.lines))
        said += l.contains(QStringLiteral("Crash recovery is off")) ? 1 : 0;
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(fr.saidStarting(QStringLiteral("Crash recovery is off for this document: The folder ")));
    EXPECT_TRUE(fr.saveFailedAsked.isEmpty());

    // A new document is saved too.
    Frame fresh;
    ASSERT_TRUE(fresh.open(BlankTemplatePath(false), 'f'));
    typeInto(fresh.frame, QStringLiteral("new text"));
    fresh.dialogAnswer = folders.doc(QStringLiteral("Fresh.QWDoc"));
    EXPECT_EQ(fresh.life.Save(), SaveOutcome::Saved);
    EXPECT_TRUE(savedText(fresh.dialogAnswer).contains(QStringLiteral("new text")));
}

// A recovery copy is offered as newer work only when it holds something
// the document doesn't: a copy on another file system whose time a crash
// left newer is no newer version.
TEST(LifecycleMends, ARecoveryCopyIsNewerOnlyWhenItsContentDiffers)
{
    Folders folders;
    const QString doc = writeDocument(folders.doc(QStringLiteral("Essay.QWDoc")));
    const QString rec = folders.rec.path() + QStringLiteral("/Auto saved version of Essay (1).QWDoc");
    ASSERT_TRUE(AddToRecoveryList(folders.rec.path() + u'/', doc, rec));
    struct Case {
        const char *name;
        bool sameBytes;
        qint64 recAge; // seconds from now
        bool offered;
    } cases[] = {
        {"same bytes, newer time", true, 60, false},
        {"other bytes, newer time", false, 60, true},
        {"other bytes, older time", false, -3600, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(rec);
        if (c.sameBytes)
            ASSERT_TRUE(QFile::copy(doc, rec));
        else
            writeDocument(rec, QStringLiteral("unsaved words"));
        setModified(rec, c.recAge);
        EXPECT_EQ(!NewerRecoveryCopy(doc, folders.rec.path() + u'/').isEmpty(), c.offered);
        EXPECT_EQ(HoldsUnsavedWork(rec, RecoveryList::load(RecoveryListPath(folders.rec.path() + u'/'))), !c.sameBytes);
    }
}

// ---- what saves cut short by a crash leave ----

namespace {

// The child of the test below: a new document's first save, killed (by
// MIREVO_TEST_KILL_AT) just before its new file is renamed into place.
constexpr const char *FirstSaveChild = "MIREVO_FIRST_SAVE_CHILD";

QString leftovers(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u',');
}

} // namespace

TEST(LifecycleMends, DISABLED_FirstSaveChild)
{
    const QString request = qEnvironmentVariable(FirstSaveChild);
    if (request.isEmpty())
        GTEST_SKIP() << "run by ATextKilledInItsFirstSaveIsOfferedAtTheNextStart";
    const QStringList parts = request.split(u'|');
    RecoveredDocsFolder = parts.value(0);
    DocumentsFolder = QFileInfo(parts.value(1)).absolutePath() + u'/';
    SettingsFile = DocumentsFolder + QStringLiteral("no-settings.set");
    Frame fr;
    ASSERT_TRUE(fr.open(BlankTemplatePath(false), 'f'));
    typeInto(fr.frame, QStringLiteral("words typed before the crash"));
    fr.dialogAnswer = parts.value(1);
    fr.life.Save();
    FAIL() << "the save was not stopped";
}

TEST(LifecycleMends, ATextKilledInItsFirstSaveIsOfferedAtTheNextStart)
{
    Folders folders;
    const QString target = folders.doc(QStringLiteral("Letter.QWDoc"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(FirstSaveChild), RecoveredDocsFolder + u'|' + target);
    env.insert(QStringLiteral("MIREVO_TEST_KILL_AT"), QStringLiteral("synced"));
    env.insert(QStringLiteral("MIREVO_TEST_KILL_FOR"), QStringLiteral("/Letter.QWDoc"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LifecycleMends.DISABLED_FirstSaveChild"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
    // Only the hidden new file holds the text.
    ASSERT_FALSE(QFileInfo::exists(target));
    ASSERT_TRUE(leftovers(folders.docs.path()).contains(QStringLiteral(".Letter.QWDoc.~save-")))
        << leftovers(folders.docs.path()).toStdString();

    const QStringList kept = RecoverInterruptedSaves(RecoveredDocsFolder);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(savedText(kept[0]).contains(QStringLiteral("words typed before the crash")));
    EXPECT_FALSE(leftovers(folders.docs.path()).contains(QStringLiteral("~save-")));
    EXPECT_EQ(ListedDocumentOf(RecoveryList::load(RecoveryListPath(RecoveredDocsFolder)), kept[0]), target);
    EXPECT_EQ(UnsavedRecoveryFiles(RecoveredDocsFolder, {}), kept);
}

// Each kind of leftover: kept when it may be the only copy, else removed;
// a writer at work and other programs' files are left alone.
TEST(LifecycleMends, InterruptedSavesAreOfferedOrSweptAtStart)
{
    Folders folders;
    const QString rec = RecoveredDocsFolder;
    const QString doc = writeDocument(folders.doc(QStringLiteral("Essay.QWDoc")), QStringLiteral("saved"));
    const QString recovery = rec + QStringLiteral("Auto saved version of Essay (1).QWDoc");
    ASSERT_TRUE(QFile::copy(doc, recovery));
    ASSERT_TRUE(AddToRecoveryList(rec, doc, recovery));
    setModified(doc, -600);
    setModified(recovery, -600);

    auto leftover = [](const QString &target, const char *hex, const QByteArray *bytes, const QString &text) {
        const QFileInfo t(target);
        const QString path = t.absolutePath() + QStringLiteral("/.") + t.fileName() + QStringLiteral(".~save-")
                             + QLatin1String(hex);
        if (bytes)
            writeFile(path, *bytes);
        else
            writeDocument(path, text);
        return path;
    };
    const QByteArray empty;
    // An autosave of the recovery file, whole and newer: offered.
    const QString autosave = leftover(recovery, "a1", nullptr, QStringLiteral("autosaved words"));
    // A document's save cut short before anything was written: removed.
    const QString cut = leftover(doc, "b2", &empty, {});
    // A whole new file older than its document (the document was saved since): removed.
    const QString old = leftover(doc, "c3", nullptr, QStringLiteral("older"));
    setModified(old, -3600);
    // The recovery list's own new file: removed.
    const QString listLeft = leftover(rec + QStringLiteral("ADRList.tmd"), "d4", &empty, {});
    // In a folder of no listed document: not ours to touch.
    ASSERT_TRUE(QDir(folders.docs.path()).mkdir(QStringLiteral("other")));
    const QString foreign = leftover(folders.doc(QStringLiteral("other/Notes.QWDoc")), "e5", &empty, {});
    // A writer at work keeps its new file.
    FileReplacement live(folders.doc(QStringLiteral("Essay.QWDoc")));
    ASSERT_TRUE(live.create());

    const QStringList kept = RecoverInterruptedSaves(rec);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(savedText(kept[0]).contains(QStringLiteral("autosaved words")));
    EXPECT_EQ(ListedDocumentOf(RecoveryList::load(RecoveryListPath(rec)), kept[0]), doc);
    for (const QString &gone : {autosave, cut, old, listLeft})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_TRUE(QFileInfo::exists(live.path()));
    EXPECT_TRUE(QFileInfo::exists(recovery));
    EXPECT_TRUE(UnsavedRecoveryFiles(rec, {}).contains(kept[0]));
    live.discard();
}
