// The highlight panel of the Layout page in a whole frame: where it lies,
// a drag and the resize zones as one layout step each, the selection modes,
// the style page's clicks and Clear Format.
#include "layoutpage/LayoutFrameFixture.h"

#include "FormatTestSupport.h"

#include "engine/css/ComputedStyle.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/layout/RenderedDocument.h"
#include "docframe/page/PaperDimension.h"
#include "format/FormatCommands.h"
#include "format/palettes/FormatPalettes.h"
#include "format/selection/SelectionFormat.h"
#include "layoutpage/LayoutUndo.h"
#include "panels/hilite/TQWHilitePanel.h"

#include <QMouseEvent>
#include <cmath>
#include "layoutpage/LayoutDesk.h"
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString kThaanaWord = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");

// Fills %1 with kThaanaWord, giving a left-to-right paragraph, a right-to-left one, a paragraph
// inside a table cell and a last paragraph. The panel and the selection modes are then checked in
// each kind of block.
const QString kContent = QStringLiteral(
    "<P dir=ltr id=p1>One two three four</P>"
    "<P dir=rtl id=p2>%1 \u0784\u07A6\u0790\u07B0</P>"
    "<TABLE dir=ltr id=t><TBODY><TR><TD id=c1><P id=cp>in a cell</P></TD><TD id=c2>gamma</TD></TR></TBODY></TABLE>"
    "<P dir=ltr id=p3>Last line</P>").arg(kThaanaWord);

// CSS pixels per centimetre: 96 px per inch over 2.54 cm per inch, about 37.8. The 38 px edge
// moves in ResizeZones are therefore about 1.005 cm, inside their 0.06 cm tolerance.
constexpr double PxPerCm = 96 / 2.54;

// Shows the Layout page of a frame that holds kContent, and keeps the frame's FormatCommands and
// SelectionFormat parts for the tests to drive and read.
struct PanelFrame : LayoutFrame {
    FormatCommands *fc = nullptr;
    SelectionFormat *sel = nullptr;

    PanelFrame() : LayoutFrame(kContent)
    {
        showLayout();
        fc = frame->Part<FormatCommands>();
        sel = frame->Part<SelectionFormat>();
    }
    // Looks the id up in the layout document on every call rather than caching it. After a margin
    // editor opens, p1 resolves to null and then again once the editor closes.
    engine::Element *byId(const char *id) const { return layoutDoc()->getElementById(QString::fromLatin1(id)); }
    // The middle of a word of an element, in lay_le's viewport.
    QPoint wordPoint(const char *id, const QString &word) const
    {
        engine::TextRange r(layoutDoc(), layoutDoc()->body(), frame->lay_le);
        r.moveToElementText(byId(id));
        // A word that is not in the element gives a null QPoint, which callers assert against
        // before clicking.
        if (!r.findText(word))
            return {};
        return r.getBoundingClientRect().center().toPoint();
    }
    // The point is local to lay_le's viewport and carries no keyboard modifiers.
    void clickAt(const QPoint &p) { QTest::mouseClick(frame->lay_le->viewport(), Qt::LeftButton, {}, p); }
    void click(const char *id)
    {
        // Uses the centre of the block's first line box, so the click lands on text even when the
        // block wraps. A block with no rendered lines fails the test and reports its id.
        const QList<QRectF> lines = frame->lay_le->rendered()->getClientRects(byId(id));
        ASSERT_FALSE(lines.isEmpty()) << id;
        clickAt(lines.first().center().toPoint());
    }
    // The panel's inside (within its border and below its bar) on the screen.
    QRect insideOnScreen() const
    {
        TQWHilitePanel *p = sel->Hilitep();
        // Example: a panel 200 by 100 with DragBorder 3 and DragBar 10 has its inside at local (3,
        // 10), 194 wide and 87 high, before mapping to the screen.
        return QRect(p->mapToGlobal(QPoint(p->DragBorder(), p->DragBar())),
                     QSize(p->width() - 2 * p->DragBorder(), p->height() - p->DragBar() - p->DragBorder()));
    }
    // The block's border box with its top and bottom margins, on the screen.
    QRect blockOnScreen(const char *id) const
    {
        engine::Element *e = byId(id);
        const QRectF box = frame->lay_le->rendered()->getBoundingClientRect(e);
        const engine::ComputedStyle &s = e->computedStyle();
        // Counts only margins that are fixed lengths; any other kind of margin counts as 0.
        const double mt = s.margin[0].isFixed() ? s.margin[0].value : 0;
        const double mb = s.margin[2].isFixed() ? s.margin[2].value : 0;
        // Moves the top up by the top margin and adds both margins to the height. For example, box
        // top 100, height 20 and margins 12 and 8 give a rectangle from y 88 that is 40 high.
        const QPoint topLeft = frame->lay_le->viewport()->mapToGlobal(QPointF(box.left(), box.top() - mt).toPoint());
        return QRect(topLeft, QSize(qRound(box.width()), qRound(box.height() + mt + mb)));
    }
    engine::StyleRule *ruleOf(const char *id) const
    {
        const QString cls = byId(id)->className();
        // Finds the block's own rule through its class name. A block without a class yields null,
        // and ruleValue then returns an empty string.
        return cls.isEmpty() ? nullptr : fc->FindStyleRule(QLatin1Char('.') + cls);
    }
    QString ruleValue(const char *id, const char *property) const
    {
        engine::StyleRule *r = ruleOf(id);
        return r ? r->style()->getPropertyValue(QString::fromLatin1(property)) : QString();
    }
};

void sendMouse(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButtons held)
{
    const QPointF local = w->mapFromGlobal(global);
    // Move events carry NoButton as the changed button; press and release carry LeftButton. held
    // is the state of the buttons during the event.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // Converts the global point into the widget's own coordinates, and uses that local point for
    // both the local and the scene position.
    QMouseEvent e(type, local, local, QPointF(global), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void expectWithin(const QRect &a, const QRect &b, int px)
{
    // Checks each edge on its own, so a failure names the edge that is off and both values.
    EXPECT_LE(qAbs(a.left() - b.left()), px) << "left " << a.left() << " " << b.left();
    EXPECT_LE(qAbs(a.top() - b.top()), px) << "top " << a.top() << " " << b.top();
    EXPECT_LE(qAbs(a.right() - b.right()), px) << "right " << a.right() << " " << b.right();
    EXPECT_LE(qAbs(a.bottom() - b.bottom()), px) << "bottom " << a.bottom() << " " << b.bottom();
}

double cmOf(const QString &v)
{
    QString t = v;
    t.remove(QStringLiteral("cm"));
    // Strips the unit and parses the rest. An empty value, such as ruleValue gives when there is
    // no rule, parses as 0.
    return t.toDouble();
}

} // namespace

TEST(SelectionFormatPanel, LiesAroundTheClickedBlockAlsoInATableCell)
{
    PanelFrame pf;
    // Includes cp, a paragraph inside a table cell, to check that the panel also fits a block
    // nested in a cell. For each block the panel must show, the block must become the selected
    // element, and the panel's inside must lie within 1 px of the block with its margins.
    for (const char *id : {"p1", "cp", "p3"}) {
        SCOPED_TRACE(id);
        pf.click(id);
        ASSERT_NE(pf.sel->Hilitep(), nullptr);
        ASSERT_TRUE(pf.sel->Hilitep()->isVisible());
        EXPECT_EQ(pf.fc->CurrentFormat().SelectedElement.get(), pf.byId(id));
        expectWithin(pf.insideOnScreen(), pf.blockOnScreen(id), 1);
    }
    // A click on the desk hides it; the selected block stays.
    emit pf.view->Desk()->deskClicked();
    EXPECT_FALSE(pf.sel->Hilitep()->isVisible());
    EXPECT_EQ(pf.fc->CurrentFormat().SelectedElement.get(), pf.byId("p3"));
}

TEST(SelectionFormatPanel, HidesWhenAMarginEditorOpensOrCloses)
{
    PanelFrame pf;
    pf.click("p1");
    ASSERT_TRUE(pf.sel->Hilitep()->isVisible());
    // The header's text takes the page content's place in the editor: the
    // panel's block is no longer what the writer edits.
    pf.view->ToggleMarginEditor(1);
    // OpenMarginEditor reports which margin editor is open, and 0 once none is.
    ASSERT_EQ(pf.view->OpenMarginEditor(), 1);
    EXPECT_FALSE(pf.sel->Hilitep()->isVisible());
    // p1 no longer resolves in the layout document while the editor is open.
    EXPECT_EQ(pf.byId("p1"), nullptr);
    // A resize of the frame while the editor is open leaves it hidden.
    pf.frame->resize(1180, 880);
    // Lets the resize be processed before the panel's state is read.
    settle();
    EXPECT_FALSE(pf.sel->Hilitep()->isVisible());

    // A header paragraph clicked in the margin editor gets the panel; closing
    // the editor hides it again.
    engine::Element *header = pf.layoutDoc()->body()->firstElementChild();
    ASSERT_TRUE(header);
    const QList<QRectF> lines = pf.frame->lay_le->rendered()->getClientRects(header);
    ASSERT_FALSE(lines.isEmpty());
    pf.clickAt(lines.first().center().toPoint());
    EXPECT_TRUE(pf.sel->Hilitep()->isVisible());
    pf.view->ToggleMarginEditor(1);
    ASSERT_EQ(pf.view->OpenMarginEditor(), 0);
    EXPECT_FALSE(pf.sel->Hilitep()->isVisible());
    // Closing the editor brings the page content back, so p1 resolves again.
    ASSERT_TRUE(pf.byId("p1"));
}

TEST(SelectionFormatPanel, FollowsItsBlockWhenThePageTurnsToLandscape)
{
    PanelFrame pf;
    pf.click("p1");
    ASSERT_TRUE(pf.sel->Hilitep()->isVisible());
    const QRect before = pf.blockOnScreen("p1");
    tqwpaperdimension landscape;
    landscape.PaperName = QStringLiteral("A4");
    landscape.PaperHeight = 21;
    // Swaps A4's sides, 29.7 cm wide by 21 cm high, so every block moves on the screen.
    landscape.PaperWidth = 29.7;
    landscape.MarginLeft = landscape.MarginRight = landscape.MarginTop = landscape.MarginBottom = 2.54;
    landscape.Landscape = true;
    // Sends the page setup through the palettes' signal, the same way a choice in the dialog
    // arrives.
    emit pf.frame->Part<FormatPalettes>()->PageSetupChosen(landscape);
    const QRect after = pf.blockOnScreen("p1");
    // Asserting that the block moved keeps the check that follows from passing merely because
    // nothing changed.
    ASSERT_NE(before, after);
    EXPECT_TRUE(pf.sel->Hilitep()->isVisible());
    expectWithin(pf.insideOnScreen(), after, 1);
}

TEST(SelectionFormatPanel, ADragMakesAStaticParagraphRelativeAndMovesItInTenthsOfACentimetre)
{
    PanelFrame pf;
    pf.click("p3");
    TQWHilitePanel *panel = pf.sel->Hilitep();
    ASSERT_TRUE(panel && panel->isVisible());
    const QRect before = pf.blockOnScreen("p3");
    QSignalSpy applied(pf.fc, &FormatCommands::LayoutFormatApplied);

    QWidget *bar = panel->hilitepN();
    // Presses 30 px in and 2 px down inside hilitepN, the bar widget that starts a drag.
    QPoint at = bar->mapToGlobal(QPoint(30, 2));
    sendMouse(bar, QEvent::MouseButtonPress, at, Qt::LeftButton);
    EXPECT_TRUE(pf.sel->PanelDragging());
    // Accepts an optional minus, whole digits, a dot, exactly one decimal and then cm, such as
    // "2.0cm" or "-0.4cm".
    static const QRegularExpression tenths(QStringLiteral(R"(^-?\d+\.\dcm$)"));
    // Makes 19 moves of 4 px, 76 px in all. After every move the rule already holds position
    // relative and a top in tenths of a centimetre, so the paragraph follows the drag as it goes.
    for (int step = 0; step < 19; ++step) {
        at += QPoint(0, 4);
        sendMouse(bar, QEvent::MouseMove, at, Qt::LeftButton);
        EXPECT_EQ(pf.ruleValue("p3", "position"), u"relative") << step;
        EXPECT_TRUE(tenths.match(pf.ruleValue("p3", "top")).hasMatch()) << pf.ruleValue("p3", "top").toStdString();
    }
    // Nothing is one step before the button comes up.
    EXPECT_EQ(applied.count(), 0);
    sendMouse(bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_FALSE(pf.sel->PanelDragging());

    // 76 px divided by 37.8 px per cm is about 2.01 cm, written with one decimal as 2.0.
    EXPECT_EQ(pf.ruleValue("p3", "top"), u"2.0cm"); // 76 px
    EXPECT_DOUBLE_EQ(pf.fc->CurrentFormat().BoxTop, 2.0);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_TRUE(pf.frame->Changes().LayoutModified());
    // The paragraph moved with the panel.
    EXPECT_NEAR(pf.blockOnScreen("p3").top() - before.top(), 76, 2);

    // One undo takes all of it back, the "xosrelative" included.
    LayoutUndo *undo = pf.view->Undo();
    ASSERT_TRUE(undo->CanUndoLayout());
    // UndoLayoutStep returns the name of the step it undid.
    EXPECT_EQ(undo->UndoLayoutStep(), u"Layout Change");
    EXPECT_NE(pf.byId("p3")->computedStyle().position, engine::Position::Relative);
    // Nothing left to undo shows that the whole drag, position included, was a single step.
    EXPECT_FALSE(undo->CanUndoLayout());
}

TEST(SelectionFormatPanel, ResizeZones)
{
    // NaN marks a column the row expects not to be written.
    const double none = std::nan("");
    struct Row {
        int zone;
        int dl, dt, dr, db;        // moves of the panel's edges, px
        double width, height;      // expected change in cm, NaN: not written
        double left;               // expected left in cm, NaN: not written
    };
    // Rows run in order on the same paragraph. Zone 7 moves the left edge out by 38 px, so left
    // becomes -1 cm and width grows by 1. Zone 6 then moves it back in by 38 px, which takes left
    // from -1 to 0. Zones 0, 1 and 2 move the top edge and must leave the rule untouched.
    const Row rows[] = {
        {0, -20, -20, 0, 0, none, none, none},
        {1, 0, -20, 0, 0, none, none, none},
        {2, 0, -20, 20, 0, none, none, none},
        {3, 0, 0, 38, 0, 1, none, none},
        {5, 0, 0, 0, 38, none, 1, none},
        {4, 0, 0, -38, -38, -1, -1, none},
        {7, -38, 0, 0, 0, 1, none, -1},
        {6, 38, 0, 0, 38, -1, 1, 0},
    };
    PanelFrame pf;
    pf.click("p1");
    TQWHilitePanel *panel = pf.sel->Hilitep();
    ASSERT_TRUE(panel);
    const engine::ComputedStyle &s = pf.byId("p1")->computedStyle();
    // The panel's inside covers the margins, but the height property excludes them, so they are
    // subtracted from the inside height before it is turned into centimetres.
    const int margins = qRound(s.margin[0].value + s.margin[2].value);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.zone);
        // Refits the panel to the block as the previous row left it, so each row's changes are
        // measured from the current size.
        pf.sel->PlaceHighlightPanel();
        const QRect inside = pf.insideOnScreen();
        const double w = inside.width() / PxPerCm, h = (inside.height() - margins) / PxPerCm;
        const QString before = pf.ruleOf("p1") ? pf.ruleOf("p1")->cssText() : QString();
        // Moves the panel's edges by the row's amounts, then HilitepUserresizing with the zone and
        // HilitepMouseUp turn the new geometry into rule values.
        panel->setGeometry(panel->geometry().adjusted(r.dl, r.dt, r.dr, r.db));
        pf.sel->HilitepUserresizing(panel, r.zone);
        pf.sel->HilitepMouseUp();
        // A row with no expected value must leave the rule text as it was; this also holds when p1
        // has no rule yet and both texts are empty.
        if (std::isnan(r.width) && std::isnan(r.height) && std::isnan(r.left)) {
            EXPECT_EQ(pf.ruleOf("p1") ? pf.ruleOf("p1")->cssText() : QString(), before);
            continue;
        }
        if (!std::isnan(r.width)) {
            // 0.06 cm is about 2.3 px, which covers pixel rounding and the one decimal the values
            // are written with.
            EXPECT_NEAR(cmOf(pf.ruleValue("p1", "width")), w + r.width, 0.06);
        }
        if (!std::isnan(r.height)) {
            EXPECT_NEAR(cmOf(pf.ruleValue("p1", "height")), h + r.height, 0.06);
        }
        if (!std::isnan(r.left)) {
            EXPECT_NEAR(cmOf(pf.ruleValue("p1", "left")), r.left, 0.06);
        }
    }
    EXPECT_EQ(pf.ruleValue("p1", "position"), u"relative");
}

TEST(SelectionFormatModes, AClickSelectsByTheModeThatIsDown)
{
    struct Row {
        const char *mode;
        const char *id;
        QString word;
        QString selected;
    };
    PanelFrame pf;
    TQWDocFrm &f = *pf.frame;
    const Row rows[] = {
        {"Word", "p1", QStringLiteral("two"), QStringLiteral("two")},
        {"Word", "p2", kThaanaWord, kThaanaWord},
        {"Normal", "p1", QStringLiteral("three"), QString()},
        {"Character", "p1", QStringLiteral("four"), QStringLiteral("four")},
        {"Sentence", "p3", QStringLiteral("Last"), QStringLiteral("Last line")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.mode + std::string(" ") + r.id);
        // Picks the mode's toolbar button by name; any name other than the first three, here
        // Sentence, gets ltselsentence.
        QToolButton *b = QString::fromLatin1(r.mode) == u"Word"        ? f.ltselword
                         : QString::fromLatin1(r.mode) == u"Normal"    ? f.ltselnormal
                         : QString::fromLatin1(r.mode) == u"Character" ? f.ltselcharacter
                                                                       : f.ltselsentence;
        b->click();
        EXPECT_TRUE(b->isChecked());
        const QPoint p = pf.wordPoint(r.id, r.word);
        ASSERT_FALSE(p.isNull());
        pf.clickAt(p);
        const QString text = f.lay_le->selection()->createRange().text();
        // Character mode selects a single character, so the check is only that the character
        // belongs to the expected word.
        if (QString::fromLatin1(r.mode) == u"Character") {
            EXPECT_EQ(text.size(), 1);
            EXPECT_TRUE(r.selected.contains(text)) << text.toStdString();
        } else {
            // Spaces around the selected text are ignored. The Normal row expects an empty
            // selection: the click only places the caret.
            EXPECT_EQ(text.trimmed(), r.selected);
        }
    }
    // Block leaves the caret where it is.
    f.ltselword->click();
    f.ltselblock->click();
    pf.clickAt(pf.wordPoint("p1", QStringLiteral("two")));
    EXPECT_TRUE(f.lay_le->selection()->isCollapsed());
}

TEST(SelectionFormatStylePage, AClickMarksTheSampleAndReadsIt)
{
    PanelFrame pf;
    TQWDocFrm &f = *pf.frame;
    // The style page holds two sample paragraphs with classes from templatesheet, S1 red and S2
    // bold, and one paragraph with no class.
    f.style_le->setHtml(QStringLiteral("<HTML><HEAD><STYLE id=templatesheet>.S1{color:#FF0000} .S2{font-weight:700}"
                                       "</STYLE></HEAD><BODY><P class=S1 id=a>one</P><P class=S2 id=b>two</P>"
                                       "<P id=plain>three</P></BODY></HTML>"));
    settle();
    engine::Document *doc = f.style_le->document();
    ASSERT_NE(doc, nullptr);
    ttrvstylerec &r = pf.fc->CurrentFormat();
    r.StylePageMode = true;
    // A pending text command is set so that the test can show a sample click clears it.
    pf.fc->Formatter().LastTextCommand.Code = QStringLiteral("xilsofn");

    // The click goes through the style page's listener, which cancels it.
    engine::EditorEvent click;
    click.type = engine::EditorEvent::Click;
    click.srcElement = doc->getElementById(u"a");
    ASSERT_NE(f.style_le->editorHooks(), nullptr);
    // preHandle returning false is how the listener cancels the click.
    EXPECT_FALSE(f.style_le->editorHooks()->preHandle(click));
    engine::Element *a = doc->getElementById(u"a");
    EXPECT_EQ(r.StylePageElement.get(), a);
    EXPECT_EQ(r.SelectedElement.get(), a);
    EXPECT_TRUE(pf.fc->LastTextCommand().Code.isEmpty());
    EXPECT_EQ(r.ForeColor, u"FF0000");
    // The clicked sample is marked through its inline style, with an outline and the FP property
    // set to yes.
    EXPECT_TRUE(a->style()->cssText().contains(QStringLiteral("outline"), Qt::CaseInsensitive));
    EXPECT_EQ(a->style()->getPropertyValue(u"FP"), u"yes");

    click.srcElement = doc->getElementById(u"b");
    f.style_le->editorHooks()->preHandle(click);
    // Clicking a second sample empties the first one's inline style entirely.
    EXPECT_TRUE(a->style()->cssText().isEmpty());
    EXPECT_EQ(r.SelectedElement.get(), doc->getElementById(u"b"));
    // Bold is read from S2's font-weight of 700.
    EXPECT_TRUE(r.Bold);

    // A sample without a class changes nothing; no context menu either.
    click.srcElement = doc->getElementById(u"plain");
    EXPECT_FALSE(f.style_le->editorHooks()->preHandle(click));
    EXPECT_EQ(r.SelectedElement.get(), doc->getElementById(u"b"));
    engine::EditorEvent menu;
    menu.type = engine::EditorEvent::ContextMenu;
    EXPECT_FALSE(f.style_le->editorHooks()->preHandle(menu));
}

TEST(SelectionFormatClear, ClearFormatTakesTheClassAndLeavesTheRule)
{
    PanelFrame pf;
    pf.click("p1");
    ttrvstylerec &r = pf.fc->CurrentFormat();
    ASSERT_EQ(r.SelectedElement.get(), pf.byId("p1"));
    r.CommandKind = KindBlock;
    r.CommandCode = QStringLiteral("xoacenter");
    r.ApplyFlag = true;
    // Centring p1 as a block command gives it a class and a rule, which Clear Format is then
    // tested against.
    pf.fc->ApplyFormatChange();
    const QString cls = pf.byId("p1")->className();
    ASSERT_FALSE(cls.isEmpty());

    pf.frame->clearform->click();
    EXPECT_TRUE(pf.byId("p1")->className().isEmpty());
    // The rule stays in the sheet after its class is removed from the paragraph.
    EXPECT_NE(pf.fc->FindStyleRule(QLatin1Char('.') + cls), nullptr);
    EXPECT_NE(r.TextAlign, u"center");
    // Undone in one step.
    ASSERT_TRUE(pf.view->Undo()->CanUndoLayout());
    pf.view->Undo()->UndoLayoutStep();
    // Undo brings back the same class name, so the paragraph takes the kept rule again.
    EXPECT_EQ(pf.byId("p1")->className(), cls);
}
