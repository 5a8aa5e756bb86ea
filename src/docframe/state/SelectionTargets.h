#pragma once
#include "engine/dom/NodeHandle.h"

#include <QObject>

namespace mirevo {

// What the compose selection points at, for the panes that act on it:
// the picture, list and table (row, cell) last selected and the element the
// caret is in. Written by the frame's selection handling alone
// (TQWDocFrm::ComposeSelectionChanged, CaretMoved, ClearComposeSelection);
// read through TQWDocFrm::Selection().
// Every target is a handle: it reads as null once its element has left
// the document.
class SelectionTargets : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    engine::Element *SelectedPicture() const { return m_selectedPicture.get(); }
    engine::Element *SelectedList() const { return m_selectedList.get(); }
    // The table of the selected cell; SelTableElement is the same table.
    engine::Element *SelTable() const { return m_selTable.get(); }
    engine::Element *SelTableElement() const { return m_selTable.get(); }
    engine::Element *SelTableRow() const { return m_selTableRow.get(); }
    engine::Element *SelTableCell() const { return m_selTableCell.get(); }
    engine::Element *CaretElement() const { return m_caretElement.get(); }

signals:
    // A target changed (not sent when a target merely left the document).
    void changed();

private:
    friend class TQWDocFrm;
    friend struct FrameStateTestAccess;
    void set(engine::ElementHandle &target, engine::Element *e)
    {
        if (e ? target.get() == e : !target.isSet())
            return;
        target = e;
        emit changed();
    }

    engine::ElementHandle m_selectedPicture, m_selectedList;
    engine::ElementHandle m_selTable, m_selTableRow, m_selTableCell;
    engine::ElementHandle m_caretElement;
};

} // namespace mirevo
