#include "services/ActiveDocumentFile.h"

namespace mirevo {

QString ActiveDocumentFile;

} // namespace mirevo
