#pragma once

#include <QString>

namespace mirevo::engine {

// One "name: value" pair of a declaration block, kept as written.
struct CssDeclaration {
    QString name;          // as written ("MARGIN-TOP", "bgfx")
    QString value;         // trimmed, without the !important marker
    QString importantText; // the marker as written ("!important", " !important"), empty when none
    int property = -1;     // CssProperties id of the normalised name

    bool important() const { return !importantText.isEmpty(); }
};

} // namespace mirevo::engine
