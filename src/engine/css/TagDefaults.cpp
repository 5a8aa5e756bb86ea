/*
 * Builds static per-tag tables of default CSS values and answers lookups against them by an
 * element's local name and a property id. The reported table holds values shown as written, such
 * as display and font weight. The layout tables add margins, padding and borders, and documents in
 * quirks mode use a copy with extra resets for tables. layoutOnly() layers on values that depend
 * on ancestors: nested lists lose their vertical margins, and the side of the list indent follows
 * the nearest dir attribute. presentationalHints() turns legacy attributes into property/value
 * pairs, and table cells also take their border and padding from the enclosing table's attributes.
 */
#include "engine/css/TagDefaults.h"

#include "engine/css/CssParser.h"
#include "engine/css/CssProperties.h"
#include "engine/css/CssValues.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace mirevo::engine::TagDefaults {

namespace {

using Table = QHash<QString, QHash<int, QString>>;

// Parses the declarations once, then merges them into the map of every space-separated tag.
// Shorthands are expanded into longhands first. A later insert for the same tag and property
// replaces the earlier value, so calls made later win. t[tag] creates the tag's entry even when
// the css yields nothing, as with "a" in the layout table.
void add(Table &t, const char *tags, const char *css)
{
    const auto decls = CssParser::parseDeclarations(QString::fromLatin1(css));
    for (const QString &tag : QString::fromLatin1(tags).split(u' ', Qt::SkipEmptyParts)) {
        auto &m = t[tag];
        for (const CssDeclaration &d : decls) {
            if (CssProperties::isShorthand(d.property)) {
                std::vector<std::pair<int, QString>> parts;
                CssProperties::expand(d.property, d.value, parts);
                for (const auto &p : parts)
                    m.insert(p.first, p.second);
            } else {
                m.insert(d.property, d.value);
            }
        }
    }
}

// Built on the first call and never changed afterwards, so pointers into it stay valid for the
// life of the program. A tag listed in several calls collects all of their properties: th ends
// with table-cell, 700, center and middle.
const Table &reportedTable()
{
    static const Table t = [] {
        Table t;
        add(t, "html body p div h1 h2 h3 h4 h5 h6 ul ol dl dt dd blockquote pre center address form fieldset hr "
               "xmp listing plaintext section article header footer nav aside main figure figcaption menu dir "
               "legend optgroup frameset frame iframe",
            "display: block");
        add(t, "li", "display: list-item");
        add(t, "table", "display: table");
        add(t, "tr", "display: table-row");
        add(t, "td th", "display: table-cell");
        add(t, "tbody", "display: table-row-group");
        add(t, "thead", "display: table-header-group");
        add(t, "tfoot", "display: table-footer-group");
        add(t, "col", "display: table-column");
        add(t, "colgroup", "display: table-column-group");
        add(t, "caption", "display: table-caption");
        add(t, "head script style title meta link base noscript template area param noframes datalist",
            "display: none");
        add(t, "img input button select textarea object embed", "display: inline-block");
        add(t, "b strong th", "font-weight: 700");
        add(t, "i em cite var dfn address", "font-style: italic");
        add(t, "u ins", "text-decoration: underline");
        add(t, "s strike del", "text-decoration: line-through");
        add(t, "sub", "vertical-align: sub");
        add(t, "sup", "vertical-align: super");
        add(t, "h1", "font-size: 24pt; font-weight: 700");
        add(t, "h2", "font-size: 18pt; font-weight: 700");
        add(t, "h3", "font-size: 13.5pt; font-weight: 700");
        add(t, "h4", "font-size: 12pt; font-weight: 700");
        add(t, "h5", "font-size: 10pt; font-weight: 700");
        add(t, "h6", "font-size: 7.5pt; font-weight: 700");
        add(t, "center", "text-align: center");
        add(t, "th", "text-align: center");
        add(t, "pre xmp listing plaintext", "white-space: pre; font-family: Courier New");
        add(t, "tt code kbd samp", "font-family: Courier New");
        add(t, "nobr", "white-space: nowrap");
        add(t, "big", "font-size: larger");
        add(t, "small", "font-size: smaller");
        add(t, "ol", "list-style-type: decimal");
        add(t, "td th", "vertical-align: middle");
        add(t, "caption", "text-align: center");
        return t;
    }();
    return t;
}

// Holds values that only feed used values. Shorthands such as margin and border are stored as
// their longhands, through add().
const Table &layoutTable()
{
    static const Table t = [] {
        Table t;
        add(t, "body", "margin: 8px");
        // 1em, as current engines give it. Older engines used 14pt here, but
        // nothing shows the stored documents were laid out with it, and the
        // peer engine the layout is checked against uses 1em.
        add(t, "p", "margin-top: 1em; margin-bottom: 1em");
        add(t, "h1", "margin-top: 0.67em; margin-bottom: 0.67em");
        add(t, "h2", "margin-top: 0.83em; margin-bottom: 0.83em");
        add(t, "h3", "margin-top: 1em; margin-bottom: 1em");
        add(t, "h4", "margin-top: 1.33em; margin-bottom: 1.33em");
        add(t, "h5", "margin-top: 1.67em; margin-bottom: 1.67em");
        add(t, "h6", "margin-top: 2.33em; margin-bottom: 2.33em");
        add(t, "ul ol dl", "margin-top: 1em; margin-bottom: 1em");
        add(t, "blockquote", "margin: 1em 40px");
        add(t, "dd", "margin-left: 40px");
        add(t, "pre xmp listing", "margin-top: 1em; margin-bottom: 1em");
        // fixed-pitch text is set smaller: 13px where the text around is 16px
        add(t, "pre xmp listing plaintext tt code kbd samp", "font-size: 0.8125em");
        add(t, "hr", "margin: 0.5em auto; border: 1px inset #808080");
        add(t, "td th", "padding: 1px");
        // separate is the initial value; said here so that a nested table
        // does not inherit its outer table's collapse
        add(t, "table", "border-spacing: 2px; border-collapse: separate");
        add(t, "sub sup", "font-size: smaller");
        add(t, "a", "");
        add(t, "fieldset", "margin: 0 2px; padding: 0.35em 0.75em 0.625em; border: 2px groove #c0c0c0");
        return t;
    }();
    return t;
}

// Documents without a doctype (every stored document): tables do not
// inherit the text's font, spacing or alignment.
const Table &quirksLayoutTable()
{
    // Starts as a copy of the standard layout table. The extra add() merges into the existing
    // "table" entry, so border-spacing and border-collapse stay alongside the font and text
    // resets.
    static const Table t = [] {
        Table t = layoutTable();
        add(t, "table", "font-size: medium; font-weight: 400; font-style: normal; font-variant: normal; "
                        "white-space: normal; line-height: normal; text-align: start");
        return t;
    }();
    return t;
}

// An element with no owner document gets the standard, non-quirks table.
const Table &layoutTableFor(const Element *e)
{
    const Document *d = e->ownerDocument();
    return d && d->isQuirksMode() ? quirksLayoutTable() : layoutTable();
}

// Returns a pointer into the static table, or nullptr when either the tag or the property is
// absent.
const QString *lookup(const Table &t, const Element *e, int property)
{
    const auto it = t.constFind(e->localName());
    if (it == t.constEnd())
        return nullptr;
    const auto v = it->constFind(property);
    return v == it->constEnd() ? nullptr : &v.value();
}

// Accepts only a leading run of digits and dots. "12abc" gives "12px", "-5" gives an empty string
// (because '-' is not a digit), and an empty or blank value also gives an empty string.
QString pixels(const QString &attr)
{
    // HTML lengths: "210" -> "210px", "50%" kept, garbage after digits dropped.
    const QString t = attr.trimmed();
    qsizetype i = 0;
    while (i < t.size() && (t[i].isDigit() || t[i] == u'.'))
        ++i;
    if (i == 0)
        return {};
    const QString num = t.left(i);
    if (i < t.size() && t[i] == u'%')
        return num + u'%';
    return num + QLatin1String("px");
}

// Starts at the parent and returns the nearest TABLE ancestor, or nullptr when the cell is not
// inside one.
const Element *tableOf(const Element *cell)
{
    for (const Element *e = cell->parentElement(); e; e = e->parentElement())
        if (e->hasTagName(QLatin1StringView("table")))
            return e;
    return nullptr;
}

// Maps a FONT size of 1..7 to points, with a signed value taken relative to 3. "+2" gives 5, which
// is "18pt". "-1" gives 2, which is "10pt". "9" is clamped to 7, which is "36pt". "0" is clamped
// to 1, which is "7.5pt". Text that is not a number gives an empty string.
QString fontSizeOf(const QString &attr)
{
    static const char *sizes[] = {"7.5pt", "10pt", "12pt", "13.5pt", "18pt", "24pt", "36pt"};
    const QString t = attr.trimmed();
    bool ok = false;
    qint64 n = 0; // "+2147483647" must not overflow
    if (t.startsWith(u'+') || t.startsWith(u'-'))
        n = 3 + qint64(t.toInt(&ok));
    else
        n = t.toInt(&ok);
    if (!ok)
        return {};
    n = std::clamp<qint64>(n, 1, 7);
    return QString::fromLatin1(sizes[n - 1]);
}

} // namespace

// nullptr means the engine reports no default for this tag and property.
const QString *reported(const Element *element, int property) { return lookup(reportedTable(), element, property); }

// Returns the tag's whole reported map, for a caller that reads many properties of the same
// element.
const Values *reportedValues(const Element *element)
{
    const Table &t = reportedTable();
    const auto it = t.constFind(element->localName());
    return it == t.constEnd() ? nullptr : &it.value();
}

// Chooses the quirks or standard table from the element's document, the same way layoutOnly()
// does.
const Values *layoutValues(const Element *element)
{
    const Table &t = layoutTableFor(element);
    const auto it = t.constFind(element->localName());
    return it == t.constEnd() ? nullptr : &it.value();
}

static bool isList(const Element *e)
{
    return e->hasTagName(QLatin1StringView("ul")) || e->hasTagName(QLatin1StringView("ol"))
        || e->hasTagName(QLatin1StringView("dir")) || e->hasTagName(QLatin1StringView("menu"));
}

// True only when neither element, nor any ancestor of either, is a list, DL or TABLE, and the
// nearest dir values match after trimming and lowercasing. Two elements that both lack any dir
// count as a match. Each element itself is included in its own walk, because its children's
// ancestor walks start with it.
bool seenAlikeFromBelow(const Element *a, const Element *b)
{
    auto dirOf = [](const Element *e) -> std::optional<QString> {
        for (; e; e = e->parentElement())
            if (const QString *d = e->attributeValue(u"dir"))
                return d->trimmed().toLower();
        return std::nullopt;
    };
    auto read = [](const Element *e) {
        for (; e; e = e->parentElement())
            if (isList(e) || e->hasTagName(QLatin1StringView("dl")) || e->hasTagName(QLatin1StringView("table")))
                return true;
        return false;
    };
    return !read(a) && !read(b) && dirOf(a) == dirOf(b);
}

// Lists and DL are the tags whose margins or padding in layoutOnly() depend on ancestors or on
// dir.
bool hasDynamicLayoutValues(const Element *e)
{
    return isList(e) || e->hasTagName(QLatin1StringView("dl"));
}

// This check runs before the table lookup so that it overrides the 1em margins of a nested UL, OL
// or DL. DIR and MENU also get 0px here, although the table gives them no margins.
const QString *layoutOnly(const Element *element, int property)
{
    // a list inside a list has no margins above and below
    if ((property == CssProperties::MarginTop || property == CssProperties::MarginBottom)
        && hasDynamicLayoutValues(element)) {
        for (const Element *e = element->parentElement(); e; e = e->parentElement())
            if (isList(e) || e->hasTagName(QLatin1StringView("dl"))) {
                static const QString zero = QStringLiteral("0px");
                return &zero;
            }
    }
    // A table value, when present, comes before the computed list padding.
    if (const QString *v = lookup(layoutTableFor(element), element, property))
        return v;
    // Lists indent on the side they start from.
    if (isList(element)) {
        // These function-local statics give stable addresses, so the returned pointers stay valid
        // after the call.
        static const QString indent = QStringLiteral("40px");
        static const QString zero = QStringLiteral("0px");
        if (property == CssProperties::PaddingLeft || property == CssProperties::PaddingRight) {
            // Decided by the element's own dir attribute or the nearest one above.
            bool rtl = false;
            // The walk starts at the element itself, and the first dir attribute found decides,
            // whatever its value is. Any value other than "rtl" counts as left-to-right.
            for (const Element *e = element; e; e = e->parentElement())
                if (const QString *d = e->attributeValue(u"dir")) {
                    rtl = d->trimmed().compare(u"rtl", Qt::CaseInsensitive) == 0;
                    break;
                }
            // With ltr, PaddingLeft gives (false == false), which is the start side, so 40px;
            // PaddingRight gives 0px. With rtl, PaddingRight gives 40px and PaddingLeft gives 0px.
            const bool start = (property == CssProperties::PaddingRight) == rtl;
            return start ? &indent : &zero;
        }
    }
    return nullptr;
}

bool readsAttribute(QStringView name)
{
    // keep in step with presentationalHints(), Selector and BoxTreeBuilder
    static const QSet<QString> names = {
        QStringLiteral("id"), QStringLiteral("class"), QStringLiteral("style"), QStringLiteral("dir"),
        QStringLiteral("lang"), QStringLiteral("align"), QStringLiteral("valign"), QStringLiteral("bgcolor"),
        QStringLiteral("background"), QStringLiteral("text"), QStringLiteral("link"), QStringLiteral("vlink"),
        QStringLiteral("alink"), QStringLiteral("color"), QStringLiteral("face"), QStringLiteral("size"),
        QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("border"), QStringLiteral("cellspacing"),
        QStringLiteral("cellpadding"), QStringLiteral("nowrap"), QStringLiteral("hspace"), QStringLiteral("vspace"),
        QStringLiteral("clear"), QStringLiteral("type"), QStringLiteral("href"), QStringLiteral("hidden"),
        QStringLiteral("colspan"), QStringLiteral("rowspan"), QStringLiteral("span"), QStringLiteral("src"),
        QStringLiteral("start"), QStringLiteral("value")};
    // The name is lowercased before the lookup, so "ALIGN" matches too.
    return names.contains(name.toString().toLower());
}

// Appends to `out` without clearing it, in the order the attributes appear. Names are compared in
// lowercase and values after trimming.
void presentationalHints(const Element *e, std::vector<std::pair<int, QString>> &out)
{
    using namespace CssProperties;
    const std::vector<Attribute> &attrs = e->attributes();
    // Cells are not skipped even with no attributes of their own, because their border and padding
    // come from the enclosing table.
    if (attrs.empty() && !e->hasTagName(QLatin1StringView("td")) && !e->hasTagName(QLatin1StringView("th")))
        return;
    const QString &tag = e->localName();
    const bool isCell = tag == u"td" || tag == u"th";
    for (const Attribute &a : attrs) {
        const QString name = a.name.toLower();
        const QString v = a.value.trimmed();
        if (name == u"dir") {
            const QString d = v.toLower();
            if (d == u"rtl" || d == u"ltr") {
                out.emplace_back(Direction, d);
                out.emplace_back(UnicodeBidi, QStringLiteral("embed"));
            }
        } else if (name == u"align") {
            const QString al = v.toLower();
            // Replaced elements turn left/right into a float and the vertical keywords into
            // vertical-align. Any other value is ignored.
            if (tag == u"img" || tag == u"object" || tag == u"iframe" || tag == u"embed") {
                if (al == u"left" || al == u"right")
                    out.emplace_back(Float, al);
                else if (al == u"top" || al == u"middle" || al == u"bottom" || al == u"baseline")
                    out.emplace_back(VerticalAlign, al == u"middle" ? QStringLiteral("middle") : al);
            } else if (tag == u"table") {
                if (al == u"left" || al == u"right")
                    out.emplace_back(Float, al);
                else if (al == u"center") {
                    out.emplace_back(MarginLeft, QStringLiteral("auto"));
                    out.emplace_back(MarginRight, QStringLiteral("auto"));
                }
            } else if (tag == u"hr") {
                // Only the named side's margin is zeroed, so the other side keeps its auto margin
                // and the rule is pushed to that side.
                if (al == u"left")
                    out.emplace_back(MarginLeft, QStringLiteral("0px"));
                else if (al == u"right")
                    out.emplace_back(MarginRight, QStringLiteral("0px"));
            } else if (al == u"left" || al == u"right" || al == u"center" || al == u"justify") {
                out.emplace_back(TextAlign, al);
            } else if (al == u"middle" || al == u"absmiddle") {
                out.emplace_back(TextAlign, QStringLiteral("center"));
            }
        } else if (name == u"valign") {
            const QString al = v.toLower();
            if (al == u"top" || al == u"middle" || al == u"bottom" || al == u"baseline")
                out.emplace_back(VerticalAlign, al);
        } else if (name == u"bgcolor") {
            // An invalid colour adds nothing. A valid one is written as its #rrggbb name.
            const QColor c = CssValues::parseLegacyColor(v);
            if (c.isValid())
                out.emplace_back(BackgroundColor, c.name());
        } else if (name == u"background" && !v.isEmpty()) {
            out.emplace_back(BackgroundImage, CssValues::urlNotation(v));
        } else if (name == u"text" && tag == u"body") {
            const QColor c = CssValues::parseLegacyColor(v);
            if (c.isValid())
                out.emplace_back(Color, c.name());
        } else if (name == u"color" && (tag == u"font" || tag == u"basefont")) {
            const QColor c = CssValues::parseLegacyColor(v);
            if (c.isValid())
                out.emplace_back(Color, c.name());
        } else if (name == u"face" && (tag == u"font" || tag == u"basefont")) {
            if (!v.isEmpty())
                out.emplace_back(FontFamily, v);
        } else if (name == u"size" && (tag == u"font" || tag == u"basefont")) {
            const QString s = fontSizeOf(v);
            if (!s.isEmpty())
                out.emplace_back(FontSize, s);
        } else if (name == u"width" && tag != u"font" && tag != u"pre") {
            const QString px = pixels(v);
            if (!px.isEmpty())
                out.emplace_back(Width, px);
        } else if (name == u"height" && tag != u"font") {
            const QString px = pixels(v);
            if (!px.isEmpty())
                out.emplace_back(Height, px);
        } else if (name == u"border" && (tag == u"table" || tag == u"img" || tag == u"object")) {
            QString px = pixels(v);
            if (px.isEmpty() || px.endsWith(u'%'))
                px = v.isEmpty() ? QStringLiteral("1px") : QStringLiteral("0px");
            const QString style = tag == u"table" ? QStringLiteral("outset") : QStringLiteral("solid");
            out.emplace_back(Border, px + u' ' + style);
        } else if (name == u"cellspacing" && tag == u"table") {
            const QString px = pixels(v);
            // Percentages are dropped, because border-spacing takes a length only.
            if (!px.isEmpty() && !px.endsWith(u'%'))
                out.emplace_back(BorderSpacing, px);
        } else if (name == u"nowrap" && isCell) {
            out.emplace_back(WhiteSpace, QStringLiteral("nowrap"));
        } else if ((name == u"hspace" || name == u"vspace") && tag == u"img") {
            const QString px = pixels(v);
            if (!px.isEmpty()) {
                if (name == u"hspace") {
                    out.emplace_back(MarginLeft, px);
                    out.emplace_back(MarginRight, px);
                } else {
                    out.emplace_back(MarginTop, px);
                    out.emplace_back(MarginBottom, px);
                }
            }
        } else if (name == u"clear" && tag == u"br") {
            // "all" becomes both. Any other value is passed on lowercased, without a check.
            const QString c = v.toLower();
            out.emplace_back(Clear, c == u"all" ? QStringLiteral("both") : c);
        } else if (name == u"type" && (tag == u"ol" || tag == u"ul" || tag == u"li")) {
            static const QHash<QString, QString> types = {
                {QStringLiteral("1"), QStringLiteral("decimal")},     {QStringLiteral("a"), QStringLiteral("lower-alpha")},
                {QStringLiteral("A"), QStringLiteral("upper-alpha")}, {QStringLiteral("i"), QStringLiteral("lower-roman")},
                {QStringLiteral("I"), QStringLiteral("upper-roman")}, {QStringLiteral("disc"), QStringLiteral("disc")},
                {QStringLiteral("circle"), QStringLiteral("circle")}, {QStringLiteral("square"), QStringLiteral("square")}};
            // The value is not lowercased here, because "a" and "A" (and "i" and "I") select
            // different list styles.
            const auto it = types.constFind(v);
            if (it != types.constEnd())
                out.emplace_back(ListStyleType, it.value());
        } else if (name == u"href" && tag == u"a") {
            // Any A with an href, even an empty one, gets blue underlined text.
            out.emplace_back(Color, QStringLiteral("#0000ff"));
            out.emplace_back(TextDecoration, QStringLiteral("underline"));
        } else if (name == u"hidden") {
            out.emplace_back(Display, QStringLiteral("none"));
        }
    }
    if (isCell) {
        if (const Element *t = tableOf(e)) {
            // The table's border attribute puts a 1px inset border on each cell when it is empty
            // or when it parses to a non-zero length. "0", or text that does not parse, gives no
            // cell border.
            if (const QString *b = t->attributeValue(u"border")) {
                const QString px = pixels(*b);
                if (b->trimmed().isEmpty() || (!px.isEmpty() && px != u"0px"))
                    out.emplace_back(Border, QStringLiteral("1px inset"));
            }
            if (const QString *p = t->attributeValue(u"cellpadding")) {
                const QString px = pixels(*p);
                // cellpadding becomes padding on every side of the cell. Percentages are ignored.
                if (!px.isEmpty() && !px.endsWith(u'%'))
                    out.emplace_back(Padding, px);
            }
        }
    }
}

} // namespace mirevo::engine::TagDefaults
