// Page changes of the document frame, the views made on first visit and
// the compose view moving between pages.
#include "FrameTestSupport.h"
#include "common/TestSupport.h"

#include "shell/FrameParts.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "services/AppFolders.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"
#include "engine/editing/Editor.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTest>

using namespace mirevo;
using mirevo::test::FakeView;
using mirevo::test::RecordingPart;
using mirevo::test::RecordingPane;

namespace {

// A frame with Plan and Research views that count their making.
struct ViewsFrame {
    // The frame under test. The factories registered in the constructor write into the members
    // below.
    TQWDocFrm frame;
    // These count factory calls, to show that each view is made only once per frame.
    int plansMade = 0, researchesMade = 0;
    // QPointer, so a test can see that a view was deleted together with the frame.
    QPointer<FakeView> plan, research;

    ViewsFrame()
    {
        // The lambda captures this, so it must not run after the ViewsFrame is gone.
        frame.SetViewFactory(TQWDocFrm::PagePlan, [this](TQWDocFrm &, QWidget *parent) {
            ++plansMade;
            plan = new FakeView(parent);
            // The view is parented to the widget the frame passes in, so the frame's widget tree
            // owns it.
            return plan.data();
        });
        frame.SetViewFactory(TQWDocFrm::PageResearch, [this](TQWDocFrm &, QWidget *parent) {
            ++researchesMade;
            research = new FakeView(parent);
            return research.data();
        });
    }
};

} // namespace

TEST(FramePages, StartsOnComposeWithFivePagesAndOnlyReachablePagesShown)
{
    TQWDocFrm frame;
    EXPECT_EQ(frame.objectName(), "_QDoc");
    // The frame has five tabs in fixed order. Index 3 is Compose, which is on view at the start.
    ASSERT_EQ(frame.QWDocUI->Count(), 5);
    const QStringList captions{"File", "Plan", "Research", "Compose", "Layout"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frame.QWDocUI->TabBar()->tabText(i), captions[i]);
    EXPECT_EQ(frame.PageOnView(), TQWDocFrm::PageCompose);
    EXPECT_EQ(frame.QWDocUI->Page(3), frame.ComposeP);

    // Plan and Research have no view maker here: out of reach.
    EXPECT_FALSE(frame.ShowPage(TQWDocFrm::PagePlan));
    EXPECT_FALSE(frame.ShowPage(TQWDocFrm::PageResearch));
    EXPECT_FALSE(frame.ShowPage(7));
    EXPECT_EQ(frame.PageOnView(), TQWDocFrm::PageCompose);
    // File needs no factory, so it can be shown.
    EXPECT_TRUE(frame.ShowPage(TQWDocFrm::PageFile));

    // Adding a factory afterwards makes the Plan tab visible straight away.
    frame.SetViewFactory(TQWDocFrm::PagePlan, [](TQWDocFrm &, QWidget *parent) { return new FakeView(parent); });
    EXPECT_TRUE(frame.QWDocUI->IsPageVisible(TQWDocFrm::PagePlan));
    EXPECT_TRUE(frame.ShowPage(TQWDocFrm::PagePlan));
}

TEST(FramePages, EachChangeRunsTheSequenceOnceInOrder)
{
    QStringList log;
    TQWDocFrm frame;
    // RecordingPart logs each page hook with its name and page numbers, so the order across parts
    // can be checked as one string.
    frame.AddPart<RecordingPart>(&log, QStringLiteral("a"));
    frame.AddPart<RecordingPart>(&log, QStringLiteral("b"));
    // The Layout page stays hidden until it is made visible here.
    frame.QWDocUI->SetPageVisible(TQWDocFrm::PageLayout, true);

    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageFile));
    // Every part hears leaving before any hears entering, and every part hears entering before any
    // hears entered, each in the order the parts were added. Leaving carries the old page 3, while
    // entering and entered carry the new page 0 and the old page 3.
    EXPECT_EQ(log.join(' ').toStdString(),
              "a:leaving:3 b:leaving:3 a:entering:0:3 b:entering:0:3 a:entered:0:3 b:entered:0:3");
    // Tag holds the page just left, here 3 for Compose.
    EXPECT_EQ(frame.QWDocUI->Tag, 3);

    // Choosing the page on view changes nothing.
    log.clear();
    // Showing the page already on view returns true but runs no hooks.
    EXPECT_TRUE(frame.ShowPage(TQWDocFrm::PageFile));
    EXPECT_TRUE(log.isEmpty());

    // A click on a tab runs the same sequence, once.
    frame.QWDocUI->TabBar()->setCurrentIndex(TQWDocFrm::PageLayout);
    // Setting the tab bar index goes through the same change as ShowPage. Each part logs one
    // leaving and one entered, with new page 4 and old page 0.
    EXPECT_EQ(frame.PageOnView(), TQWDocFrm::PageLayout);
    EXPECT_EQ(log.filter(":leaving:").size(), 2);
    EXPECT_EQ(log.filter(":entered:4:0").size(), 2);
    // Tag now holds 0, the File page just left.
    EXPECT_EQ(frame.QWDocUI->Tag, 0);
    EXPECT_EQ(frame.QWDocUI->TabBar()->currentIndex(), TQWDocFrm::PageLayout);
}

TEST(FramePages, TheLayoutDeskPaintsOnlyOnceTheLayoutPageWasEntered)
{
    TQWDocFrm frame;
    frame.QWDocUI->SetPageVisible(TQWDocFrm::PageLayout, true);
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageFile));
    // The page view's updates stay off as long as Layout has not been entered.
    EXPECT_FALSE(frame.pageview->updatesEnabled());
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageLayout));
    EXPECT_TRUE(frame.pageview->updatesEnabled());
    // pageviewTag reads 1 after Layout has been entered.
    EXPECT_EQ(frame.pageviewTag, 1);
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageCompose));
    // Leaving Layout does not turn the updates off again.
    EXPECT_TRUE(frame.pageview->updatesEnabled());
}

namespace {
// Tries to change the page again from inside the change.
struct BouncingPart : FramePart {
    using FramePart::FramePart;
    // This counts PageEntered calls, to show that the change requested from inside PageLeaving
    // never ran its own sequence.
    int entered = 0;
    // This asks for File in the middle of leaving Compose for Layout.
    void PageLeaving(int) override { Frame().ShowPage(TQWDocFrm::PageFile); }
    void PageEntered(int, int) override { ++entered; }
};
} // namespace

TEST(FramePages, AChangeAskedWhileLeavingIsIgnored)
{
    TQWDocFrm frame;
    auto &part = frame.AddPart<BouncingPart>();
    frame.QWDocUI->SetPageVisible(TQWDocFrm::PageLayout, true);
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageLayout));
    EXPECT_EQ(frame.PageOnView(), TQWDocFrm::PageLayout);
    // There is a single entry: the nested request for File was dropped, and Layout stayed on view.
    EXPECT_EQ(part.entered, 1);
}

TEST(FramePages, ViewsAreMadeOnceAndHoldTheComposeViewWhileOnView)
{
    ViewsFrame f;
    TQWDocFrm &frame = f.frame;
    // The direction and language code are set before any view exists, so the new view must pick
    // them up when it is made.
    FrameStateTestAccess::setDirection(frame, true, QStringLiteral("dv"));
    // A headings pane factory, so the Plan view's heading panel receives a RecordingPane.
    frame.compal->SetFactory(ComposePaneBar::Headings,
                             [](TQWDocFrm &fr, QWidget *parent) { return new RecordingPane(&fr, parent); });

    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PagePlan));
    ASSERT_TRUE(f.plan);
    EXPECT_EQ(frame.PlanView(), f.plan.data());
    // The view is parented to PlanP and given its frame, direction, language and open time, then
    // initialised once.
    EXPECT_EQ(f.plan->parentWidget(), frame.PlanP);
    EXPECT_EQ(f.plan->DocFrame.data(), &frame);
    EXPECT_TRUE(f.plan->IsRtl);
    EXPECT_EQ(f.plan->DocLangCode, "dv");
    EXPECT_TRUE(f.plan->OpenTime.isValid());
    EXPECT_EQ(f.plan->inits, 1);
    EXPECT_EQ(f.plan->heading->findChildren<RecordingPane *>().size(), 1);
    // Showing Plan moves com_le into the view's content widget and refreshes the view.
    EXPECT_EQ(frame.com_le->parentWidget(), f.plan->content);
    EXPECT_TRUE(frame.ComposeInPlan());
    EXPECT_EQ(f.plan->refreshes, 1);

    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageCompose));
    EXPECT_TRUE(frame.ComposerAtHome());
    EXPECT_FALSE(frame.ComposeInPlan());
    // Leaving Plan notifies the view once and sends com_le home.
    EXPECT_EQ(f.plan->leftCount, 1);

    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PagePlan));
    // The second visit reuses the same view: no new factory call and no second init, only one more
    // refresh.
    EXPECT_EQ(f.plansMade, 1);
    EXPECT_EQ(f.plan->inits, 1);
    EXPECT_EQ(f.plan->refreshes, 2);

    // Plan straight to Research: one view holds it at a time.
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageResearch));
    EXPECT_EQ(f.researchesMade, 1);
    // Going from Plan straight to Research moves com_le directly into the Research view's content.
    EXPECT_EQ(frame.com_le->parentWidget(), f.research->content);
    EXPECT_TRUE(frame.ComposeInResearch());
    EXPECT_FALSE(frame.ComposeInPlan());

    // Any page other than Plan and Research has the compose view at home.
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageFile));
    EXPECT_TRUE(frame.ComposerAtHome());
    EXPECT_FALSE(frame.ComposeInResearch());
    // Leaving Research notifies that view once.
    EXPECT_EQ(f.research->leftCount, 1);
}

TEST(FramePages, TheComposeViewGoesHomeEvenWhenALoadClearedTheFlags)
{
    ViewsFrame f;
    ASSERT_TRUE(f.frame.ShowPage(TQWDocFrm::PageResearch));
    f.frame.ForgetComposerPlacement(); // as a document load does
    EXPECT_FALSE(f.frame.ComposeInResearch());
    ASSERT_TRUE(f.frame.ShowPage(TQWDocFrm::PageCompose));
    // ShowPage still sends com_le home even though ComposeInResearch already reads false, so the
    // move does not depend on those flags.
    EXPECT_TRUE(f.frame.ComposerAtHome());
}

TEST(FramePages, AHeadingsPaneGoesOnlyIntoAnEmptyHeadingPanel)
{
    TQWDocFrm frame;
    int headingsMade = 0;
    frame.compal->SetFactory(ComposePaneBar::Headings, [&](TQWDocFrm &fr, QWidget *parent) {
        ++headingsMade;
        return new RecordingPane(&fr, parent);
    });
    frame.SetViewFactory(TQWDocFrm::PageResearch, [](TQWDocFrm &, QWidget *parent) {
        auto *v = new FakeView(parent);
        new QListWidget(v->heading); // the view filled it itself
        return v;
    });
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageResearch));
    // The factory already put a widget into heading, so the headings pane factory is never called.
    EXPECT_EQ(headingsMade, 0);
}

TEST(FramePages, MovingTheComposeViewKeepsItsDocument)
{
    ViewsFrame f;
    TQWDocFrm &frame = f.frame;
    frame.resize(1000, 700);
    frame.show();
    // The content is set and then edited in place, so a reload during the moves would undo the
    // edit.
    frame.com_le->setHtml(QStringLiteral("<p id=a>one</p><p id=b>two</p>"));
    engine::HtmlView *view = frame.com_le;
    engine::Document *doc = view->document();
    engine::Element *b = doc->getElementById(u"b");
    b->setInnerText(QStringLiteral("typed"));
    frame.com_le->setFocus();
    int completes = 0;
    // documentComplete counts loads. Moving the view between parents must trigger none.
    QObject::connect(view, &engine::HtmlView::documentComplete, [&] { ++completes; });

    // Plan, then Research, then back to Compose, so com_le changes parent three times.
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PagePlan));
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageResearch));
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageCompose));

    // A full-screen form takes it the same way.
    QWidget form;
    // MoveComposerInto accepts any widget, and MoveComposerHome puts com_le back.
    frame.MoveComposerInto(&form);
    EXPECT_EQ(frame.com_le->parentWidget(), &form);
    frame.MoveComposerHome();

    // The same view, document and element object, still holding the edit, and no load took place.
    EXPECT_EQ(frame.com_le, view);
    EXPECT_EQ(view->document(), doc);
    EXPECT_EQ(doc->getElementById(u"b"), b);
    EXPECT_EQ(b->innerText(), "typed");
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(frame.ComposerAtHome());
    EXPECT_TRUE(frame.com_le->isVisible());
    // Home is below the top panel and its splitter.
    auto *home = frame.sPanel5->layout();
    // com_le must be the last item in sPanel5's layout.
    EXPECT_EQ(home->indexOf(frame.com_le), home->count() - 1);
}

TEST(FramePages, EditingCarriesOnAfterTheComposeViewComesBack)
{
    ViewsFrame f;
    TQWDocFrm &frame = f.frame;
    frame.resize(1000, 700);
    frame.show();
    engine::HtmlView *le = frame.com_le;
    le->setHtml(QStringLiteral("<p id=p>start</p>"));
    le->setEditable(true);
    engine::Element *p = le->document()->getElementById(u"p");
    engine::Text *text = p->firstChild()->asText();
    // The caret sits at offset 5 of the text node, the end of "start", so typing appends.
    le->selection()->setCaret({text, 5});
    QTest::keyClicks(le, QStringLiteral("xyz"));
    ASSERT_EQ(p->innerText(), "startxyz");
    engine::Selection *selection = le->selection();
    // The selection object and focus position are kept to compare after the round trip.
    const engine::DomPosition caret = selection->focus();

    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PagePlan));
    EXPECT_EQ(le->parentWidget(), f.plan->content);
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageCompose));

    EXPECT_EQ(le->selection(), selection);
    // The same Selection object keeps the caret where it was, so the next key lands after "xyz".
    EXPECT_EQ(selection->focus(), caret);
    EXPECT_TRUE(le->isEditable());
    // Typing goes on where it left off.
    QTest::keyClicks(le, QStringLiteral("Q"));
    EXPECT_EQ(p->innerText(), "startxyzQ");
}

TEST(FramePages, UndoAfterTheRoundTripTakesBackWhatWasTypedBefore)
{
    CommonDataFolder = mirevo::test::shareDir();
    ViewsFrame f;
    TQWDocFrm &frame = f.frame;
    auto &core = frame.AddPart<ComposeEditor>();
    frame.resize(1000, 700);
    frame.show();
    engine::HtmlView *le = frame.com_le;
    le->setHtml(QStringLiteral("<html><body><div id=qwd_comtmplt dir=ltr><p id=p>start</p></div></body></html>"));
    ASSERT_TRUE(frame.ComposeRoot());
    engine::Element *p = le->document()->getElementById(u"p");
    le->selection()->setCaret({p->firstChild(), 5});
    // Change tracking starts after the caret is placed, so the undo history holds only the typed
    // "xyz".
    core.StartChangeTracking();
    QTest::keyClicks(le, QStringLiteral("xyz"));
    ASSERT_EQ(p->innerText(), "startxyz");

    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PagePlan));
    ASSERT_EQ(le->parentWidget(), f.plan->content);
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageCompose));

    // A single Ctrl+Z after the moves removes all of "xyz": the undo history survived the view's
    // trip to Plan.
    QTest::keyClick(le, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(p->innerText(), "start");
}

TEST(FramePages, DestroyingTheFrameWhileTheComposeViewIsAwayIsClean)
{
    QStringList log;
    QPointer<engine::HtmlView> composer;
    QPointer<FakeView> plan;
    bool deferredRan = false;
    {
        ViewsFrame f;
        f.frame.AddPart<RecordingPart>(&log, QStringLiteral("life"));
        f.frame.AddPart<RecordingPart>(&log, QStringLiteral("core"));
        ASSERT_TRUE(f.frame.ShowPage(TQWDocFrm::PagePlan));
        composer = f.frame.com_le;
        plan = f.plan;
        // Defer queues a call, but the frame is destroyed before settle runs the queue, so the
        // call must never run.
        f.frame.Defer([&] { deferredRan = true; });
        ASSERT_EQ(composer->parentWidget(), f.plan->content);
        // The log is cleared so that only the destruction hooks remain in it.
        log.clear();
    }
    // Processes the queued events, including any deferred deletes, after the scope has ended.
    mirevo::test::settle();
    // Both the compose view and the Plan view were deleted along with the frame.
    EXPECT_FALSE(composer);
    EXPECT_FALSE(plan);
    EXPECT_FALSE(deferredRan);
    // Parts hear the end with the compose view home, and go in reverse order.
    EXPECT_EQ(log.join(' ').toStdString(), "life:before:home core:before:home core:destroyed life:destroyed");
}

TEST(FramePages, AFullFrameGoesCleanlyWithTheComposeViewOnThePlanPage)
{
    CommonDataFolder = mirevo::test::shareDir();
    mirevo::test::ScratchDir scratch;
    const QString savedUserData = UserDataFolder;
    // UserDataFolder is redirected to a scratch folder while the frame exists, and restored at the
    // end of the test.
    UserDataFolder = scratch.path() + QLatin1Char('/');
    // BuildDocFrame builds the full frame with its parts. The QPointer lets the test see that it
    // was deleted.
    QPointer<TQWDocFrm> frame = BuildDocFrame();
    frame->SetViewFactory(TQWDocFrm::PagePlan, [](TQWDocFrm &, QWidget *parent) { return new FakeView(parent); });
    ASSERT_TRUE(frame->Part<ComposeEditor>());
    QPointer<engine::HtmlView> composer = frame->com_le;
    ASSERT_TRUE(frame->ShowPage(TQWDocFrm::PagePlan));
    ASSERT_FALSE(frame->ComposerAtHome());
    // The frame is deleted while com_le is on the Plan page instead of at home.
    delete frame.data();
    mirevo::test::settle();
    EXPECT_FALSE(frame);
    EXPECT_FALSE(composer);
    UserDataFolder = savedUserData;
}

TEST(FramePages, PartsAreFoundByType)
{
    QStringList log;
    TQWDocFrm frame;
    EXPECT_EQ(frame.Part<RecordingPart>(), nullptr);
    auto &p = frame.AddPart<RecordingPart>(&log);
    EXPECT_EQ(frame.Part<RecordingPart>(), &p);
    // Part<T> also finds a part by its base type: the RecordingPart is returned when asking for
    // FramePart.
    EXPECT_EQ(frame.Part<FramePart>(), &p);
    EXPECT_EQ(&p.Frame(), &frame);
}

TEST(FramePages, EnteringTheFilePageNeverPutsTheKeyboardInTheSecretField)
{
    std::unique_ptr<TQWDocFrm> owner(BuildDocFrame());
    TQWDocFrm &frame = *owner;
    frame.resize(1000, 700);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QLineEdit *secret = Lifecycle(frame)->passwordedt;
    ASSERT_TRUE(secret);
    // The field is masked at the start, so the test covers the hidden password box.
    ASSERT_NE(secret->echoMode(), QLineEdit::Normal);
    // Puts focus in com_le on Compose, then enters File and returns the widget that has focus.
    auto enterFromCompose = [&frame] {
        frame.ShowPage(TQWDocFrm::PageCompose);
        frame.com_le->setFocus();
        EXPECT_TRUE(frame.com_le->hasFocus());
        frame.ShowPage(TQWDocFrm::PageFile);
        return QApplication::focusWidget();
    };

    // First visit: the first box to type in, and typing goes there.
    EXPECT_EQ(enterFromCompose(), frame.titletxt);
    // Typing lands in titletxt, and nothing reaches the password field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Notes"));
    EXPECT_EQ(frame.titletxt->text(), "Notes");
    EXPECT_TRUE(secret->text().isEmpty());

    // The box the writer left comes back; the secret field never does.
    frame.authortxt->setFocus();
    // Focus that was left in authortxt comes back to it on the next entry.
    EXPECT_EQ(enterFromCompose(), frame.authortxt);
    // Switches sPageControl1 to index 2 so that the password field can take focus, as the next
    // assert confirms.
    frame.sPageControl1->setCurrentIndex(2);
    secret->setFocus();
    ASSERT_TRUE(secret->hasFocus());
    // Focus left in the password field is not restored; titletxt receives it instead.
    EXPECT_EQ(enterFromCompose(), frame.titletxt);
    // Unmasked it is still the password.
    Lifecycle(frame)->maskpasschk->setChecked(false);
    secret->setFocus();
    // With the mask turned off, the field is still skipped and titletxt receives focus.
    EXPECT_EQ(enterFromCompose(), frame.titletxt);
}
