#include "language/DocumentLanguage.h"

#include "docframe/TQWDocFrm.h"
#include "language/tools/LanguageTools.h"

namespace mirevo {

QString DocLangIso(const TQWDocFrm &frame)
{
    // The language tools' report sets the language from the keyboard layout
    // at load; a frame without them goes by its direction.
    if (frame.Part<LanguageTools>())
        return frame.File().DocLangIso();
    return frame.File().IsRtl() ? QStringLiteral("div") : QStringLiteral("eng");
}

} // namespace mirevo
