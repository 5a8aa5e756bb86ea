// List, picture and table commands.

#include "format/LayoutFormatter.h"

#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/layout/RenderedDocument.h"
#include "format/CssValueText.h"

namespace mirevo {

using engine::Element;
using engine::StyleRule;

namespace {

// These are the bullet codes. They style the list item's :before rule, not the item's own rule.
bool isMarkerCode(const QString &code)
{
    return code == u"xollistbulletgap" || code == u"xollistbulletfontsize" || code == u"xollistbulletcolor";
}

// The nearest of e and its ancestors with the id, not above BODY.
Element *climbToId(Element *e, QStringView id)
{
    // The starting element itself is tested first. The climb stops at BODY or at the top, so an
    // element outside the body is never found.
    for (; e && !e->hasTagName(QLatin1StringView("body")); e = e->parentElement())
        if (e->id() == id)
            return e;
    return nullptr;
}

Element *firstTableIn(Element *e)
{
    if (!e)
        return nullptr;
    const engine::ElementList tables = e->getElementsByTagName(u"table");
    // With several tables the first in the list wins. With none, the result is null.
    return tables.isEmpty() ? nullptr : tables.front();
}

} // namespace

void LayoutFormatter::ApplyListLayout()
{
    ttrvstylerec &r = CurrentFormat;
    // A cover from a list selection is used directly. Otherwise the list cover is found by
    // climbing from the selected element to the listcover id.
    Element *cover = r.CoverElement && r.SelectionKind == SelectionList ? r.CoverElement.get()
                                                                        : climbToId(r.SelectedElement.get(), u"listcover");
    if (!cover)
        return;
    const QString &code = r.CommandCode;
    const bool marker = isMarkerCode(code);
    // A transparent bullet colour becomes 000000 before the declaration is built, and it stays so
    // in the record.
    if (code == u"xollistbulletcolor" && r.BulletColor.compare(u"transparent", Qt::CaseInsensitive) == 0)
        r.BulletColor = QStringLiteral("000000");

    // removed names the style property cleared from each rule. declaration is the text placed in
    // front of the rule's css text.
    QString removed, declaration;
    if (code == u"xollistindent") {
        removed = QStringLiteral("textIndent");
        // For example, a ListIndent of 12 gives "TEXT-INDENT:12pt !important;".
        declaration = QStringLiteral("TEXT-INDENT:%1pt !important;").arg(r.ListIndent);
    } else if (code == u"xollistitemspace") {
        removed = QStringLiteral("marginBottom");
        declaration = QStringLiteral("MARGIN-BOTTOM:%1pt !important;").arg(r.ItemSpace);
    } else if (code == u"xollistbulletgap") {
        // In right-to-left documents the gap is on the marker's left, so MARGIN-LEFT is used
        // instead of MARGIN-RIGHT.
        removed = m_docs.isRtl ? QStringLiteral("marginLeft") : QStringLiteral("marginRight");
        declaration = (m_docs.isRtl ? QStringLiteral("MARGIN-LEFT:%1pt !important;")
                                    : QStringLiteral("MARGIN-RIGHT:%1pt !important;"))
                          .arg(r.BulletGap);
    } else if (code == u"xollistbulletfontsize") {
        removed = QStringLiteral("fontSize");
        declaration = QStringLiteral("FONT-SIZE:%1pt !important;").arg(r.BulletSize);
    } else if (code == u"xollistbulletcolor") {
        removed = QStringLiteral("Color");
        declaration = QStringLiteral("COLOR: %1 !important;").arg(CssColor(r.BulletColor).value_or(QString()));
    } else {
        // Any other code leaves the list untouched.
        return;
    }

    // Only P elements with the listitem attribute count as items. Each item gets a class, and so a
    // rule, if it had none.
    for (Element *item : cover->all()) {
        if (!item->hasTagName(QLatin1StringView("p")) || !item->hasAttribute(u"listitem"))
            continue;
        if (item->className().isEmpty())
            GiveClass(item);
        const QString selector = u'.' + item->className();
        StyleRule *target = FindStyleRule(selector);
        if (marker) {
            // Marker codes write to the class's :before rule, which is created with "color:" when
            // missing.
            target = FindStyleRule(selector + QStringLiteral(":before"));
            if (!target) {
                check(m_docs.layoutSheet->addRule(selector + QStringLiteral(":before"), QStringLiteral("color:")) >= 0,
                      "add a style rule");
                target = FindStyleRule(selector + QStringLiteral(":before"));
            }
        }
        if (!target)
            continue;
        // The property is removed first, so the prepended declaration is the only one left for it.
        target->style()->removeAttribute(removed);
        target->setCssText(declaration + target->cssText());
    }
    // The engine restyles the markers with their rules: the list is not
    // rebuilt, so the elements the frame holds stay valid.
    if (marker)
        r.CoverElement = cover;
}

void LayoutFormatter::ApplyStylePageListLayout()
{
    ttrvstylerec &r = CurrentFormat;
    Element *item = nullptr;
    // The selected element is used if it is a list item. Otherwise the cover's first descendant is
    // used.
    if (r.SelectedElement && r.SelectedElement->hasAttribute(u"listitem")) {
        item = r.SelectedElement.get();
    } else if (r.CoverElement) {
        const engine::ElementList inside = r.CoverElement->all();
        item = inside.isEmpty() ? nullptr : inside.front();
    }
    if (!item)
        return;
    // Style-page rules are looked up with the class name as the selector text. A missing marker
    // rule skips only the bullet codes, and a missing item rule stops every code.
    StyleRule *markerRule = FindStylePageRule(item->className() + QStringLiteral(":before"));
    StyleRule *itemRule = FindStylePageRule(item->className());
    if (!itemRule)
        return;
    const QString &code = r.CommandCode;
    // Unlike the layout path, properties are set in place, without !important.
    if (code == u"xollistindent") {
        itemRule->style()->setProperty(u"textIndent", QStringLiteral("%1pt").arg(r.ListIndent));
    } else if (code == u"xollistitemspace") {
        itemRule->style()->setProperty(u"marginBottom", QStringLiteral("%1pt").arg(r.ItemSpace));
    } else if (code == u"xollistbulletgap") {
        if (markerRule)
            markerRule->style()->setProperty(m_docs.isRtl ? u"marginLeft" : u"marginRight",
                                             QStringLiteral("%1pt").arg(r.BulletGap));
    } else if (code == u"xollistbulletfontsize") {
        if (markerRule)
            markerRule->style()->setProperty(u"fontSize", QStringLiteral("%1pt").arg(r.BulletSize));
    } else if (code == u"xollistbulletcolor") {
        if (r.BulletColor.compare(u"transparent", Qt::CaseInsensitive) == 0)
            r.BulletColor = QStringLiteral("000000");
        if (markerRule)
            markerRule->style()->setProperty(u"color", CssColor(r.BulletColor).value_or(QString()));
    }
}

void LayoutFormatter::ApplyPictureLayout()
{
    ttrvstylerec &r = CurrentFormat;
    Element *cover = r.CoverElement.get();
    if (!cover)
        return;
    Element *picture = nullptr;
    // The picture is the cover itself when the cover is an IMG, or the first descendant of an
    // imagecover element when that descendant is an IMG.
    if (cover->hasTagName(QLatin1StringView("img"))) {
        picture = cover;
    } else if (cover->id() == u"imagecover") {
        const engine::ElementList inside = cover->all();
        if (!inside.isEmpty() && inside.front()->hasTagName(QLatin1StringView("img")))
            picture = inside.front();
    }
    if (!picture)
        return;
    if (picture->className().isEmpty())
        GiveClass(picture);
    StyleRule *rule = FindStyleRule(u'.' + picture->className());
    if (!rule)
        return;
    const QString &code = r.CommandCode;
    // AutoValue becomes "auto". Any other number is written bare, for example 120 as "120".
    auto size = [](int v) { return v == AutoValue ? QStringLiteral("auto") : QString::number(v); };
    if (code == u"xopwidth") {
        rule->style()->setProperty(u"width", size(r.PictureWidth));
    } else if (code == u"xopheight") {
        rule->style()->setProperty(u"height", size(r.PictureHeight));
    } else if (code == u"xoptransparency" || code == u"xopgrayscale" || code == u"xopmirror"
               || code == u"xoprotate") {
        rule->style()->setProperty(
            u"filter", QStringLiteral("progid:DXImageTransform.Microsoft.BasicImage(grayscale=%1, xray=0, mirror=%2, "
                                      "invert=0, opacity=%3, rotation=%4)>")
                           .arg(r.Grayscale ? 1 : 0)
                           .arg(r.Mirror ? 1 : 0)
                           .arg(CssNumber((100 - r.PictureTransparency) / 100.0))
                           .arg(r.Rotation));
    }
}

void LayoutFormatter::ApplyTableLayout()
{
    ttrvstylerec &r = CurrentFormat;
    // Runs only for a table selection or a selection of several cells.
    if (r.SelectionKind != SelectionTable && r.SelectionKind != SelectionSeveral)
        return;
    Element *table = nullptr;
    // From a cell, the table is three parents up (row, row group, table). Anything else there is
    // refused by the tag check below.
    if (r.CellElement) {
        Element *row = r.CellElement->parentElement();
        Element *section = row ? row->parentElement() : nullptr;
        table = section ? section->parentElement() : nullptr;
    } else {
        // Without a cell, the first table inside the cover is used, or failing that the first
        // table inside the selected element's parent.
        table = firstTableIn(r.CoverElement ? r.CoverElement.get()
                                            : (r.SelectedElement ? r.SelectedElement->parentElement() : nullptr));
    }
    if (!table || !table->hasTagName(QLatin1StringView("table")))
        return;
    const engine::ElementList rows = table->rows();

    if (r.CommandCode == u"xotablefittobox") {
        Element *cover = climbToId(table->parentElement(), u"tablecover");
        // Fitting needs both the table cover and the rendered geometry. Without either, nothing
        // changes.
        if (!cover || !m_docs.layoutGeometry)
            return;
        // The column count comes from the cols attribute, or from the first row's cells when that
        // attribute gives 0.
        int columns = table->getAttribute(u"cols").toInt();
        if (columns == 0)
            columns = rows.isEmpty() ? 0 : int(rows.front()->cells().size());
        if (columns <= 0)
            return;
        // Never a width below one pixel, however narrow the cover.
        r.ColumnWidth = qMax(1, (m_docs.layoutGeometry->offsetWidth(cover) - 20) / columns);
        // The fitted width is then applied as a column width, and the code stays changed in the
        // record. For example, a 420-pixel cover with 4 columns gives (420 - 20) / 4 = 100.
        r.CommandCode = QStringLiteral("xotablecolwidth");
    }
    auto size = [](int v) { return v == AutoValue ? QStringLiteral("auto") : QString::number(v); };
    if (r.CommandCode == u"xotablerowheight") {
        // Row height is set on the class rule of each row's first cell. Rows without cells are
        // skipped.
        for (Element *row : rows) {
            const engine::ElementList cells = row->cells();
            if (cells.isEmpty())
                continue;
            Element *cell = cells.front();
            if (cell->className().isEmpty())
                GiveClass(cell);
            if (StyleRule *rule = FindStyleRule(u'.' + cell->className()))
                rule->style()->setProperty(u"height", size(r.RowHeight));
        }
    } else if (r.CommandCode == u"xotablecolwidth") {
        if (rows.isEmpty())
            return;
        // Column widths are set on the first row's cells only, each through its own class rule.
        for (Element *cell : rows.front()->cells()) {
            if (cell->className().isEmpty())
                GiveClass(cell);
            if (StyleRule *rule = FindStyleRule(u'.' + cell->className()))
                rule->style()->setProperty(u"width", size(r.ColumnWidth));
        }
    }
}

} // namespace mirevo
