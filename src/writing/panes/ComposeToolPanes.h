#pragma once
class QWidget;

namespace mirevo {

class ComposePane;
class TQWDocFrm;

// Factories of the compose bar's Headings, Symbols, Picture and Lists
// items. The Headings factory also makes the Plan and Research views'
// Headings panes.
ComposePane *MakeHeadingsPane(TQWDocFrm &frame, QWidget *parent);
ComposePane *MakeSymbolsPane(TQWDocFrm &frame, QWidget *parent);
ComposePane *MakePicturePane(TQWDocFrm &frame, QWidget *parent);
ComposePane *MakeListsPane(TQWDocFrm &frame, QWidget *parent);

} // namespace mirevo
