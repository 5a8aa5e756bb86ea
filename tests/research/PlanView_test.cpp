// The Plan view in a document frame: the part notes of the part at the
// caret (kept as attributes, one undo step each, nothing marked when
// nothing changed), the page with the compose view inside it, the outline
// following the caret, the tool bar's rows and the resize rule, Save, and a
// missing mind-map page.

#include "research/notes/PartNotesPanel.h"
#include "research/outline/DocOutlineBuilder.h"
#include "research/outline/DocOutlineTree.h"

#include "PlanFixture.h"

#include "engine/dom/Document.h"
#include "engine/editing/Editor.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "services/DesktopAlert.h"
#include "services/SqliteDb.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;

namespace {

engine::Element *partAt(ObjectsFixture &t, const QString &text)
{
    t.caret(text);
    t.ed->UpdateCommandStates();
    return DocOutlineBuilder::OutlineElementAt(t.f->Selection().CaretElement());
}

void typeInto(engine::HtmlView *editor, const QString &text)
{
    editor->document()->body()->setInnerText(text);
}

void leave(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

} // namespace

TEST(PlanViewPartNotes, FollowThePartAreSavedAndUndoneStepByStep)
{
    ObjectsFixture t(QStringLiteral("<H1>Title</H1><P>Body text</P>"));
    PartNotesPanel notes;
    notes.SetFrame(t.f);
    notes.InitEditors(false);

    engine::Element *title = partAt(t, QStringLiteral("Title"));
    ASSERT_NE(title, nullptr);
    notes.LoadPartNotes(title);
    typeInto(notes.noteswb, QStringLiteral("Check the dates\nand the names"));
    leave(notes.noteswb);
    typeInto(notes.sourceswb, QStringLiteral("Atlas, p. 4"));
    leave(notes.sourceswb);
    notes.abouttext->setText(QStringLiteral("The trip") + Thaana);
    leave(notes.abouttext);
    EXPECT_TRUE(t.f->Modified());
    EXPECT_EQ(t.ed->UndoHistory().mid(t.ed->UndoHistory().size() - 3),
              (QStringList{QStringLiteral("Notes"), QStringLiteral("Sources"), QStringLiteral("About")}));

    // Away to the paragraph and back: the heading's notes come back.
    notes.LoadPartNotes(partAt(t, QStringLiteral("Body")));
    EXPECT_EQ(notes.NotesText(), QString());
    EXPECT_EQ(notes.AboutText(), QString());
    notes.LoadPartNotes(partAt(t, QStringLiteral("Title")));
    EXPECT_EQ(notes.NotesText(), QStringLiteral("Check the dates\nand the names"));
    EXPECT_EQ(notes.SourcesText(), QStringLiteral("Atlas, p. 4"));
    EXPECT_EQ(notes.AboutText(), QStringLiteral("The trip") + Thaana);

    // Saved and opened again: the heading carries them.
    ASSERT_EQ(t.life->Save(), SaveOutcome::Saved);
    t.open();
    engine::Element *h1 = t.doc()->getElementsByTagName(u"h1").at(0);
    EXPECT_EQ(h1->getAttribute(u"qwNotes"), QStringLiteral("Check the dates\nand the names"));
    EXPECT_EQ(h1->getAttribute(u"qwSources"), QStringLiteral("Atlas, p. 4"));
    EXPECT_EQ(h1->getAttribute(u"qwAbout"), QStringLiteral("The trip") + Thaana);

    // Each was one step: three undos take them away, and the editors follow.
    PartNotesPanel again;
    again.SetFrame(t.f);
    again.InitEditors(false);
    again.LoadPartNotes(h1);
    typeInto(again.noteswb, QStringLiteral("More"));
    leave(again.noteswb);
    EXPECT_EQ(h1->getAttribute(u"qwNotes"), QStringLiteral("More"));
    t.ed->UndoCompose();
    EXPECT_EQ(h1->getAttribute(u"qwNotes"), QStringLiteral("Check the dates\nand the names"));
    again.LoadPartNotes(h1);
    EXPECT_EQ(again.NotesText(), QStringLiteral("Check the dates\nand the names"));
}

TEST(PlanViewPartNotes, UndoTakesThemAwayAndUnchangedEditorsMarkNothing)
{
    ObjectsFixture t(QStringLiteral("<H1>Title</H1><P>Body text</P>"));
    PartNotesPanel notes;
    notes.SetFrame(t.f);
    notes.InitEditors(true);
    engine::Element *title = partAt(t, QStringLiteral("Title"));
    notes.LoadPartNotes(title);

    // Leaving editors where nothing was typed marks nothing.
    for (QWidget *w : {static_cast<QWidget *>(notes.noteswb), static_cast<QWidget *>(notes.sourceswb),
                       static_cast<QWidget *>(notes.abouttext)})
        leave(w);
    notes.StorePartNotes();
    EXPECT_FALSE(t.f->Modified());
    EXPECT_FALSE(title->hasAttribute(u"qwNotes"));

    typeInto(notes.noteswb, QStringLiteral("n"));
    typeInto(notes.sourceswb, QStringLiteral("s"));
    notes.abouttext->setText(QStringLiteral("a"));
    notes.StorePartNotes();
    EXPECT_EQ(title->getAttribute(u"qwNotes"), QStringLiteral("n"));
    for (int i = 0; i < 3; ++i)
        t.ed->UndoCompose();
    EXPECT_FALSE(title->hasAttribute(u"qwNotes"));
    EXPECT_FALSE(title->hasAttribute(u"qwSources"));
    EXPECT_FALSE(title->hasAttribute(u"qwAbout"));
    EXPECT_FALSE(t.f->Modified());

    // A save while an editor is still being typed into writes it first.
    notes.LoadPartNotes(title);
    notes.abouttext->setText(QStringLiteral("kept"));
    ASSERT_EQ(t.life->Save(), SaveOutcome::Saved);
    EXPECT_EQ(title->getAttribute(u"qwAbout"), QStringLiteral("kept"));
    EXPECT_FALSE(t.f->Modified());
}


// Typed into the notes editor of one part: another part's notes start with
// the caret at their start, nothing selected, and the editor's Undo can't
// bring the first part's typing into them.
TEST(PlanViewPartNotes, EachPartsNotesStartAfreshInTheEditor)
{
    ObjectsFixture t(QStringLiteral("<H1>Title</H1><P>Body text</P>"));
    PartNotesPanel notes;
    notes.SetFrame(t.f);
    notes.InitEditors(false);
    engine::Element *title = partAt(t, QStringLiteral("Title"));
    engine::Element *body = partAt(t, QStringLiteral("Body"));
    body->setAttribute(QStringLiteral("qwNotes"), QStringLiteral("Body notes"));

    notes.LoadPartNotes(title);
    engine::HtmlView *ed = notes.noteswb;
    ed->selection()->setCaret(engine::DomPosition{ed->document()->body(), 0});
    ASSERT_TRUE(ed->editor()->insertText(QStringLiteral("Typed for the title")));
    notes.LoadPartNotes(body);
    EXPECT_EQ(notes.NotesText(), QStringLiteral("Body notes"));
    EXPECT_TRUE(ed->selection()->isCollapsed());
    EXPECT_FALSE(ed->editor()->canUndo());
    ed->editor()->undo();
    EXPECT_EQ(notes.NotesText(), QStringLiteral("Body notes"));

    // Back at the title: its notes, the caret at their start.
    notes.LoadPartNotes(title);
    EXPECT_EQ(title->getAttribute(u"qwNotes"), QStringLiteral("Typed for the title"));
    EXPECT_EQ(notes.NotesText(), QStringLiteral("Typed for the title"));
    EXPECT_TRUE(ed->selection()->isCollapsed());
    EXPECT_EQ(ed->selection()->focus().offset, 0);
}
TEST(PlanViewPage, OneViewHoldsTheComposeViewAndFollowsTheCaret)
{
    PlanFixture t(QStringLiteral("<H1>Title</H1><H2>Chapter</H2><P>Body text</P>"));
    ASSERT_TRUE(t.showPlan());
    Tqw_planfrm *plan = t.plan;
    EXPECT_EQ(t.f->com_le->parentWidget(), plan->ContentP);
    EXPECT_TRUE(t.f->ComposeInPlan());
    EXPECT_EQ(t.f->DocOutline().size(), 3);
    EXPECT_FALSE(t.f->Modified()) << "showing the map changes nothing";

    // The caret in the paragraph: its node and notes.
    t.caret(QStringLiteral("Body"));
    t.ed->UpdateCommandStates();
    const engine::Element *para = t.f->DocOutline().Entries()[2].element.get();
    EXPECT_EQ(plan->docoutlinetree->FocusedElement(), para);
    EXPECT_EQ(plan->PartNotes->PartElement(), para);

    // A click on the title's node scrolls the text to it and shows its notes.
    t.f->com_le->scrollTo(0, 200);
    const engine::Element *title = t.f->DocOutline().Entries()[0].element.get();
    plan->docoutlinetree->setCurrentIndex(plan->docoutlinetree->Model()->IndexOfEntry(0));
    EXPECT_EQ(plan->PartNotes->PartElement(), title);
    EXPECT_LE(t.f->com_le->scrollPosition().y(), 20);

    // Compose and back: the same view, the compose view follows.
    ASSERT_TRUE(t.f->ShowPage(TQWDocFrm::PageCompose));
    EXPECT_TRUE(t.f->ComposerAtHome());
    ASSERT_TRUE(t.f->ShowPage(TQWDocFrm::PagePlan));
    EXPECT_EQ(t.f->PlanView(), plan);
    EXPECT_EQ(t.f->com_le->parentWidget(), plan->ContentP);
}

TEST(PlanViewPage, ToolbarRowsAndTheResizeRule)
{
    PlanFixture t(QStringLiteral("<P>Body</P>"));
    ASSERT_TRUE(t.showPlan());
    Tqw_planfrm *plan = t.plan;
    const QList<QToolButton *> buttons = plan->plantools->findChildren<QToolButton *>();
    EXPECT_EQ(buttons.size(), 19);
    EXPECT_EQ(plan->ctzoomout->text(), QStringLiteral("Zoom -"));
    EXPECT_EQ(plan->cttextcolor->text(), QStringLiteral("Color"));

    // Wide: one row. Narrow, 300 ms after the last resize: two rows, the
    // map stays (a page loading again has not drawn its map yet).
    t.f->resize(1500, 900);
    QApplication::processEvents();
    plan->LastResize = QDateTime::currentDateTime().addMSecs(-300);
    t.f->resize(1400, 900);
    QApplication::processEvents();
    EXPECT_EQ(plan->plantools->height(), Tqw_planfrm::OneRowHeight);
    EXPECT_TRUE(plan->Browser->MapShown());
    plan->LastResize = QDateTime::currentDateTime().addMSecs(-300);
    t.f->resize(1000, 900);
    QApplication::processEvents();
    EXPECT_EQ(plan->plantools->height(), Tqw_planfrm::TwoRowHeight);
    EXPECT_TRUE(plan->Browser->MapShown());
    // 600 ms later: the map is drawn afresh too.
    plan->LastResize = QDateTime::currentDateTime().addMSecs(-600);
    t.f->resize(1100, 900);
    QApplication::processEvents();
    EXPECT_FALSE(plan->Browser->MapShown());
    EXPECT_TRUE(t.waitForMapShown());
}

TEST(PlanViewPage, SaveButtonSavesTheMapAndSaysSo)
{
    PlanFixture t(QStringLiteral("<P>Body</P>"), {}, QStringLiteral("Trip"));
    ASSERT_TRUE(t.showPlan());
    EXPECT_EQ(topicTexts(t.map()), QStringList{QStringLiteral("Trip")});
    t.plan->ctadd->click();
    ASSERT_TRUE(t.waitForMap([](const QString &m) { return topicTexts(m).size() == 2; }));
    EXPECT_TRUE(t.f->Modified());

    t.plan->ctsave->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.f->Modified(); }, 10000));
    EXPECT_EQ(t.messages(), (QStringList{TQWDocFrm::MessageLine(QStringLiteral("Saving")),
                                         TQWDocFrm::MessageLine(QStringLiteral("Saved"))}));
    SqliteDatabase db(t.path, SqliteDatabase::ReadOnly);
    SqliteStatement q(db, QStringLiteral("select content from docstreams where rectype=20;"));
    ASSERT_TRUE(q.step());
    EXPECT_EQ(topicTexts(q.text(0)).size(), 2);
    EXPECT_EQ(q.text(0), t.map());
}

TEST(PlanViewPage, NoMindMapPageSaysThereWasAnErrorAndTheFirstVisitTipShowsOnce)
{
    PlanFixture t(QStringLiteral("<P>Body</P>"));
    ScratchDir empty;
    CommonDataFolder = empty.path() + u'/';
    const QString marker = UserDataFolder + QStringLiteral("plan.mrk");
    ASSERT_TRUE(QFile::remove(marker));
    AlertTarget.clear();
    ASSERT_TRUE(t.showPlan(false));
    EXPECT_EQ(t.messages(), QStringList{TQWDocFrm::MessageLine(QStringLiteral("There was an error"))});
    // The tip opens the Plan view's own help page, and is shown once.
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(AlertTarget, Tqw_planfrm::PlanTipTarget());
    EXPECT_TRUE(QUrl(AlertTarget).isLocalFile());
    // The rest of the page works.
    EXPECT_EQ(t.f->DocOutline().size(), 1);
    EXPECT_EQ(t.f->com_le->parentWidget(), t.plan->ContentP);
}
