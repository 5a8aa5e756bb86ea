#pragma once

#include <QHash>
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

// The same, looked up once per element: the tag's table (nullptr when the
// tag has none) and, for layout, whether the element needs layoutOnly()
// for values that depend on more than its tag.
using Values = QHash<int, QString>;
const Values *reportedValues(const Element *element);
const Values *layoutValues(const Element *element);
bool hasDynamicLayoutValues(const Element *element);
// Whether what the values above read of the elements around an element
// (a list inside a list, the nearest dir attribute, the table of a cell)
// comes out the same for the children of a as for those of b.
bool seenAlikeFromBelow(const Element *a, const Element *b);

// Presentational attributes (FONT face, align, bgcolor, width, ...) as
// declarations of the lowest author weight, longhands and shorthands.
void presentationalHints(const Element *element, std::vector<std::pair<int, QString>> &out);

// Whether the engine reads an attribute of this name itself (hints above,
// the built-in tests of selectors, the box builder); any case.
bool readsAttribute(QStringView name);

} // namespace TagDefaults

} // namespace mirevo::engine
