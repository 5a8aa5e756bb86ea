#pragma once

#include "engine/css/CssDeclaration.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace mirevo::engine {

// Tolerant CSS reader. It never fails: broken parts are skipped the way
// browsers skip them, and values are kept as raw text (nested parentheses,
// strings and the filters of old documents survive unchanged).
class CssParser {
public:
    struct Rule {
        QString selectorText;   // one selector of a comma group, trimmed
        QString declarations;   // the block's text
    };
    struct SheetText {
        std::vector<Rule> rules;
        QStringList otherRules; // @-rules other than style rules, as written
        std::vector<int> otherRulePositions; // number of style rules before each
    };

    static SheetText parseSheet(QStringView text);
    static std::vector<CssDeclaration> parseDeclarations(QStringView text);
    // Splits "h1, h2 > p" at top-level commas, each part trimmed; parts
    // that could not stand as a rule's selector in a sheet are dropped.
    static QStringList splitSelectorGroup(QStringView text);
    // Removes a trailing "!important" (any blanks, any case) from `value`;
    // returns the marker as written or an empty string.
    static QString takeImportant(QString &value);
};

} // namespace mirevo::engine
