/*
 * Implements an element's attributes, class list, markup, text, styles and table helpers on top of
 * the Document that owns it. Attributes sit in a vector in insertion order and are found by a
 * case-insensitive linear search. Every set or remove goes through attributeChanged, which updates
 * the class cache and the document's class index, reparses the inline style object, marks styles
 * stale and sends one AttributeChanged record. The markup setters parse a fragment in the fitting
 * context and swap nodes inside one CompoundChange. innerText walks the subtree without recursion,
 * and the table helpers derive rows and cells from the children on each call.
 */
#include "engine/dom/Element.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/CssParser.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/CurrentStyle.h"
#include "engine/css/StyleResolver.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/dom/HtmlSerializer.h"
#include "engine/dom/HtmlTags.h"

#include <utility>

namespace mirevo::engine {

Element::Element(Document *document, const QString &localName)
    : Node(document, NodeType::Element), m_localName(localName)
{
}

Element::~Element() = default;

// The local name, upper-cased anew on each call.
QString Element::tagName() const { return m_localName.toUpper(); }

int Element::attributeIndex(QStringView name) const
{
    // Linear search where the first match wins and names compare in any case; the index is the
    // attribute's place in insertion order.
    for (size_t i = 0; i < m_attributes.size(); ++i)
        if (m_attributes[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool Element::hasAttribute(QStringView name) const { return attributeIndex(name) >= 0; }

QString Element::getAttribute(QStringView name) const
{
    // A missing attribute gives a null string; hasAttribute or attributeValue tell it apart from
    // an empty value.
    const int i = attributeIndex(name);
    return i < 0 ? QString() : m_attributes[size_t(i)].value;
}

const QString *Element::attributeValue(QStringView name) const
{
    // The pointer goes stale once an attribute is added or removed, since the vector may move its
    // items.
    const int i = attributeIndex(name);
    return i < 0 ? nullptr : &m_attributes[size_t(i)].value;
}

static bool validAttributeName(const QString &name)
{
    // Refuses empty names and names holding whitespace, quotes, '<', '>', '/', '=' or control
    // characters: "data-x" passes, "a b" does not.
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (c.isSpace() || c == u'"' || c == u'\'' || c == u'>' || c == u'<' || c == u'/' || c == u'='
            || c.unicode() < 0x20)
            return false;
    return true;
}

void Element::setAttribute(const QString &name, const QString &value)
{
    // A name that would not write back as one attribute is refused.
    if (!validAttributeName(name))
        return;
    // An existing attribute keeps its stored spelling and place: setting "CLASS" on one written
    // "class" changes only the value.
    const int i = attributeIndex(name);
    if (i >= 0) {
        // Setting the same value changes nothing and reports nothing.
        if (m_attributes[size_t(i)].value == value)
            return;
        // The old value is copied before it is overwritten, so the record can carry it.
        const QString old = m_attributes[size_t(i)].value;
        m_attributes[size_t(i)].value = value;
        attributeChanged(m_attributes[size_t(i)].name, &old, i);
    } else {
        // A new attribute goes last, and its record has no old value.
        m_attributes.push_back({name, value});
        attributeChanged(name, nullptr, int(m_attributes.size()) - 1);
    }
}

bool Element::removeAttribute(QStringView name)
{
    const int i = attributeIndex(name);
    if (i < 0)
        return false;
    // Copied before the erase, so the record can carry the name, the old value and the place it
    // had.
    const Attribute old = m_attributes[size_t(i)];
    m_attributes.erase(m_attributes.begin() + i);
    attributeChanged(old.name, &old.value, i);
    return true;
}

// Runs after every attribute change; the class bookkeeping comes first, so the style work after it
// sees the new classes.
void Element::attributeChanged(const QString &name, const QString *oldValue, int index)
{
    if (name.compare(u"class", Qt::CaseInsensitive) == 0) {
        // the classes as they were, when known, let the document's class
        // index follow this element alone
        const bool known = m_classesValid;
        // The cache is emptied and marked invalid, so the next lowerClasses call splits the new
        // value; the old list is passed on only when it had been computed.
        const QStringList old = std::exchange(m_lowerClasses, {});
        m_classesValid = false;
        ownerDocument()->classAttributeChanged(this, known ? &old : nullptr);
    }
    // Once the inline style object exists, it is reparsed from the attribute, unless the change
    // was written by that object itself.
    if (name.compare(u"style", Qt::CaseInsensitive) == 0 && m_inlineStyle && !m_inlineStyle->m_updating) {
        m_inlineStyle->m_declarations = CssParser::parseDeclarations(getAttribute(u"style"));
        m_inlineStyle->m_readFromAttribute = true;
    }
    StyleResolver &resolver = ownerDocument()->styleResolver();
    // an attribute only attr() reads (a list item's marker) changes the
    // element's generated text and nothing else
    const bool generatedOnly = resolver.readOnlyByGeneratedContent(name);
    // In that case only the generated content is dropped, and the element's styles stay.
    if (generatedOnly) {
        resolver.forgetGeneratedContent(this);
    } else if (name.compare(u"style", Qt::CaseInsensitive) == 0) {
        // a margin or height set inline leaves the content's styles alone
        if (!resolver.restyleAlone(this))
            invalidateStyle();
    } else {
        invalidateStyle();
        // rules joining siblings ("h1.x + p") match the elements after it anew
        int followers = resolver.siblingReach().followers;
        for (Element *s = nextElementSibling(); s && followers != 0; s = s->nextElementSibling(), --followers)
            s->invalidateStyle();
    }
    MutationRecord r{MutationRecord::AttributeChanged};
    r.generatedContentOnly = generatedOnly;
    r.element = this;
    r.node = this;
    r.name = name;
    r.attributeIndex = index;
    // oldValue is set only when the attribute existed before, so a new attribute reports none.
    if (oldValue) {
        r.oldValue = *oldValue;
        r.hadOldValue = true;
    }
    ownerDocument()->notify(r);
}

// Clears the style stamp of this element and of every element under it; a zero stamp marks an
// element unstyled, the state childListChanged checks for.
void Element::invalidateStyle()
{
    for (Node *n = this; n; n = n->nextInPreOrder(this))
        if (n->isElement())
            static_cast<Element *>(n)->m_styleStamp = 0;
}

void Element::setClassName(const QString &name) { setAttribute(QStringLiteral("class"), name); }

// The value is split once and cached until attributeChanged clears the flag: it is lower-cased,
// cut at space, tab, CR, LF and FF, and repeats are dropped keeping the first, e.g. "Big
// big\tRed" gives big, red.
const QStringList &Element::lowerClasses() const
{
    if (!m_classesValid) {
        m_lowerClasses.clear();
        const QString *value = attributeValue(u"class");
        if (value && !value->isEmpty()) {
            const QString lower = value->toLower();
            const auto blank = [](QChar c) {
                return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
            };
            for (qsizetype i = 0, n = lower.size(); i < n;) {
                while (i < n && blank(lower[i]))
                    ++i;
                const qsizetype from = i;
                while (i < n && !blank(lower[i]))
                    ++i;
                // A run of blanks yields no empty class.
                if (i > from)
                    m_lowerClasses.append(lower.mid(from, i - from));
            }
            m_lowerClasses.removeDuplicates();
        }
        m_classesValid = true;
    }
    return m_lowerClasses;
}

bool Element::hasClass(QStringView name) const
{
    // Lower-casing the name makes the test case-insensitive, since the cached classes are lower
    // case.
    const QString lower = name.toString().toLower();
    return lowerClasses().contains(lower);
}

ElementList Element::children() const
{
    ElementList out;
    for (Node *c = firstChild(); c; c = c->nextSibling())
        if (c->isElement())
            out.append(static_cast<Element *>(c));
    return out;
}

Element *Element::firstElementChild() const
{
    for (Node *c = firstChild(); c; c = c->nextSibling())
        if (c->isElement())
            return static_cast<Element *>(c);
    return nullptr;
}

Element *Element::nextElementSibling() const
{
    for (Node *c = nextSibling(); c; c = c->nextSibling())
        if (c->isElement())
            return static_cast<Element *>(c);
    return nullptr;
}

Element *Element::previousElementSibling() const
{
    for (Node *c = previousSibling(); c; c = c->previousSibling())
        if (c->isElement())
            return static_cast<Element *>(c);
    return nullptr;
}

ElementList Element::all() const { return getElementsByTagName(u"*"); }

ElementList Element::getElementsByTagName(QStringView tag) const
{
    ElementList out;
    const bool any = tag == u"*";
    const QString lower = tag.toString().toLower();
    // Lists descendants only, in pre-order, never the element itself; the tag is lower-cased,
    // while local names are compared as stored.
    for (Node *n = firstChild(); n; n = n->nextInPreOrder(this))
        if (n->isElement() && (any || static_cast<Element *>(n)->m_localName == lower))
            out.append(static_cast<Element *>(n));
    return out;
}

Element *Element::closest(QLatin1StringView lowerTag)
{
    // Starts at this element itself; lowerTag is compared exactly, so it must already be lower
    // case.
    for (Element *e = this; e; e = e->parentElement())
        if (e->m_localName == lowerTag)
            return e;
    return nullptr;
}

bool Element::isVoidElement() const { return HtmlSerializer::isVoidTag(m_localName); }

// ---- markup -------------------------------------------------------------

QString Element::innerHTML() const
{
    QString out;
    HtmlSerializer::appendChildren(this, out);
    return out;
}

QString Element::outerHTML() const
{
    QString out;
    HtmlSerializer::appendNode(this, out);
    return out;
}

bool Element::setInnerHTML(const QString &html)
{
    // Void elements hold no content, so they refuse.
    if (isVoidElement())
        return false;
    Document *doc = ownerDocument();
    // Parsed in this element's own context before the compound change opens, so a TR or TBODY
    // context shapes the result.
    const NodeList nodes = doc->parseFragment(html, m_localName);
    Document::CompoundChange compound(doc);
    // Old children are taken out and stay allocated, detached; then the parsed nodes go in, and
    // all of it is reported as one compound change.
    while (Node *c = firstChild())
        removeChild(c);
    for (Node *n : nodes)
        appendChild(n);
    return true;
}

bool Element::setOuterHTML(const QString &html)
{
    Element *parent = parentElement();
    // Without a parent there is nowhere to put the new nodes.
    if (!parent)
        return false;
    // Parsed in the parent's context, since the nodes will sit beside this one.
    const NodeList nodes = ownerDocument()->parseFragment(html, parent->m_localName);
    Document::CompoundChange compound(ownerDocument());
    // The new nodes go in before this element, in order, and then it is removed; an empty string
    // just removes it.
    for (Node *n : nodes)
        parent->insertBefore(n, this);
    parent->removeChild(this);
    return true;
}

static bool isBlockForText(const QString &t)
{
    // Block-level for text purposes means HtmlTags' blocks plus TR, BODY and HTML, each giving a
    // line break on entry and on exit.
    return HtmlTags::isBlock(t) || t == u"tr" || t == u"body" || t == u"html";
}

static bool isHiddenForText(const QString &t)
{
    // These elements add nothing to innerText, content included.
    return t == u"script" || t == u"style" || t == u"head" || t == u"title" || t == u"noscript"
        || t == u"template" || t == u"meta" || t == u"link";
}

QString Element::innerText() const
{
    // When asked of a hidden or raw-text element itself, the text comes back as stored rather than
    // as rendered.
    if (isHiddenForText(m_localName) || HtmlSerializer::isRawTextTag(m_localName))
        return textContent();
    QString out;
    // Ends a line: trailing spaces go, and CRLF is added unless at the start or right after a
    // newline, so blocks in a row give one break, e.g. "<p>a</p><p>b</p>" gives "a\r\nb".
    auto lineBreak = [&out]() {
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
            out += QLatin1String("\r\n");
    };
    // Counts the open PRE, XMP, LISTING and TEXTAREA elements; while it is above zero, text is
    // copied as written.
    int preDepth = 0;
    const Node *n = firstChild();
    while (n) {
        bool descend = false;
        if (n->isElement()) {
            const Element *e = static_cast<const Element *>(n);
            const QString &t = e->m_localName;
            if (isHiddenForText(t)) {
                // skipped with its content
            } else if (t == u"br") {
                // A BR always adds CRLF, even right after another one, so two BRs give a blank
                // line.
                while (out.endsWith(QLatin1Char(' ')))
                    out.chop(1);
                out += QLatin1String("\r\n");
            } else {
                if (isBlockForText(t))
                    lineBreak();
                if (t == u"pre" || t == u"xmp" || t == u"listing" || t == u"textarea")
                    ++preDepth;
                // Elements with content are entered; an empty cell followed by another element
                // gets its tab right away, since the climb below adds tabs only for cells it
                // leaves from inside.
                if (e->firstChild())
                    descend = true;
                else if ((t == u"td" || t == u"th") && e->nextElementSibling())
                    out += QLatin1Char('\t');
            }
        } else if (n->isText()) {
            const QString &d = static_cast<const Text *>(n)->data();
            if (preDepth > 0) {
                out += d;
            } else {
                // Outside PRE, each whitespace run collapses to one space, with none at the start
                // or after a space or newline.
                for (QChar c : d) {
                    if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t' || c == u'\f') {
                        if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')) && !out.endsWith(QLatin1Char('\n')))
                            out += QLatin1Char(' ');
                    } else {
                        out += c;
                    }
                }
            }
        }
        if (descend) {
            n = n->firstChild();
            continue;
        }
        // Climbs out of finished elements: each one left closes its PRE count, ends its block line
        // or adds its cell's tab, and reaching this element ends the walk.
        while (n != this && !n->nextSibling()) {
            n = n->parentElement();
            if (n == this || !n) {
                n = nullptr;
                break;
            }
            const Element *e = static_cast<const Element *>(n);
            const QString &t = e->m_localName;
            if (t == u"pre" || t == u"xmp" || t == u"listing" || t == u"textarea")
                --preDepth;
            if (isBlockForText(t))
                lineBreak();
            else if ((t == u"td" || t == u"th") && e->nextElementSibling())
                out += QLatin1Char('\t');
        }
        if (!n)
            break;
        n = n->nextSibling();
    }
    // Trailing spaces and line breaks are trimmed from the result.
    while (out.endsWith(QLatin1Char(' ')) || out.endsWith(QLatin1Char('\n')) || out.endsWith(QLatin1Char('\r')))
        out.chop(1);
    return out;
}

void Element::setInnerText(const QString &text)
{
    if (isVoidElement())
        return;
    Document::CompoundChange compound(ownerDocument());
    while (Node *c = firstChild())
        removeChild(c);
    // Raw-text elements, TITLE and TEXTAREA take the text as one text node, with line breaks kept.
    if (HtmlSerializer::isRawTextTag(m_localName) || m_localName == u"title" || m_localName == u"textarea") {
        appendChild(ownerDocument()->createTextNode(text));
        return;
    }
    QString t = text;
    // CRLF and lone CR become LF first; then each LF becomes a BR and empty lines give no text
    // node, so "a\r\n\r\nb" gives a, BR, BR, b, and an empty text leaves the element empty.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            appendChild(ownerDocument()->createElement(QStringLiteral("br")));
        if (!lines[i].isEmpty())
            appendChild(ownerDocument()->createTextNode(lines[i]));
    }
}

// Maps the four position names, in any case, to 0 through 3; anything else gives -1.
static int adjacentPosition(QStringView where)
{
    if (where.compare(u"beforeBegin", Qt::CaseInsensitive) == 0)
        return 0;
    if (where.compare(u"afterBegin", Qt::CaseInsensitive) == 0)
        return 1;
    if (where.compare(u"beforeEnd", Qt::CaseInsensitive) == 0)
        return 2;
    if (where.compare(u"afterEnd", Qt::CaseInsensitive) == 0)
        return 3;
    return -1;
}

static bool insertAdjacentNodes(Element *e, int pos, const NodeList &nodes)
{
    // One compound change covers every insertion; without a parent, the outside positions insert
    // nothing and report false.
    Document::CompoundChange compound(e->ownerDocument());
    Element *parent = e->parentElement();
    switch (pos) {
    case 0:
        if (!parent)
            return false;
        for (Node *n : nodes)
            parent->insertBefore(n, e);
        return true;
    case 1: {
        // Each node goes before the original first child, so the nodes keep their given order at
        // the start.
        Node *first = e->firstChild();
        for (Node *n : nodes)
            e->insertBefore(n, first);
        return true;
    }
    case 2:
        for (Node *n : nodes)
            e->appendChild(n);
        return true;
    case 3: {
        if (!parent)
            return false;
        // The following sibling is read before inserting, so the nodes land in order right after
        // this element.
        Node *next = e->nextSibling();
        for (Node *n : nodes)
            parent->insertBefore(n, next);
        return true;
    }
    }
    return false;
}

bool Element::insertAdjacentHTML(QStringView where, const QString &html)
{
    const int pos = adjacentPosition(where);
    // Outside positions need a parent and inside positions a non-void element; both are checked
    // before parsing.
    if (pos < 0 || ((pos == 0 || pos == 3) && !parentElement()) || ((pos == 1 || pos == 2) && isVoidElement()))
        return false;
    // Parsed in the context of the element that will hold the nodes.
    const QString context = (pos == 0 || pos == 3) ? parentElement()->m_localName : m_localName;
    return insertAdjacentNodes(this, pos, ownerDocument()->parseFragment(html, context));
}

Element *Element::insertAdjacentElement(QStringView where, Element *element)
{
    const int pos = adjacentPosition(where);
    // Refused when the element holds this one, since it would then be placed inside itself; on
    // success the same element comes back.
    if (!element || pos < 0 || element->contains(this))
        return nullptr;
    return insertAdjacentNodes(this, pos, {element}) ? element : nullptr;
}

bool Element::insertAdjacentText(QStringView where, const QString &text)
{
    const int pos = adjacentPosition(where);
    if (pos < 0)
        return false;
    return insertAdjacentNodes(this, pos, {ownerDocument()->createTextNode(text)});
}

// ---- styles -------------------------------------------------------------

CssStyleDeclaration *Element::style()
{
    // Made on first use from the style attribute; later changes to that attribute reparse it in
    // attributeChanged.
    if (!m_inlineStyle) {
        m_inlineStyle = std::make_unique<CssStyleDeclaration>();
        m_inlineStyle->m_ownerElement = this;
        m_inlineStyle->m_declarations = CssParser::parseDeclarations(getAttribute(u"style"));
        m_inlineStyle->m_readFromAttribute = true;
    }
    return m_inlineStyle.get();
}

CurrentStyle Element::currentStyle() { return CurrentStyle(this); }

// Computed and cached by the document's resolver.
const ComputedStyle &Element::computedStyle() { return ownerDocument()->styleResolver().computed(this); }

const ComputedStyle *Element::beforeStyle()
{
    return ownerDocument()->styleResolver().pseudo(this, PseudoElement::Before);
}

const ComputedStyle *Element::afterStyle()
{
    return ownerDocument()->styleResolver().pseudo(this, PseudoElement::After);
}

StyleSheet *Element::sheet()
{
    // Only STYLE elements carry a sheet; it is parsed once from the text content, and a first text
    // child is tied to it as its source.
    if (m_localName != u"style")
        return nullptr;
    if (!m_sheet) {
        m_sheet = std::make_unique<StyleSheet>(this);
        m_sheet->parse(textContent());
        if (Node *t = firstChild(); t && t->isText())
            static_cast<Text *>(t)->m_sheetSource = m_sheet.get();
    }
    return m_sheet.get();
}

// ---- addresses ----------------------------------------------------------

QString Element::resolvedUrlAttribute(QStringView name) const
{
    // A missing attribute gives an empty string; a present one is trimmed and then resolved
    // against the document's address.
    const QString *v = attributeValue(name);
    if (!v)
        return {};
    return ownerDocument()->resolveUrl(v->trimmed());
}

QString Element::src() const { return resolvedUrlAttribute(u"src"); }
QString Element::href() const { return resolvedUrlAttribute(u"href"); }

// ---- tables -------------------------------------------------------------

static bool isSection(const Element *e)
{
    return e->hasTagName(QLatin1StringView("tbody")) || e->hasTagName(QLatin1StringView("thead"))
        || e->hasTagName(QLatin1StringView("tfoot"));
}

static bool isCell(const Element *e)
{
    return e->hasTagName(QLatin1StringView("td")) || e->hasTagName(QLatin1StringView("th"));
}

ElementList Element::rows() const
{
    ElementList out;
    // A THEAD, TBODY or TFOOT lists its TR children.
    if (isSection(this)) {
        for (Element *c : children())
            if (c->hasTagName(QLatin1StringView("tr")))
                out.append(c);
        return out;
    }
    if (m_localName != u"table")
        return out;
    // A TABLE lists THEAD rows first, then TBODY rows and direct TR children in child order, then
    // TFOOT rows, wherever the sections stand: children TFOOT, TBODY(r1), THEAD(r0) give r0, r1,
    // then TFOOT's rows; other elements list nothing.
    const ElementList kids = children();
    for (Element *c : kids)
        if (c->hasTagName(QLatin1StringView("thead")))
            out += c->rows();
    for (Element *c : kids) {
        if (c->hasTagName(QLatin1StringView("tbody")))
            out += c->rows();
        else if (c->hasTagName(QLatin1StringView("tr")))
            out.append(c);
    }
    for (Element *c : kids)
        if (c->hasTagName(QLatin1StringView("tfoot")))
            out += c->rows();
    return out;
}

ElementList Element::cells() const
{
    ElementList out;
    // A TR lists its TD and TH children, a table or section lists its rows' cells row by row, and
    // anything else lists nothing.
    if (m_localName == u"tr") {
        for (Element *c : children())
            if (isCell(c))
                out.append(c);
    } else if (m_localName == u"table" || isSection(this)) {
        for (Element *r : rows())
            out += r->cells();
    }
    return out;
}

Element *Element::insertRow(int index)
{
    if (m_localName != u"table" && !isSection(this))
        return nullptr;
    const ElementList all = rows();
    // Index -1 or the row count appends; beyond that, or below -1, nothing is made.
    if (index < -1 || index > all.size())
        return nullptr;
    Document *doc = ownerDocument();
    Document::CompoundChange compound(doc);
    Element *row = doc->createElement(QStringLiteral("tr"));
    if (index == -1 || index == all.size()) {
        Element *section = this;
        if (m_localName == u"table") {
            // Appending to a table puts the row in the section of the current last row, which may
            // be TFOOT: with one THEAD row and one TFOOT row, insertRow(-1) lands in TFOOT.
            if (!all.isEmpty()) {
                section = all.last()->parentElement();
            } else {
                section = nullptr;
                // With no rows, the last TBODY child is used, or a new TBODY is appended to hold
                // the row.
                for (Element *c : children())
                    if (c->hasTagName(QLatin1StringView("tbody")))
                        section = c;
                if (!section) {
                    section = doc->createElement(QStringLiteral("tbody"));
                    appendChild(section);
                }
            }
        }
        section->appendChild(row);
    } else {
        // Otherwise the row goes before the one now at that index, in that row's own parent.
        Element *before = all[index];
        before->parentElement()->insertBefore(row, before);
    }
    return row;
}

// Removes item index of a table list; -1 names the last one.
static bool removeListItem(const ElementList &all, int index)
{
    // -1 names the last item; on an empty list that gives -1 again, which is refused.
    if (index == -1)
        index = all.size() - 1;
    if (index < 0 || index >= all.size())
        return false;
    all[index]->removeNode(true);
    return true;
}

bool Element::deleteRow(int index)
{
    return removeListItem(rows(), index);
}

Element *Element::insertCell(int index)
{
    if (m_localName != u"tr")
        return nullptr;
    const ElementList all = cells();
    // Only a TR takes cells; index -1 or the cell count appends a TD, and other out-of-range
    // values make nothing.
    if (index < -1 || index > all.size())
        return nullptr;
    Element *cell = ownerDocument()->createElement(QStringLiteral("td"));
    if (index == -1 || index == all.size())
        appendChild(cell);
    else
        insertBefore(cell, all[index]);
    return cell;
}

bool Element::deleteCell(int index)
{
    return removeListItem(cells(), index);
}

Element *Element::table() const
{
    // Returns the nearest TABLE ancestor; the element itself is not considered.
    for (Element *e = parentElement(); e; e = e->parentElement())
        if (e->hasTagName(QLatin1StringView("table")))
            return e;
    return nullptr;
}

int Element::rowIndex() const
{
    if (m_localName != u"tr")
        return -1;
    Element *t = table();
    // Gives the position among all rows of the nearest table, across sections; -1 when this is not
    // a TR, is outside a table or is not among its rows.
    return t ? int(t->rows().indexOf(const_cast<Element *>(this))) : -1;
}

int Element::sectionRowIndex() const
{
    if (m_localName != u"tr" || !parentElement())
        return -1;
    // Gives the position among the parent's rows; for a TR directly in a TABLE that is the table's
    // whole row list.
    return int(parentElement()->rows().indexOf(const_cast<Element *>(this)));
}

int Element::cellIndex() const
{
    if (!isCell(this) || !parentElement())
        return -1;
    // Gives the position among the parent row's cells; -1 for non-cells or when there is no
    // parent.
    return int(parentElement()->cells().indexOf(const_cast<Element *>(this)));
}

static int spanOf(const Element *e, QStringView name)
{
    // The value is trimmed and read as an integer; missing, unreadable or below 1 gives 1, and
    // values are capped at 1000: " 3 " gives 3, "0" gives 1, "5000" gives 1000.
    bool ok = false;
    const int v = e->getAttribute(name).trimmed().toInt(&ok);
    return ok && v >= 1 ? qMin(v, 1000) : 1;
}

int Element::colSpan() const { return spanOf(this, u"colspan"); }
int Element::rowSpan() const { return spanOf(this, u"rowspan"); }
// Values below 1 are written as 1; the cap at 1000 applies only when the value is read.
void Element::setColSpan(int span) { setAttribute(QStringLiteral("colspan"), QString::number(qMax(1, span))); }
void Element::setRowSpan(int span) { setAttribute(QStringLiteral("rowspan"), QString::number(qMax(1, span))); }

} // namespace mirevo::engine
