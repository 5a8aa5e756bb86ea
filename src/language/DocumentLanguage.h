#pragma once
#include <QString>

namespace mirevo {

class TQWDocFrm;

// The document's language as an ISO 639-2 code ("div" for Dhivehi): the
// name of its type-assist and correction files. The one place the language
// tools read it from.
QString DocLangIso(const TQWDocFrm &frame);

} // namespace mirevo
