/*
 * Factory functions that build the compose bar's Headings, Symbols, Picture and Lists panes for a
 * frame. Headings and Symbols each get one setup call after construction, the other two none.
 */
#include "writing/panes/ComposeToolPanes.h"

#include "writing/panes/Tqwcomtool_headings.h"
#include "writing/panes/Tqwcomtool_list.h"
#include "writing/panes/Tqwcomtool_picture.h"
#include "writing/panes/Tqwcomtool_symbols.h"

namespace mirevo {

ComposePane *MakeHeadingsPane(TQWDocFrm &frame, QWidget *parent)
{
    auto *pane = new Tqwcomtool_headings(&frame, parent);
    // InitHeadingsPane has an empty body; the constructor already builds the pane.
    pane->InitHeadingsPane();
    return pane;
}

ComposePane *MakeSymbolsPane(TQWDocFrm &frame, QWidget *parent)
{
    auto *pane = new Tqwcomtool_symbols(&frame, parent);
    // The Symbols pane's library bar is built here, not in its constructor.
    pane->BuildSymbolLibraryBar();
    return pane;
}

// The Picture and Lists panes refresh from the selection when they are made.
ComposePane *MakePicturePane(TQWDocFrm &frame, QWidget *parent) { return new Tqwcomtool_picture(&frame, parent); }

ComposePane *MakeListsPane(TQWDocFrm &frame, QWidget *parent) { return new Tqwcomtool_list(&frame, parent); }

} // namespace mirevo
