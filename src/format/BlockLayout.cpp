// Block commands: alignment, spacing, position and size, borders and
// background of one element, written into the element's StyleRule.

#include "format/LayoutFormatter.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/CssValues.h"
#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/layout/RenderedDocument.h"
#include "format/CssValueText.h"
#include "services/LocalPictureRegistry.h"

#include <QDir>
#include <QUrl>

namespace mirevo {

using engine::Element;
using engine::StyleRule;

namespace {

// The text every background layer is reset to. It covers its containing block from its top-left
// corner and sits behind the content with z-index -1.
const QString kLayerDeclarations =
    QStringLiteral("position: absolute;width: 100%;height: 100%;display:block;top: 0%;left: 0%;z-index: -1;)");

// AutoValue marks a size with no number and becomes autoText. Example: 2.5 with "cm" gives
// CssNumber(2.5) followed by "cm", and AutoValue gives "auto".
QString autoOr(double value, const QString &unit, const QString &autoText = QStringLiteral("auto"))
{
    return value == AutoValue ? autoText : CssNumber(value) + unit;
}

// Whole-number form of the same rule; callers supply their own text for the auto case, such as
// "medium" or "0".
QString autoOr(int value, const QString &unit, const QString &autoText = QStringLiteral("auto"))
{
    return value == AutoValue ? autoText : QString::number(value) + unit;
}

// The side a border code names by its fourth letter; -1 for none.
int sideOf(const QString &code)
{
    // Example: "xobtwidth" has 't' as its fourth letter, index 2 (Top). An 'a' gives 4, whose
    // empty side name addresses every side at once. A code of three characters or fewer gives -1.
    return code.size() > 3 ? int(QStringLiteral("lrtba").indexOf(code.at(3))) : -1;
}

// Engine names of a side's property: prefix + side + suffix ("borderLeftStyle").
QString sideProperty(const char *prefix, int side, const char *suffix)
{
    // Indexed by sideOf's result, so this order must match "lrtba". Side 4 yields "borderStyle" or
    // "padding".
    static const char *const sides[] = {"Left", "Right", "Top", "Bottom", ""};
    return QLatin1String(prefix) + QLatin1String(sides[side]) + QLatin1String(suffix);
}

// Appends the position as the declaration text's last word; an earlier
// position goes first, so toggling does not pile declarations up.
void appendPosition(StyleRule *rule, const char *position)
{
    rule->style()->removeProperty(u"position");
    rule->setCssText(rule->cssText() + QStringLiteral(";position:%1;").arg(QLatin1String(position)));
}

// Copies image, colour and repeat, empty values included. An empty repeat clears the target's
// repeat unless keepRepeatWhenNone is set.
void copyBackground(StyleRule *from, StyleRule *to, bool keepRepeatWhenNone = false)
{
    to->style()->setProperty(u"backgroundImage", from->style()->getPropertyValue(u"backgroundImage"));
    to->style()->setProperty(u"backgroundColor", from->style()->getPropertyValue(u"backgroundColor"));
    const QString repeat = from->style()->getPropertyValue(u"backgroundRepeat");
    if (!repeat.isEmpty() || !keepRepeatWhenNone)
        to->style()->setProperty(u"backgroundRepeat", repeat);
}

} // namespace

// BackPicture as a url() value. A local file becomes a file: address the
// view can show and the save embeds; nothing of the name is dropped.
QString LayoutFormatter::pictureUrl()
{
    QString address = CurrentFormat.BackPicture.trimmed();
    // A value already in url() notation is unwrapped first, so the return is not wrapped twice.
    if (address.startsWith(u"url(", Qt::CaseInsensitive))
        address = engine::CssValues::urlOf(address);
    QString localPath;
    // file: addresses become local paths. A plain absolute path counts as local only when it has
    // no scheme separator.
    if (address.startsWith(u"file:", Qt::CaseInsensitive))
        localPath = QUrl(address).toLocalFile();
    else if (QDir::isAbsolutePath(address) && !address.contains(QLatin1String("://")))
        localPath = address;
    if (!localPath.isEmpty()) {
        RegisterLocalPicture(localPath);
        // Percent-encoded, apostrophes too: the address needs no CSS escape
        // and reads back as the same file.
        address = QUrl::fromLocalFile(localPath).toString(QUrl::FullyEncoded).replace(u'\'', QLatin1String("%27"));
    }
    return engine::CssValues::urlNotation(address);
}

void LayoutFormatter::applyBackground(StyleRule *rule, StyleRule *layer)
{
    ttrvstylerec &r = CurrentFormat;
    // When the element has a layer, colour and picture go to the layer rather than the element, so
    // they stay under its alpha filter.
    StyleRule *target = layer ? layer : rule;
    const QString &code = r.CommandCode;
    if (code == u"xobgcolor") {
        // A colour CssColor cannot read is set as an empty value.
        target->style()->setProperty(u"backgroundColor", CssColor(r.BackColor).value_or(QString()));
    } else if (code == u"xobgpic") {
        static const char *const repeats[] = {"no-repeat", "repeat", "repeat-x", "repeat-y"};
        if (!r.BackPicture.isEmpty()) {
            target->style()->setProperty(u"backgroundImage", pictureUrl());
            // BackRepeat 0 to 3 picks the repeat by index; any other value leaves the current
            // repeat as it is.
            if (r.BackRepeat >= 0 && r.BackRepeat <= 3)
                target->style()->setProperty(u"backgroundRepeat", QLatin1String(repeats[r.BackRepeat]));
        } else {
            // An empty picture clears both the image and the repeat.
            target->style()->setProperty(u"backgroundImage", QString());
            target->style()->setProperty(u"backgroundRepeat", QString());
        }
    }
}

void LayoutFormatter::applyAlphaLayer(StyleRule *rule, StyleRule *&layer)
{
    ttrvstylerec &r = CurrentFormat;
    // A null layer fails the check. The reset below drops everything in the layer, so its earlier
    // image, colour and repeat are saved first and restored wherever the current format gives
    // none.
    layer = FindElementClassRule(QStringLiteral("alpha"));
    check(layer != nullptr, "make a background layer");
    // Kept across the new text: a second application keeps what the first
    // moved to the layer.
    const QString layerImage = layer->style()->getPropertyValue(u"backgroundImage");
    const QString layerColor = layer->style()->getPropertyValue(u"backgroundColor");
    const QString layerRepeat = layer->style()->getPropertyValue(u"backgroundRepeat");
    layer->setCssText(kLayerDeclarations);
    // The filter takes AlphaStyle minus one, then the start and finish opacities. Example:
    // AlphaStyle 2 with 80 and 20 gives style=1,opacity=80,finishopacity=20.
    layer->style()->setProperty(u"filter", QStringLiteral("progid:DXImageTransform.Microsoft.Alpha(style=%1,opacity=%2,"
                                                          "finishopacity=%3)")
                                               .arg(r.AlphaStyle - 1)
                                               .arg(r.AlphaStartOpacity)
                                               .arg(r.AlphaFinishOpacity));
    // A picture moves from the element to the layer, taking the element's repeat when it has one;
    // the element's own image and repeat are then cleared.
    if (!r.BackPicture.isEmpty() && r.BackPicture != u"none") {
        layer->style()->setProperty(u"backgroundImage", pictureUrl());
        // The element's repeat goes with its picture; once moved, the
        // layer keeps the one it has.
        const QString repeat = rule->style()->getPropertyValue(u"backgroundRepeat");
        layer->style()->setProperty(u"backgroundRepeat", repeat.isEmpty() ? layerRepeat : repeat);
        rule->style()->setProperty(u"backgroundImage", QString());
        rule->style()->setProperty(u"backgroundRepeat", QString());
    } else {
        layer->style()->setProperty(u"backgroundImage", layerImage);
        layer->style()->setProperty(u"backgroundRepeat", layerRepeat);
    }
    // A real colour also moves to the layer, and the element turns transparent so the layer shows
    // through. An empty colour or "transparent" keeps the layer's saved colour.
    if (!r.BackColor.isEmpty() && r.BackColor.compare(u"transparent", Qt::CaseInsensitive) != 0) {
        layer->style()->setProperty(u"backgroundColor", CssColor(r.BackColor).value_or(QString()));
        rule->style()->setProperty(u"backgroundColor", QStringLiteral("transparent"));
    } else {
        layer->style()->setProperty(u"backgroundColor", layerColor);
    }
    // Marks the element's style as carrying a layer; takeBackLayer removes the mark.
    rule->style()->setAttribute(u"bgfx", QStringLiteral("1"));
}

// Undoes the layer. Its background, empty parts included, returns to the element, the alpha marker
// element is removed, and the caller's layer pointer is cleared so it is not used again.
void LayoutFormatter::takeBackLayer(StyleRule *rule, StyleRule *&layer)
{
    copyBackground(layer, rule);
    RemoveMarkerElement(QStringLiteral("alpha"));
    rule->style()->removeAttribute(u"bgfx");
    layer = nullptr;
}

// Dispatches on CommandCode: each group of codes writes one kind of declaration and returns, and
// only the position and background codes reach the end, where an existing layer is looked up. With
// no selected element or no layout nothing changes. The rule is the style-page rule or the
// ".class" rule, and an element without a class is given one first.
void LayoutFormatter::ApplyBlockLayout()
{
    ttrvstylerec &r = CurrentFormat;
    Element *element = r.SelectedElement.get();
    if (!element || !m_docs.layout)
        return;
    // 1., 2.
    if (element->className().isEmpty())
        GiveClass(element);
    StyleRule *rule = r.StylePageMode ? FindStylePageRule(element->className())
                                      : FindStyleRule(u'.' + element->className());
    if (!rule)
        return;
    engine::CssStyleDeclaration *style = rule->style();
    const QString &code = r.CommandCode;

    // Horizontal alignment.
    static const QStringList aligns = {QStringLiteral("xoaleft"), QStringLiteral("xoacenter"),
                                       QStringLiteral("xoaright"), QStringLiteral("xoajust")};
    if (const qsizetype a = aligns.indexOf(code); a >= 0) {
        // A tablecover element is aligned through the margins of its first child table: left gives
        // 0 and auto, right gives auto and 0, and center and justify both give auto on each side.
        if (element->id() == u"tablecover") {
            // The table is placed inside its cover by its own margins.
            Element *table = element->firstElementChild();
            if (!table)
                return;
            if (table->className().isEmpty())
                GiveClass(table);
            StyleRule *tableRule = FindStyleRule(u'.' + table->className());
            if (!tableRule)
                return;
            const bool left = a == 0, right = a == 2;
            tableRule->style()->setProperty(u"marginLeft", left ? QStringLiteral("0") : QStringLiteral("auto"));
            tableRule->style()->setProperty(u"marginRight", right ? QStringLiteral("0") : QStringLiteral("auto"));
        } else {
            static const char *const values[] = {"left", "center", "right", "justify"};
            // values follows the order of aligns, so the index found there picks the CSS value.
            style->setProperty(u"textAlign", QLatin1String(values[a]));
        }
        return;
    }

    static const QHash<QString, QString> writingModes = {
        {QStringLiteral("xoalrtb"), QStringLiteral("lr-tb")},
        {QStringLiteral("xoarltb"), QStringLiteral("rl-tb")},
        {QStringLiteral("xoatbrl"), QStringLiteral("tb-rl")},
        {QStringLiteral("xoabtrl"), QStringLiteral("bt-rl")},
    };
    if (writingModes.contains(code)) {
        style->setProperty(u"writingMode", writingModes.value(code));
        return;
    }
    if (code == u"xoatop" || code == u"xoamid" || code == u"xoabot" || code == u"xoabase") {
        // Middle and bottom also make the element a table cell, where vertical-align places its
        // content; top and the base code clear display. The base code writes "auto".
        const bool cell = code == u"xoamid" || code == u"xoabot";
        style->setProperty(u"verticalAlign", code == u"xoatop"   ? QStringLiteral("top")
                                             : code == u"xoamid" ? QStringLiteral("middle")
                                             : code == u"xoabot" ? QStringLiteral("bottom")
                                                                 : QStringLiteral("auto"));
        style->setProperty(u"display", cell ? QStringLiteral("table-cell") : QString());
        return;
    }
    if (code == u"xoawordspace") {
        // Spacing is written in points; WordSpacing 2 gives "2pt".
        style->setProperty(u"wordSpacing", QStringLiteral("%1pt").arg(r.WordSpacing));
        return;
    }
    if (code == u"xoalinespace") {
        style->setProperty(u"lineHeight", QStringLiteral("%1pt").arg(r.LineSpacing));
        return;
    }
    static const QHash<QString, QString> margins = {
        {QStringLiteral("xoabeforepara"), QStringLiteral("MARGIN-TOP")},
        {QStringLiteral("xoaafterpara"), QStringLiteral("MARGIN-BOTTOM")},
        {QStringLiteral("xoaleftindent"), QStringLiteral("MARGIN-LEFT")},
        {QStringLiteral("xoarightindent"), QStringLiteral("MARGIN-RIGHT")},
    };
    // Margins are written into the rule's text with !important. When that text already holds the
    // upper-case name, ReplaceCssValue swaps its value; otherwise the declaration is appended.
    // Example: SpaceBefore 6 gives MARGIN-TOP:6pt!important.
    if (margins.contains(code)) {
        const QString name = margins.value(code);
        const int value = code == u"xoabeforepara"  ? r.SpaceBefore
                          : code == u"xoaafterpara" ? r.SpaceAfter
                          : code == u"xoaleftindent" ? r.LeftIndent
                                                     : r.RightIndent;
        const QString v = QString::number(value) + QStringLiteral("pt!important");
        const QString text = rule->cssText();
        if (text.contains(name))
            rule->setCssText(ReplaceCssValue(text, name, v));
        else
            rule->setCssText(text + u';' + name + u':' + v);
        return;
    }
    if (code == u"xoafirstline") {
        style->setProperty(u"textIndent", QStringLiteral("%1pt").arg(r.FirstLineIndent));
        return;
    }
    // Box position and size are in centimetres, and AutoValue gives "auto".
    if (code == u"xostop" || code == u"xosleft" || code == u"xosheight" || code == u"xoswidth") {
        const QString cm = QStringLiteral("cm");
        if (code == u"xostop")
            style->setProperty(u"top", autoOr(r.BoxTop, cm));
        else if (code == u"xosleft")
            style->setProperty(u"left", autoOr(r.BoxLeft, cm));
        else if (code == u"xosheight")
            style->setProperty(u"height", autoOr(r.BoxHeight, cm));
        else
            style->setProperty(u"width", autoOr(r.BoxWidth, cm));
        return;
    }
    if (code == u"xoszorder") {
        // z-index has no unit; AutoValue gives "auto".
        style->setProperty(u"zIndex", autoOr(r.ZOrder, QString()));
        return;
    }
    if (code.startsWith(u"xosfl")) {
        // The code after its first five characters is the value itself: "xosflleft" sets
        // styleFloat to left, and the xoscl codes work the same way for clear.
        style->setProperty(u"styleFloat", code.mid(5));
        return;
    }
    if (code.startsWith(u"xoscl")) {
        style->setProperty(u"clear", code.mid(5));
        return;
    }
    // Every remaining xob code is a border or padding command. Its fourth letter picks the side
    // and its ending picks the property; an unknown side or ending changes nothing. Example:
    // "xobtmargin" sets paddingTop from Paddings[2], or "0" when auto.
    if (code.startsWith(u"xob") && code != u"xobgcolor" && code != u"xobgpic" && code != u"xobgalpha") {
        const int side = sideOf(code);
        if (side < 0)
            return;
        if (code.endsWith(u"style"))
            style->setProperty(sideProperty("border", side, "Style"), r.BorderStyles[size_t(side)]);
        else if (code.endsWith(u"width"))
            style->setProperty(sideProperty("border", side, "Width"),
                               autoOr(r.BorderWidths[size_t(side)], QString(), QStringLiteral("medium")));
        else if (code.endsWith(u"color"))
            style->setProperty(sideProperty("border", side, "Color"),
                               CssColor(r.BorderColors[size_t(side)]).value_or(QString()));
        else if (code.endsWith(u"margin"))
            style->setProperty(sideProperty("padding", side, ""),
                               autoOr(r.Paddings[size_t(side)], QString(), QStringLiteral("0")));
        return;
    }

    // Position and background: a layer, when the element has one, is found
    // first.
    StyleRule *layer = nullptr;
    // The layer rule is looked up only when the element's style has bgfx.
    if (style->hasProperty(u"bgfx"))
        layer = FindElementClassRule(QStringLiteral("alpha"));
    if (code == u"xosstatic") {
        // Static position gives the layer's background back to the element and removes the layer;
        // relative keeps it.
        appendPosition(rule, "static");
        if (layer)
            takeBackLayer(rule, layer);
    } else if (code == u"xosrelative") {
        appendPosition(rule, "relative");
    } else if (code == u"xosabsolute") {
        // Without a top of its own the box keeps the place it has now (its
        // margin's top edge, as the box is laid out in the flow), so that
        // it stays where it stands on its page.
        const QString top = style->getPropertyValue(u"top");
        const bool noTop = top.isEmpty() || top.compare(u"auto", Qt::CaseInsensitive) == 0;
        // The page's top is the fallback. When the element belongs to the laid-out document, its
        // offsetTop less a fixed top margin is used instead. Example: offsetTop 150 px with a 10
        // px margin places it at 140 px, written in centimetres with two decimals.
        double placed = m_docs.pageTopPx;
        if (noTop && m_docs.layoutGeometry && element->ownerDocument() == m_docs.layoutGeometry->document()) {
            const engine::CssLength &margin = element->computedStyle().margin[0];
            placed = m_docs.layoutGeometry->offsetTop(element) - (margin.isFixed() ? margin.value : 0);
        }
        // The position is appended before top is set, so both end up in the rule.
        appendPosition(rule, "absolute");
        if (noTop)
            style->setProperty(u"top", QString::number(PixelsToCm(placed), 'f', 2) + QStringLiteral("cm"));
    } else if (code == u"xobgcolor" || code == u"xobgpic") {
        applyBackground(rule, layer);
    } else if (code == u"xobgalpha") {
        // An AlphaStyle of 0 takes an existing layer back; any other value builds the layer or
        // rebuilds it.
        if (r.AlphaStyle != 0)
            applyAlphaLayer(rule, layer);
        else if (layer)
            takeBackLayer(rule, layer);
    }
}

} // namespace mirevo
