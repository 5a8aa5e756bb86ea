// The "How do I ... ?" box: completion of topics, the guided tours on a
// clock the test drives, and questions that go to the help index.
#include "ListTestFrame.h"
#include "WritingTestSupport.h"
#include "docframe/ComposePane.h"
#include "docframe/ComposePaneBar.h"
#include "writing/helpbox/HelpBoxPart.h"
#include "writing/helpbox/HelpCharacter.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace mirevo;

namespace {

// Runs the tour's steps when the test moves time on.
class TestClock : public TourClock {
public:
    // Each callback is only recorded here, due at the current virtual time plus `ms`. Nothing runs
    // until `advance` moves time past that point, so a tour step never fires on its own.
    void After(int ms, QObject *context, std::function<void()> fn) override
    {
        // The queue is left unsorted. `advance` picks the earliest item each time round, so the
        // order of calls to `After` does not matter.
        m_queue.push_back({m_now + ms, context, std::move(fn)});
    }
    // Runs every queued callback due up to `m_now + ms`, earliest first. This includes callbacks
    // that earlier callbacks queue during the same call, provided they fall due before the end.
    void advance(int ms)
    {
        const qint64 end = m_now + ms;
        for (;;) {
            // A linear scan for the earliest time. `std::min_element` returns the first of equal
            // elements, so callbacks due at the same moment run in the order they were queued.
            auto next = std::min_element(m_queue.begin(), m_queue.end(),
                                         [](const Item &a, const Item &b) { return a.at < b.at; });
            // Items due after this window stay queued for a later `advance`.
            if (next == m_queue.end() || next->at > end)
                break;
            // The item is moved out and erased before `fn` runs. `fn` may call `After`, and the
            // `push_back` there can reallocate the vector and invalidate `next`.
            Item item = std::move(*next);
            m_queue.erase(next);
            // The clock stands at the item's own time while it runs. A step at 250 that queues
            // `After(100)` is then due at 350, and an `advance` from 200 with ms 200 (ending at
            // 400) still runs it.
            m_now = item.at;
            // The `QPointer` turns null once its context object is destroyed, and the callback is
            // then dropped unrun.
            if (item.context)
                item.fn();
        }
        // Time ends at the window's end even when the last item ran earlier, so the next `advance`
        // counts on from there.
        m_now = end;
    }

private:
    struct Item {
        qint64 at;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    // Virtual milliseconds, starting at 0 for each clock.
    qint64 m_now = 0;
    std::vector<Item> m_queue;
};

// A list frame showing the Compose page, with a help box part driven by the test clock. It notes
// what the part hands to the help index, the balloons shown, and how many Lists panes were built.
struct HelpFrame : test::ListFrame {
    TestClock clock;
    HelpBoxPart *part = nullptr;
    // Each text the part passes to the help-index callback, in order.
    QStringList indexAsked;
    QStringList balloons;
    // Counts calls to the Lists pane factory, so a test can tell whether a tour opened that pane.
    int listPanesMade = 0;

    HelpFrame() : ListFrame(QStringLiteral("<p>text|</p>"))
    {
        // Replaces the Lists pane factory so each build is counted. It still returns an ordinary
        // `ComposePane`.
        frame.compal->SetFactory(ComposePaneBar::Lists, [this](TQWDocFrm &f, QWidget *parent) {
            ++listPanesMade;
            return new ComposePane(&f, parent);
        });
        // The part receives the index callback and the test clock. All tour timing therefore goes
        // through `clock` and moves only when `run` advances it.
        part = &frame.AddPart<HelpBoxPart>([this](const QString &t) { indexAsked << t; }, &clock);
        // Set so that tours can start; `OtherQuestionsGoToTheHelpIndex` shows that away from the
        // Compose page a tour topic goes to the index instead.
        frame.ShowPage(TQWDocFrm::PageCompose);
    }
    QLineEdit *edit() const { return part->Box()->lineEdit(); }
    // Time passes in 100 ms ticks; each new balloon text is noted.
    void run(int ms)
    {
        // Time moves in whole ticks, so `run(150)` advances 200 ms. The balloon is read only at
        // the end of each tick. A balloon replaced within one tick is never noted, and an
        // unchanged balloon is not added twice.
        for (int t = 0; t < ms; t += 100) {
            clock.advance(100);
            // `Character` can be null when no tour is playing.
            if (HelpCharacter *c = part->Character())
                if (!c->Balloon().isEmpty() && (balloons.isEmpty() || balloons.last() != c->Balloon()))
                    balloons << c->Balloon();
        }
    }
};

} // namespace

TEST(HelpBox, CompletesTopicsAsTyped)
{
    HelpFrame f;
    QComboBox *box = f.part->Box();
    ASSERT_TRUE(box);
    // Before the box has focus it shows the prompt text.
    EXPECT_EQ(box->currentText(), HelpBoxPart::Prompt());
    EXPECT_EQ(box->toolTip(), QStringLiteral("Help (F1)"));
    // Fifteen entries in the box's list.
    EXPECT_EQ(box->count(), 15);

    struct Case {
        // A 'B' in `keys` is sent as Backspace, so no case can type a capital B.
        const char *keys; // B: Backspace
        QString text;
        QString selected;
    } cases[] = {
        {"c", QStringLiteral("create a list"), QStringLiteral("reate a list")},
        {"cr", QStringLiteral("create a list"), QStringLiteral("eate a list")},
        {"CR", QStringLiteral("create a list"), QStringLiteral("eate a list")},
        {"create a t", QStringLiteral("create a table"), QStringLiteral("able")},
        {"crB", QStringLiteral("cr"), QString()},
        {"crBB", QStringLiteral("c"), QString()},
        {"cBB", QString(), QString()},
        {"tranSl", QStringLiteral("translate"), QStringLiteral("ate")},
        {"zz", QStringLiteral("zz"), QString()},
        {"boldly", QStringLiteral("boldly"), QString()},
    };
    // Worked cases: "c" and "cr" complete to "create a list" with the untyped rest selected. "CR"
    // matches regardless of case. "tranSl" shows the topic's own case. Backspace removes the
    // selection and a character, and no new completion follows. "zz" and "boldly" match no topic
    // and stay as typed.
    for (const Case &c : cases) {
        // Each case starts from a focus-in. The test expects the edit to be empty after it, so the
        // prompt text is cleared before typing begins.
        box->setFocus();
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(box, &in);
        EXPECT_EQ(f.edit()->text(), QString());
        for (const char *k = c.keys; *k; ++k) {
            if (*k == 'B')
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClick(box, *k);
        }
        EXPECT_EQ(f.edit()->text(), c.text) << c.keys;
        EXPECT_EQ(f.edit()->selectedText(), c.selected) << c.keys;
    }
    // On focus-out the prompt comes back, whatever was left typed.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
    EXPECT_EQ(box->currentText(), HelpBoxPart::Prompt());
}

TEST(HelpBox, EnterPlaysTheListTour)
{
    HelpFrame f;
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(f.part->Box(), &in);
    // "cr" completes to "create a list", so Return plays that topic's tour.
    QTest::keyClicks(f.part->Box(), QStringLiteral("cr"));
    QTest::keyClick(f.part->Box(), Qt::Key_Return);
    // Return empties the edit once the tour starts.
    EXPECT_EQ(f.edit()->text(), QString());
    ASSERT_TRUE(f.part->TourRunning());
    ASSERT_TRUE(f.part->Character());
    EXPECT_TRUE(f.part->Character()->isVisible());
    EXPECT_TRUE(f.part->Character()->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(f.part->Character()->Balloon(), QStringLiteral("Hello"));
    // The first balloon is seeded by hand. The expected list then starts with "Hello" whether or
    // not it has changed by the first tick, and `run` won't add it again while it stays.
    f.balloons << QStringLiteral("Hello");

    // Opened beforehand so that the check below shows the tour closed it.
    f.frame.compal->OpenItem(ComposePaneBar::FindReplace); // closed by the tour
    f.run(6000);
    EXPECT_TRUE(f.frame.compal->IsOpen(ComposePaneBar::Lists));
    EXPECT_FALSE(f.frame.compal->IsOpen(ComposePaneBar::FindReplace));
    // The Lists pane was built once in the first six seconds of the tour.
    EXPECT_EQ(f.listPanesMade, 1);

    // The spy is made after six seconds, so it counts only the end of the tour.
    QSignalSpy finished(f.part, &HelpBoxPart::TourFinished);
    f.run(20000);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(f.part->TourRunning());
    // Exactly four distinct balloons, in this order, make up the list tour.
    EXPECT_EQ(f.balloons, (QStringList{QStringLiteral("Hello"), QStringLiteral("Insert lists using the list button"),
                                       QStringLiteral("You can modify the list using the List tab of the side bar"),
                                       QStringLiteral("More list formatting options are available when creating the "
                                                      "Layout")}));
    EXPECT_TRUE(f.indexAsked.isEmpty());
}

// "header" and "footer" show where the page number is: the Margin button,
// then the Quick Clips pane with the header fields.
TEST(HelpBox, HeaderAndFooterToursShowTheMarginButtonAndTheQuickClips)
{
    // Each topic gets a fresh frame, so the second run starts from no tour.
    for (const char *topic : {"header", "footer"}) {
        SCOPED_TRACE(topic);
        HelpFrame f;
        // A factory is set so that the Quick Clips pane can open during the tour.
        f.frame.compal->SetFactory(ComposePaneBar::QuickClips,
                                   [](TQWDocFrm &fr, QWidget *parent) { return new ComposePane(&fr, parent); });
        // `true` means a tour started rather than the text going to the index.
        ASSERT_TRUE(f.part->PlayAssistantTour(QString::fromLatin1(topic)));
        f.balloons << f.part->Character()->Balloon();
        f.run(4000);
        // The character stands by the Margin button.
        const QPoint margin = f.frame.ctmargin->mapToGlobal(QPoint(0, 0));
        // Within 200 pixels of the Margin button's top-left corner, measured as a Manhattan
        // distance.
        EXPECT_LE((f.part->Character()->pos() - margin).manhattanLength(), 200);
        f.run(30000);
        EXPECT_TRUE(f.frame.compal->IsOpen(ComposePaneBar::QuickClips));
        // On failure the balloons seen are printed joined by '|'.
        ASSERT_GE(f.balloons.size(), 4) << f.balloons.join(u'|').toStdString();
        EXPECT_EQ(f.balloons[1], QStringLiteral("Type the header and the footer in the margin notes using the Margins button"));
        EXPECT_TRUE(f.balloons[2].contains(QStringLiteral("page number"))) << f.balloons[2].toStdString();
        EXPECT_TRUE(f.balloons[2].contains(QStringLiteral("Quick Clips")));
        EXPECT_TRUE(f.balloons[3].contains(QStringLiteral("F5")));
        EXPECT_TRUE(f.indexAsked.isEmpty());
    }
}

TEST(HelpBox, OtherQuestionsGoToTheHelpIndex)
{
    HelpFrame f;
    // A topic with no tour gives `false` and hands the typed text to the index callback unchanged.
    EXPECT_FALSE(f.part->PlayAssistantTour(QStringLiteral("bold")));
    EXPECT_EQ(f.indexAsked, QStringList{QStringLiteral("bold")});
    EXPECT_FALSE(f.part->TourRunning());

    // Away from the Compose page the tours don't run.
    f.frame.ShowPage(TQWDocFrm::PageFile);
    // Even a topic that has a tour goes to the index when the Compose page is not shown.
    EXPECT_FALSE(f.part->PlayAssistantTour(QStringLiteral("create a list")));
    EXPECT_EQ(f.indexAsked.last(), QStringLiteral("create a list"));
}

TEST(HelpBox, TourEndsWithThePageTheFrameOrAnotherTour)
{
    // Held in a `unique_ptr` so the frame can be destroyed while a tour runs.
    auto f = std::make_unique<HelpFrame>();
    ASSERT_TRUE(f->part->PlayAssistantTour(QStringLiteral("create a table")));
    QPointer<HelpCharacter> first = f->part->Character();
    // Starting a second tour replaces the first. Its character goes through deferred deletion,
    // which is why posted `DeferredDelete` events are flushed before the check.
    ASSERT_TRUE(f->part->PlayAssistantTour(QStringLiteral("create a list")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    // 3.5 s into the list tour, its second balloon is showing.
    f->run(3500);
    EXPECT_EQ(f->balloons.last(), QStringLiteral("Insert lists using the list button"));

    // Leaving the Compose page stops the tour. Its later steps then open no Lists pane, even after
    // another 20 s of clock time.
    f->frame.ShowPage(TQWDocFrm::PageFile);
    EXPECT_FALSE(f->part->TourRunning());
    f->run(20000);
    EXPECT_EQ(f->listPanesMade, 0);

    f->frame.ShowPage(TQWDocFrm::PageCompose);
    ASSERT_TRUE(f->part->PlayAssistantTour(QStringLiteral("create a list")));
    QPointer<HelpCharacter> character = f->part->Character();
    // Destroying the frame mid-tour also destroys the character once deferred deletions run.
    f.reset(); // the frame closes mid-tour
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(character);
}

TEST(HelpBox, TheBalloonStaysOnTheScreenBesideItsEdge)
{
    // Positions are taken from the primary screen, the screen the test expects the character to
    // stay on.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize fig = HelpCharacter::FigureSize();
    // Worked positions: near the lower right where a tour starts, flush with the right edge, and
    // just inside the left edge.
    struct Case {
        const char *where;
        QPoint figure;
    } cases[] = {
        {"the tour's start near the lower right", {screen.right() + 1 - 2 * fig.width(), screen.bottom() - 2 * fig.height()}},
        {"against the right edge", {screen.right() + 1 - fig.width(), 300}},
        {"at the left", {screen.left() + 10, 300}},
    };
    for (const Case &c : cases) {
        HelpCharacter character;
        // `MoveTo` places the figure. The balloon from `Say` widens the widget, and the checks
        // below locate the figure inside it.
        character.MoveTo(c.figure);
        character.Say(QStringLiteral("Insert lists using the list button"));
        const QRect g = character.geometry();
        // The whole widget, balloon included, must lie on the screen.
        EXPECT_TRUE(screen.contains(g)) << c.where;
        // the figure stands where it was put
        EXPECT_EQ(g.left() + character.FigureLeft(), c.figure.x()) << c.where;
        EXPECT_EQ(g.bottom() + 1 - fig.height(), c.figure.y()) << c.where;
    }
}
