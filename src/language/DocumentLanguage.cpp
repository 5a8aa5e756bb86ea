#include "language/DocumentLanguage.h"

#include "docframe/TQWDocFrm.h"

namespace mirevo {

QString DocLangIso(const TQWDocFrm &frame)
{
    // Until the language report of the keyboard layout sets the language,
    // a right-to-left document is Dhivehi and any other English.
    return frame.File().IsRtl() ? QStringLiteral("div") : QStringLiteral("eng");
}

} // namespace mirevo
