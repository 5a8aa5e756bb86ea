/*
 * Writes nodes back out as HTML text, appending to a string the caller owns. appendNode and
 * appendChildren walk the tree without recursion. Elements go through appendStartTag and get an
 * end tag unless isVoidElement is true; text and comments go through appendLeaf. Text is escaped
 * with appendEscapedText, except inside raw-text parents such as style or script, where only
 * look-alikes of the parent's end tag are altered.
 */
#include "engine/dom/HtmlSerializer.h"

#include "engine/dom/Document.h"

#include <algorithm>

namespace mirevo::engine {

bool HtmlSerializer::isVoidTag(const QString &t)
{
    static constexpr QLatin1StringView tags[] = {
        QLatin1StringView("br"),      QLatin1StringView("img"),     QLatin1StringView("hr"),
        QLatin1StringView("input"),   QLatin1StringView("meta"),    QLatin1StringView("link"),
        QLatin1StringView("area"),    QLatin1StringView("base"),    QLatin1StringView("col"),
        QLatin1StringView("embed"),   QLatin1StringView("param"),   QLatin1StringView("source"),
        QLatin1StringView("track"),   QLatin1StringView("wbr"),     QLatin1StringView("basefont"),
        QLatin1StringView("bgsound"), QLatin1StringView("frame"),   QLatin1StringView("keygen"),
        QLatin1StringView("spacer"),  QLatin1StringView("image"),   QLatin1StringView("isindex")};
    // No name in the table is longer than eight characters ("basefont"), so a longer name is
    // rejected before the loop.
    if (t.size() > 8)
        return false;
    // Compares char by char with exact case, so "BR" is not a match; callers pass lower-case
    // names.
    for (QLatin1StringView tag : tags)
        if (tag.size() == t.size()
            && std::equal(tag.begin(), tag.end(), t.begin(), [](char a, QChar b) { return b.unicode() == uchar(a); }))
            return true;
    return false;
}

bool HtmlSerializer::isRawTextTag(const QString &t)
{
    return t == u"style" || t == u"script" || t == u"xmp" || t == u"iframe" || t == u"noembed"
        || t == u"noframes" || t == u"plaintext" || t == u"noscript";
}

// Ampersands and no-break spaces are escaped in both modes, a double quote only in attribute
// values, and angle brackets only in text; for example, the attribute value a<"b becomes
// a<&quot;b.
void HtmlSerializer::appendEscapedText(QStringView text, QString &out, bool attribute)
{
    out.reserve(out.size() + text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case 0xA0: out += QLatin1String("&nbsp;"); break;
        case '"':
            if (attribute)
                out += QLatin1String("&quot;");
            else
                out += c;
            break;
        case '<':
            if (!attribute)
                out += QLatin1String("&lt;");
            else
                out += c;
            break;
        case '>':
            if (!attribute)
                out += QLatin1String("&gt;");
            else
                out += c;
            break;
        default:
            out += c;
        }
    }
}

void HtmlSerializer::appendStartTag(const Element *e, QString &out)
{
    out += QLatin1Char('<');
    out += e->localName();
    for (const Attribute &a : e->attributes()) {
        out += QLatin1Char(' ');
        out += a.name;
        out += QLatin1String("=\"");
        HtmlSerializer::appendEscapedText(a.value, out, true);
        out += QLatin1Char('"');
    }
    out += QLatin1Char('>');
    // The parser drops a line break right after these start tags.
    const QString &t = e->localName();
    // If the first child's text already starts with a newline, a second one is written: "<pre>"
    // followed by "\nx" comes out as "<pre>\n\nx". The parser then drops only the added newline,
    // so the text keeps its own.
    if ((t == u"pre" || t == u"textarea" || t == u"listing") && e->firstChild() && e->firstChild()->isText()
        && static_cast<const Text *>(e->firstChild())->data().startsWith(u'\n'))
        out += QLatin1Char('\n');
}

// Writes one text or comment node. rawParent is true only when the node has a parent, so the
// parent is never null in that branch.
static void appendLeaf(const Node *n, bool rawParent, QString &out)
{
    if (n->isText()) {
        const QString &d = static_cast<const Text *>(n)->data();
        if (rawParent) {
            // "</style" inside a style text would end the element early.
            const Element *p = n->parentElement();
            const QString end = QLatin1String("</") + p->localName();
            // The search ignores case, so "</STYLE" inside a style element is caught as well and
            // becomes "<\/STYLE".
            if (d.contains(end, Qt::CaseInsensitive)) {
                QString safe = d;
                safe.replace(end, QLatin1String("<\\/") + p->localName(), Qt::CaseInsensitive);
                out += safe;
            } else {
                out += d;
            }
        }
        else
            HtmlSerializer::appendEscapedText(d, out, false);
    } else if (n->isComment()) {
        out += QLatin1String("<!--");
        // "--" and "-->" inside would end the comment early.
        QString d = static_cast<const Comment *>(n)->data();
        // Each "--" becomes "- -", and a trailing "-" gets a space after it, so that, for example,
        // "a-" is written as "<!--a- -->" and not as "<!--a--->".
        d.replace(QLatin1String("--"), QLatin1String("- -"));
        if (d.endsWith(QLatin1Char('-')))
            d += QLatin1Char(' ');
        out += d;
        out += QLatin1String("-->");
    }
}

// The walk covers only root's descendants; root's own tag is never written.
void HtmlSerializer::appendChildren(const Node *root, QString &out)
{
    // Iterative walk: deep trees must not exhaust the stack.
    const Node *n = root->firstChild();
    while (n) {
        const Element *parent = n->parentElement();
        // Rawness is taken from the node's own parent, so only direct text children of a style or
        // script element are left unescaped.
        const bool raw = parent && isRawTextTag(parent->localName());
        if (n->isElement()) {
            const Element *e = static_cast<const Element *>(n);
            appendStartTag(e, out);
            if (e->isVoidElement()) {
                // no content, no end tag
            } else if (e->firstChild()) {
                n = e->firstChild();
                continue;
            } else {
                out += QLatin1String("</");
                out += e->localName();
                out += QLatin1Char('>');
            }
        } else {
            appendLeaf(n, raw, out);
        }
        // Close finished elements on the way up.
        while (n != root && !n->nextSibling()) {
            n = n->parentElement();
            if (n == root || !n)
                return;
            out += QLatin1String("</");
            out += static_cast<const Element *>(n)->localName();
            out += QLatin1Char('>');
        }
        n = n->nextSibling();
    }
}

void HtmlSerializer::appendNode(const Node *node, QString &out)
{
    // A lone text node still checks its parent, so text inside a script element is written raw
    // here too.
    if (!node->isElement()) {
        const Element *p = node->parentElement();
        appendLeaf(node, p && isRawTextTag(p->localName()), out);
        return;
    }
    const Element *e = static_cast<const Element *>(node);
    appendStartTag(e, out);
    if (e->isVoidElement())
        return;
    appendChildren(e, out);
    out += QLatin1String("</");
    out += e->localName();
    out += QLatin1Char('>');
}

} // namespace mirevo::engine
