#pragma once
#include <QString>

namespace mirevo {

// The document file whose streams and pictures the internal namespace serves:
// set by the document frame when it loads or saves, and by the host when
// the user switches to a document tab.
extern QString ActiveDocumentFile;

} // namespace mirevo
