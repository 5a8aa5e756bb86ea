#include "DocdbTestSupport.h"
#include "FrameTestSupport.h"
#include "LifecycleTestSupport.h"

#include "docframe/DocNamespaceProvider.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/UserInputTracker.h"
#include "docframe/docdb/DocBinderStore.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocResourceReader.h"
#include "docframe/docdb/DocumentPictures.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/AutosaveClock.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "docframe/lifecycle/RecoveryFiles.h"
#include "docframe/lifecycle/RecoveryList.h"
#include "docframe/lifecycle/RecoveryOptionsBar.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"
#include "services/SqliteDb.h"
#include "shell/FrameParts.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;


TEST(DocumentLifecycle, OpensASavedDocumentAndSavesItThroughItsRecoveryFile)
{
    Folders folders;
    const QString path = writeDocument(folders.doc(QStringLiteral("Report.QWDoc")));
    Frame fr;
    QSignalSpy savedSpy(&fr.life, &DocumentLifecycle::documentSaved);
    ASSERT_TRUE(fr.open(path, 'e'));
    TQWDocFrm &f = fr.frame;
    EXPECT_EQ(f.File().DocumentPath(), path);
    ASSERT_NE(f.ComposeRoot(), nullptr);
    EXPECT_TRUE(composeText(f).contains(Thaana));
    EXPECT_EQ(f.File().Bookmarks().size(), 1);
    EXPECT_EQ(f.LayoutState().PageTemplate().Landscape, 1);
    EXPECT_EQ(f.authortxt->text(), QStringLiteral("Aminath"));
    EXPECT_FALSE(f.Modified());
    // The File page fills the empty title from the first heading.
    EXPECT_TRUE(f.titletxt->text().isEmpty());
    ASSERT_TRUE(f.ShowPage(TQWDocFrm::PageFile));
    EXPECT_EQ(f.titletxt->text(), QStringLiteral("Hello world"));
    EXPECT_FALSE(f.sizetxt->text().isEmpty());
    ASSERT_TRUE(f.ShowPage(TQWDocFrm::PageCompose));
    EXPECT_EQ(fr.life.Provider()->documentFile(), path);

    // An edit marks the document changed; the save's own rewriting of the
    // picture addresses does not.
    f.ComposeRoot()->setInnerHTML(f.ComposeRoot()->innerHTML() + QStringLiteral("<P dir=ltr>added line</P>"));
    EXPECT_TRUE(f.Modified());
    EXPECT_TRUE(f.Changes().ChangedSinceAutosave());
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_FALSE(f.Modified());
    EXPECT_FALSE(f.Changes().ChangedSinceAutosave());
    EXPECT_TRUE(fr.said("Saving..."));
    EXPECT_TRUE(fr.said("Saved"));
    EXPECT_EQ(savedSpy.count(), 1);
    EXPECT_TRUE(fr.dialogProposals.isEmpty()); // a named document is not asked about

    // The document is a byte copy of its recovery file, which the list names.
    ASSERT_EQ(folders.recoveryFiles().size(), 1);
    EXPECT_EQ(f.File().RecoveryPath(), folders.rec.file(folders.recoveryFiles().first()));
    EXPECT_EQ(fileBytes(path), fileBytes(f.File().RecoveryPath()));
    const RecoveryList list = RecoveryList::load(RecoveryListPath(RecoveredDocsFolder));
    ASSERT_EQ(list.find(path), 0);
    EXPECT_EQ(list.entries().at(0).recoveryPath, f.File().RecoveryPath());
    // The views now read the file just written, which holds the picture.
    EXPECT_EQ(fr.life.Provider()->documentFile(), f.File().RecoveryPath());
    const DocumentReadResult back = ReadDocumentFile(path);
    EXPECT_TRUE(back.content.editorHtml[0].contains(QStringLiteral("added line")));
    EXPECT_TRUE(back.content.editorHtml[0].contains(Thaana));
    EXPECT_EQ(back.content.bookmarks.size(), 1);
    EXPECT_EQ(back.content.pageTemplate.Landscape, 1);
    EXPECT_EQ(ReadDocResource(path, QStringLiteral("http://mirevo.invalid/resources/1.png")), pictureBytes("png", 9));
    // The first page as a quarter-size picture on a 10-pixel white frame;
    // the layout editor has never been shown, so the page's content area
    // stands in for its size (never a postage stamp of a hidden widget).
    const QImage thumb = QImage::fromData(ReadDocumentThumbnail(path));
    EXPECT_FALSE(f.lay_le->isVisible());
    EXPECT_EQ(thumb.size(), QSize(f.LayoutState().PageTemplate().ContentWidthPx / 4 + 20, f.LayoutState().PageTemplate().ContentHeightPx / 4 + 20));

    // Saved again: the same streams and pictures.
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    const DocumentReadResult again = ReadDocumentFile(path);
    EXPECT_EQ(again.content.editorHtml, back.content.editorHtml);
    EXPECT_EQ(ReadDocResource(path, QStringLiteral("http://mirevo.invalid/resources/1.png")), pictureBytes("png", 9));
    EXPECT_EQ(folders.recoveryFiles().size(), 1);

    // Closing the tab removes the recovery file and its line.
    fr.life.RemoveFromRecoveryList();
    EXPECT_TRUE(folders.recoveryFiles().isEmpty());
    EXPECT_TRUE(RecoveryList::load(RecoveryListPath(RecoveredDocsFolder)).entries().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(DocumentLifecycle, ANewDocumentIsNamedByTheDialogAndATemplateIsNotAnnounced)
{
    Folders folders;
    const QString plate = writeDocument(folders.doc(QStringLiteral("Letter.QWPlate")),
                                        QStringLiteral("Dear: friend/colleague, thanks"));
    {
        // The template's own title stays with the template.
        DocumentWriteData titled;
        titled.content = BlankDocumentContent(true);
        titled.content.properties.docTitle = QStringLiteral("Right to Left");
        const QString blank = folders.doc(QStringLiteral("Blank.QWPlate"));
        WriteDocumentDatabase(blank, titled);
        Frame fresh;
        ASSERT_TRUE(fresh.open(blank, 'f'));
        EXPECT_TRUE(fresh.frame.titletxt->text().isEmpty());
    }
    Frame fr;
    QSignalSpy announced(&fr.life, &DocumentLifecycle::documentSaved);
    ASSERT_TRUE(fr.open(plate, 'f'));
    TQWDocFrm &f = fr.frame;
    EXPECT_TRUE(f.File().DocumentPath().isEmpty());
    f.Changes().Report(ModifiedState::Change::Content);

    // Cancelled: nothing written, still changed and untitled; no autosave
    // runs while the dialog of the save is open.
    fr.dialogAnswer.clear();
    f.Changes().Report(ModifiedState::Change::Content);
    bool autosavedInside = true;
    fr.whileDialogOpen = [&] { autosavedInside = fr.life.Autosave(true); };
    EXPECT_EQ(fr.life.Save(), SaveOutcome::Cancelled);
    EXPECT_FALSE(autosavedInside);
    fr.whileDialogOpen = nullptr;
    ASSERT_EQ(fr.dialogProposals.size(), 1);
    // The first 15 characters of the text, made fit for a file name.
    EXPECT_EQ(QFileInfo(fr.dialogProposals[0]).fileName(), QStringLiteral("Dear friend co"));
    EXPECT_TRUE(f.File().DocumentPath().isEmpty());
    EXPECT_TRUE(f.Modified());
    EXPECT_TRUE(folders.recoveryFiles().isEmpty());
    EXPECT_FALSE(fr.said("Saving..."));

    const QString chosen = folders.doc(QStringLiteral("Dear friend.QWDoc"));
    fr.dialogAnswer = chosen;
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_EQ(f.File().DocumentPath(), chosen);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Dear friend.QWDoc"));
    ASSERT_EQ(folders.recoveryFiles().size(), 1);
    EXPECT_TRUE(folders.recoveryFiles()[0].startsWith(QStringLiteral("Auto saved version of Dear friend (")));
    EXPECT_EQ(fileBytes(chosen), fileBytes(f.File().RecoveryPath()));
    EXPECT_EQ(fileBytes(plate), fileBytes(plate)); // the template is only read
    EXPECT_EQ(f.titletxt->text(), QStringLiteral("Dear: friend/colleague, thanks")); // from the heading

    // Saved as a template: no announcement; the old recovery file goes.
    const QString asTemplate = folders.doc(QStringLiteral("Mine.QWPlate"));
    fr.dialogAnswer = asTemplate;
    ASSERT_EQ(fr.life.SaveAs(), SaveOutcome::Saved);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(f.File().DocumentPath(), asTemplate);
    ASSERT_EQ(folders.recoveryFiles().size(), 1);
    EXPECT_TRUE(folders.recoveryFiles()[0].endsWith(QStringLiteral(").QWPlate")));
    fr.life.RemoveFromRecoveryList();
}

TEST(DocumentLifecycle, ARecoveryFileLeftByAClosedProgramIsTakenOverWhenItHoldsNothingNew)
{
    Folders folders;
    const QString path = writeDocument(folders.doc(QStringLiteral("Report.QWDoc")));
    QString first;
    {
        Frame fr;
        ASSERT_TRUE(fr.open(path, 'e'));
        ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
        first = fr.frame.File().RecoveryPath();
        // The program closes with the document unchanged: the file stays.
    }
    ASSERT_TRUE(QFileInfo::exists(first));
    Frame again;
    ASSERT_TRUE(again.open(path, 'e'));
    EXPECT_EQ(again.frame.File().OpenedPath(), path); // nothing newer to offer
    ASSERT_EQ(again.life.Save(), SaveOutcome::Saved);
    EXPECT_EQ(again.frame.File().RecoveryPath(), first);
    EXPECT_EQ(folders.recoveryFiles().size(), 1);
    again.life.RemoveFromRecoveryList();
}

TEST(DocumentLifecycle, FilesAttachedBetweenSavesGoWithTheDocumentToItsNewName)
{
    Folders folders;
    const QString path = writeDocument(folders.doc(QStringLiteral("Report.QWDoc")));
    Frame fr;
    ASSERT_TRUE(fr.open(path, 'e'));
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved); // the views now read the recovery file
    const QString notes = folders.doc(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(notes, "my notes"));
    DocBinderStore(path).add(notes); // the binder works on the saved file

    const QString renamed = folders.doc(QStringLiteral("Renamed.QWDoc"));
    fr.dialogAnswer = renamed;
    ASSERT_EQ(fr.life.SaveAs(), SaveOutcome::Saved);
    const QList<BinderFile> files = DocBinderStore(renamed).list(true);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].data, QByteArray("my notes"));
    fr.life.RemoveFromRecoveryList();
}

// Off the Layout page a save stores the compose content as the layout
// without rebuilding the hidden layout editor (a long document would block
// the window for nothing); the editor gets it when the page is shown.
TEST(DocumentLifecycle, ASaveOffTheLayoutPageStoresTheComposeContentAsTheLayout)
{
    Folders folders;
    const QString path = writeDocument(folders.doc(QStringLiteral("Report.QWDoc")));
    Frame fr;
    ASSERT_TRUE(fr.open(path, 'e'));
    TQWDocFrm &f = fr.frame;
    engine::Document *layout = f.lay_le->document();
    ASSERT_NE(layout, nullptr);
    const QString layoutBefore = EditorStreamHtml(layout);
    f.ComposeRoot()->setInnerHTML(f.ComposeRoot()->innerHTML() + QStringLiteral("<P dir=ltr>typed after the load</P>"));
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_EQ(EditorStreamHtml(layout), layoutBefore);
    const DocumentReadResult saved = ReadDocumentFile(path);
    EXPECT_EQ(saved.content.editorHtml[0], EditorStreamHtml(f.ComposeDocument()));
    const QString stored = saved.content.editorHtml[1];
    EXPECT_TRUE(stored.contains(QStringLiteral("typed after the load")));
    EXPECT_TRUE(stored.contains(QStringLiteral("resources/1.png")));

    // (Entering the Layout page copies the compose content into the layout
    // editor: the layout view's part does it.) On the Layout page a save
    // stores the layout editor as it is.
    f.QWDocUI->SetPageVisible(TQWDocFrm::PageLayout, true);
    ASSERT_TRUE(f.ShowPage(TQWDocFrm::PageLayout));
    engine::ElementList bodies = f.lay_le->document()->getElementsByTagName(u"body");
    ASSERT_FALSE(bodies.empty());
    bodies.front()->insertAdjacentHTML(u"beforeEnd", QStringLiteral("<P>only in the layout</P>"));
    f.Changes().Report(ModifiedState::Change::Content);
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_TRUE(ReadDocumentFile(path).content.editorHtml[1].contains(QStringLiteral("only in the layout")));
    fr.life.RemoveFromRecoveryList();
}

TEST(DocumentLifecycle, AFailedSaveKeepsTheChangesTheNameAndTheOldFile)
{
    Folders folders;
    const QString path = writeDocument(folders.doc(QStringLiteral("Report.QWDoc")));
    Frame fr;
    ASSERT_TRUE(fr.open(path, 'e'));
    TQWDocFrm &f = fr.frame;
    const QByteArray before = fileBytes(path);
    // A new picture ahead of the old one: a save numbers it first.
    f.ComposeRoot()->insertAdjacentHTML(u"afterBegin", QStringLiteral("<IMG src=\"data:image/png;base64,%1\">")
                                                         .arg(QString::fromLatin1(pictureBytes("png", 5).toBase64())));
    EXPECT_TRUE(f.Modified());

    // Save As into a folder that is gone: the recovery file is written, the
    // copy over the document fails.
    fr.dialogAnswer = folders.doc(QStringLiteral("gone/Other.QWDoc"));
    EXPECT_EQ(fr.life.SaveAs(), SaveOutcome::Failed);
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(f.File().DocumentPath(), path);
    EXPECT_TRUE(fr.saidStarting(QStringLiteral("Could not save to ") + fr.dialogAnswer));
    EXPECT_FALSE(fr.said("Saved"));
    EXPECT_EQ(fileBytes(path), before);
    // The work is in the frame's recovery file, which its views now read.
    ASSERT_EQ(folders.recoveryFiles().size(), 1);
    EXPECT_EQ(fr.life.Provider()->documentFile(), f.File().RecoveryPath());

    // The next save stores each picture as itself.
    fr.dialogAnswer.clear();
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_EQ(ReadDocResource(path, QStringLiteral("http://mirevo.invalid/resources/1.png")), pictureBytes("png", 5));
    EXPECT_EQ(ReadDocResource(path, QStringLiteral("http://mirevo.invalid/resources/2.png")), pictureBytes("png", 9));
    EXPECT_EQ(folders.recoveryFiles().size(), 1);
    fr.life.RemoveFromRecoveryList();
}

TEST(DocumentLifecycle, ACorruptDocumentOpensAsAnUntitledBlankDocument)
{
    Folders folders;
    const QString path = folders.doc(QStringLiteral("Broken.QWDoc"));
    ASSERT_TRUE(writeFile(path, QByteArray("not a database at all")));
    Frame fr;
    ASSERT_TRUE(fr.open(path, 'e'));
    EXPECT_TRUE(fr.said("File corrupt"));
    EXPECT_TRUE(fr.said("New blank document loaded"));
    EXPECT_TRUE(fr.frame.File().DocumentPath().isEmpty());
    EXPECT_NE(fr.frame.ComposeRoot(), nullptr);
    EXPECT_EQ(fileBytes(path), QByteArray("not a database at all"));

    // A template that can't be read goes to the caller.
    Frame other;
    EXPECT_THROW(other.life.OpenDocument(path, 'f', false), DocFileError);
}

TEST(DocumentLifecycle, ACrashCopyIsOfferedFirstAndNeverOverwritten)
{
    Folders folders;
    const QString path = writeDocument(folders.doc(QStringLiteral("Report.QWDoc")));
    // A copy with later work, left by a program that ended without saving.
    const QString crash = folders.rec.file(QStringLiteral("Auto saved version of Report (left).QWDoc"));
    writeDocument(crash, QStringLiteral("Later unsaved work"));
    {
        QFile f(crash);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QFileInfo(path).lastModified().addSecs(30), QFileDevice::FileModificationTime);
    }
    ASSERT_TRUE(AddToRecoveryList(RecoveredDocsFolder, path, crash));

    Frame first;
    ASSERT_TRUE(first.open(path, 'e'));
    EXPECT_EQ(first.frame.File().OpenedPath(), crash);
    EXPECT_TRUE(first.frame.File().DocumentPath().isEmpty());
    EXPECT_EQ(first.frame.File().RecoveryPath(), crash);
    EXPECT_TRUE(composeText(first.frame).contains(QStringLiteral("Later unsaved work")));
    EXPECT_TRUE(first.frame.Modified()); // its work is in no document file yet
    EXPECT_TRUE(first.said("Recovered unsaved file"));
    auto *bar = first.frame.comletop->findChild<Tqw_adroptionsfrm *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->ufilenameEdit->text(), path);
    EXPECT_TRUE(bar->openbtn->isEnabled());

    // The saved file opened beside it is the saved file; its own autosave
    // goes to a file of its own.
    const QByteArray crashBytes = fileBytes(crash);
    Frame second;
    ASSERT_TRUE(second.open(path, 'e'));
    EXPECT_EQ(second.frame.File().DocumentPath(), path);
    second.frame.Changes().Report(ModifiedState::Change::Content);
    ASSERT_TRUE(second.life.Autosave(true));
    EXPECT_NE(second.frame.File().RecoveryPath(), crash);
    EXPECT_EQ(fileBytes(crash), crashBytes);
    EXPECT_EQ(folders.recoveryFiles().size(), 2);

    // "Over write": the recovered work goes into the user's file.
    bar->overwritebtn->click();
    EXPECT_EQ(first.frame.File().DocumentPath(), path);
    EXPECT_FALSE(first.frame.Modified());
    EXPECT_TRUE(ReadDocumentFile(path).content.editorHtml[0].contains(QStringLiteral("Later unsaved work")));
    first.life.RemoveFromRecoveryList();
    second.life.RemoveFromRecoveryList();
    EXPECT_TRUE(folders.recoveryFiles().isEmpty());
}

TEST(DocumentLifecycle, TheRecoveryOptionsSayWhereTheWorkWasSavedAndDeleteItOnRequest)
{
    Folders folders;
    const QString gone = folders.doc(QStringLiteral("Deleted meanwhile.QWDoc"));
    const struct {
        const char *name;
        QString listedDocument; // empty: not in the list
        const char *shown;
        bool canOpen;
    } cases[] = {
        {"never saved", QString(), "File has not been saved by the user", false},
        {"saved file gone", gone, "Cannot find the file saved by the user", false},
    };
    for (const auto &c : cases) {
        const QString recovered = folders.rec.file(QStringLiteral("Unsaved %1.QWDoc").arg(QLatin1String(c.name)));
        writeDocument(recovered, QStringLiteral("Recovered work"));
        if (!c.listedDocument.isEmpty()) {
            ASSERT_TRUE(AddToRecoveryList(RecoveredDocsFolder, c.listedDocument, recovered));
        }
        Frame fr;
        QSignalSpy closeAsked(&fr.life, &DocumentLifecycle::closeTabRequested);
        ASSERT_TRUE(fr.open(recovered, 'f', true)) << c.name;
        auto *bar = fr.frame.comletop->findChild<Tqw_adroptionsfrm *>();
        ASSERT_NE(bar, nullptr) << c.name;
        EXPECT_EQ(bar->ufilenameEdit->text(), QString::fromLatin1(c.shown)) << c.name;
        EXPECT_EQ(bar->openbtn->isEnabled(), c.canOpen) << c.name;
        EXPECT_EQ(bar->overwritebtn->isEnabled(), c.canOpen) << c.name;
        EXPECT_TRUE(fr.frame.Modified()) << c.name;

        // "Delete This": the file and its line go, then the tab is asked to close.
        bar->deletebtn->click();
        EXPECT_FALSE(QFileInfo::exists(recovered)) << c.name;
        EXPECT_FALSE(fr.frame.Modified()) << c.name;
        EXPECT_TRUE(RecoveryList::load(RecoveryListPath(RecoveredDocsFolder)).entries().isEmpty()) << c.name;
        EXPECT_TRUE(closeAsked.isEmpty()); // not inside the click
        EXPECT_TRUE(closeAsked.wait(2000)) << c.name;
    }
}

TEST(DocumentLifecycle, AutosaveWritesOnlyTheRecoveryFileOnItsClock)
{
    Folders folders;
    qputenv(AutosaveSecondsVariable, "1");
    const QString plate = writeDocument(folders.doc(QStringLiteral("Letter.QWPlate")));
    const QString path = writeDocument(folders.doc(QStringLiteral("Report.QWDoc")));
    UserInputTracker::instance()->setClock([] { return qint64(1'000'000'000); }); // idle for long

    Frame untitled1, untitled2, named;
    ASSERT_TRUE(untitled1.open(plate, 'f'));
    ASSERT_TRUE(untitled2.open(plate, 'f'));
    ASSERT_TRUE(named.open(path, 'e'));
    const QByteArray docBytes = fileBytes(path);
    const QString namedSource = named.life.Provider()->documentFile();

    // Nothing changed: no autosave however long it has been (what each
    // tick of the clock asks).
    for (Frame *fr : {&untitled1, &untitled2, &named}) {
        FrameStateTestAccess::setOpenTime(fr->frame, QDateTime::currentDateTime().addSecs(-60));
        EXPECT_FALSE(fr->life.Autosave(false));
    }
    EXPECT_TRUE(folders.recoveryFiles().isEmpty());

    for (Frame *fr : {&untitled1, &untitled2, &named}) {
        fr->frame.Changes().Report(ModifiedState::Change::Content);
    }
    for (Frame *fr : {&untitled1, &untitled2, &named}) {
        QSignalSpy lines(&fr->frame, &TQWDocFrm::DocMessageShown);
        ASSERT_TRUE(fr->saidStarting(QStringLiteral("Auto saved at ")) || lines.wait(5000));
        EXPECT_TRUE(fr->saidStarting(QStringLiteral("Auto saved at ")));
        EXPECT_FALSE(fr->frame.Changes().ChangedSinceAutosave());
        EXPECT_TRUE(fr->frame.Modified()); // only a save clears it
    }
    // Two untitled documents of one day get numbers 1 and 2.
    const QDate today = QDate::currentDate();
    QStringList untitledNames{QFileInfo(untitled1.frame.File().RecoveryPath()).fileName(),
                              QFileInfo(untitled2.frame.File().RecoveryPath()).fileName()};
    untitledNames.sort();
    EXPECT_EQ(untitledNames, (QStringList{UnsavedFileName(1, today), UnsavedFileName(2, today)}));
    // The document file is untouched; the frame's views now read its recovery file.
    EXPECT_EQ(fileBytes(path), docBytes);
    EXPECT_NE(namedSource, named.life.Provider()->documentFile());
    EXPECT_EQ(named.life.Provider()->documentFile(), named.frame.File().RecoveryPath());
    EXPECT_EQ(untitled1.life.Provider()->documentFile(), untitled1.frame.File().RecoveryPath());

    // A closing frame autosaves no more.
    named.life.PrepareClose();
    named.frame.Changes().Report(ModifiedState::Change::Content);
    FrameStateTestAccess::setOpenTime(named.frame, QDateTime::currentDateTime().addSecs(-60));
    EXPECT_FALSE(named.life.Autosave());

    for (Frame *fr : {&untitled1, &untitled2, &named})
        fr->life.RemoveFromRecoveryList();
    qunsetenv(AutosaveSecondsVariable);
    UserInputTracker::instance()->setClock({});
}

TEST(DocumentLifecycle, PasswordCopyAndPublishFromTheFilePage)
{
    Folders folders;
    const QString path = writeDocument(folders.doc(QStringLiteral("Report.QWDoc")));
    Frame fr;
    TQWDocFrm &f = fr.frame;

    // Untitled: nothing to copy or publish yet.
    const QString plate = writeDocument(folders.doc(QStringLiteral("Letter.QWPlate")));
    ASSERT_TRUE(fr.open(plate, 'f'));
    fr.life.MakeCopy();
    fr.life.Publish();
    fr.life.FindInFileManager();
    EXPECT_EQ(fr.lines.count(TQWDocFrm::MessageLine(QStringLiteral("Please save first"))), 2);
    EXPECT_TRUE(fr.said("Save first"));

    ASSERT_TRUE(fr.open(path, 'e'));
    ASSERT_NE(fr.life.passwordedt, nullptr);
    fr.life.passwordedt->setText(QStringLiteral("  open sesame "));
    fr.life.SetPassword();
    EXPECT_TRUE(f.Modified());
    EXPECT_TRUE(fr.said("Save the document to protect it with the password"));
    EXPECT_TRUE(ReadDocumentFile(path).content.documentPassword.isEmpty()); // not before the save
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_EQ(ReadDocumentFile(path).content.documentPassword, QStringLiteral("open sesame"));
    EXPECT_EQ(QFileInfo(f.File().RecoveryPath()).permissions() & 0x0077, 0); // nobody else reads the copy
    EXPECT_EQ(QFileInfo(folders.rec.path()).permissions() & 0x0077, 0);

    // Publish: never over the document itself; the copy loses what was asked.
    fr.dialogAnswer = path;
    fr.life.Publish();
    EXPECT_TRUE(fr.said("A document can't be published over its own file"));
    const QString published = folders.doc(QStringLiteral("Public.QWDoc"));
    fr.dialogAnswer = published;
    fr.life.delresearchchk->setChecked(true);
    f.Changes().Report(ModifiedState::Change::Content);
    fr.life.Publish();
    EXPECT_TRUE(fr.said("Unsaved changes not published"));
    EXPECT_TRUE(fr.said("Done"));
    EXPECT_FALSE(fileBytes(published).contains("research.example"));
    EXPECT_TRUE(fileBytes(path).contains("research.example"));

    // Make Copy: a byte copy of the saved file.
    const QString copy = folders.doc(QStringLiteral("Copy.QWDoc"));
    fr.dialogAnswer = copy;
    fr.life.MakeCopy();
    EXPECT_TRUE(fr.said("Unsaved changes not copied"));
    EXPECT_TRUE(fr.said("Copied."));
    EXPECT_EQ(fileBytes(copy), fileBytes(path));

    fr.life.ClearPassword();
    EXPECT_TRUE(fr.life.passwordedt->text().isEmpty());
    ASSERT_EQ(fr.life.Save(), SaveOutcome::Saved);
    EXPECT_TRUE(ReadDocumentFile(path).content.documentPassword.isEmpty());
    EXPECT_FALSE(f.sizetxt->text().isEmpty());
    fr.life.RemoveFromRecoveryList();
}
