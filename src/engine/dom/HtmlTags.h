#pragma once
#include <QStringView>

namespace mirevo::engine {

// What the engine knows of HTML tags by name alone (lower-case names), for
// the places that must decide without a computed style: nodes not in the
// document yet, and text extraction.
namespace HtmlTags {

// Tags whose boxes are blocks by default: paragraphs, headings, lists and
// their items, divisions and sections, preformatted text, rules, forms,
// tables and their captions. Table rows, cells and row groups are table
// parts (below), body and html neither.
bool isBlock(QStringView tag);
// Row groups, rows, cells, columns and column groups of a table.
bool isTablePart(QStringView tag);
// Elements of HTML (current or older); anything else is unknown.
bool isKnown(QStringView tag);

} // namespace HtmlTags

} // namespace mirevo::engine
