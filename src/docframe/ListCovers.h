#pragma once
#include "engine/dom/Element.h"

namespace mirevo {

// What counts as a list in the compose document. A list is a DIV with id
// "listcover" (a table of contents carries the same id and a "toc"
// attribute and is no list); its items are the P elements among its
// direct children that carry "listitem". A "listitem" anywhere else means
// nothing, so no list operation ever treats the compose root or another
// DIV as a list.

inline bool IsListCover(const engine::Element *e)
{
    return e && e->hasTagName(QLatin1StringView("div")) && e->id() == QLatin1StringView("listcover")
        && !e->hasAttribute(u"toc");
}

inline bool IsListItem(const engine::Element *e)
{
    return e && e->hasTagName(QLatin1StringView("p")) && e->hasAttribute(u"listitem")
        && IsListCover(e->parentElement());
}

} // namespace mirevo
