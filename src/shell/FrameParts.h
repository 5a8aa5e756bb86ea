#pragma once

class QWidget;

namespace mirevo {

class TQWDocFrm;
struct InformationHooks;

// Installs every part, pane factory and view factory of a full document
// frame: one line per piece in FrameParts.cpp.
void InstallFrameParts(TQWDocFrm &frame);

// A complete document frame (the host's tabs, tests of a real frame): a new
// TQWDocFrm with InstallFrameParts applied, on the Compose page.
TQWDocFrm *BuildDocFrame(QWidget *parent = nullptr);

// What the frame's Information pane is given of the other features.
InformationHooks InformationPaneHooks(TQWDocFrm &frame);

} // namespace mirevo
