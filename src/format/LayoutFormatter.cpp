#include "format/LayoutFormatter.h"

#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "format/CssValueText.h"
#include "format/FormatCommandTable.h"

namespace mirevo {

using engine::Adjacency;
using engine::Element;
using engine::MarkupPointer;
using engine::StyleRule;
using engine::StyleSheet;

LayoutFormatter::LayoutFormatter() = default;

LayoutFormatter::LayoutFormatter(quint64 classNameSeed) : m_names(classNameSeed) {}

LayoutFormatter::~LayoutFormatter() = default;

void LayoutFormatter::SetDocuments(const FormatDocuments &docs, const QList<StyleSheet *> &marginSheets)
{
    m_docs = docs;
    // Drops the kept range and span, so the font preview's repeat path can't reuse pointers into
    // the previous document.
    LastTextCommand.Code.clear();
    LastTextCommand.ClassName.clear();
    LastTextCommand.RangeStart.reset();
    LastTextCommand.RangeEnd.reset();
    HighlightedCells.clear();
    // Cleared before seeding, so names used by an earlier document don't count as taken.
    m_names.Clear();
    m_names.SeedFromSheet(docs.layoutSheet);
    for (StyleSheet *s : marginSheets)
        m_names.SeedFromSheet(s);
    // Also refreshes TemplateSheet through SetStylePage, which leaves it null when there is no
    // style page.
    SetStylePage(docs.stylePage);
}

void LayoutFormatter::SetStylePage(engine::Document *stylePage)
{
    m_docs.stylePage = stylePage;
    RefreshTemplateSheet();
}

void LayoutFormatter::check(bool ok, const char *what)
{
    // Test seam counting down: with m_failAt at 2, the first checked call passes and the second
    // fails even when ok is true. At 0 it stays off.
    if (m_failAt > 0 && --m_failAt == 0)
        ok = false;
    if (!ok)
        throw FormatError(QStringLiteral("The layout could not be formatted: the engine failed to %1.")
                              .arg(QLatin1String(what)));
}

void LayoutFormatter::setSelection(const MarkupPointer &start, const MarkupPointer &end)
{
    engine::MarkupServices &ms = m_docs.layout->markupServices();
    // A view's setter takes precedence. The document's anchor and caret move only when none is
    // set.
    if (SetSelection) {
        SetSelection(start, end);
        return;
    }
    ms.selectionAnchor().moveToPointer(start);
    ms.caret().moveToPointer(end);
}

StyleRule *LayoutFormatter::FindStyleRule(const QString &selector) const
{
    return m_docs.layoutSheet ? m_docs.layoutSheet->lastRuleWithSelector(selector) : nullptr;
}

StyleRule *LayoutFormatter::FindStylePageRule(const QString &className)
{
    // Refreshes first, so the lookup follows the style page's current templatesheet element.
    // Selectors match here without regard to case, unlike in FindStyleRule.
    RefreshTemplateSheet();
    return TemplateSheet ? TemplateSheet->lastRuleWithSelector(className, Qt::CaseInsensitive) : nullptr;
}

void LayoutFormatter::RefreshTemplateSheet()
{
    // The sheet is the one of the element with id templatesheet. A missing page, element or sheet
    // leaves TemplateSheet null.
    Element *e = m_docs.stylePage ? m_docs.stylePage->getElementById(u"templatesheet") : nullptr;
    TemplateSheet = e ? e->sheet() : nullptr;
}

StyleSheet *LayoutFormatter::qwdefaultsSheet() const
{
    Element *e = m_docs.layout ? m_docs.layout->getElementById(u"qwdefaults") : nullptr;
    return e ? e->sheet() : nullptr;
}

void LayoutFormatter::LoadStylePageFromDocument()
{
    RefreshTemplateSheet();
    StyleSheet *defaults = qwdefaultsSheet();
    if (!TemplateSheet || !defaults)
        return;
    // The last rule of a selector is the one whose text ends up copied.
    for (StyleRule *target : TemplateSheet->rules())
        if (StyleRule *source = defaults->lastRuleWithSelector(target->selectorText()))
            if (source->cssText() != target->cssText())
                target->setCssText(source->cssText());
}

void LayoutFormatter::SaveStylePageToDocument()
{
    RefreshTemplateSheet();
    StyleSheet *defaults = qwdefaultsSheet();
    if (!TemplateSheet || !defaults)
        return;
    // The reverse of LoadStylePageFromDocument: each qwdefaults rule takes the text of the
    // template sheet's last rule with the same selector. Rules found in only one sheet are left
    // alone.
    for (StyleRule *target : defaults->rules())
        if (StyleRule *source = TemplateSheet->lastRuleWithSelector(target->selectorText()))
            if (source->cssText() != target->cssText())
                target->setCssText(source->cssText());
}

StyleRule *LayoutFormatter::GiveClass(Element *element)
{
    const QString name = MakeUniqueClassName();
    // The new rule starts with the declaration text "color:". A missing layout sheet or a negative
    // addRule result throws before the element is renamed.
    check(m_docs.layoutSheet && m_docs.layoutSheet->addRule(u'.' + name, QStringLiteral("color:")) >= 0,
          "add a style rule");
    element->setClassName(name);
    // Looks the rule up again by selector, because addRule's result is only checked for being
    // non-negative.
    return FindStyleRule(u'.' + name);
}

StyleRule *LayoutFormatter::FindElementClassRule(const QString &id)
{
    Element *selected = CurrentFormat.SelectedElement.get();
    if (!selected)
        return nullptr;
    // When several descendants carry the id, the class rule of the last one wins.
    StyleRule *rule = nullptr;
    bool found = false;
    for (Element *e : selected->all())
        if (e->id() == id) {
            rule = FindStyleRule(u'.' + e->className());
            found = true;
        }
    // A match whose class has no rule falls through, and a new span is created as well.
    if (found && rule)
        return rule;
    engine::MarkupServices &ms = m_docs.layout->markupServices();
    MarkupPointer at(m_docs.layout);
    // The new span goes just inside the start of the selected element. It is empty, since its
    // start and end are the same pointer.
    check(at.moveAdjacentToElement(selected, Adjacency::AfterBegin), "place a pointer");
    const QString name = MakeUniqueClassName();
    check(m_docs.layoutSheet && m_docs.layoutSheet->addRule(u'.' + name, QStringLiteral("color:")) >= 0,
          "add a style rule");
    // The span gets the fresh class and the requested id, so a later call with the same id finds
    // it through the loop above.
    Element *span = ms.createElement(QStringLiteral("SPAN"), QStringLiteral("class=") + name + QStringLiteral(" id=") + id);
    check(span != nullptr, "create a span");
    check(ms.insertElement(span, at, at), "insert a span");
    return FindStyleRule(u'.' + span->className());
}

void LayoutFormatter::RemoveMarkerElement(const QString &id)
{
    Element *selected = CurrentFormat.SelectedElement.get();
    if (!selected)
        return;
    // Removes only the first descendant with the id. When there is none, nothing happens.
    for (Element *e : selected->all())
        if (e->id() == id) {
            check(m_docs.layout->markupServices().removeElement(e), "remove an element");
            return;
        }
}

QString LayoutFormatter::CheckCommandValues() const
{
    const ttrvstylerec &r = CurrentFormat;
    const QString &code = r.CommandCode;
    // Returns an empty string for a value that CssColor accepts, and the user message otherwise.
    auto colour = [](const QString &value) -> QString {
        if (CssColor(value))
            return {};
        return QStringLiteral("\"%1\" is not a colour: a colour is six hexadecimal digits (RRGGBB) or "
                              "\"transparent\".")
            .arg(value);
    };
    if (code == u"xilsofc")
        return colour(r.ForeColor);
    if (code == u"xobgcolor")
        return colour(r.BackColor);
    // For xobgalpha, the background colour is checked only when an alpha style is set and a colour
    // is given.
    if (code == u"xobgalpha" && r.AlphaStyle != 0 && !r.BackColor.isEmpty())
        return colour(r.BackColor);
    if (code == u"xollistbulletcolor")
        return colour(r.BulletColor);
    // Border colour codes carry the side as their fourth character: for xobtcolor, 't' is index 2
    // of "lrtba", so BorderColors[2] is checked.
    if (code.startsWith(u"xob") && code.size() > 4 && code.endsWith(u"color")) {
        const int side = QStringLiteral("lrtba").indexOf(code.at(3));
        if (side >= 0)
            return colour(r.BorderColors[size_t(side)]);
    }
    // Border style values must be non-empty and consist only of letters and hyphens: "dashed"
    // passes and "1px" is refused.
    if (code.startsWith(u"xob") && code.endsWith(u"style")) {
        const int side = QStringLiteral("lrtba").indexOf(code.at(3));
        if (side >= 0) {
            const QString &v = r.BorderStyles[size_t(side)];
            bool ok = !v.isEmpty();
            for (QChar c : v)
                ok &= c.isLetter() || c == u'-';
            if (!ok)
                return QStringLiteral("\"%1\" is not a border style.").arg(v);
        }
    }
    return {};
}

QString LayoutFormatter::ApplyFormatCommand()
{
    ttrvstylerec &r = CurrentFormat;
    // Checked before any branch, so a refused command throws with the document untouched.
    const QString refused = CheckCommandValues();
    if (!refused.isEmpty())
        throw FormatError(refused);
    // Style-page mode returns no undo caption. Block, picture and table commands share their
    // applier with the layout path.
    if (r.StylePageMode) {
        switch (r.CommandKind) {
        case KindText:
            ApplyStylePageTextFormat();
            break;
        case KindBlock:
            ApplyBlockLayout();
            break;
        case KindList:
            ApplyStylePageListLayout();
            break;
        case KindPicture:
            ApplyPictureLayout();
            break;
        case KindTable:
            ApplyTableLayout();
            break;
        default:
            break;
        }
        return {};
    }
    // Only text and block commands fan out to several targets. Other kinds with a
    // several-selection take the single-target switch below.
    if (r.SelectionKind == SelectionSeveral && (r.CommandKind == KindText || r.CommandKind == KindBlock)) {
        ApplyToSeveralTargets();
        return FormatUndoCaption(r.CommandKind);
    }
    switch (r.CommandKind) {
    case KindText:
        ApplyTextFormat(r.CommandCode, r.ApplyFlag);
        break;
    case KindBlock:
        ApplyBlockLayout();
        break;
    case KindList:
        ApplyListLayout();
        break;
    case KindPicture:
        ApplyPictureLayout();
        break;
    case KindTable:
        ApplyTableLayout();
        break;
    default:
        // An unknown kind changes nothing and gets no caption.
        return {};
    }
    return FormatUndoCaption(r.CommandKind);
}

void LayoutFormatter::ApplyToSeveralTargets()
{
    ttrvstylerec &r = CurrentFormat;
    const bool text = r.CommandKind == KindText;
    // Puts the caller's SelectedElement back when the function leaves, including when an applier
    // throws.
    struct Restore {
        ttrvstylerec &r;
        engine::ElementHandle kept;
        ~Restore() { r.SelectedElement = kept; }
    } restore{r, r.SelectedElement};
    // The cell holding the caret is formatted first, with the current selection rather than one
    // spanning the cell.
    if (r.CellElement) {
        r.SelectedElement = r.CellElement;
        if (text)
            ApplyTextFormat(r.CommandCode, r.ApplyFlag);
        else
            ApplyBlockLayout();
    }
    // The list may not change while it is worked through.
    const QList<hicell> cells = HighlightedCells;
    for (const hicell &h : cells) {
        Element *cell = h.Cell.get();
        // Cells whose handle no longer yields an element are skipped.
        if (!cell)
            continue;
        r.SelectedElement = cell;
        if (text) {
            // For text commands, the selection is set to the cell's whole content, from just after
            // its start tag to just before its end tag.
            MarkupPointer a(m_docs.layout), b(m_docs.layout);
            check(a.moveAdjacentToElement(cell, Adjacency::AfterBegin)
                      && b.moveAdjacentToElement(cell, Adjacency::BeforeEnd),
                  "place a pointer");
            setSelection(a, b);
            ApplyTextFormat(r.CommandCode, r.ApplyFlag);
        } else {
            ApplyBlockLayout();
        }
    }
}

// Splits the text into declarations, then rewrites each declaration whose name before the first
// colon equals the property.
QString ReplaceCssValue(const QString &cssText, const QString &property, const QString &value)
{
    // Declarations end at semicolons outside quotes and parentheses.
    QStringList declarations;
    QChar quote;
    int depth = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i < cssText.size(); ++i) {
        const QChar c = cssText.at(i);
        // A backslash skips the next character, so an escaped quote or semicolon does not count.
        if (c == u'\\') {
            ++i;
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // An unbalanced closing parenthesis never pushes the depth below zero.
            depth = qMax(0, depth - 1);
        } else if (c == u';' && depth == 0) {
            declarations.append(cssText.mid(from, i - from));
            from = i + 1;
        }
    }
    // A trailing part of only whitespace is dropped, so text ending in ';' gives no empty
    // declaration.
    if (!QStringView(cssText).mid(from).trimmed().isEmpty())
        declarations.append(cssText.mid(from));

    QString out;
    for (const QString &d : declarations) {
        const QString trimmed = d.trimmed();
        const qsizetype colon = trimmed.indexOf(u':');
        // The match is case-sensitive: with property "color" and value "blue", "color: red"
        // becomes "color:blue" (the text up to the colon is kept, then the new value follows), but
        // "COLOR: red" stays as it is.
        if (colon >= 0 && QStringView(trimmed).left(colon).trimmed() == property)
            out += trimmed.left(colon + 1) + value;
        else
            out += d;
        // Every declaration, including the last, is closed with a semicolon. Unmatched
        // declarations keep their original whitespace.
        out += u';';
    }
    return out;
}

} // namespace mirevo
