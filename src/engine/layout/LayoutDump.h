#pragma once
#include "engine/layout/DocumentLayout.h"

namespace mirevo::engine::layout {

// Plain-text picture of a laid-out box tree: one line per box with its tag,
// document position and size (whole CSS pixels), one line per line box with
// its text. Used by the layout tests.
QString dumpLayout(DocumentLayout &layout, bool withLines = true);

} // namespace mirevo::engine::layout
