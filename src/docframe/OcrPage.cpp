#include "docframe/OcrPage.h"

namespace mirevo {

OcrPage::~OcrPage() = default;

} // namespace mirevo
