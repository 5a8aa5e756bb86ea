/*
 * Answers by lower-case tag name whether a tag is a block, a table part or known HTML at all. Each
 * question uses a fixed set of names, built once on first use from Latin-1 literals. Lookups are
 * exact and case-sensitive, so "DIV" is not found.
 */
#include "engine/dom/HtmlTags.h"

#include <QSet>
#include <QString>

namespace mirevo::engine::HtmlTags {

namespace {

// Converts each literal to a QString; a name listed twice is stored once.
QSet<QString> setOf(std::initializer_list<const char *> tags)
{
    QSet<QString> out;
    for (const char *t : tags)
        out.insert(QString::fromLatin1(t));
    return out;
}

// Turns the view into a QString on each lookup, because the set is keyed by QString.
bool in(const QSet<QString> &set, QStringView tag)
{
    return set.contains(tag.toString());
}

} // namespace

bool isBlock(QStringView tag)
{
    // The function-local static is built on the first call only, and C++ makes that first
    // construction thread-safe.
    static const QSet<QString> tags = setOf({
        "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li", "dl", "dt", "dd", "menu", "dir",
        "blockquote", "pre", "xmp", "listing", "plaintext", "center", "address", "hr", "form", "fieldset",
        "legend", "section", "article", "header", "footer", "nav", "aside", "main", "figure", "figcaption",
        "details", "summary", "table", "caption"});
    return in(tags, tag);
}

bool isTablePart(QStringView tag)
{
    static const QSet<QString> tags = setOf({"thead", "tbody", "tfoot", "tr", "td", "th", "colgroup", "col"});
    return in(tags, tag);
}

bool isKnown(QStringView tag)
{
    static const QSet<QString> others = setOf({
        "a", "abbr", "acronym", "b", "bdi", "bdo", "big", "blink", "br", "cite", "code", "data", "del", "dfn",
        "em", "font", "i", "img", "ins", "kbd", "label", "mark", "marquee", "nobr", "q", "rp", "rt", "ruby",
        "s", "samp", "small", "span", "strike", "strong", "sub", "sup", "time", "tt", "u", "var", "wbr",
        "input", "select", "option", "optgroup", "textarea", "button", "output", "progress", "meter",
        "map", "area", "picture", "source", "audio", "video", "track", "canvas", "image", "spacer",
        "basefont", "bgsound", "keygen", "isindex", "noembed", "noframes", "noscript", "template", "slot",
        "html", "head", "body", "title", "meta", "link", "base", "style", "script", "iframe", "frame",
        "frameset", "object", "embed", "applet", "param", "dialog", "hgroup", "search"});
    // A tag counts as known if it is in any of the three sets, so isKnown("td") is true by way of
    // isTablePart.
    return in(others, tag) || isBlock(tag) || isTablePart(tag);
}

} // namespace mirevo::engine::HtmlTags
