/*
 * Strips script-carrying and unknown markup from detached parsed nodes before they enter a
 * document. clean walks the top-level list, and cleanChildren recurses depth first through each
 * element. Comments and the listed tags go with their content, and attributes are filtered by
 * name, address and style. Elements whose tag is unknown are unwrapped after their own content has
 * been cleaned.
 */
#include "engine/editing/HtmlSanitizer.h"

#include "engine/dom/Document.h"
#include "engine/dom/HtmlTags.h"

#include <QRegularExpression>

namespace mirevo::engine::HtmlSanitizer {

namespace {

bool isRemoved(const Element *e)
{
    // The tags are compared one by one through hasTagName; any match removes the element together
    // with its content.
    static const char *const tags[] = {"script", "style", "title", "meta", "link", "base", "head",
                                       "iframe", "frame", "frameset", "noframes", "object", "embed",
                                       "applet", "param", "template", "noscript", "noembed"};
    for (const char *t : tags)
        if (e->hasTagName(QLatin1StringView(t)))
            return true;
    return false;
}

// The value as a browser reads an address: without blanks and control
// characters, lower-case.
QString squeezed(const QString &value)
{
    // Drops every unit at or below U+0020 and every Unicode space, then lower-cases: '
    // Java<tab>Script:' becomes 'javascript:'.
    QString out;
    out.reserve(value.size());
    for (QChar c : value)
        if (c.unicode() > 0x20 && !c.isSpace())
            out += c.toLower();
    return out;
}

bool isScriptAddress(const QString &value)
{
    // Checked on every attribute's value, not only on address attributes, and only as a prefix of
    // the squeezed value.
    const QString v = squeezed(value);
    return v.startsWith(QLatin1String("javascript:")) || v.startsWith(QLatin1String("vbscript:"))
        || v.startsWith(QLatin1String("livescript:"));
}

bool isScriptStyle(const QString &value)
{
    // comments and escapes can split the words up
    static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    QString v = value;
    v.remove(comments);
    v.remove(u'\\');
    v = squeezed(v);
    for (const char *bad : {"expression(", "javascript:", "vbscript:", "livescript:", "behavior:", "-moz-binding"})
        if (v.contains(QLatin1String(bad)))
            return true;
    return false;
}

void cleanAttributes(Element *e)
{
    // Names are gathered first and removed afterwards, so the attribute list isn't changed while
    // it is walked. The on-prefix is matched case-insensitively, so 'ONCLICK' goes too.
    QStringList drop;
    for (const Attribute &a : e->attributes()) {
        if (a.name.startsWith(u"on", Qt::CaseInsensitive) || isScriptAddress(a.value)
            || (a.name.compare(u"style", Qt::CaseInsensitive) == 0 && isScriptStyle(a.value)))
            drop << a.name;
    }
    for (const QString &name : drop)
        e->removeAttribute(name);
}

void cleanChildren(Element *parent)
{
    for (Node *c = parent->firstChild(); c;) {
        // The next sibling is taken before c may be detached, so the walk can go on afterwards.
        Node *next = c->nextSibling();
        if (c->isComment()) {
            c->removeNode(true);
        } else if (Element *e = c->asElement()) {
            if (isRemoved(e)) {
                e->removeNode(true);
            } else {
                // Children are cleaned before the parent is judged, so an unknown element
                // unwrapped here lifts only cleaned content into its place.
                cleanChildren(e);
                cleanAttributes(e);
                if (!HtmlTags::isKnown(e->localName()))
                    e->removeNode(false);  // its content, clean already, takes its place
            }
        }
        c = next;
    }
}

} // namespace

void clean(QList<Node *> &nodes)
{
    QList<Node *> kept;
    for (Node *n : nodes) {
        // At top level a node is dropped by leaving it out of the list; text and other non-element
        // nodes are kept as they are.
        if (n->isComment())
            continue;
        Element *e = n->asElement();
        if (!e) {
            kept << n;
            continue;
        }
        if (isRemoved(e))
            continue;
        cleanChildren(e);
        cleanAttributes(e);
        if (HtmlTags::isKnown(e->localName())) {
            kept << e;
            continue;
        }
        // An unknown top-level element is replaced in the list by its children, detached one by
        // one in order; the emptied element itself is left out.
        while (Node *inner = e->firstChild()) {
            inner->removeNode(true);
            kept << inner;
        }
    }
    nodes = kept;
}

} // namespace mirevo::engine::HtmlSanitizer
