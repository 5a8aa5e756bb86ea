/*
 * Finds every picture address in a frame's editor documents and turns those documents into
 * docstream HTML without altering them. CollectPictureRefs walks the documents in a fixed order.
 * For each IMG src and each background url(), it returns a PictureRef whose setter writes a new
 * address straight into the live node or declaration. The stream writers wrap the root's inner
 * markup in HTML tags. The two substituting writers rebuild only the elements on the path down to
 * the replaced ones and copy every other subtree through HtmlSerializer as it stands.
 */
#include "docframe/docdb/DocumentPictures.h"

#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/CssValues.h"
#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/HtmlSerializer.h"

#include <QHash>
#include <QSet>

namespace mirevo {

namespace {

using engine::CssStyleDeclaration;
using engine::Document;
using engine::Element;

// Layout first, then compose and the four margins. Null slots are skipped, and a document placed
// in two slots is listed once, so its pictures are not numbered twice.
QList<Document *> documentsInOrder(const EditorDocuments &docs)
{
    QList<Document *> out;
    auto add = [&out](Document *d) {
        if (d && !out.contains(d))
            out.append(d);
    };
    add(docs.layout);
    add(docs.compose);
    for (Document *m : docs.margins)
        add(m);
    return out;
}

// Matching ignores case, so BACKGROUND-IMAGE and backgroundimage count too.
bool isBackgroundProperty(const QString &name)
{
    return name.compare(QLatin1String("background-image"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("backgroundImage"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("background"), Qt::CaseInsensitive) == 0;
}

// One reference per background declaration that names a url().
void addBackgrounds(CssStyleDeclaration *style, QList<PictureRef> &out)
{
    for (const auto &decl : style->declarations()) {
        // The url( test is only a quick filter. urlOf decides the address, and an empty address
        // gives no reference.
        if (!isBackgroundProperty(decl.name) || !decl.value.contains(QLatin1String("url("), Qt::CaseInsensitive))
            continue;
        const QString address = engine::CssValues::urlOf(decl.value);
        if (address.isEmpty())
            continue;
        const QString name = decl.name;
        const bool important = decl.important();
        // The setter reads the declaration's value when it is called, so other changes made
        // meanwhile are kept, and it restores the same important flag. It holds the raw style
        // pointer, so it must not run after that style is gone.
        out.append(PictureRef{PictureRef::Background, address, [style, name, important](const QString &a) {
                                  style->setProperty(name, engine::CssValues::replaceUrl(style->getPropertyValue(name), a), important);
                              }});
    }
}

} // namespace

QList<PictureRef> CollectPictureRefs(const EditorDocuments &docs)
{
    QList<PictureRef> out;
    const QList<Document *> documents = documentsInOrder(docs);

    for (Document *doc : documents) {
        // An IMG without a src attribute gets no reference, but one with an empty src does.
        for (Element *img : doc->getElementsByTagName(u"img")) {
            if (!img->hasAttribute(u"src"))
                continue;
            out.append(PictureRef{PictureRef::Picture, img->getAttribute(u"src"),
                                  [img](const QString &a) { img->setAttribute(QStringLiteral("src"), a); }});
        }
    }

    // The layout's rule sheet first, as the file has always numbered them.
    QSet<engine::StyleSheet *> done;
    // The master sheet is recorded in done, so the loop below does not number its rules a second
    // time.
    if (docs.layout) {
        if (Element *e = docs.layout->getElementById(u"masterlayoutsheet")) {
            if (engine::StyleSheet *sheet = e->sheet()) {
                done.insert(sheet);
                for (engine::StyleRule *rule : sheet->rules())
                    addBackgrounds(rule->style(), out);
            }
        }
    }
    for (Document *doc : documents) {
        for (engine::StyleSheet *sheet : doc->styleSheets()) {
            if (done.contains(sheet))
                continue;
            done.insert(sheet);
            for (engine::StyleRule *rule : sheet->rules())
                addBackgrounds(rule->style(), out);
        }
        // For each document, inline style attributes come after all of that document's sheets and
        // before the next document.
        for (Element *e : doc->all()) {
            if (e->hasAttribute(u"style"))
                addBackgrounds(e->style(), out);
        }
    }
    return out;
}

QString EditorStreamHtml(const engine::Document *doc)
{
    if (!doc || !doc->documentElement())
        return {};
    return QStringLiteral("<HTML>") + doc->documentElement()->innerHTML() + QStringLiteral("</HTML>");
}

const engine::Element *BodyElementOf(const engine::Document *doc)
{
    const engine::Element *root = doc ? doc->documentElement() : nullptr;
    if (!root)
        return nullptr;
    // The parser puts the body among the root's children; no need to walk
    // a long document for it.
    for (const engine::Element *c = root->firstElementChild(); c; c = c->nextElementSibling())
        if (c->localName() == u"body")
            return c;
    // This is reached only when no child of the root is a body, and it takes the first body found
    // in the whole document.
    const engine::ElementList bodies = doc->getElementsByTagName(u"body");
    return bodies.empty() ? nullptr : bodies.front();
}

QString InnerMarkup(const engine::Element *element)
{
    QString out;
    if (element)
        engine::HtmlSerializer::appendChildren(element, out);
    return out;
}

namespace {

// Writes parent's children. Nodes off path are written as HtmlSerializer writes them, and path
// elements as a start tag, their content and an end tag built from localName, with innerMarkup as
// the target's content. leaveOut is tested only among these children, so an element listed there
// inside a subtree written whole is still written.
void appendReplacing(const engine::Node *parent, const engine::Element *target, const QList<const engine::Node *> &path,
                     const QString &innerMarkup, const QList<const engine::Element *> &leaveOut, QString &out)
{
    for (const engine::Node *c = parent->firstChild(); c; c = c->nextSibling()) {
        if (c->isElement() && leaveOut.contains(c->asElement()))
            continue;
        if (!path.contains(c)) {
            engine::HtmlSerializer::appendNode(c, out);
            continue;
        }
        const auto *e = static_cast<const engine::Element *>(c);
        engine::HtmlSerializer::appendStartTag(e, out);
        if (e == target)
            out += innerMarkup;
        else
            appendReplacing(e, target, path, innerMarkup, leaveOut, out);
        out += QLatin1String("</") + e->localName() + u'>';
    }
}

} // namespace

QString EditorStreamHtmlWithContent(const engine::Document *doc, const engine::Element *element,
                                    const QString &innerMarkup, const QList<const engine::Element *> &leaveOut)
{
    if (!doc || !doc->documentElement())
        return {};
    // The elements from the root's child down to element.
    QList<const engine::Node *> path;
    for (const engine::Node *n = element; n && n != doc->documentElement(); n = n->parentNode())
        path.append(n);
    // A null element, or the root itself, gives an empty path. An element from another document
    // ends the walk at null, so path.last() has no parent equal to the root. Both cases give the
    // unchanged stream.
    if (path.isEmpty() || path.last()->parentNode() != doc->documentElement())
        return EditorStreamHtml(doc);
    QString out = QStringLiteral("<HTML>");
    appendReplacing(doc->documentElement(), element, path, innerMarkup, leaveOut, out);
    return out + QStringLiteral("</HTML>");
}

namespace {

// Attributes keep their order. The first style attribute takes style's value in its place, later
// ones are dropped, and with nullopt every style attribute is dropped. For example, <p id=a
// style=x> with y becomes <p id="a" style="y">, and <p id=a> with y gets the style appended at the
// end.
void appendStartTagStyled(const engine::Element *e, const std::optional<QString> &style, QString &out)
{
    out += QLatin1Char('<');
    out += e->localName();
    bool written = false;
    for (const engine::Attribute &a : e->attributes()) {
        const bool isStyle = a.name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0;
        if (isStyle && (!style || written))
            continue;
        out += QLatin1Char(' ');
        out += a.name;
        out += QLatin1String("=\"");
        engine::HtmlSerializer::appendEscapedText(isStyle ? *style : a.value, out, true);
        out += QLatin1Char('"');
        written = written || isStyle;
    }
    if (style && !written) {
        out += QLatin1String(" style=\"");
        engine::HtmlSerializer::appendEscapedText(*style, out, true);
        out += QLatin1Char('"');
    }
    out += QLatin1Char('>');
}

// Rebuilds a node when it has an entry in as or is an ancestor of one. An entry with neither
// restyled nor innerMarkup only has its children examined, and the same leaveOut limit as in
// appendReplacing holds.
void appendWith(const engine::Node *parent, const QSet<const engine::Node *> &path,
                const QHash<const engine::Node *, const StreamElementAs *> &as,
                const QList<const engine::Element *> &leaveOut, QString &out)
{
    for (const engine::Node *c = parent->firstChild(); c; c = c->nextSibling()) {
        if (c->isElement() && leaveOut.contains(c->asElement()))
            continue;
        const StreamElementAs *a = as.value(c);
        if (!a && !path.contains(c)) {
            engine::HtmlSerializer::appendNode(c, out);
            continue;
        }
        const auto *e = static_cast<const engine::Element *>(c);
        if (a && a->restyled)
            appendStartTagStyled(e, a->style, out);
        else
            engine::HtmlSerializer::appendStartTag(e, out);
        if (a && a->innerMarkup)
            out += *a->innerMarkup;
        else
            appendWith(e, path, as, leaveOut, out);
        out += QLatin1String("</") + e->localName() + u'>';
    }
}

} // namespace

QString EditorStreamHtmlWith(const engine::Document *doc, const QList<StreamElementAs> &elements,
                             const QList<const engine::Element *> &leaveOut)
{
    if (!doc || !doc->documentElement())
        return {};
    QSet<const engine::Node *> path;
    QHash<const engine::Node *, const StreamElementAs *> as;
    // as points into elements, which stays alive for the whole serialisation. A later entry for
    // the same element replaces an earlier one, and entries with a null element are ignored.
    for (const StreamElementAs &a : elements) {
        if (!a.element)
            continue;
        as.insert(a.element, &a);
        for (const engine::Node *n = a.element->parentNode(); n && n != doc->documentElement(); n = n->parentNode())
            path.insert(n);
    }
    QString out = QStringLiteral("<HTML>");
    appendWith(doc->documentElement(), path, as, leaveOut, out);
    return out + QStringLiteral("</HTML>");
}

} // namespace mirevo
