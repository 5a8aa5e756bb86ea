#pragma once
// The page template a page setup makes.
#include "docframe/docdb/PageTemplateCodec.h"
#include "docframe/page/PaperDimension.h"

#include <QString>

namespace mirevo {

// `from` with the page setup's paper, margins and orientation, and its pixel
// sizes at 96 pixels per inch. A setup that leaves no page
// (PageSetupProblem) is refused: `refusal` says why and `from` comes back
// unchanged.
LayoutPage PageTemplateFor(const LayoutPage &from, const tqwpaperdimension &d, QString *refusal);

} // namespace mirevo
