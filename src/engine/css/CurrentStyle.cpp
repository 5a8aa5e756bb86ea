/*
 * Serves CurrentStyle's property reads. Each name is mapped to a property id and handed to the
 * style resolver of the element's document; a null element reads as empty and unset.
 */
#include "engine/css/CurrentStyle.h"

#include "engine/css/CssProperties.h"
#include "engine/css/StyleResolver.h"
#include "engine/dom/Document.h"

namespace mirevo::engine {

QString CurrentStyle::getPropertyValue(QStringView name) const
{
    if (!m_element)
        return {};
    return m_element->ownerDocument()->styleResolver().currentValue(m_element, CssProperties::idOf(name));
}

bool CurrentStyle::hasAttribute(QStringView name) const
{
    if (!m_element)
        return false;
    return m_element->ownerDocument()->styleResolver().isSet(m_element, CssProperties::idOf(name));
}

} // namespace mirevo::engine
