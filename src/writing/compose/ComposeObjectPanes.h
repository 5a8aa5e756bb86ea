#pragma once
class QWidget;

namespace mirevo {

class ComposePane;
class TQWDocFrm;

// Factories of the compose bar's Find and Replace, Quick Clips and Undo
// History items.
ComposePane *MakeFindPane(TQWDocFrm &frame, QWidget *parent);
ComposePane *MakeQuickClipsPane(TQWDocFrm &frame, QWidget *parent);
ComposePane *MakeUndoHistoryPane(TQWDocFrm &frame, QWidget *parent);

} // namespace mirevo
