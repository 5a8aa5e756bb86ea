#pragma once
#include <QString>

namespace mirevo {

namespace engine {
class Document;
class StyleRule;
} // namespace engine

// The composer defaults of a compose document: the STYLE element with id
// "mastercomposersheet" holds one rule for "*[dir=ltr]" and one for
// "*[dir=rtl]"; the body's inline style holds background and width.
namespace ComposerSheet {

enum Code : short {
    FontName = 2000,   // rule font family
    FontSize = 2001,   // points, digits only
    BackColor = 2002,  // RRGGBB of the body; "transparent" when none
    AreaWidth = 2003,  // body width in percent, 20 to 98
    KeptText = 2004,   // a text the frame reads at load and writes back
    TextColor = 2005,  // RRGGBB of the rule; "000000" when none
};

inline constexpr const char *SheetId = "mastercomposersheet";

// The rule of the given direction, found by exact selector text (the last
// match wins); nullptr when the sheet or the rule is missing.
engine::StyleRule *directionRule(engine::Document *doc, bool rtl);

QString get(engine::Document *doc, bool rtl, short code);
// A missing sheet or rule is created so the value is not lost. An area
// that is not a number is ignored.
void set(engine::Document *doc, bool rtl, short code, const QString &value);

} // namespace ComposerSheet

} // namespace mirevo
