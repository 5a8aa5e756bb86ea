#include "DocdbTestSupport.h"
#include "FrameTestSupport.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"
#include "shell/FrameParts.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// A whole frame as the program builds it, over a saved document.
struct RealFrame {
    ScratchDir docs, rec;
    const QString oldRecovered = RecoveredDocsFolder, oldDocuments = DocumentsFolder, oldSettings = SettingsFile;
    QString path;
    std::unique_ptr<TQWDocFrm> frame;
    DocumentLifecycle *life = nullptr;

    RealFrame()
    {
        RecoveredDocsFolder = rec.path() + u'/';
        DocumentsFolder = docs.path() + u'/';
        SettingsFile = docs.file(QStringLiteral("no-settings.set"));
        path = docs.file(QStringLiteral("Notes.QWDoc"));
        DocumentWriteData data;
        data.content = BlankDocumentContent(false);
        data.content.editorHtml[0] = QStringLiteral("<HTML><HEAD></HEAD><BODY><DIV id=qwd_comtmplt dir=ltr>"
                                                    "<P dir=ltr>some text</P></DIV></BODY></HTML>");
        data.content.properties.docTitle = QStringLiteral("Notes");
        WriteDocumentDatabase(path, data);

        frame.reset(BuildDocFrame());
        frame->resize(900, 600);
        life = Lifecycle(*frame);
        QSignalSpy loaded(life, &DocumentLifecycle::loadFinished);
        life->OpenDocument(path, 'e', false);
        loaded.wait(5000);
        // The rest of the load (the compose editor's own start) is queued.
        settle();
    }
    ~RealFrame()
    {
        frame.reset();
        RecoveredDocsFolder = oldRecovered;
        DocumentsFolder = oldDocuments;
        SettingsFile = oldSettings;
    }

    // A click into the text: the compose editor refreshes its states.
    void clickInText()
    {
        frame->ShowPage(TQWDocFrm::PageCompose);
        QTest::mouseClick(frame->com_le->viewport(), Qt::LeftButton, {}, QPoint(30, 12));
        settle();
    }
    // A burst of typing, its own undo step (as the tracker closes it after
    // a pause).
    void type(const QString &text)
    {
        QTest::keyClicks(frame->com_le, text);
        settle();
        frame->Part<ComposeEditor>()->CloseUndoStep();
    }
    void undo()
    {
        QTest::keyClick(frame->com_le, Qt::Key_Z, Qt::ControlModifier);
        settle();
    }
    DocumentContent saved() const { return ReadDocumentFile(path).content; }
};

} // namespace

// Who reports a change, and what the frame's one modified state says then:
// after the change, after a click and a keystroke's refresh, and after
// undoing that keystroke.
TEST(FrameModified, EveryKindOfChangeCountsUntilTheNextSave)
{
    struct Case {
        const char *name;
        std::function<void(RealFrame &)> change;
        bool modified; // after the change, and still after a click
    };
    const Case cases[] = {
        {"nothing", [](RealFrame &) {}, false},
        {"typed key", [](RealFrame &r) { r.type(QStringLiteral("x")); }, true},
        {"typed key undone back to the saved state", [](RealFrame &r) {
             r.type(QStringLiteral("x"));
             r.undo();
         }, false},
        {"typed key, then saved", [](RealFrame &r) {
             r.type(QStringLiteral("x"));
             ASSERT_EQ(r.life->Save(), SaveOutcome::Saved);
         }, false},
        {"password set", [](RealFrame &r) {
             r.frame->ShowPage(TQWDocFrm::PageFile);
             r.life->passwordedt->setText(QStringLiteral("secret"));
             r.life->pwordsetbtn->click();
         }, true},
        {"document property edited", [](RealFrame &r) {
             r.frame->ShowPage(TQWDocFrm::PageFile);
             QTest::keyClicks(r.frame->authortxt, QStringLiteral("Aishath"));
         }, true},
        {"page set-up", [](RealFrame &r) {
             LayoutPage page = r.frame->LayoutState().PageTemplate();
             page.Landscape = page.Landscape ? 0 : 1;
             r.life->SetPageTemplate(page);
         }, true},
        {"binder add", [](RealFrame &r) { r.frame->Changes().Report(ModifiedState::Change::Binder); }, true},
        {"layout edited", [](RealFrame &r) { r.frame->Changes().Report(ModifiedState::Change::Layout); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RealFrame r;
        ASSERT_NE(r.frame->ComposeRoot(), nullptr);
        ASSERT_FALSE(r.frame->Modified());
        QSignalSpy flips(&r.frame->Changes(), &ModifiedState::modifiedChanged);
        c.change(r);
        EXPECT_EQ(r.frame->Modified(), c.modified);
        // The compose editor's refresh after a click never clears it.
        r.clickInText();
        EXPECT_EQ(r.frame->Modified(), c.modified);
        // A keystroke and its undo leave the reported change standing.
        r.type(QStringLiteral("y"));
        EXPECT_TRUE(r.frame->Modified());
        r.undo();
        EXPECT_EQ(r.frame->Modified(), c.modified);
        EXPECT_EQ(r.frame->Changes().LayoutModified(), std::string(c.name) == "layout edited");
        if (c.modified) {
            EXPECT_TRUE(r.frame->Changes().ChangedSinceAutosave());
        }
        EXPECT_FALSE(flips.isEmpty()) << "the typed key turns it on at least";

        // Only a save clears it.
        ASSERT_EQ(r.life->Save(), SaveOutcome::Saved);
        EXPECT_FALSE(r.frame->Modified());
        EXPECT_FALSE(r.frame->Changes().ChangedSinceAutosave());
        EXPECT_FALSE(r.frame->Changes().LayoutModified());
        EXPECT_EQ(flips.last().at(0).toBool(), false);
    }
}

// What a save after such a change writes: the password set (or cleared)
// and the property typed on the File page, whatever the compose editor did
// in between.
TEST(FrameModified, ReportedChangesReachTheFile)
{
    RealFrame r;
    r.frame->ShowPage(TQWDocFrm::PageFile);
    r.life->passwordedt->setText(QStringLiteral("open sesame"));
    r.life->pwordsetbtn->click();
    QTest::keyClicks(r.frame->titletxt, QStringLiteral(" and more"));
    r.clickInText();
    r.type(QStringLiteral("z"));
    r.undo();
    ASSERT_TRUE(r.frame->Modified());
    ASSERT_EQ(r.life->Save(), SaveOutcome::Saved);
    EXPECT_EQ(r.saved().documentPassword, QStringLiteral("open sesame"));
    EXPECT_EQ(r.saved().properties.docTitle, QStringLiteral("Notes and more"));
    EXPECT_EQ(r.frame->File().DocumentPassword(), QStringLiteral("open sesame"));

    r.frame->ShowPage(TQWDocFrm::PageFile);
    r.life->passwordclearbtn->click();
    r.clickInText();
    EXPECT_TRUE(r.frame->Modified());
    ASSERT_EQ(r.life->Save(), SaveOutcome::Saved);
    EXPECT_TRUE(r.saved().documentPassword.isEmpty());
}

// Selection targets and the compose root are handles: they read as null
// once their element is gone, whether or not the editor freed it yet.
TEST(FrameHandles, SelectionTargetsReadNullOnceTheirElementIsGone)
{
    RealFrame r;
    TQWDocFrm &f = *r.frame;
    engine::Element *root = f.ComposeRoot();
    ASSERT_NE(root, nullptr);
    // A list inside a table cell: the caret there has a list and a table.
    root->setInnerHTML(QStringLiteral("<P dir=ltr>one</P><IMG id=pic src=\"x.png\"><TABLE><TR><TD id=cell dir=ltr>"
                                      "<DIV id=listcover><P id=item listitem=1 dir=ltr>item</P></DIV></TD></TR></TABLE>"));
    engine::Document *doc = f.ComposeDocument();
    f.ComposeSelectionChanged(true, doc->getElementById(u"pic"));
    f.ComposeSelectionChanged(false, doc->getElementById(u"item"));
    f.CaretMoved(doc->getElementById(u"item"));
    ASSERT_NE(f.Selection().SelectedPicture(), nullptr);
    ASSERT_NE(f.Selection().SelTableCell(), nullptr);
    ASSERT_NE(f.Selection().CaretElement(), nullptr);
    ASSERT_NE(f.Selection().SelectedList(), nullptr);

    // Everything goes; the queued release frees what was removed.
    root->setInnerHTML(QStringLiteral("<P dir=ltr>new</P>"));
    EXPECT_EQ(f.Selection().SelectedPicture(), nullptr);
    EXPECT_EQ(f.Selection().SelTable(), nullptr);
    EXPECT_EQ(f.Selection().SelTableRow(), nullptr);
    EXPECT_EQ(f.Selection().SelTableCell(), nullptr);
    EXPECT_EQ(f.Selection().CaretElement(), nullptr);
    EXPECT_EQ(f.Selection().SelectedList(), nullptr);
    doc->markupServices().releaseRemovedNodes();
    EXPECT_EQ(f.Selection().SelectedPicture(), nullptr);
    EXPECT_EQ(f.ComposeRoot(), root);

    // The root itself replaced: the frame finds the new one.
    root->setOuterHTML(QStringLiteral("<DIV id=qwd_comtmplt dir=ltr><P dir=ltr>again</P></DIV>"));
    ASSERT_NE(f.ComposeRoot(), nullptr);
    EXPECT_EQ(f.ComposeRoot()->innerText().trimmed(), QStringLiteral("again"));
}
