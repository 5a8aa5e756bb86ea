/*
 * Holds a declaration block as a list of CssDeclaration in written order, and answers reads by
 * searching that list from the end, so the last declaration of a property wins. Writes go through
 * setCssText, setProperty and removeProperty. Each captures cssText() before the edit and passes
 * it to changed(), which pushes the new text to the owning element's style attribute or notifies
 * the owning rule's sheet. Names become ids through CssProperties; the names themselves matter
 * only for ids that share UnknownOverflow.
 */
#include "engine/css/CssStyleDeclaration.h"

#include "engine/css/CssParser.h"
#include "engine/css/CssProperties.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Element.h"

namespace mirevo::engine {

namespace {

// A margin-top declaration, for example, is written as "MARGIN-TOP".
QString writtenName(const CssDeclaration &d)
{
    // Known properties in capitals as the engine reports them; unknown
    // ones exactly as written.
    if (CssProperties::isKnown(d.property))
        return CssProperties::cssName(d.property).toUpper();
    return d.name;
}

// The id alone identifies a property, except for the shared overflow id, where the normalised
// names must also match.
bool sameProperty(const CssDeclaration &d, int id, QStringView name)
{
    if (d.property != id)
        return false;
    return id != CssProperties::UnknownOverflow || CssProperties::normalizeName(d.name) == CssProperties::normalizeName(name);
}

bool covers(int shorthand, int longhand)
{
    for (int id : CssProperties::longhandsOf(shorthand))
        if (id == longhand)
            return true;
    return false;
}

} // namespace

QString CssStyleDeclaration::cssText() const
{
    QString out;
    // Two declarations give "COLOR: red; MARGIN-TOP: 0"; importantText is appended right after the
    // value, exactly as stored.
    for (const CssDeclaration &d : m_declarations) {
        if (!out.isEmpty())
            out += QLatin1String("; ");
        out += writtenName(d);
        out += QLatin1String(": ");
        out += d.value;
        out += d.importantText;
    }
    return out;
}

void CssStyleDeclaration::setCssText(const QString &text)
{
    const QString old = cssText();
    // Replaces every declaration at once; changed runs even when the new text reads the same as
    // the old.
    m_declarations = CssParser::parseDeclarations(text);
    changed(old);
}

int CssStyleDeclaration::lastIndexOf(int property, QStringView name) const
{
    // Searching backwards returns the declaration that wins. name matters only for the overflow
    // id, so callers pass an empty view for known ids.
    for (int i = int(m_declarations.size()) - 1; i >= 0; --i) {
        const CssDeclaration &d = m_declarations[size_t(i)];
        if (d.property == property
            && (property != CssProperties::UnknownOverflow
                || CssProperties::normalizeName(d.name) == CssProperties::normalizeName(name)))
            return i;
    }
    return -1;
}

QString CssStyleDeclaration::getPropertyValue(QStringView name) const
{
    const int id = CssProperties::idOf(name);
    if (id == CssProperties::UnknownOverflow) {
        const int i = lastIndexOf(id, name);
        return i < 0 ? QString() : m_declarations[size_t(i)].value;
    }
    // Between an exact declaration and a shorthand covering the longhand, whichever comes later
    // wins: under "margin: 0 auto", reading marginLeft expands the shorthand and yields auto. A
    // covering shorthand that cannot be expanded gives an empty result without looking at earlier
    // declarations.
    for (int i = int(m_declarations.size()) - 1; i >= 0; --i) {
        const CssDeclaration &d = m_declarations[size_t(i)];
        if (d.property == id)
            return d.value;
        if (CssProperties::isLonghand(id) && CssProperties::isShorthand(d.property) && covers(d.property, id)) {
            std::vector<std::pair<int, QString>> parts;
            if (CssProperties::expand(d.property, d.value, parts))
                for (const auto &p : parts)
                    if (p.first == id)
                        return p.second;
            return {};
        }
    }
    // A four-sided shorthand asked for while only its longhands are set.
    if (CssProperties::isShorthand(id)) {
        const std::vector<int> &ids = CssProperties::longhandsOf(id);
        // Only margin, padding, border-width, border-style and border-color have four longhands,
        // and all four sides must be set. Equal values collapse to one, so four 1px sides read as
        // "1px"; otherwise the result is like "1px 2px 1px 2px".
        if (ids.size() == 4) {
            QStringList v;
            for (int side : ids) {
                const int i = lastIndexOf(side, {});
                if (i < 0)
                    return {};
                v.append(m_declarations[size_t(i)].value);
            }
            if (v[0] == v[1] && v[1] == v[2] && v[2] == v[3])
                return v[0];
            return v.join(u' ');
        }
    }
    return {};
}

bool CssStyleDeclaration::hasProperty(QStringView name) const
{
    // A property whose value is empty counts as absent.
    return !getPropertyValue(name).isEmpty();
}

bool CssStyleDeclaration::isImportant(QStringView name) const
{
    // Only a declaration of the property itself is checked, not a covering shorthand.
    const int i = lastIndexOf(CssProperties::idOf(name), name);
    return i >= 0 && m_declarations[size_t(i)].important();
}

void CssStyleDeclaration::setProperty(QStringView name, const QString &value)
{
    QString v = value;
    const QString marker = CssParser::takeImportant(v);
    const bool important = !marker.isEmpty();
    const int id = CssProperties::idOf(name);
    const QString old = cssText();
    v = v.trimmed();
    if (v.isEmpty()) {
        std::erase_if(m_declarations, [id, name](const CssDeclaration &d) { return sameProperty(d, id, name); });
    } else {
        // An existing declaration is updated in place and keeps its position; a new one is added
        // at the end under its CSS name.
        int i = lastIndexOf(id, name);
        if (i >= 0) {
            CssDeclaration &d = m_declarations[size_t(i)];
            d.value = v;
            d.importantText = important ? marker : QString();
            // Earlier duplicates would only confuse readers of the text.
            for (int j = i - 1; j >= 0; --j)
                if (m_declarations[size_t(j)].property == id)
                    m_declarations.erase(m_declarations.begin() + j);
        } else {
            CssDeclaration d;
            d.property = id;
            d.name = CssProperties::cssName(id);
            d.value = v;
            d.importantText = important ? marker : QString();
            m_declarations.push_back(std::move(d));
        }
    }
    // changed() fires only when the written text differs, so setting a value the property already
    // has causes no write-back.
    if (cssText() != old)
        changed(old);
}

void CssStyleDeclaration::setProperty(QStringView name, const QString &value, bool important)
{
    // The marker is added only to non-blank values, so an empty value still removes the property.
    setProperty(name, important && !value.trimmed().isEmpty() ? value + QLatin1String(" !important") : value);
}

QString CssStyleDeclaration::removeProperty(QStringView name)
{
    const int id = CssProperties::idOf(name);
    // Read before erasing. The value may come from a covering shorthand, which this erase leaves
    // in place, since it matches ids exactly.
    const QString value = getPropertyValue(name);
    const QString old = cssText();
    const auto before = m_declarations.size();
    std::erase_if(m_declarations, [id, name](const CssDeclaration &d) { return sameProperty(d, id, name); });
    if (m_declarations.size() != before)
        changed(old);
    return value;
}

void CssStyleDeclaration::changed(const QString &oldText)
{
    // Inline style writes its text into the element's style attribute, or removes the attribute
    // when no declarations remain; m_updating is true during that write. Rule style passes the old
    // text to its sheet instead. With no owner, nothing happens.
    if (m_ownerElement) {
        m_readFromAttribute = false; // the text written back may read otherwise
        m_updating = true;
        const QString text = cssText();
        if (text.isEmpty())
            m_ownerElement->removeAttribute(u"style");
        else
            m_ownerElement->setAttribute(QStringLiteral("style"), text);
        m_updating = false;
    } else if (m_ownerRule && m_ownerRule->m_sheet) {
        m_ownerRule->m_sheet->ruleChanged(m_ownerRule, oldText);
    }
}

} // namespace mirevo::engine
