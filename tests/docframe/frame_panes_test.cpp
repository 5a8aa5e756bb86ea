// The compose tool-pane bar, the selection panes and the message lists.
#include "FrameTestSupport.h"
#include "common/TestSupport.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"
#include "services/DesktopAlert.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace mirevo;
using mirevo::test::RecordingPane;

namespace {

// Returns a pane factory that adds one to *made on each call and, when last is given, stores the
// new pane in that guarded pointer so a test can watch it turn null once the pane is deleted. The
// lambda captures both raw pointers, so they must outlive every call the bar makes.
ComposePaneBar::Factory counting(int *made, QPointer<RecordingPane> *last = nullptr)
{
    return [made, last](TQWDocFrm &frame, QWidget *parent) {
        ++*made;
        auto *p = new RecordingPane(&frame, parent);
        if (last)
            *last = p;
        return p;
    };
}

} // namespace

// Walks the items in index order: each caption must match the list, an item with no factory is
// hidden and cannot open, and giving it a factory makes it visible, except Symbols. Setting a
// factory must not call it, so made stays 0.
TEST(FramePaneBar, ItemsInBarOrderShownOnlyWithAPaneMaker)
{
    TQWDocFrm frame;
    // The order must follow ComposePaneBar's item indices, since captions[i] is compared for every
    // i below ItemCount.
    const QStringList captions{"Headings", "Find and Replace", "Quick Clips", "Undo History", "Symbols", "Picture",
                               "Lists", "Table", "Spell Check", "Language and Settings", "Information"};
    int made = 0;
    for (int i = 0; i < ComposePaneBar::ItemCount; ++i) {
        EXPECT_EQ(ComposePaneBar::Caption(i), captions[i]);
        // Streaming i into the failure message names the item that failed.
        EXPECT_FALSE(frame.compal->IsItemVisible(i)) << i;
        EXPECT_FALSE(frame.compal->OpenItem(i));
        frame.compal->SetFactory(i, counting(&made));
        // Symbols stays hidden even with a pane.
        EXPECT_EQ(frame.compal->IsItemVisible(i), i != ComposePaneBar::Symbols) << i;
    }
    EXPECT_EQ(made, 0);
}

TEST(FramePaneBar, APaneIsMadeOnFirstOpenOnceAndFreedOnClose)
{
    TQWDocFrm frame;
    int made = 0;
    QPointer<RecordingPane> pane;
    frame.compal->SetFactory(ComposePaneBar::QuickClips, counting(&made, &pane));

    // OpenItem on an item that is already open still returns true but keeps the same pane, so the
    // factory count stays at 1.
    ASSERT_TRUE(frame.compal->OpenItem(ComposePaneBar::QuickClips));
    ASSERT_TRUE(frame.compal->OpenItem(ComposePaneBar::QuickClips));
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(pane);
    // The factory's frame argument reaches the pane, and the pane must sit inside the bar's widget
    // tree.
    EXPECT_EQ(pane->DocFrame.data(), &frame);
    EXPECT_TRUE(frame.compal->isAncestorOf(pane));
    EXPECT_EQ(frame.compal->Pane(ComposePaneBar::QuickClips), pane.data());
    EXPECT_TRUE(frame.compal->Header(ComposePaneBar::QuickClips)->isChecked());

    // The raw pointer is kept so closing can be read after CloseItem, before settle() lets pending
    // events run and the guarded pointer turns null.
    RecordingPane *raw = pane.data();
    frame.compal->CloseItem(ComposePaneBar::QuickClips);
    EXPECT_TRUE(raw->closing);
    EXPECT_FALSE(frame.compal->IsOpen(ComposePaneBar::QuickClips));
    EXPECT_FALSE(frame.compal->Header(ComposePaneBar::QuickClips)->isChecked());
    mirevo::test::settle();
    EXPECT_FALSE(pane);

    // Clicking the caption opens it again with a new pane.
    frame.compal->Header(ComposePaneBar::QuickClips)->click();
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(frame.compal->IsOpen(ComposePaneBar::QuickClips));
    frame.compal->Header(ComposePaneBar::QuickClips)->click();
    EXPECT_FALSE(frame.compal->IsOpen(ComposePaneBar::QuickClips));
}

// A click on an item's caption opens or closes it and leaves the keyboard
// with the editor, so typing goes on in the document; closing a pane that
// held the focus gives it back to the editor too.
TEST(FramePaneBar, ACaptionClickLeavesTheKeyboardWithTheEditor)
{
    TQWDocFrm frame;
    QPointer<QLineEdit> field;
    // The factory fills field by reference with a line edit inside each new pane, so after a
    // reopen field points into the newest pane.
    frame.compal->SetFactory(ComposePaneBar::FindReplace, [&field](TQWDocFrm &f, QWidget *parent) {
        auto *pane = new RecordingPane(&f, parent);
        field = new QLineEdit(pane);
        return pane;
    });
    frame.ShowPage(TQWDocFrm::PageCompose);
    frame.resize(1000, 700);
    frame.show();
    // Keyboard focus only counts in an active window, so the frame is activated and waited on
    // before any hasFocus check.
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.com_le->setFocus();
    ASSERT_TRUE(frame.com_le->hasFocus());
    QToolButton *header = frame.compal->Header(ComposePaneBar::FindReplace);

    QTest::mouseClick(header, Qt::LeftButton);
    ASSERT_TRUE(frame.compal->IsOpen(ComposePaneBar::FindReplace));
    // On failure the message names the widget that holds the focus instead, or "none".
    EXPECT_TRUE(frame.com_le->hasFocus()) << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none"));

    QTest::mouseClick(header, Qt::LeftButton);
    ASSERT_FALSE(frame.compal->IsOpen(ComposePaneBar::FindReplace));
    EXPECT_TRUE(frame.com_le->hasFocus()) << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none"));

    // The focus in the pane when its caption closes it.
    QTest::mouseClick(header, Qt::LeftButton);
    ASSERT_TRUE(field);
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QTest::mouseClick(header, Qt::LeftButton);
    // settle() lets the closing pane finish before the focus is checked; the message prints the
    // focused widget's class.
    mirevo::test::settle();
    EXPECT_TRUE(frame.com_le->hasFocus()) << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
}

TEST(FramePaneBar, DestroyingTheFrameClosesOpenPanes)
{
    QPointer<RecordingPane> pane;
    int made = 0;
    {
        // The frame lives only in this block, so its destructor runs before the check below.
        TQWDocFrm frame;
        frame.compal->SetFactory(ComposePaneBar::Information, counting(&made, &pane));
        frame.compal->OpenItem(ComposePaneBar::Information);
        ASSERT_TRUE(pane);
    }
    // No settle() call comes before this check, so the frame's destruction must delete an open
    // pane at once.
    EXPECT_FALSE(pane); // freed at once, not left to a later event
}

// Opening Table widens a side panel narrower than half the editor, keeps the old width in Tag and
// restores it on close. For example, an editor 850 wide gives a panel of qRound(850 / 1.7) = 500.
TEST(FramePaneBar, TheTablePaneWidensANarrowSidePanelAndGivesItBack)
{
    TQWDocFrm frame;
    frame.resize(1200, 700);
    frame.show();
    QApplication::processEvents();
    frame.compal->SetFactory(ComposePaneBar::Table,
                             [](TQWDocFrm &fr, QWidget *parent) { return new RecordingPane(&fr, parent); });
    const int narrow = frame.composertoolspnl->width();
    const int editor = frame.com_le->width();
    // Precondition for the widening case: the panel is under half the editor's width.
    ASSERT_LT(narrow * 2, editor);

    frame.compal->OpenItem(ComposePaneBar::Table);
    EXPECT_EQ(frame.compal->Tag, narrow);
    EXPECT_EQ(frame.composertoolspnl->width(), qRound(editor / 1.7));
    frame.compal->CloseItem(ComposePaneBar::Table);
    // Tag goes back to 0 once the saved width is restored.
    EXPECT_EQ(frame.compal->Tag, 0);
    EXPECT_EQ(frame.composertoolspnl->width(), narrow);

    // A pane that could not be made gives the width back too.
    frame.compal->SetFactory(ComposePaneBar::Table, [](TQWDocFrm &, QWidget *) { return nullptr; });
    EXPECT_FALSE(frame.compal->OpenItem(ComposePaneBar::Table));
    EXPECT_EQ(frame.compal->Tag, 0);
    EXPECT_EQ(frame.composertoolspnl->width(), narrow);
    EXPECT_FALSE(frame.compal->Header(ComposePaneBar::Table)->isChecked());
    frame.compal->SetFactory(ComposePaneBar::Table,
                             [](TQWDocFrm &fr, QWidget *parent) { return new RecordingPane(&fr, parent); });

    // A side panel already half as wide as the editor is left alone.
    const QList<int> wide{600, 560};
    frame.composersplit->setSizes(wide);
    const int before = frame.composertoolspnl->width();
    frame.compal->OpenItem(ComposePaneBar::Table);
    EXPECT_EQ(frame.compal->Tag, 0);
    EXPECT_EQ(frame.composertoolspnl->width(), before);
    frame.compal->CloseItem(ComposePaneBar::Table);
    EXPECT_EQ(frame.composertoolspnl->width(), before);
}

// ---- selection ----

namespace {

// Opens the Picture, Lists and Table panes, each through a factory that stores its pane in the
// matching member, then loads markup with ids so tests can reach nodes with el().
struct SelectionFrame : ::testing::Test {
    TQWDocFrm frame;
    QPointer<RecordingPane> picture, lists, table;

    void SetUp() override
    {
        auto make = [](QPointer<RecordingPane> *slot) {
            // The assignment stores the pane in the guarded member, and .data() hands the same
            // pointer back as the factory's result.
            return [slot](TQWDocFrm &fr, QWidget *parent) { return (*slot = new RecordingPane(&fr, parent)).data(); };
        };
        frame.compal->SetFactory(ComposePaneBar::Picture, make(&picture));
        frame.compal->SetFactory(ComposePaneBar::Lists, make(&lists));
        frame.compal->SetFactory(ComposePaneBar::Table, make(&table));
        for (int item : {ComposePaneBar::Picture, ComposePaneBar::Lists, ComposePaneBar::Table})
            frame.compal->OpenItem(item);
        // The markup has a table with a td and a th cell, a list item inside a listcover div, a
        // listitem paragraph outside any cover, a listcover marked toc=true, an image and a rule.
        frame.com_le->setHtml(QStringLiteral(
            "<p id=out>outside <b id=outb>bold</b></p>"
            "<table id=t><tr id=r><td id=c><p id=cp>x <span id=cs>y</span></p></td><th id=h>head</th></tr></table>"
            "<div id=listcover><p id=li listitem=1><span id=lis>item</span></p></div>"
            "<p id=stray listitem=1>not in a list</p><div id=listcover toc=true><p id=tocp listitem=1>toc</p></div>"
            "<img id=pic src=a.png><hr id=rule>"));
    }
    // Looks an id up in the compose view's current document, so after setHtml it searches the new
    // tree.
    engine::Element *el(const char *id) { return frame.com_le->document()->getElementById(QString::fromLatin1(id)); }
};

} // namespace

TEST_F(SelectionFrame, ACaretAnywhereInACellTakesItsTable)
{
    struct Case {
        const char *caretIn;
        const char *cell; // nullptr: no table taken
    };
    // Each case gives the element holding the caret and the cell it should take; out and outb lie
    // outside the table.
    const Case cases[] = {{"cp", "c"}, {"cs", "c"}, {"c", "c"}, {"h", "h"}, {"out", nullptr}, {"outb", nullptr}};
    for (const Case &k : cases) {
        // A table from an earlier case must not survive a caret outside.
        frame.ComposeSelectionChanged(false, el("cs"));
        table->refreshed.clear();
        frame.ComposeSelectionChanged(false, el(k.caretIn));
        if (k.cell) {
            EXPECT_EQ(frame.Selection().SelTableCell(), el(k.cell)) << k.caretIn;
            EXPECT_EQ(frame.Selection().SelTableRow(), el("r")) << k.caretIn;
            EXPECT_EQ(frame.Selection().SelTable(), el("t")) << k.caretIn;
            EXPECT_EQ(frame.Selection().SelTableElement(), el("t")) << k.caretIn;
            // The table pane must be refreshed exactly once, with the value 1002.
            EXPECT_EQ(table->refreshed, QList<int>{1002}) << k.caretIn;
        } else {
            EXPECT_EQ(frame.Selection().SelTableElement(), nullptr) << k.caretIn;
            EXPECT_EQ(frame.Selection().SelTableCell(), nullptr) << k.caretIn;
            EXPECT_TRUE(table->refreshed.isEmpty()) << k.caretIn;
        }
    }
    // Caret moves through text never refresh the picture pane.
    EXPECT_TRUE(picture->refreshed.isEmpty());
}

TEST_F(SelectionFrame, ListsAndPicturesFollowTheSelection)
{
    frame.ComposeSelectionChanged(false, el("lis"));
    // The selected list is the listcover div that holds li, not the list item itself.
    EXPECT_EQ(frame.Selection().SelectedList(), el("li")->parentElement());
    EXPECT_EQ(lists->refreshed, QList<int>{1003});
    // A "listitem" outside a list cover, or in a table of contents, is no list.
    for (const char *id : {"stray", "tocp"}) {
        frame.ComposeSelectionChanged(false, el(id));
        EXPECT_EQ(frame.Selection().SelectedList(), nullptr) << id;
    }
    // Neither stray nor tocp adds a refresh, so the one from lis is still the only one.
    EXPECT_EQ(lists->refreshed.size(), 1);
    frame.ComposeSelectionChanged(false, el("out"));
    EXPECT_EQ(frame.Selection().SelectedList(), nullptr);
    EXPECT_EQ(lists->refreshed.size(), 1);

    frame.ComposeSelectionChanged(true, el("pic"));
    EXPECT_EQ(frame.Selection().SelectedPicture(), el("pic"));
    EXPECT_EQ(picture->refreshed, QList<int>{1001});
    // A rule is no picture: the field clears and the picture pane gets no new refresh.
    frame.ComposeSelectionChanged(true, el("rule"));
    EXPECT_EQ(frame.Selection().SelectedPicture(), nullptr);
    EXPECT_EQ(picture->refreshed.size(), 1);

    // Closed panes are not asked; the fields still follow.
    frame.compal->CloseItem(ComposePaneBar::Picture);
    // With the Picture pane closed, the frame's field still follows the selection.
    frame.ComposeSelectionChanged(true, el("pic"));
    EXPECT_EQ(frame.Selection().SelectedPicture(), el("pic"));
}

TEST_F(SelectionFrame, TheComposeViewsSelectionReachesThePanes)
{
    // The view is made editable before its own selection is driven, unlike the tests above that
    // call ComposeSelectionChanged directly.
    frame.com_le->setEditable(true);
    engine::Selection *selection = frame.com_le->selection();
    ASSERT_TRUE(selection);
    // The caret in the text of <td><p>x <span>y</span></p></td>.
    selection->setCaret({el("cs")->firstChild(), 1});
    EXPECT_EQ(frame.Selection().SelTableCell(), el("c"));
    // value(0) yields 0 on an empty list, so a missing refresh fails the check without an
    // out-of-range read.
    EXPECT_EQ(table->refreshed.value(0), 1002);

    selection->selectControl(el("pic"));
    EXPECT_EQ(frame.Selection().SelectedPicture(), el("pic"));
    EXPECT_EQ(picture->refreshed.value(0), 1001);

    // A caret at offset 0 in outb's text lies outside the table, so the cell must clear.
    selection->setCaret({el("outb")->firstChild(), 0});
    EXPECT_EQ(frame.Selection().SelTableCell(), nullptr);
}

TEST_F(SelectionFrame, ANewComposeDocumentForgetsTheOldElements)
{
    frame.ComposeSelectionChanged(false, el("cs"));
    frame.ComposeSelectionChanged(true, el("pic"));
    ASSERT_NE(frame.Selection().SelTableCell(), nullptr);
    // Loading new markup replaces the document; every element the frame held from the old tree
    // must read as null after this.
    frame.com_le->setHtml(QStringLiteral("<p>new</p>"));
    // ComposeDocument follows the view's new document, while ComposeRoot is expected null for this
    // markup.
    EXPECT_EQ(frame.ComposeDocument(), frame.com_le->document());
    EXPECT_EQ(frame.ComposeRoot(), nullptr);
    EXPECT_EQ(frame.Selection().SelTableElement(), nullptr);
    EXPECT_EQ(frame.Selection().SelTableCell(), nullptr);
    EXPECT_EQ(frame.Selection().SelectedPicture(), nullptr);
    EXPECT_EQ(frame.Selection().SelectedList(), nullptr);
}

// ---- messages ----

TEST(FrameMessages, LinesGoToTheListOfThePageOnViewAndAreNeverDropped)
{
    TQWDocFrm frame;
    frame.resize(1000, 700);
    frame.show();
    // A FakeView gives the Plan page a view, so ShowPage(PagePlan) can succeed.
    frame.SetViewFactory(TQWDocFrm::PagePlan,
                         [](TQWDocFrm &, QWidget *parent) { return new mirevo::test::FakeView(parent); });
    // The Layout page is made visible before ShowPage(PageLayout) is asserted to succeed.
    frame.QWDocUI->SetPageVisible(TQWDocFrm::PageLayout, true);
    struct Case {
        int page;
        QListWidget *list;
        bool statusLine;
    };
    // Only the Plan page shows the status line, and it writes into the Compose list, QWDocMsgs.
    const Case cases[] = {{TQWDocFrm::PageCompose, frame.QWDocMsgs, false},
                          {TQWDocFrm::PageFile, frame.qwdocfilemsgs, false},
                          {TQWDocFrm::PageLayout, frame.qwdoclaymsgs, false},
                          {TQWDocFrm::PagePlan, frame.QWDocMsgs, true}};
    for (const Case &k : cases) {
        ASSERT_TRUE(frame.ShowPage(k.page));
        const int before = k.list->count();
        // The non-ASCII tail checks that text reaches the list unchanged apart from a fixed
        // prefix.
        const QString text = QStringLiteral("Saved page %1 \u0786\u07A6").arg(k.page);
        frame.ShowDocMessage(text);
        ASSERT_EQ(k.list->count(), before + 1) << k.page;
        EXPECT_EQ(k.list->item(k.list->count() - 1)->text(), QStringLiteral("\u25CF ") + text);
        EXPECT_EQ(frame.DocStatusLine->isVisible(), k.statusLine) << k.page;
        if (k.statusLine) {
            EXPECT_EQ(frame.DocStatusLine->text(), QStringLiteral("\u25CF ") + text);
        }
    }
    // Compose and Plan share QWDocMsgs, so it holds 2 lines, and the File and Layout lists 1 each,
    // on a fresh frame.
    EXPECT_EQ(frame.QWDocMsgs->count(), 2);
    EXPECT_EQ(frame.qwdocfilemsgs->count(), 1);
    EXPECT_EQ(frame.qwdoclaymsgs->count(), 1);

    // Back on Compose the status line goes and the newest line is in view.
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageCompose));
    EXPECT_FALSE(frame.DocStatusLine->isVisible());
    // Sixty lines overflow the list in a 700-high frame, so the scroll bar gets a range and must
    // sit at its end.
    for (int i = 0; i < 60; ++i)
        frame.ShowDocMessage(QStringLiteral("line %1").arg(i));
    // Processing events first lets the list update its scroll range before it is read.
    QApplication::processEvents();
    QScrollBar *bar = frame.QWDocMsgs->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// ---- File page ----

namespace {

// Points the global UserDataFolder at a scratch directory so the per-user marker file is written
// there; TearDown deletes any DesktopAlert windows and restores the folder.
struct FilePageFrame : ::testing::Test {
    mirevo::test::ScratchDir scratch;
    QString savedUserData;
    void SetUp() override
    {
        savedUserData = UserDataFolder;
        // The trailing slash matters because file names are appended straight to the folder, as in
        // UserDataFolder + "file.mrk".
        UserDataFolder = scratch.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<DesktopAlert *>(w))
                delete w;
        UserDataFolder = savedUserData;
    }
    // Counts top-level DesktopAlert windows; the bool adds 1 for each match.
    static int alerts()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<DesktopAlert *>(w) != nullptr;
        return n;
    }
};

} // namespace

TEST_F(FilePageFrame, TheFirstVisitShowsTheTipOncePerUser)
{
    TQWDocFrm frame;
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageFile));
    // The first File visit shows one alert and writes file.mrk into the user folder.
    EXPECT_EQ(alerts(), 1);
    EXPECT_TRUE(QFile::exists(UserDataFolder + "file.mrk"));
    // The lambda is invoked at once and returns the first DesktopAlert or null; the static_cast
    // gives both returns one type so auto can deduce it.
    auto *alert = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<DesktopAlert *>(w))
                return a;
        return static_cast<DesktopAlert *>(nullptr);
    }();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->header(), "This is the first time you have visited the File View");
    EXPECT_EQ(alert->message(), "Click this message to view a short tutorial video about the File View");
    EXPECT_EQ(alert->target(), TQWDocFrm::FileTipTarget);
    // Checked as well so the equality above cannot pass just because both targets are empty.
    EXPECT_FALSE(alert->target().isEmpty());

    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageCompose));
    // Later visits, even from a second frame, find the marker and show no further alert, so the
    // count stays 1.
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageFile));
    TQWDocFrm other;
    ASSERT_TRUE(other.ShowPage(TQWDocFrm::PageFile));
    EXPECT_EQ(alerts(), 1);
}

TEST_F(FilePageFrame, TheBinderIsMadeOnTheFirstVisit)
{
    TQWDocFrm frame;
    // Without a binder factory the binder group stays hidden; setting one shows it without calling
    // it.
    EXPECT_TRUE(frame.bindergroup->isHidden());
    int made = 0;
    frame.SetBinderFactory([&](TQWDocFrm &, QWidget *parent) {
        ++made;
        return new QWidget(parent);
    });
    EXPECT_FALSE(frame.bindergroup->isHidden());
    EXPECT_EQ(made, 0);
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageFile));
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageCompose));
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageFile));
    // The binder is made on the first File visit only, however often the page is shown again.
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(frame.BinderFrame());
    EXPECT_EQ(frame.BinderFrame()->parentWidget(), frame.bindergroup);
    // The group's tag reads 1 once its binder exists.
    EXPECT_EQ(frame.bindergroupTag, 1);
}

TEST(FrameShell, TheRecoveryPanelCanCloseTheTopPanel)
{
    TQWDocFrm frame;
    // Both widgets are shown first so the hide can be seen.
    frame.comletop->show();
    frame.comletopsplit->show();
    frame.CloseTopPanelMsg();
    EXPECT_TRUE(frame.comletop->isHidden());
    EXPECT_TRUE(frame.comletopsplit->isHidden());
}

TEST(FrameShell, FileActivitiesShowOnlyWhenTheirSheetIsFilled)
{
    TQWDocFrm frame;
    frame.resize(900, 600);
    frame.show();
    ASSERT_TRUE(frame.ShowPage(TQWDocFrm::PageFile));
    QWidget *group = frame.sPageControl1->parentWidget();
    // The activity group stays hidden until a sheet is asked for.
    EXPECT_FALSE(group->isVisible());

    // Asking for the Password sheet shows the group and sSpeedButton20 but not sSpeedButton18, and
    // clicking that button brings the sheet to the front.
    QWidget *sheet = frame.FileActivitySheet(TQWDocFrm::FileActivity::Password);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(group->isVisible());
    EXPECT_TRUE(frame.sSpeedButton20->isVisible());
    EXPECT_FALSE(frame.sSpeedButton18->isVisible());
    frame.sSpeedButton20->click();
    EXPECT_EQ(frame.sPageControl1->currentWidget(), sheet);
}
