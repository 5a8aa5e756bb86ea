// The layout editor's own events: cells selected by dragging, borders
// dragged to a new size, no context menu, the layout's shortcuts.
#include "LayoutFrameFixture.h"

#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/StyleRule.h"
#include "engine/editing/EditorEvent.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "format/FormatCommands.h"
#include "layoutpage/LayoutEvents.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QListWidget>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// A 3 by 3 table, cells a1 to c3, with paragraphs above and below it for clicks outside the table.
const QString kTable = QStringLiteral(
    "<P dir=ltr id=before>Above the table</P>"
    "<TABLE dir=ltr id=t border=1 cellpadding=4><TBODY>"
    "<TR><TD id=a1>alpha one</TD><TD id=a2>alpha two</TD><TD id=a3>alpha three</TD></TR>"
    "<TR><TD id=b1>beta one</TD><TD id=b2>beta two</TD><TD id=b3>beta three</TD></TR>"
    "<TR><TD id=c1>gamma one</TD><TD id=c2>gamma two</TD><TD id=c3>gamma three</TD></TR>"
    "</TBODY></TABLE><P dir=ltr id=after>Below the table</P>");

// Opens kTable and switches to the Layout page before taking the events part.
struct CellFrame : LayoutFrame {
    LayoutEvents *events = nullptr;
    CellFrame() : LayoutFrame(kTable)
    {
        showLayout();
        events = frame->Part<LayoutEvents>();
    }
    engine::Element *byId(const char *id) const { return layoutDoc()->getElementById(QString::fromLatin1(id)); }
    // The cell's rendered box in viewport coordinates, rounded out to whole pixels.
    QRect rect(const char *id) const
    {
        return frame->lay_le->rendered()->getBoundingClientRect(byId(id)).toAlignedRect();
    }
    QWidget *viewport() const { return frame->lay_le->viewport(); }
    void press(const QPoint &p) { QTest::mousePress(viewport(), Qt::LeftButton, {}, p); }
    // The left button is held in the buttons state, so the move reads as a drag; the event goes
    // straight to the viewport.
    void move(const QPoint &p)
    {
        QMouseEvent e(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &e);
    }
    void release(const QPoint &p) { QTest::mouseRelease(viewport(), Qt::LeftButton, {}, p); }
    // Ids of the highlighted cells, in the order FormatCommands keeps them, skipping entries whose
    // cell pointer is null.
    QStringList highlighted() const
    {
        QStringList ids;
        for (const hicell &h : frame->Part<FormatCommands>()->HighlightedCells())
            if (engine::Element *c = h.Cell.get())
                ids << c->id();
        return ids;
    }
};

} // namespace

TEST(LayoutCells, DraggingAcrossCellsHighlightsThem)
{
    const struct {
        const char *name;
        const char *from, *to;
        int fromDx, fromDy, toDx, toDy; // from the cells' centres; -1000: 2 px inside the left or top edge
        QStringList cells;
    } rows[] = {
        {"the cell below", "a1", "b1", 0, 0, 0, 0, {"a1", "b1"}},
        {"across two", "a1", "b2", 0, 0, 0, 0, {"a1", "a2", "b1", "b2"}},
        {"a first row's top zone takes the column", "a1", "a2", 0, 0, 0, -1000, {"a1", "a2", "b1", "b2", "c1", "c2"}},
        {"a first cell's left zone takes the row", "a1", "b1", 0, 0, -1000, 0, {"a1", "a2", "a3", "b1", "b2", "b3"}},
        {"within one cell nothing", "b2", "b2", -10, 0, 10, 0, {}},
    };
    // A fresh frame for each row, so no highlight is carried over.
    for (const auto &r : rows) {
        CellFrame cf;
        // dx or dy of -1000 picks 2 px inside the left or top edge instead of an offset from the
        // centre, e.g. c.left() + 2.
        auto at = [&](const char *id, int dx, int dy) {
            const QRect c = cf.rect(id);
            return QPoint(dx == -1000 ? c.left() + 2 : c.center().x() + dx, dy == -1000 ? c.top() + 2 : c.center().y() + dy);
        };
        cf.press(at(r.from, r.fromDx, r.fromDy));
        cf.move(at(r.to, r.toDx, r.toDy));
        cf.release(at(r.to, r.toDx, r.toDy));
        settle();
        EXPECT_EQ(cf.highlighted(), r.cells) << r.name;
        // CellsHighlighted is true exactly when the row expects some cells.
        EXPECT_EQ(cf.events->CellsHighlighted(), !r.cells.isEmpty()) << r.name;
        // the highlight never touches the document
        EXPECT_FALSE(cf.layoutDoc()->body()->innerHTML().contains(QStringLiteral("span"))) << r.name;
        if (!r.cells.isEmpty()) {
            // One markup segment per highlighted cell, e.g. 4 for "across two".
            EXPECT_EQ(cf.layoutDoc()->markupServices().segments().size(), r.cells.size()) << r.name;
            // a press outside the table takes the highlight away
            const QPoint outside = cf.rect("after").center();
            // The point is the centre of the paragraph below the table.
            cf.press(outside);
            cf.release(outside);
            EXPECT_TRUE(cf.highlighted().isEmpty()) << r.name;
            EXPECT_TRUE(cf.layoutDoc()->markupServices().segments().isEmpty()) << r.name;
        }
    }
}

// Checks that the size lands in each cell's style rule, not in an inline style, and that one undo
// takes it back.
TEST(LayoutCells, DraggingABorderSizesTheCellsInTheirRulesAsOneStep)
{
    const struct {
        const char *name;
        const char *cell;
        bool column;
        int drag;
        QStringList changed;
    } rows[] = {
        {"column border right", "a1", true, 10, {"a1", "b1", "c1"}},
        {"column border left", "b2", true, -15, {"a2", "b2", "c2"}},
        {"row border down", "b1", false, 12, {"b1"}},
    };
    for (const auto &r : rows) {
        CellFrame cf;
        TQWDocFrm &f = *cf.frame;
        // Head is included because the sizes are written into style rules.
        const QString before = cf.layoutDoc()->body()->innerHTML() + cf.layoutDoc()->head()->innerHTML();
        QHash<QString, QRect> sizes;
        // Sizes taken before the drag; only the cells listed in changed are asserted afterwards.
        for (const char *id : {"a1", "a2", "b1", "b2", "c1", "c2"})
            sizes.insert(QString::fromLatin1(id), cf.rect(id));
        const QRect c = cf.rect(r.cell);
        // Starts 1 px inside the cell's right or bottom edge, e.g. x = c.right() - 1 for a column
        // border.
        const QPoint start = r.column ? QPoint(c.right() - 1, c.center().y()) : QPoint(c.center().x(), c.bottom() - 1);
        const QPoint end = start + (r.column ? QPoint(r.drag, 0) : QPoint(0, r.drag));
        // Hovering first lets the events part detect the resize zone and set the split cursor
        // before the press.
        cf.move(start);
        EXPECT_EQ(r.column ? cf.events->ColumnResizeZone() : cf.events->RowResizeZone(), true) << r.name;
        EXPECT_EQ(cf.viewport()->cursor().shape(), r.column ? Qt::SplitHCursor : Qt::SplitVCursor) << r.name;
        cf.press(start);
        EXPECT_TRUE(cf.events->TableResizing()) << r.name;
        cf.move(end);
        // the dotted guide line goes through the mouse
        const QLine guide = cf.events->GuideLine();
        EXPECT_EQ(r.column ? guide.x1() : guide.y1(), r.column ? end.x() : end.y()) << r.name;
        cf.release(end);
        settle();
        EXPECT_FALSE(cf.events->TableResizing());
        EXPECT_TRUE(cf.events->GuideLine().isNull());
        for (const QString &id : sizes.keys()) {
            const QRect now = cf.rect(id.toLatin1().constData());
            // For "column border right", a drag of 10 should make a1, b1 and c1 10 px wider,
            // within 1 px.
            const int grown = r.column ? now.width() - sizes[id].width() : now.height() - sizes[id].height();
            if (r.changed.contains(id)) {
                EXPECT_NEAR(grown, r.drag, 1) << r.name << " " << id.toStdString();
                // in the cell's rule, not in the cell
                engine::Element *e = cf.byId(id.toLatin1().constData());
                EXPECT_FALSE(e->hasAttribute(u"style")) << r.name;
                // Finds the rule by the cell's class, e.g. ".x" for class x.
                engine::StyleRule *rule = f.Part<FormatCommands>()->FindStyleRule(u'.' + e->className());
                ASSERT_NE(rule, nullptr) << r.name;
                EXPECT_TRUE(rule->style()->getPropertyValue(r.column ? u"width" : u"height").endsWith(u"px"));
            }
        }
        EXPECT_TRUE(f.Changes().LayoutModified());
        // one step, "Table Layout"
        cf.view->ltundoClick();
        EXPECT_EQ(cf.layoutDoc()->body()->innerHTML() + cf.layoutDoc()->head()->innerHTML(), before) << r.name;
        EXPECT_FALSE(cf.view->CanUndoLayout()) << r.name;
        // The last message line names the undone step.
        EXPECT_TRUE(f.qwdoclaymsgs->item(f.qwdoclaymsgs->count() - 1)->text().endsWith(QStringLiteral("Undoing:Table Layout")));
    }
}

TEST(LayoutCells, NoContextMenuAndTheLayoutsOwnShortcuts)
{
    CellFrame cf;
    TQWDocFrm &f = *cf.frame;
    // Counts context menu requests from the layout editor; the right click is sent straight to its
    // viewport.
    QSignalSpy menus(f.lay_le, &engine::HtmlView::contextMenuRequested);
    const QPoint p = cf.rect("a1").center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, p, cf.viewport()->mapToGlobal(p));
    QApplication::sendEvent(cf.viewport(), &menu);
    EXPECT_EQ(menus.count(), 0);

    // (key, ctrl) -> handled here (0) or left to the editor (1)
    const struct {
        int key;
        bool ctrl;
        int result;
    } keys[] = {{90, true, 0}, {89, true, 0}, {66, true, 1}, {73, true, 1}, {90, false, 1}, {65, true, 1}};
    for (const auto &k : keys) {
        engine::EditorEvent ev;
        ev.type = engine::EditorEvent::KeyDown;
        ev.keyCode = k.key;
        ev.ctrl = k.ctrl;
        // Each key goes straight to the accelerator hook as a KeyDown event.
        EXPECT_EQ(cf.events->lay_le_emTranslateAccelerator(ev), k.result) << k.key;
    }
    // Ctrl+P is left to the editor while Print has no action
    f.ltprint->setEnabled(false);
    engine::EditorEvent print;
    print.type = engine::EditorEvent::KeyDown;
    print.keyCode = 80;
    print.ctrl = true;
    EXPECT_EQ(cf.events->lay_le_emTranslateAccelerator(print), 1);
}
