#pragma once
// The layout editor's own events, plugged into its edit designer: no
// context menu; Ctrl+Z, Ctrl+Y and Ctrl+P for the Layout tool bar's Undo,
// Redo and Print; table cells selected by dragging across them (a press in
// a first row's top zone takes a column, in a first cell's left zone a
// row); row and column borders dragged to a new size.
//
// The cell highlights are highlight segments of the layout document (the
// document is never written for them) listed in FormatCommands'
// HighlightedCells, so that format commands reach every highlighted cell.
// A border drag writes the cells' sizes into their StyleRules as one
// "Table Layout" step of the layout's undo. The cursors over the zones are
// set on the view from pictures drawn here.
#include "docframe/FramePart.h"
#include "engine/dom/NodeHandle.h"
#include "engine/editing/EditorEvent.h"

#include <QObject>
#include <QLine>
#include <QPoint>
#include <QPointer>

namespace mirevo {

class LayoutView;

class LayoutEvents : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit LayoutEvents(TQWDocFrm &frame);
    ~LayoutEvents() override;

    // The designer's hooks: 0 when the event was handled here and the
    // editor must not act on it, 1 when it goes on.
    int lay_le_emPreHandle(engine::EditorEvent &event);
    int lay_le_emTranslateAccelerator(engine::EditorEvent &event);

    // ---- table cells ----
    // Sets the zones and the cursor for the mouse at `at` over HoverCell.
    void TrackCellBorder(const QPoint &at);
    // Highlights the cells the drag from CellDownPoint to `at` spans.
    void ExtendCellSelection(engine::Element *cell, const QPoint &at);
    void ClearCellHighlights();
    // 1 starts a border drag at `screen`, 2 moves its guide line to
    // `client`, 0 ends it there and sizes the cells.
    void ResizeTableCells(int mode, const QPoint &client, const QPoint &screen);

    bool CellsHighlighted() const { return m_cellsHighlighted; }
    bool CellMouseDown() const { return m_cellMouseDown; }
    bool TableResizing() const { return m_tableResizing; }
    bool RowResizeZone() const { return m_rowZone; }
    bool ColumnResizeZone() const { return m_columnZone; }
    engine::Element *HoverCell() const { return m_hoverCell.get(); }
    // The guide line while a border is dragged (a null line otherwise), in
    // the layout editor's viewport.
    QLine GuideLine() const { return m_guide; }

    // FramePart
    void BeforeDestruction() override;

private:
    class GuideOverlay;
    void showGuide(const QLine &line);

    bool m_cellsHighlighted = false;
    bool m_cellMouseDown = false;
    bool m_tableResizing = false;
    bool m_rowZone = false, m_columnZone = false;
    QPoint m_cellDownPoint, m_cellMovePoint, m_resizeDownScreen;
    engine::ElementHandle m_hoverCell;
    int m_lastCellNumber = -1;
    QLine m_guide;
    QPointer<GuideOverlay> m_overlay;
};

} // namespace mirevo
