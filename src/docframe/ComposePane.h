#pragma once
#include <QPointer>
#include <QWidget>

namespace mirevo {

class TQWDocFrm;

// Base of the compose tool panes (the items of the `compal` bar). A pane
// is made by its item's factory the first time the item opens, parented
// into the bar with the pointer back to its frame, and freed when the item
// closes. Views may also hold a pane (the Headings pane of the Plan and
// Research views); it is then owned by the view.
class ComposePane : public QWidget {
    Q_OBJECT
public:
    ComposePane(TQWDocFrm *docFrame, QWidget *parent);
    ~ComposePane() override;

    // The frame's selection changed in a way this pane shows:
    // 1001 picture (Picture pane), 1002 table cell (Table pane: table mode
    // 2 and refresh from the frame's Selection().SelTable*), 1003 list (Lists
    // pane: refresh its list-type grid).
    virtual void RefreshSelection(int /*code*/) {}
    // The item is closing; the pane is freed right after.
    virtual void PaneClosing() {}

    QPointer<TQWDocFrm> DocFrame;
};

} // namespace mirevo
