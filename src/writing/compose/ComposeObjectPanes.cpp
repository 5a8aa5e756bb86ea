/*
 * Each factory builds the compose tool pane for one compose bar item, handing it a pointer to the
 * frame and the parent widget, and returns it as a ComposePane.
 */
#include "writing/compose/ComposeObjectPanes.h"

#include "writing/compose/Tqwcomtool_clipboard.h"
#include "writing/compose/Tqwcomtool_find.h"
#include "writing/compose/Tqwcomtool_undohistory.h"

namespace mirevo {

ComposePane *MakeFindPane(TQWDocFrm &frame, QWidget *parent) { return new Tqwcomtool_find(&frame, parent); }

ComposePane *MakeQuickClipsPane(TQWDocFrm &frame, QWidget *parent)
{
    return new Tqwcomtool_clipboard(&frame, parent);
}

ComposePane *MakeUndoHistoryPane(TQWDocFrm &frame, QWidget *parent)
{
    return new Tqwcomtool_undohistory(&frame, parent);
}

} // namespace mirevo
