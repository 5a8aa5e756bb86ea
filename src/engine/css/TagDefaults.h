#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace mirevo::engine {

class Element;

// What the engine itself gives each tag. `reported` values show in the
// as-written view (DIV is "block", B is "700"); layout-only values (the
// margins of P, the indent of lists) serve used values only.
namespace TagDefaults {

const QString *reported(const Element *element, int property);
const QString *layoutOnly(const Element *element, int property);

// Presentational attributes (FONT face, align, bgcolor, width, ...) as
// declarations of the lowest author weight, longhands and shorthands.
void presentationalHints(const Element *element, std::vector<std::pair<int, QString>> &out);

} // namespace TagDefaults

} // namespace mirevo::engine
