/*
 * Turns the styles of a layout selection into the fields of the current-format record, in the
 * units of the palettes. Read goes through readText, readBlock and readLayer, then readList (or
 * readPicture and readTable when readList finds no list), then readSeveral. Each of these
 * overwrites SelectionKind when it applies, so the last one that matches decides the kind. Values
 * come from the element's written current style through lengthIn: keywords map to fixed numbers,
 * written lengths are converted, and otherwise the engine's used pixel value is taken. Fields with
 * nothing readable keep their earlier value.
 */
#include "format/selection/SelectionReader.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/CurrentStyle.h"
#include "engine/css/StyleRule.h"
#include "engine/dom/Element.h"
#include "format/LayoutFormatter.h"
#include "format/selection/SelectionValues.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <optional>

namespace mirevo {

using engine::Element;

namespace {

enum class Unit { Points, Pixels, Centimetres };

// Pixels per unit, at 96 pixels per inch.
double pxPer(const QString &unit)
{
    // Unknown units such as "em" or "%" give 0, which lengthIn treats as unreadable, so the used
    // value decides.
    if (unit == u"px")
        return 1;
    if (unit == u"pt")
        return 96.0 / 72.0;
    if (unit == u"pc")
        return 16;
    if (unit == u"in")
        return 96;
    if (unit == u"cm")
        return 96 / 2.54;
    if (unit == u"mm")
        return 96 / 25.4;
    return 0;
}

double fromPx(double px, Unit unit)
{
    switch (unit) {
    case Unit::Points:
        // 96 px becomes 72 pt, and about 37.8 px becomes 1 cm.
        return px * 72.0 / 96.0;
    case Unit::Centimetres:
        return px * 2.54 / 96.0;
    case Unit::Pixels:
        break;
    }
    return px;
}

double pxPerUnit(Unit unit)
{
    switch (unit) {
    case Unit::Points:
        return 96.0 / 72.0;
    case Unit::Centimetres:
        return 96 / 2.54;
    case Unit::Pixels:
        break;
    }
    return 1;
}

using Used = std::function<std::optional<double>(const engine::ComputedStyle &)>;

struct Keyword {
    const char *name;
    double value;
};

// A written length in the field's unit; keywords as given; else the used
// value when `used` knows it.
std::optional<double> lengthIn(Element *e, const QString &written, Unit unit, std::initializer_list<Keyword> keywords,
                               const Used &used = {})
{
    // Keywords come first; a number with a unit is converted, and a bare number is taken as
    // already in the field's unit. Example in points: "16px" gives 16 × 1 / (4/3) = 12, and "12pt"
    // stays 12. "50%" fails the pattern and falls back on `used`.
    const QString v = written.trimmed().toLower();
    for (const Keyword &k : keywords)
        if (v == QLatin1String(k.name))
            return k.value;
    static const QRegularExpression length(QStringLiteral(R"(^([-+]?(?:\d+\.?\d*|\.\d+))\s*([a-z]*)$)"));
    if (const QRegularExpressionMatch m = length.match(v); m.hasMatch()) {
        const double n = m.captured(1).toDouble();
        const QString u = m.captured(2);
        if (u.isEmpty())
            return n;
        if (const double per = pxPer(u); per > 0)
            return n * per / pxPerUnit(unit);
    }
    if (used && e)
        if (std::optional<double> px = used(e->computedStyle()))
            return fromPx(*px, unit);
    return std::nullopt;
}

Used fixedLength(engine::CssLength engine::ComputedStyle::*field)
{
    return [field](const engine::ComputedStyle &s) -> std::optional<double> {
        const engine::CssLength &l = s.*field;
        // Lengths that are not fixed give nothing, so the field keeps its value rather than taking
        // 0.
        if (l.isFixed())
            return l.value;
        return std::nullopt;
    };
}

Used fixedSide(engine::CssLength (engine::ComputedStyle::*field)[4], int side)
{
    return [field, side](const engine::ComputedStyle &s) -> std::optional<double> {
        const engine::CssLength &l = (s.*field)[side];
        if (l.isFixed())
            return l.value;
        return std::nullopt;
    };
}

template <class T> void setRounded(T &field, std::optional<double> v)
{
    // Rounded to the nearest whole number; when v is empty the field keeps its earlier value.
    if (v)
        field = T(std::lround(*v));
}

void setColour(QString &field, const QString &written)
{
    // A colour ColorToHex cannot read leaves the field as it was.
    if (std::optional<QString> hex = ColorToHex(written))
        field = *hex;
}

bool isTag(const Element *e, QLatin1StringView lower) { return e && e->hasTagName(lower); }

Element *firstElementInside(Element *e)
{
    const engine::ElementList all = e ? e->all() : engine::ElementList();
    return all.isEmpty() ? nullptr : all.first();
}

Element *firstTableInside(Element *e)
{
    const engine::ElementList tables = e ? e->getElementsByTagName(u"table") : engine::ElementList();
    return tables.isEmpty() ? nullptr : tables.first();
}

// Covers are found by the id the appliers' makers give them and by class.
bool isCover(const Element *e, const char *name)
{
    if (!e)
        return false;
    const QString n = QString::fromLatin1(name);
    // The id must match exactly, but the class only without regard to case and only as the whole
    // className, so "listcover x" is no cover.
    return e->id() == n || e->className().compare(n, Qt::CaseInsensitive) == 0;
}

} // namespace

void SelectionReader::Read(const QString &rangeText, Element *rangeParent)
{
    ttrvstylerec &r = m_f.CurrentFormat;
    const bool stylePage = r.StylePageMode;
    const bool hasText = !stylePage && !rangeText.isEmpty();
    // With no text, no cover and no selected block outside the style page, the record is left
    // unchanged.
    if (!stylePage && !hasText && !r.CoverElement.get() && !r.SelectedElement.get())
        return;
    Element *e = stylePage ? r.SelectedElement.get() : rangeParent;
    r.SelectionKind = SelectionText;
    readText(e);

    Element *selected = r.SelectedElement.get();
    if (!selected)
        return;
    Element *b = nullptr;
    if (hasText)
        b = r.CellElement.get();
    // The block format comes from the clicked cell when there is text, else the first highlighted
    // cell, else the selected block.
    if (!b && !m_f.HighlightedCells.isEmpty())
        b = m_f.HighlightedCells.first().Cell.get();
    if (!b)
        b = selected;
    r.SelectionKind = SelectionBlock;
    readBlock(b);
    readLayer(b);
    // A list is read in place of a picture or table; readSeveral runs in every case and may
    // override the kind.
    if (!readList()) {
        readPicture();
        readTable();
    }
    readSeveral(hasText);
}

void SelectionReader::ReadCaret(Element *caretParent)
{
    if (m_f.CurrentFormat.StylePageMode || !caretParent)
        return;
    m_f.CurrentFormat.SelectionKind = SelectionText;
    readText(caretParent);
}

void SelectionReader::readText(Element *e)
{
    if (!e)
        return;
    ttrvstylerec &r = m_f.CurrentFormat;
    engine::CurrentStyle cs = e->currentStyle();
    // One quoted family ("DejaVu Sans", as the font command writes it)
    // reads as its name, so that the font list finds it.
    QString family = cs[u"fontFamily"].trimmed();
    // Stripped only when both ends hold the same quote and none is inside: "'A', 'B'" keeps its
    // quotes, because the middle holds another quote.
    if (family.size() >= 2 && (family.front() == u'"' || family.front() == u'\'') && family.back() == family.front()
        && !family.mid(1, family.size() - 2).contains(family.front()))
        family = family.mid(1, family.size() - 2);
    r.FontName = family;
    setRounded(r.FontSize, lengthIn(e, cs[u"fontSize"], Unit::Points, {},
                                    [](const engine::ComputedStyle &s) { return std::optional<double>(s.fontSize); }));
    // Numbers above 400 are bold; keywords ("bold", "bolder") through the
    // engine's used weight.
    bool numeric = false;
    const int weight = cs[u"fontWeight"].trimmed().toInt(&numeric);
    // Exactly 400 is not bold; "700" is read as a number, while "bold" fails toInt and uses the
    // computed weight.
    r.Bold = (numeric ? weight : e->computedStyle().fontWeight) > 400;
    r.Italic = cs[u"fontStyle"] == u"italic";
    const QString decoration = cs[u"textDecoration"];
    r.Underline = decoration.contains(u"underline");
    r.Strikeout = decoration.contains(u"line-through");
    r.Overline = decoration.contains(u"overline");
    const QString vertical = cs[u"verticalAlign"];
    r.Subscript = vertical.contains(u"sub");
    // Plain substring tests: "sub" and "super" each mark their own flag.
    r.Superscript = vertical.contains(u"super");
    setColour(r.ForeColor, cs[u"color"]);
}

void SelectionReader::readBlock(Element *b)
{
    ttrvstylerec &r = m_f.CurrentFormat;
    engine::CurrentStyle cs = b->currentStyle();
    using S = engine::ComputedStyle;
    r.TextAlign = cs[u"textAlign"];
    r.WritingMode = cs[u"writingMode"];
    r.VerticalAlign = cs[u"verticalAlign"];
    setRounded(r.LetterSpacing, lengthIn(b, cs[u"letterSpacing"], Unit::Points, {{"normal", 0}},
                                         [](const S &s) { return std::optional<double>(s.letterSpacing); }));
    setRounded(r.WordSpacing, lengthIn(b, cs[u"wordSpacing"], Unit::Points, {{"normal", 0}},
                                       [](const S &s) { return std::optional<double>(s.wordSpacing); }));
    // The keyword "normal" reads as 11 here; letter and word spacing read "normal" as 0.
    setRounded(r.LineSpacing, lengthIn(b, cs[u"lineHeight"], Unit::Points, {{"normal", 11}},
                                       [](const S &s) { return std::optional<double>(s.lineHeightPx()); }));
    setRounded(r.SpaceBefore, lengthIn(b, cs[u"marginTop"], Unit::Points, {{"auto", 14}}, fixedSide(&S::margin, 0)));
    setRounded(r.SpaceAfter, lengthIn(b, cs[u"marginBottom"], Unit::Points, {{"auto", 14}}, fixedSide(&S::margin, 2)));
    // Item space and list indent start as copies of the block's values; readList overwrites them
    // for lists.
    r.ItemSpace = r.SpaceAfter;
    setRounded(r.LeftIndent, lengthIn(b, cs[u"marginLeft"], Unit::Points, {{"auto", 0}}, fixedSide(&S::margin, 3)));
    setRounded(r.RightIndent, lengthIn(b, cs[u"marginRight"], Unit::Points, {{"auto", 0}}, fixedSide(&S::margin, 1)));
    setRounded(r.FirstLineIndent, lengthIn(b, cs[u"textIndent"], Unit::Points, {}, fixedLength(&S::textIndent)));
    r.ListIndent = r.FirstLineIndent;
    r.Position = cs[u"position"];
    const double autoValue = AutoValue;
    // Box values are kept in cm as doubles, not rounded; "auto" gives AutoValue.
    if (auto v = lengthIn(b, cs[u"top"], Unit::Centimetres, {{"auto", autoValue}}, fixedLength(&S::top)))
        r.BoxTop = *v;
    if (auto v = lengthIn(b, cs[u"left"], Unit::Centimetres, {{"auto", autoValue}}, fixedLength(&S::left)))
        r.BoxLeft = *v;
    if (auto v = lengthIn(b, cs[u"width"], Unit::Centimetres, {{"auto", autoValue}}, fixedLength(&S::width)))
        r.BoxWidth = *v;
    if (auto v = lengthIn(b, cs[u"height"], Unit::Centimetres, {{"auto", autoValue}}, fixedLength(&S::height)))
        r.BoxHeight = *v;
    {
        const QString z = cs[u"zIndex"].trimmed();
        bool ok = false;
        const int n = z.toInt(&ok);
        // "auto" gives AutoValue, an integer its number, and anything else leaves ZOrder
        // unchanged.
        if (z == u"auto")
            r.ZOrder = AutoValue;
        else if (ok)
            r.ZOrder = n;
    }
    r.FloatSide = cs[u"styleFloat"];
    r.ClearSide = cs[u"clear"];

    static const char *const sides[] = {"Left", "Right", "Top", "Bottom"};
    for (int side = 0; side < 4; ++side) {
        const QString name = QString::fromLatin1(sides[side]);
        setColour(r.BorderColors[side], cs[QStringLiteral("border%1Color").arg(name)]);
        r.BorderStyles[side] = cs[QStringLiteral("border%1Style").arg(name)];
        // Engine edges: 0 top, 1 right, 2 bottom, 3 left.
        const int edge = side == SideLeft ? 3 : side == SideRight ? 1 : side == SideTop ? 0 : 2;
        setRounded(r.BorderWidths[side],
                   lengthIn(b, cs[QStringLiteral("border%1Width").arg(name)], Unit::Pixels,
                            {{"medium", autoValue}},
                            [edge](const S &s) { return std::optional<double>(s.border[edge].width); }));
        setRounded(r.Paddings[side], lengthIn(b, cs[QStringLiteral("padding%1").arg(name)], Unit::Pixels,
                                              {{"auto", autoValue}}, fixedSide(&S::padding, edge)));
    }
    setColour(r.BorderColors[SideAll], cs[u"borderColor"]);
    r.BorderStyles[SideAll] = cs[u"borderStyle"];
    // One value per side ("1px 2px") is no single width: Auto.
    const QString allWidth = cs[u"borderWidth"].trimmed();
    // The shorthand has no used-value fallback, so an unreadable single width leaves the field as
    // it was.
    if (allWidth.contains(u"medium") || allWidth.contains(u' '))
        r.BorderWidths[SideAll] = AutoValue;
    else
        setRounded(r.BorderWidths[SideAll], lengthIn(b, allWidth, Unit::Pixels, {}));
    const QString allPadding = cs[u"padding"].trimmed();
    if (allPadding.contains(u' '))
        r.Paddings[SideAll] = AutoValue;
    else
        r.Paddings[SideAll] = int(std::lround(lengthIn(b, allPadding, Unit::Pixels, {{"auto", autoValue}})
                                                  .value_or(autoValue)));
    setColour(r.BackColor, cs[u"backgroundColor"]);
    r.BackPicture = BackgroundPictureName(cs[u"backgroundImage"]);
    static const char *const repeats[] = {"no-repeat", "repeat", "repeat-x", "repeat-y"};
    for (int i = 0; i < 4; ++i)
        if (cs[u"backgroundRepeat"] == QLatin1String(repeats[i]))
            r.BackRepeat = i;
}

void SelectionReader::readLayer(Element *b)
{
    ttrvstylerec &r = m_f.CurrentFormat;
    if (b->currentStyle()[u"bgfx"].isEmpty()) {
        // Without "bgfx" on the block, the alpha fields are reset to no layer at full opacity.
        r.AlphaStyle = 0;
        r.AlphaStartOpacity = 100;
        r.AlphaFinishOpacity = 100;
        return;
    }
    // The layer's rule is looked up, never made: reading changes nothing.
    engine::StyleRule *layer = nullptr;
    // Every descendant with id "alpha" is checked, and the last one with a rule wins.
    if (Element *selected = r.SelectedElement.get())
        for (Element *d : selected->all())
            if (d->id() == u"alpha")
                if (engine::StyleRule *found = m_f.FindStyleRule(QLatin1Char('.') + d->className()))
                    layer = found;
    if (!layer)
        return;
    const QString filter = layer->style()->getPropertyValue(u"filter");
    bool ok = false;
    const int style = FilterParamValue(filter, QStringLiteral("style")).toInt(&ok);
    // Stored as the filter's style plus one, so 0 remains "no layer": style 2 reads as 3, and a
    // missing style as 1.
    r.AlphaStyle = (ok ? style : 0) + 1;
    const int start = FilterParamValue(filter, QStringLiteral("opacity")).toInt(&ok);
    r.AlphaStartOpacity = ok ? start : 100;
    const int finish = FilterParamValue(filter, QStringLiteral("finishopacity")).toInt(&ok);
    r.AlphaFinishOpacity = ok ? finish : 100;
    const QString colour = layer->style()->getPropertyValue(u"backgroundColor");
    // A layer rule without a background colour reads as transparent.
    if (colour.isEmpty())
        r.BackColor = QStringLiteral("transparent");
    else
        setColour(r.BackColor, colour);
    r.BackPicture = BackgroundPictureName(layer->style()->getPropertyValue(u"backgroundImage"));
    static const char *const repeats[] = {"no-repeat", "repeat", "repeat-x", "repeat-y"};
    const QString repeat = layer->style()->getPropertyValue(u"backgroundRepeat");
    for (int i = 0; i < 4; ++i)
        if (repeat == QLatin1String(repeats[i]))
            r.BackRepeat = i;
}

bool SelectionReader::readList()
{
    ttrvstylerec &r = m_f.CurrentFormat;
    Element *selected = r.SelectedElement.get();
    Element *cover = r.CoverElement.get();
    if (!(selected->hasAttribute(u"listitem") || isCover(selected, "listcover") || isCover(cover, "listcover")))
        return false;
    r.SelectionKind = SelectionList;
    // On the style page, a selected listcover sample becomes the cover, so its first inner element
    // is read as the item.
    if (r.StylePageMode && isCover(selected, "listcover")) {
        r.CoverElement = selected;
        cover = selected;
    }
    Element *item = nullptr;
    Element *c = nullptr;
    if (cover) {
        c = cover;
        item = firstElementInside(cover);
    } else {
        item = selected;
        // Walks up to the nearest listcover or stops at body; without either, c ends null and the
        // list reads as unordered.
        for (c = item; c && !isCover(c, "listcover") && !isTag(c, QLatin1StringView("body")); c = c->parentElement()) {
        }
    }
    r.OrderedList = c && c->hasAttribute(u"olist");
    if (!item)
        return true;
    engine::CurrentStyle cs = item->currentStyle();
    using S = engine::ComputedStyle;
    setRounded(r.ItemSpace, lengthIn(item, cs[u"marginBottom"], Unit::Points, {{"auto", 14}}, fixedSide(&S::margin, 2)));
    // Read from the item, these overwrite the copies readBlock took from the block.
    setRounded(r.ListIndent, lengthIn(item, cs[u"textIndent"], Unit::Points, {{"auto", 14}}, fixedLength(&S::textIndent)));
    const QString cls = item->className();
    if (cls.isEmpty()) {
        // An item without a class has no marker rule, so the gap is AutoValue and the bullet takes
        // the text colour.
        r.BulletGap = AutoValue;
        setColour(r.BulletColor, cs[u"color"]);
        return true;
    }
    engine::StyleRule *marker = r.StylePageMode ? m_f.FindStylePageRule(cls)
                                                : m_f.FindStyleRule(QLatin1Char('.') + cls + QStringLiteral(":before"));
    if (!marker)
        return true;
    // The gap is the marker's margin facing the text: the left margin in a right-to-left document,
    // else the right. An empty gap reads as 0.
    const QString gap = marker->style()->getPropertyValue(m_f.Documents().isRtl ? u"marginLeft" : u"marginRight");
    setRounded(r.BulletGap, gap.isEmpty() ? std::optional<double>(0)
                                          : lengthIn(nullptr, gap, Unit::Points, {{"auto", 0}}));
    setColour(r.BulletColor, marker->style()->getPropertyValue(u"color"));
    return true;
}

void SelectionReader::readPicture()
{
    ttrvstylerec &r = m_f.CurrentFormat;
    Element *cover = r.CoverElement.get();
    if (!cover || !(isCover(cover, "imagecover") || isTag(cover, QLatin1StringView("img"))))
        return;
    r.SelectionKind = SelectionPicture;
    Element *p = isTag(cover, QLatin1StringView("img")) ? cover : nullptr;
    // An img cover is the picture itself; otherwise the first img inside the cover is used.
    if (!p)
        for (Element *d : cover->all())
            if (isTag(d, QLatin1StringView("img"))) {
                p = d;
                break;
            }
    engine::StyleRule *rule = p && !p->className().isEmpty() ? m_f.FindStyleRule(QLatin1Char('.') + p->className())
                                                              : nullptr;
    if (!rule) {
        // Without a picture class rule both sizes read as Auto; rotation and filter fields keep
        // their values.
        r.PictureWidth = r.PictureHeight = AutoValue;
        return;
    }
    const double autoValue = AutoValue;
    auto size = [&](const char *property) {
        const QString v = rule->style()->getPropertyValue(QString::fromLatin1(property));
        // A missing width or height is read as "auto", giving AutoValue.
        return lengthIn(nullptr, v.isEmpty() ? QStringLiteral("auto") : v, Unit::Pixels, {{"auto", autoValue}});
    };
    setRounded(r.PictureWidth, size("width"));
    setRounded(r.PictureHeight, size("height"));
    const QString filter = rule->style()->getPropertyValue(u"filter");
    if (filter.isEmpty()) {
        r.Rotation = 0;
        r.PictureTransparency = 0;
        return;
    }
    bool ok = false;
    const double opacity = FilterParamValue(filter, QStringLiteral("opacity")).toDouble(&ok);
    // Rounded, so that a transparency reads back as it was written.
    r.PictureTransparency = 100 - int(std::lround((ok ? opacity : 0) * 100));
    r.Grayscale = FilterParamValue(filter, QStringLiteral("grayscale")) == u"1";
    r.Mirror = FilterParamValue(filter, QStringLiteral("mirror")) == u"1";
    const int rotation = FilterParamValue(filter, QStringLiteral("rotation")).toInt(&ok);
    // Rotation changes only when a number was read.
    if (ok)
        r.Rotation = short(rotation);
}

void SelectionReader::readFirstCell(Element *table, bool roundWidth)
{
    Q_UNUSED(roundWidth); // every width is rounded to a whole number
    ttrvstylerec &r = m_f.CurrentFormat;
    const engine::ElementList cells = table ? table->cells() : engine::ElementList();
    if (cells.isEmpty())
        return;
    // Only the table's first cell is read, whichever cell is selected.
    Element *cell = cells.first();
    engine::CurrentStyle cs = cell->currentStyle();
    const double autoValue = AutoValue;
    using S = engine::ComputedStyle;
    setRounded(r.RowHeight, lengthIn(cell, cs[u"height"], Unit::Pixels, {{"auto", autoValue}}, fixedLength(&S::height)));
    setRounded(r.ColumnWidth, lengthIn(cell, cs[u"width"], Unit::Pixels, {{"auto", autoValue}}, fixedLength(&S::width)));
}

void SelectionReader::readTable()
{
    ttrvstylerec &r = m_f.CurrentFormat;
    Element *cover = r.CoverElement.get();
    Element *selected = r.SelectedElement.get();
    Element *in = nullptr;
    if (isCover(cover, "tablecover"))
        in = cover;
    else if (selected && selected->className().compare(u"tablefxcover", Qt::CaseInsensitive) == 0)
        in = cover ? cover : selected;
    if (!in)
        return;
    r.SelectionKind = SelectionTable;
    readFirstCell(firstTableInside(in), false);
}

void SelectionReader::readSeveral(bool rangeHasText)
{
    ttrvstylerec &r = m_f.CurrentFormat;
    Element *cell = r.CellElement.get();
    // Several cells means a clicked cell with text in the range, or any highlighted cells.
    if (!((cell && rangeHasText) || !m_f.HighlightedCells.isEmpty()))
        return;
    r.SelectionKind = SelectionSeveral;
    Element *table = nullptr;
    if (cell) {
        // cell, row, section, table
        table = cell->parentElement();
        for (int i = 0; table && i < 2; ++i)
            table = table->parentElement();
        // When the third ancestor is no table, the nearest table ancestor of the cell is used
        // instead.
        if (!isTag(table, QLatin1StringView("table")))
            for (table = cell; table && !isTag(table, QLatin1StringView("table")); table = table->parentElement()) {
            }
    } else {
        // With highlighted cells but no clicked cell, the first table inside the selected block
        // gives the cell.
        table = firstTableInside(r.SelectedElement.get());
    }
    readFirstCell(table, true);
}

} // namespace mirevo
