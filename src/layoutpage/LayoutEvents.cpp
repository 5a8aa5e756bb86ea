/*
 * Handles the layout editor's keys and its mouse over table cells through two hooks that return 0
 * to keep the editor from acting. A press on a cell records where the drag starts. Moves over
 * cells set the hover cell and the border zones. A drag then either rebuilds the highlight
 * segments and selection over the spanned cells or, when the press fell in a zone, moves a dotted
 * guide line. The release writes new sizes into the cells' style rules in one undo unit and
 * repaginates. State lives in this object's flags, the hover cell handle and FormatCommands'
 * highlighted cell list.
 */
#include "layoutpage/LayoutEvents.h"

#include "docframe/TQWDocFrm.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/StyleRule.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "format/FormatCommands.h"
#include "layoutpage/LayoutView.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace mirevo {

namespace {

constexpr int Zone = 4; // pixels inside a cell's edge that take a border or a row or column

engine::Element *cellOf(engine::Element *e)
{
    // Walks up to the nearest td ancestor; null outside any cell, and no other tag counts.
    for (; e; e = e->parentElement())
        if (e->hasTagName(QLatin1StringView("td")))
            return e;
    return nullptr;
}

// The cursors over a first cell's left zone (a row) and a first row's top
// zone (a column): a black arrow pointing right, or down.
QCursor arrowCursor(bool down)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    const QPolygonF right({{1, 5}, {9, 5}, {9, 1}, {15, 8}, {9, 15}, {9, 11}, {1, 11}});
    QTransform t;
    if (down)
        t = QTransform().translate(16, 0).rotate(90);
    p.drawPolygon(t.map(right));
    p.end();
    // Each hotspot sits on the arrow's tip.
    return down ? QCursor(pm, 8, 15) : QCursor(pm, 15, 8);
}

QRect rectOf(engine::RenderedDocument *r, const engine::Element *e)
{
    // With no rendered document the rect is empty; otherwise it is the smallest whole-pixel rect
    // holding the float one.
    return r ? r->getBoundingClientRect(e).toAlignedRect() : QRect();
}

} // namespace

// The dotted guide line of a border drag, drawn over the layout editor.
class LayoutEvents::GuideOverlay : public QWidget {
public:
    explicit GuideOverlay(QWidget *parent) : QWidget(parent)
    {
        // The editor still gets the drag's mouse events, and only the line is painted over the
        // editor.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QLine line;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A null line paints nothing.
        if (line.isNull())
            return;
        QPainter p(this);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawLine(line);
    }
};

LayoutEvents::LayoutEvents(TQWDocFrm &frame) : QObject(&frame), FramePart(frame)
{
    // Highlights belong to one document.
    connect(frame.lay_le, &engine::HtmlView::documentComplete, this, [this] {
        // The list is only emptied here: no segment is removed. The flags are reset so no drag
        // carries over into the new document.
        if (FormatCommands *fc = Frame().Part<FormatCommands>())
            fc->HighlightedCells().clear();
        m_cellsHighlighted = false;
        m_cellMouseDown = m_tableResizing = false;
    });
}

LayoutEvents::~LayoutEvents() = default;

// The overlay is a child of the editor's viewport, not of this object; the QPointer becomes null
// once it is deleted.
void LayoutEvents::BeforeDestruction() { delete m_overlay; }

int LayoutEvents::lay_le_emTranslateAccelerator(engine::EditorEvent &event)
{
    // Only Ctrl key presses without Alt are looked at; every other event goes on to the editor.
    if (event.type != engine::EditorEvent::KeyDown || !event.ctrl || event.alt)
        return 1;
    TQWDocFrm &f = Frame();
    LayoutView *view = f.Part<LayoutView>();
    switch (event.keyCode) {
    case 90: // Z
        if (!view)
            return 1;
        view->ltundoClick();
        return 0;
    case 89: // Y
        if (!view)
            return 1;
        view->ltredoClick();
        return 0;
    case 80: // P
        // Only once printing gave the button its action.
        if (!f.ltprint || !TQWDocFrm::ButtonWired(f.ltprint) || !f.ltprint->isEnabled())
            return 1;
        f.ltprint->click();
        return 0;
    default:
        return 1;
    }
}

int LayoutEvents::lay_le_emPreHandle(engine::EditorEvent &event)
{
    using E = engine::EditorEvent;
    // Returning 0 keeps the editor from showing its context menu.
    if (event.type == E::ContextMenu)
        return 0;
    engine::Element *cell = cellOf(event.srcElement);
    int result = 1;
    // A move counts as a left-button event whatever button is held.
    const bool left = event.button == Qt::LeftButton || event.type == E::MouseMove;
    if (event.type == E::MouseDown && left) {
        if (cell) {
            // A new press on a cell drops the old highlights. The pressed cell's number is kept,
            // so highlighting starts only once the drag enters another cell.
            ClearCellHighlights();
            m_cellMouseDown = true;
            m_cellDownPoint = event.clientPos;
            m_hoverCell = cell;
            m_lastCellNumber = cell->uniqueNumber();
        } else if (m_cellsHighlighted) {
            ClearCellHighlights();
        }
    }
    // Zones come from moves, so the last move's zones decide whether the next press starts a
    // border drag.
    if (event.type == E::MouseMove && !m_tableResizing && cell) {
        m_hoverCell = cell;
        TrackCellBorder(event.clientPos);
    }
    // This runs after the press block above, which already set m_cellMouseDown true.
    if (event.type == E::MouseDown && left && (m_rowZone || m_columnZone) && cell) {
        m_tableResizing = true;
        // The border is dragged, not the text selected.
        m_cellMouseDown = false;
        ResizeTableCells(1, event.clientPos, event.screenPos);
        result = 0;
    }
    if (event.type == E::MouseUp && m_tableResizing) {
        m_tableResizing = false;
        ResizeTableCells(0, event.clientPos, event.screenPos);
        result = 0;
    }
    if (event.type == E::MouseMove && m_tableResizing) {
        ResizeTableCells(2, event.clientPos, event.screenPos);
        result = 0;
    }
    // The highlights stay after the release, until the next press or a new document.
    if (event.type == E::MouseUp && m_cellMouseDown) {
        m_cellMouseDown = false;
        Frame().lay_le->viewport()->update();
    }
    if (event.type == E::MouseMove && m_cellMouseDown && !m_tableResizing && cell) {
        ExtendCellSelection(cell, event.clientPos);
        // The cells stay the selection while the drag goes on.
        if (m_cellsHighlighted)
            result = 0;
    }
    return result;
}

void LayoutEvents::TrackCellBorder(const QPoint &at)
{
    // Both edge zones test the float rect, while the first-row and first-cell tests use the
    // whole-pixel rect.
    engine::Element *cell = m_hoverCell.get();
    engine::HtmlView *le = Frame().lay_le;
    if (!cell)
        return;
    const QRect r = rectOf(le->rendered(), cell);
    const QRectF rf = le->rendered()->getBoundingClientRect(cell);
    // A cell whose right edge is at x 200 has its column zone from 196 to 200.
    m_columnZone = rf.right() - Zone <= at.x() && at.x() <= rf.right();
    m_rowZone = rf.bottom() - Zone <= at.y() && at.y() <= rf.bottom();
    engine::Element *row = cell->parentElement();
    const bool takesColumn = at.y() <= r.top() + Zone && row && row->rowIndex() == 0;
    const bool takesRow = at.x() <= r.left() + Zone && cell->cellIndex() == 0;
    // In this order: the last that applies wins.
    std::optional<QCursor> cursor;
    if (m_columnZone)
        cursor = QCursor(Qt::SplitHCursor);
    if (m_rowZone)
        cursor = QCursor(Qt::SplitVCursor);
    if (takesRow)
        cursor = arrowCursor(false);
    // In the first row's first cell, a point within 4 pixels of both its top and its left edge
    // gets the down arrow.
    if (takesColumn)
        cursor = arrowCursor(true);
    // Without a zone the view's own cursor stays.
    if (cursor)
        le->viewport()->setCursor(*cursor);
}

void LayoutEvents::ExtendCellSelection(engine::Element *cell, const QPoint &at)
{
    // Moves within the cell last handled do nothing, so the highlights are rebuilt only when the
    // drag enters another cell.
    if (!cell || cell->uniqueNumber() == m_lastCellNumber)
        return;
    m_lastCellNumber = cell->uniqueNumber();
    TQWDocFrm &f = Frame();
    FormatCommands *fc = f.Part<FormatCommands>();
    engine::HtmlView *le = f.lay_le;
    engine::RenderedDocument *rendered = le->rendered();
    engine::Element *table = cell->table();
    engine::Element *down = m_hoverCell.get();
    // The hover cell must be in the same table; otherwise nothing changes.
    if (!fc || !rendered || !table || !down || down->table() != table)
        return;
    // Highlights are rebuilt from scratch, so a drag that shrinks back un-highlights cells.
    ClearCellHighlights();
    le->viewport()->update();
    QPoint move = at;
    // At least a pixel apart on each axis, so that the span is never empty.
    if (move.x() == m_cellDownPoint.x())
        move.rx() += 1;
    if (move.y() == m_cellDownPoint.y())
        move.ry() += 1;
    const QRect cellRect = rectOf(rendered, cell);
    const QRect tableRect = rectOf(rendered, table);
    engine::Element *row = cell->parentElement();
    // In a first-row cell whose top is at y 10, a point at y 14 or above pushes the span down to
    // the table's bottom.
    if (row && row->rowIndex() == 0 && move.y() <= cellRect.top() + Zone)
        move.setY(tableRect.bottom()); // the whole column
    else if (cell->cellIndex() == 0 && move.x() <= cellRect.left() + Zone)
        move.setX(tableRect.right()); // the whole row
    m_cellMovePoint = move;
    // Normalised so a drag up or to the left still gives a positive span.
    const QRect span = QRect(m_cellDownPoint, move).normalized();

    engine::Document *doc = le->document();
    engine::MarkupServices &ms = doc->markupServices();
    engine::RenderStyle style;
    style.textColor = le->palette().color(QPalette::HighlightedText);
    style.backgroundColor = le->palette().color(QPalette::Highlight);
    style.defaultTextSelection = true;
    QList<hicell> &cells = fc->HighlightedCells();
    engine::Element *first = nullptr, *last = nullptr;
    for (engine::Element *tr : table->rows())
        for (engine::Element *td : tr->cells()) {
            // A cell counts when its rendered rect shares even one pixel with the span.
            if (!rectOf(rendered, td).intersects(span))
                continue;
            engine::MarkupPointer start(doc), end(doc);
            start.moveAdjacentToElement(td, engine::Adjacency::AfterBegin);
            end.moveAdjacentToElement(td, engine::Adjacency::BeforeEnd);
            hicell h;
            h.RowIndex = tr->rowIndex();
            h.CellIndex = td->cellIndex();
            h.Flag = 1;
            h.Segment = ms.addSegment(start, end, style);
            h.Cell = td;
            cells.append(h);
            // Cells are visited row by row, so the selection runs from the first spanned cell to
            // the last.
            if (!first)
                first = td;
            last = td;
            m_cellsHighlighted = true;
        }
    // The selection spans the highlighted cells.
    if (first && last)
        if (engine::Selection *sel = le->selection()) {
            engine::MarkupPointer start(doc), end(doc);
            start.moveAdjacentToElement(first, engine::Adjacency::AfterBegin);
            end.moveAdjacentToElement(last, engine::Adjacency::BeforeEnd);
            sel->setPositions({start.container(), start.offset()}, {end.container(), end.offset()});
        }
    le->viewport()->update();
}

void LayoutEvents::ClearCellHighlights()
{
    TQWDocFrm &f = Frame();
    if (FormatCommands *fc = f.Part<FormatCommands>()) {
        QList<hicell> &cells = fc->HighlightedCells();
        QList<engine::HighlightSegment *> segments;
        // Null segments are skipped, and the rest are removed in one call.
        for (const hicell &h : cells)
            if (h.Segment)
                segments.append(h.Segment);
        if (engine::Document *doc = f.lay_le->document(); doc && !segments.isEmpty())
            doc->markupServices().removeSegments(segments);
        // The list is emptied even when there is no document.
        cells.clear();
    }
    m_cellsHighlighted = false;
    f.lay_le->viewport()->update();
}

void LayoutEvents::showGuide(const QLine &line)
{
    engine::HtmlView *le = Frame().lay_le;
    if (!m_overlay)
        m_overlay = new GuideOverlay(le->viewport());
    // Fitted to the viewport on every call, so it still covers the viewport after a resize.
    m_overlay->setGeometry(le->viewport()->rect());
    m_overlay->line = line;
    m_guide = line;
    if (line.isNull()) {
        m_overlay->hide();
    } else {
        m_overlay->show();
        m_overlay->raise();
        m_overlay->update();
    }
}

void LayoutEvents::ResizeTableCells(int mode, const QPoint &client, const QPoint &screen)
{
    TQWDocFrm &f = Frame();
    engine::HtmlView *le = f.lay_le;
    if (mode == 1) {
        // The drag distance is measured in screen positions, from this press to the release.
        m_resizeDownScreen = screen;
        return;
    }
    if (mode == 2) {
        le->viewport()->update();
        const QSize size = le->viewport()->size();
        // A row drag shows a horizontal line at the cursor's height, a column drag a vertical one
        // at its x.
        showGuide(m_rowZone ? QLine(0, client.y(), size.width(), client.y()) : QLine(client.x(), 0, client.x(), size.height()));
        return;
    }
    // The guide is hidden before any early return below.
    showGuide(QLine());
    engine::Element *cell = m_hoverCell.get();
    FormatCommands *fc = f.Part<FormatCommands>();
    LayoutView *view = f.Part<LayoutView>();
    engine::Document *doc = le->document();
    engine::Element *table = cell ? cell->table() : nullptr;
    if (!cell || !fc || !doc || !table || !le->rendered())
        return;
    const QPoint d = screen - m_resizeDownScreen;
    // With no move along the dragged axis nothing is written and no undo step is recorded.
    if ((m_rowZone ? d.y() : d.x()) == 0)
        return;
    LayoutFormatter &formatter = fc->Formatter();
    // The cell's own rule: its class's, or a new class.
    auto ruleOf = [&](engine::Element *e) -> engine::StyleRule * {
        if (!e->className().isEmpty())
            if (engine::StyleRule *r = formatter.FindStyleRule(u'.' + e->className()))
                return r;
        return formatter.GiveClass(e);
    };
    // Sets `property` so that the rendered size becomes `target` (padding
    // and borders come on top of a CSS size; measured once more to allow
    // for them).
    auto size = [&](engine::Element *e, QStringView property, int target, bool across) {
        engine::StyleRule *rule = ruleOf(e);
        if (!rule)
            return;
        // An inline size would hide the rule's.
        if (e->hasAttribute(u"style"))
            e->style()->removeProperty(property);
        auto measured = [&] {
            const QRectF r = le->rendered()->getBoundingClientRect(e);
            return int(std::lround(across ? r.width() : r.height()));
        };
        rule->style()->setProperty(property, QString::number(target) + QStringLiteral("px"));
        const int got = measured();
        // Example: a target of 120 that renders 130 is set again to 2*120-130 = 110px. When the
        // cell is not laid out (got 0), the first value stays.
        if (got != target && got > 0)
            rule->style()->setProperty(property, QString::number(std::max(1, 2 * target - got)) + QStringLiteral("px"));
    };
    engine::MarkupServices &ms = doc->markupServices();
    // All rule writes form one undo unit; the catch lets endUndoUnit run even when a write fails.
    ms.beginUndoUnit(engine::ChangeOrigin::UserEdit);
    try {
        if (m_rowZone) {
            const int h = int(std::lround(le->rendered()->getBoundingClientRect(cell).height()));
            // Only the hover cell's height changes: a 40-pixel cell dragged down 15 asks for 55.
            size(cell, u"height", std::max(1, h + d.y()), false);
        } else {
            const int index = cell->cellIndex();
            QList<std::pair<engine::Element *, int>> column;
            // Each row's cell at the same index is measured before any write, so a new width
            // cannot skew the next measurement. Rows with fewer cells are skipped.
            for (engine::Element *tr : table->rows()) {
                const engine::ElementList cells = tr->cells();
                if (index < cells.size()) {
                    engine::Element *td = cells.at(index);
                    column.append({td, int(std::lround(le->rendered()->getBoundingClientRect(td).width()))});
                }
            }
            for (const auto &[td, w] : column)
                size(td, u"width", std::max(1, w + d.x()), true);
        }
    } catch (const std::exception &) {
        f.ShowDocMessage(tr("The table could not be resized."));
    }
    ms.endUndoUnit();
    // The change is reported, recorded as one undo step, repaginated and the navigator rebuilt, in
    // that order.
    f.Changes().Report(ModifiedState::Change::Layout);
    if (view) {
        view->RecordLayoutUndoStep(tr("Table Layout"));
        view->PaginateLayout();
        view->BuildPageNavigator();
    }
    le->viewport()->update();
}

} // namespace mirevo
