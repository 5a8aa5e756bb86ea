/*
 * Reads and writes the composer's formatting settings, chosen by short codes, in the document's
 * CSS. Background color and text area width are kept in the body's inline style. Font name, font
 * size, text color and the kept text are kept in a rule for one text direction, "*[dir=rtl]" or
 * "*[dir=ltr]", of the STYLE element found by SheetId. Reading never creates that element or rule;
 * writing creates the element in the head, and the rule, when needed. Small helpers convert
 * between the stored CSS forms and the plain values that callers pass.
 */
#include "docframe/compose/ComposerSheet.h"

#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"

#include <algorithm>

namespace mirevo::ComposerSheet {

namespace {

using engine::Document;
using engine::Element;
using engine::StyleRule;
using engine::StyleSheet;

// The property code 2004 stands for.
constexpr QStringView KeptProperty = u"line-height";

QString selectorFor(bool rtl)
{
    return rtl ? QStringLiteral("*[dir=rtl]") : QStringLiteral("*[dir=ltr]");
}

StyleSheet *composerSheet(Document *doc, bool create)
{
    Element *style = doc->getElementById(QString::fromLatin1(SheetId));
    // An element with this id that is not STYLE counts as no sheet, so a write then appends a new
    // STYLE element.
    if (style && style->tagName().compare(u"STYLE", Qt::CaseInsensitive) != 0)
        style = nullptr;
    if (!style && create) {
        Element *head = doc->head();
        // With no head there is nowhere to put the sheet, so the write is dropped.
        if (!head)
            return nullptr;
        style = doc->createElement(QStringLiteral("style"));
        style->setAttribute(QStringLiteral("id"), QLatin1String(SheetId));
        head->appendChild(style);
    }
    return style ? style->sheet() : nullptr;
}

StyleRule *findRule(StyleSheet *sheet, bool rtl)
{
    if (!sheet)
        return nullptr;
    const QString selector = selectorFor(rtl);
    StyleRule *found = nullptr;
    // The loop runs to the end, so when several rules share the selector, the last one is the one
    // read and written.
    for (StyleRule *r : sheet->rules()) {
        if (r->selectorText() == selector)
            found = r;
    }
    return found;
}

StyleRule *ruleForWrite(Document *doc, bool rtl)
{
    StyleSheet *sheet = composerSheet(doc, true);
    if (!sheet)
        return nullptr;
    if (StyleRule *r = findRule(sheet, rtl))
        return r;
    const int at = sheet->addRule(selectorFor(rtl), QString());
    // A negative index means addRule added nothing, so the caller writes nothing.
    return at >= 0 ? sheet->rule(at) : nullptr;
}

QString stripSuffix(QString value, QStringView suffix)
{
    // Example: " 12 PT " trims to "12 PT", loses "PT" (case is ignored), and trims again to "12".
    value = value.trimmed();
    if (value.endsWith(suffix, Qt::CaseInsensitive))
        value.chop(suffix.size());
    return value.trimmed();
}

QString stripHash(QString value)
{
    value = value.trimmed();
    if (value.startsWith(QLatin1Char('#')))
        value.remove(0, 1);
    return value;
}

// Font families are stored quoted when they hold a blank.
QString unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2
        && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        return value.mid(1, value.size() - 2);
    return value;
}

QString quoteFamily(const QString &name)
{
    const QString n = name.trimmed();
    // Example: Times New Roman is stored with double quotes around it. Arial, an empty name, and a
    // name that already starts with a double quote are returned trimmed but otherwise unchanged.
    if (n.isEmpty() || !n.contains(QLatin1Char(' ')) || n.startsWith(QLatin1Char('"')))
        return n;
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

engine::StyleRule *directionRule(engine::Document *doc, bool rtl)
{
    return doc ? findRule(composerSheet(doc, false), rtl) : nullptr;
}

QString get(engine::Document *doc, bool rtl, short code)
{
    if (!doc)
        return {};
    Element *body = doc->body();
    switch (code) {
    case BackColor: {
        const QString v = body ? stripHash(body->style()->getPropertyValue(u"background-color")) : QString();
        // An unset background reads as "transparent", and an unset text color below reads as
        // "000000".
        return v.isEmpty() ? QStringLiteral("transparent") : v;
    }
    case AreaWidth:
        return body ? stripSuffix(body->style()->getPropertyValue(u"width"), u"%") : QString();
    default:
        break;
    }
    // The rule is looked up without creating anything, so reading a setting never adds a STYLE
    // element.
    StyleRule *rule = directionRule(doc, rtl);
    const engine::CssStyleDeclaration *st = rule ? rule->style() : nullptr;
    switch (code) {
    case FontName:
        return st ? unquote(st->getPropertyValue(u"font-family")) : QString();
    case FontSize:
        return st ? stripSuffix(st->getPropertyValue(u"font-size"), u"pt") : QString();
    case KeptText:
        return st ? st->getPropertyValue(KeptProperty) : QString();
    case TextColor: {
        const QString v = st ? stripHash(st->getPropertyValue(u"color")) : QString();
        return v.isEmpty() ? QStringLiteral("000000") : v;
    }
    default:
        return {};
    }
}

void set(engine::Document *doc, bool rtl, short code, const QString &value)
{
    if (!doc)
        return;
    Element *body = doc->body();
    switch (code) {
    case BackColor:
        // Example: "#ff0000" and "ff0000" are both written as "#ff0000"; a blank value writes an
        // empty string.
        if (body)
            body->style()->setProperty(u"background-color",
                                       value.trimmed().isEmpty() ? QString() : QLatin1Char('#') + stripHash(value));
        return;
    case AreaWidth: {
        bool ok = false;
        const int width = value.trimmed().toInt(&ok);
        // A value that is not an integer leaves width and padding unchanged.
        if (!body || !ok)
            return;
        // Clamped so that the side padding is never negative.
        const int w = std::clamp(width, 20, 98);
        // Example: 75 gives (98-75)/2 = 11% padding on each side; 120 is clamped to 98 with 0%,
        // and 5 is clamped to 20 with 39%.
        const QString pad = QString::number((98 - w) / 2) + QLatin1Char('%');
        body->style()->setProperty(u"width", QString::number(w) + QLatin1Char('%'));
        body->style()->setProperty(u"padding-left", pad);
        body->style()->setProperty(u"padding-right", pad);
        return;
    }
    default:
        break;
    }
    StyleRule *rule = ruleForWrite(doc, rtl);
    if (!rule)
        return;
    engine::CssStyleDeclaration *st = rule->style();
    switch (code) {
    case FontName:
        st->setProperty(u"font-family", quoteFamily(value));
        break;
    case FontSize:
        // Example: "12" is written as "12pt", the form that get strips back to "12".
        st->setProperty(u"font-size", value.trimmed().isEmpty() ? QString() : value.trimmed() + QStringLiteral("pt"));
        break;
    case KeptText:
        st->setProperty(KeptProperty, value);
        break;
    case TextColor:
        st->setProperty(u"color", value.trimmed().isEmpty() ? QString() : QLatin1Char('#') + stripHash(value));
        break;
    default:
        break;
    }
}

} // namespace mirevo::ComposerSheet
