/*
 * Connects a Table pane to its document frame and builds it. FrameTableHost answers the pane
 * through a guarded pointer to the frame, so once the frame is gone its calls fall back to false,
 * null or doing nothing. Inserts and rewrites are wrapped between CloseUndoStep calls so each is a
 * step of its own in the compose editor's history. MakeTablePane creates the pane in mode 1 and
 * runs InitTablePane, which loads the caret's table when there is one.
 */
#include "writing/table/TablePaneFactory.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "writing/table/SpreadGrid.h"
#include "writing/table/TablePaneHost.h"
#include "writing/table/Tqwcomtool_table.h"

namespace mirevo {

namespace {

// The pane's view of its document frame.
class FrameTableHost : public TablePaneHost {
public:
    explicit FrameTableHost(TQWDocFrm &frame) : m_frame(&frame) {}

    bool IsRtl() const override { return m_frame && m_frame->File().IsRtl(); }
    engine::Element *SelTableElement() const override
    {
        return m_frame ? m_frame->Selection().SelTableElement() : nullptr;
    }
    engine::RenderedDocument *ComposeLayout() const override
    {
        return m_frame && m_frame->com_le ? m_frame->com_le->rendered() : nullptr;
    }
    void ShowDocMessage(const QString &text) override
    {
        if (m_frame)
            m_frame->ShowDocMessage(text);
    }
    void InsertTable(const QString &html) override
    {
        ComposeEditor *editor = m_frame ? m_frame->Part<ComposeEditor>() : nullptr;
        if (!editor)
            return;
        editor->CloseUndoStep();
        editor->pastit(html);
        editor->CloseUndoStep(QStringLiteral("Insert Table"));
        editor->UpdateCommandStates();
    }
    bool UpdateTable(const std::function<bool()> &write) override
    {
        ComposeEditor *editor = m_frame ? m_frame->Part<ComposeEditor>() : nullptr;
        if (!editor)
            return false;
        // The caret's cell is replaced too: it goes back to the cell at the
        // same place in the new rows.
        engine::Element *table = SelTableElement();
        // The cell's row and column are read before write runs, because writing replaces every row
        // and cell. A cell no longer in the document gives -1 for both.
        engine::Element *cell = m_frame->Selection().SelTableCell();
        const int row = cell && cell->isConnected() && cell->parentElement() ? cell->parentElement()->rowIndex() : -1;
        const int col = row >= 0 ? cell->cellIndex() : -1;
        // Closing the step before and after keeps write's changes in one step of their own, apart
        // from earlier edits.
        editor->CloseUndoStep();
        const bool wrote = write();
        editor->CloseUndoStep(QStringLiteral("Update Table"));
        if (wrote && table)
            placeCaret(table, row, col);
        editor->UpdateCommandStates();
        return wrote;
    }

private:
    void placeCaret(engine::Element *table, int row, int col)
    {
        engine::HtmlView *view = m_frame->com_le;
        const engine::ElementList rows = table->rows();
        if (!view || !view->document() || rows.isEmpty())
            return;
        // Positions are clamped into the new table. A caret in row 5 of a table now 3 rows high
        // lands in row 2, and -1 lands in the first row or cell.
        const engine::ElementList cells = rows.value(qBound(0, row, int(rows.size()) - 1))->cells();
        engine::Element *target = cells.isEmpty() ? nullptr : cells.value(qBound(0, col, int(cells.size()) - 1));
        if (!target)
            return;
        engine::TextRange r(view->document(), view->document()->body(), view);
        r.moveToElementText(target);
        // Collapsed to its start, the range puts the caret at the beginning of the cell's text
        // instead of selecting it.
        r.collapse(true);
        r.select();
    }

    QPointer<TQWDocFrm> m_frame;
};

} // namespace

ComposePane *MakeTablePane(TQWDocFrm &frame, QWidget *parent)
{
    auto *pane = new Tqwcomtool_table(&frame, std::make_unique<FrameTableHost>(frame), parent);
    pane->TableMode = 1;
    pane->InitTablePane();
    // Opened from the bar, the pane takes the keys: typing fills A1.
    pane->spreadgrid->setFocus();
    return pane;
}

} // namespace mirevo
