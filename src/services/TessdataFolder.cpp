/*
 * Returns the OCR language-data folder, taken from TESSDATA_PREFIX or else a fixed default, and
 * always ending in '/'.
 */
#include "services/TessdataFolder.h"

namespace mirevo {

QString TessdataFolder()
{
    QString folder = qEnvironmentVariable("TESSDATA_PREFIX");
    if (folder.isEmpty())
        folder = QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/");
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace mirevo
