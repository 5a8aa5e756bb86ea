/*
 * Only the frame pointer is stored here; the virtual hooks keep their inline defaults.
 */
#include "docframe/ComposePane.h"

#include "docframe/TQWDocFrm.h"

namespace mirevo {

ComposePane::ComposePane(TQWDocFrm *docFrame, QWidget *parent) : QWidget(parent), DocFrame(docFrame) {}

ComposePane::~ComposePane() = default;

} // namespace mirevo
