// Text formats: spans named by their command code, each with a StyleRule of
// its own, and their removal from a selection.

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
using engine::MarkupContext;
using engine::MarkupPointer;
using engine::PointerGravity;
using engine::StyleRule;

namespace {

Element *commonAncestor(Element *a, Element *b)
{
    for (Element *x = a; x; x = x->parentElement())
        if (x->contains(b))
            return x;
    return nullptr;
}

bool isNamed(const Element *e, const QString &code)
{
    const QString *name = e ? e->attributeValue(u"name") : nullptr;
    return name && *name == code;
}

// A pointer between a tag and a text goes into the text, so that it stays
// with its text when tags are put around either.
void snapIntoText(MarkupPointer &p, bool start)
{
    engine::Node *c = p.container();
    if (!c || c->isText())
        return;
    const QList<engine::Node *> children = c->childNodes();
    const int at = start ? p.offset() : p.offset() - 1;
    if (at >= 0 && at < children.size() && children[at]->isText())
        p.moveTo(children[at], start ? 0 : children[at]->asText()->length());
}

// Sets or clears one keyword of text-decoration, keeping the others.
void setDecoration(engine::CssStyleDeclaration *style, const QString &keyword, bool on)
{
    QStringList words = style->getPropertyValue(u"textDecoration").split(u' ', Qt::SkipEmptyParts);
    words.removeIf([&](const QString &w) {
        return w.compare(keyword, Qt::CaseInsensitive) == 0 || w.compare(u"none", Qt::CaseInsensitive) == 0;
    });
    if (on)
        words.append(keyword);
    style->setProperty(u"textDecoration", words.isEmpty() ? QStringLiteral("none") : words.join(u' '));
}

} // namespace

QString TextFormatDeclaration(const QString &code, const ttrvstylerec &rec)
{
    if (code == u"xilsob")
        return QStringLiteral(";font-weight:bold");
    if (code == u"xilsoi")
        return QStringLiteral(";font-style: italic;");
    if (code == u"xilsou")
        return QStringLiteral(";text-decoration: underline;");
    if (code == u"xilsos")
        return QStringLiteral(";text-decoration: line-through;");
    if (code == u"xilsoo")
        return QStringLiteral(";text-decoration: overline;");
    if (code == u"xilsofc")
        return QStringLiteral(";color: ") + CssColor(rec.ForeColor).value_or(QString());
    if (code == u"xilsofn")
        return QStringLiteral(";font-family: ") + CssFontFamily(rec.FontName);
    if (code == u"xilsofs")
        return QStringLiteral(";font-size: %1pt").arg(rec.FontSize);
    if (code == u"xilsoletspace")
        return QStringLiteral(";letter-spacing: %1pt").arg(rec.LetterSpacing);
    if (code == u"xilsosub")
        return QStringLiteral(";vertical-align: sub");
    if (code == u"xilsosup")
        return QStringLiteral(";vertical-align: super");
    return {};
}

// The repeat path of a font command: the kept span's rule takes the value.
void LayoutFormatter::setTextFormatRule(StyleRule *rule, const QString &code) const
{
    const ttrvstylerec &r = CurrentFormat;
    if (code == u"xilsofn")
        rule->style()->setProperty(u"fontFamily", CssFontFamily(r.FontName));
    else if (code == u"xilsofs")
        rule->style()->setProperty(u"fontSize", QStringLiteral("%1pt").arg(r.FontSize));
    else if (code == u"xilsofc")
        rule->style()->setProperty(u"color", CssColor(r.ForeColor).value_or(QString()));
}

// Takes `span` out and puts a copy of it (same name, class and rule) around
// from..to, the part of its content that keeps the format.
void LayoutFormatter::splitOff(Element *span, const MarkupPointer &from, const MarkupPointer &to)
{
    engine::MarkupServices &ms = m_docs.layout->markupServices();
    MarkupPointer a(from), b(to);
    auto *clone = static_cast<Element *>(span->cloneNode(false));
    check(clone != nullptr, "copy a span");
    check(ms.removeElement(span), "remove a span");
    // A copy around nothing would only leave an empty span behind.
    if (a.isLeftOf(b))
        check(ms.insertElement(clone, a, b), "insert a span");
}

void LayoutFormatter::reconcileSpan(Element *span, const MarkupPointer &start, const MarkupPointer &end)
{
    engine::MarkupServices &ms = m_docs.layout->markupServices();
    MarkupPointer spanStart(m_docs.layout), spanEnd(m_docs.layout);
    check(spanStart.moveAdjacentToElement(span, Adjacency::AfterBegin)
              && spanEnd.moveAdjacentToElement(span, Adjacency::BeforeEnd),
          "place a pointer");
    const int s = spanStart.compare(start);
    const int e = spanEnd.compare(end);
    if (s == 0 && e == 0) {
        check(ms.removeElement(span), "remove a span");
    } else if (s == 0) {
        if (e > 0)
            splitOff(span, end, spanEnd);
        else
            check(ms.removeElement(span), "remove a span");
    } else if (e == 0) {
        if (s <= 0)
            splitOff(span, spanStart, start);
        else
            check(ms.removeElement(span), "remove a span");
    } else if (s > 0 && e > 0) {
        splitOff(span, end, spanEnd);
    } else if (s < 0 && e < 0) {
        splitOff(span, spanStart, start);
    } else if (s > 0 && e < 0) {
        check(ms.removeElement(span), "remove a span");
    }
    // A span that begins before the selection and ends after it stays.
}

void LayoutFormatter::ApplyTextFormat(const QString &code, bool flag)
{
    engine::Document *doc = m_docs.layout;
    if (!doc || !m_docs.layoutSheet)
        return;
    engine::MarkupServices &ms = doc->markupServices();
    if (!ms.caret().isPositioned())
        return;

    // 1. The range of the selection. Its start keeps right of what is
    // inserted there and its end left, so both stay on the text.
    MarkupPointer rangeStart(doc), rangeEnd(doc);
    rangeStart.moveToPointer(ms.selectionAnchor().isPositioned() ? ms.selectionAnchor() : ms.caret());
    rangeEnd.moveToPointer(ms.caret());
    if (rangeStart.isRightOf(rangeEnd))
        std::swap(rangeStart, rangeEnd);
    rangeStart.setGravity(PointerGravity::Right);
    rangeEnd.setGravity(PointerGravity::Left);
    if (!rangeStart.isEqualTo(rangeEnd)) {
        snapIntoText(rangeStart, true);
        snapIntoText(rangeEnd, false);
    }

    // 2. The font preview's repeat: the kept span's rule changes, nothing else.
    tqstylecommand &last = LastTextCommand;
    if (flag && !last.Code.isEmpty() && code == last.Code && last.RangeStart && last.RangeEnd
        && last.RangeStart->document() == doc && last.RangeStart->isEqualTo(rangeStart)
        && last.RangeEnd->isEqualTo(rangeEnd)) {
        // Without the rule (an undo took it) the span is made anew.
        if (StyleRule *rule = FindStyleRule(u'.' + last.ClassName)) {
            setTextFormatRule(rule, code);
            return;
        }
    }

    // 3.
    last.Code.clear();
    MarkupPointer start(rangeStart), end(rangeEnd);

    // 4. Widen over tags that coincide with the ends (never out of BODY).
    Element *body = doc->body();
    for (;;) {
        Element *left = nullptr;
        if (start.left(false, &left) != MarkupContext::ExitScope || !left || left == body || !left->parentElement())
            break;
        start.left(true);
    }
    for (;;) {
        Element *right = nullptr;
        if (end.right(false, &right) != MarkupContext::ExitScope || !right || right == body
            || !right->parentElement())
            break;
        end.right(true);
    }

    // 5. Spans of this code inside the widened selection.
    MarkupPointer walk(start);
    for (bool first = true; first || walk.isLeftOf(end); first = false) {
        Element *scope = walk.currentScope();
        if (isNamed(scope, code) && scope != body)
            reconcileSpan(scope, start, end);
        if (walk.right(true) == MarkupContext::None)
            break;
    }

    if (flag) {
        // 6. A new span with a rule of its own.
        const QString declaration = TextFormatDeclaration(code, CurrentFormat);
        const QString className = MakeUniqueClassName();
        check(m_docs.layoutSheet->addRule(u'.' + className, declaration) >= 0, "add a style rule");
        Element *span = ms.createElement(QStringLiteral("SPAN"),
                                         QStringLiteral(" name=") + code + QStringLiteral(" class=") + className);
        check(span != nullptr, "create a span");
        // Over several blocks the span is copied into each block's run.
        QList<Element *> spans;
        check(ms.insertElement(span, rangeStart, rangeEnd, &spans) && !spans.isEmpty(), "insert a span");
        // The selection is the spans' content; at a caret, what is typed
        // next goes into the empty span.
        rangeStart.moveAdjacentToElement(spans.front(), Adjacency::AfterBegin);
        rangeEnd.moveAdjacentToElement(spans.back(), Adjacency::BeforeEnd);
        if (IsFontCommandCode(code)) {
            last.Code = code;
            last.ClassName = className;
        }
    } else {
        // 7. Ancestors of this code are split around the selection.
        Element *e = commonAncestor(rangeStart.currentScope(), rangeEnd.currentScope());
        while (e && e != body && e->parentElement()) {
            Element *parent = e->parentElement();
            if (isNamed(e, code)) {
                MarkupPointer contentStart(doc), contentEnd(doc);
                check(contentStart.moveAdjacentToElement(e, Adjacency::AfterBegin)
                          && contentEnd.moveAdjacentToElement(e, Adjacency::BeforeEnd),
                      "place a pointer");
                auto *before = static_cast<Element *>(e->cloneNode(false));
                auto *after = static_cast<Element *>(e->cloneNode(false));
                check(before && after, "copy a span");
                check(ms.removeElement(e), "remove a span");
                if (contentStart.isLeftOf(start))
                    check(ms.insertElement(before, contentStart, start), "insert a span");
                if (end.isLeftOf(contentEnd))
                    check(ms.insertElement(after, end, contentEnd), "insert a span");
            }
            e = parent;
        }
    }

    // 8. The selection over the formatted text, kept for the repeat path.
    setSelection(rangeStart, rangeEnd);
    last.RangeStart = std::make_unique<MarkupPointer>(rangeStart);
    last.RangeEnd = std::make_unique<MarkupPointer>(rangeEnd);
}

void LayoutFormatter::ApplyStylePageTextFormat()
{
    ttrvstylerec &r = CurrentFormat;
    if (!r.SelectedElement)
        return;
    StyleRule *rule = FindStylePageRule(r.SelectedElement->className());
    if (!rule)
        return;
    const QString &code = r.CommandCode;
    const bool flag = r.ApplyFlag;
    engine::CssStyleDeclaration *style = rule->style();
    if (code == u"xilsob")
        style->setProperty(u"fontWeight", flag ? QStringLiteral("700") : QStringLiteral("400"));
    else if (code == u"xilsoi")
        style->setProperty(u"fontStyle", flag ? QStringLiteral("italic") : QStringLiteral("normal"));
    else if (code == u"xilsou")
        setDecoration(style, QStringLiteral("underline"), flag);
    else if (code == u"xilsos")
        setDecoration(style, QStringLiteral("line-through"), flag);
    else if (code == u"xilsoo")
        setDecoration(style, QStringLiteral("overline"), flag);
    else if (code == u"xilsofc")
        style->setProperty(u"color", CssColor(r.ForeColor).value_or(QString()));
    else if (code == u"xilsofn")
        style->setProperty(u"fontFamily", CssFontFamily(r.FontName));
    else if (code == u"xilsofs")
        style->setProperty(u"fontSize", QStringLiteral("%1pt").arg(r.FontSize));
    else if (code == u"xilsoletspace")
        style->setProperty(u"letterSpacing", QStringLiteral("%1pt").arg(r.LetterSpacing));
    else if (code == u"xilsosub")
        style->setProperty(u"verticalAlign", flag ? QStringLiteral("sub") : QString());
    else if (code == u"xilsosup")
        style->setProperty(u"verticalAlign", flag ? QStringLiteral("super") : QString());

    const bool repeat = code == LastTextCommand.Code && flag;
    if (!repeat && IsFontCommandCode(code)) {
        LastTextCommand.Code = code;
        LastTextCommand.ClassName = r.SelectedElement->className();
    }
}

} // namespace mirevo
