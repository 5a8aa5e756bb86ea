#pragma once
#include <QString>

namespace mirevo {

// Where the OCR program's language data (<iso>.traineddata) lives:
// $TESSDATA_PREFIX when set, else Debian's tesseract 5 folder. Ends in '/'.
QString TessdataFolder();

} // namespace mirevo
