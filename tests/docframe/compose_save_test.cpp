/*
 * Opens a saved document whose picture is stored under resource number 7, types two characters and
 * saves, then checks that the save rewrote the picture's address, cleared the modified flag and
 * added no change record. A Ctrl+Z afterwards removes only the typed text and keeps the address
 * the save wrote. The document, recovery and settings paths point into scratch directories during
 * the test and are set back afterwards.
 */
#include "DocdbTestSupport.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace mirevo;
using namespace mirevo::test;

// A save rewrites the picture addresses of the editors; that is no change
// of the user's and never part of an undo step.
TEST(ComposeSave, ASaveIsNoUndoStepAndTypingAfterItStillUndoes)
{
    ScratchDir docs, rec;
    // Saved so they can be set back after the frame below is gone.
    const QString oldRecovered = RecoveredDocsFolder, oldDocuments = DocumentsFolder, oldSettings = SettingsFile;
    RecoveredDocsFolder = rec.path() + u'/';
    DocumentsFolder = docs.path() + u'/';
    SettingsFile = docs.file(QStringLiteral("no-settings.set"));

    // A picture stored under another number: the save renumbers it.
    const QString path = docs.file(QStringLiteral("Notes.QWDoc"));
    DocumentWriteData data;
    data.content = BlankDocumentContent(false);
    data.content.editorHtml[0] = QStringLiteral("<HTML><HEAD><STYLE id=mastercomposersheet>*[dir=ltr] {color: #000000}</STYLE>"
                                                "</HEAD><BODY><DIV id=qwd_comtmplt dir=ltr><P dir=ltr>text</P>"
                                                "<IMG src=\"http://mirevo.invalid/resources/7.png\"></DIV></BODY></HTML>");
    // Resource 7 matches the number in the picture's address above.
    data.resources = {DocResource{7, pictureBytes("png", 9)}};
    WriteDocumentDatabase(path, data);

    {
        TQWDocFrm frame;
        auto &life = frame.AddPart<DocumentLifecycle>();
        auto &ed = frame.AddPart<ComposeEditor>();
        QSignalSpy loaded(&life, &DocumentLifecycle::loadFinished);
        life.OpenDocument(path, 'e', false);
        // Loading finishes later, so the test waits up to five seconds for loadFinished.
        ASSERT_TRUE(loaded.wait(5000));
        EXPECT_FALSE(frame.Modified());

        // The paragraph's text node is "text", so offset 4 puts the caret at its end.
        frame.com_le->selection()->setCaret(engine::DomPosition{frame.ComposeRoot()->firstChild()->firstChild(), 4});
        QTest::keyClicks(frame.com_le, QStringLiteral("!!"));
        EXPECT_TRUE(frame.Modified());
        // Counted before the save, so the check after it shows the save added no record.
        const size_t records = ed.history().ComposeChangeRecords.size();
        ASSERT_EQ(life.Save(), SaveOutcome::Saved);
        EXPECT_FALSE(frame.Modified());
        EXPECT_EQ(ed.history().ComposeChangeRecords.size(), records);
        const QString savedSrc = frame.com_le->document()->getElementsByTagName(u"img").back()->getAttribute(u"src");
        EXPECT_NE(savedSrc, QStringLiteral("http://mirevo.invalid/resources/7.png")); // the save did rewrite it

        QTest::keyClick(frame.com_le, Qt::Key_Z, Qt::ControlModifier);
        // Undo removes only the typed "!!", leaving "text", while the picture keeps its saved
        // address; because the content now differs from what was saved, the frame is modified
        // again.
        EXPECT_EQ(frame.ComposeRoot()->firstChild()->asElement()->innerText(), QStringLiteral("text"));
        EXPECT_EQ(frame.com_le->document()->getElementsByTagName(u"img").back()->getAttribute(u"src"), savedSrc);
        EXPECT_TRUE(frame.Modified());
    }
    RecoveredDocsFolder = oldRecovered;
    DocumentsFolder = oldDocuments;
    SettingsFile = oldSettings;
}
