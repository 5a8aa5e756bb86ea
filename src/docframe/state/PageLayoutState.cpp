/*
 * Gives the layout's master style sheet through its style element's handle, or null when the
 * handle reads null.
 */
#include "docframe/state/PageLayoutState.h"

#include "engine/dom/Element.h"

namespace mirevo {

engine::StyleSheet *PageLayoutState::LayoutStyleSheet() const
{
    engine::Element *style = m_layoutStyleElement.get();
    return style ? style->sheet() : nullptr;
}

} // namespace mirevo
