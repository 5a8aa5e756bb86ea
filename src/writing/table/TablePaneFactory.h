#pragma once

class QWidget;

namespace mirevo {

class ComposePane;
class TQWDocFrm;

// The factory of the compose bar's Table item: the pane in table mode 1,
// talking to its frame, initialised.
ComposePane *MakeTablePane(TQWDocFrm &frame, QWidget *parent);

} // namespace mirevo
