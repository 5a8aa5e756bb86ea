#include "docframe/docdb/DocumentPictures.h"

#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/HtmlSerializer.h"
#include "services/CssUrlValue.h"

#include <QSet>

namespace mirevo {

namespace {

using engine::CssStyleDeclaration;
using engine::Document;
using engine::Element;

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
        if (!isBackgroundProperty(decl.name) || !decl.value.contains(QLatin1String("url("), Qt::CaseInsensitive))
            continue;
        const QString address = CssUrlValue(decl.value);
        if (address.isEmpty())
            continue;
        const QString name = decl.name;
        const bool important = decl.important();
        out.append(PictureRef{PictureRef::Background, address, [style, name, important](const QString &a) {
                                  style->setProperty(name, ReplaceCssUrl(style->getPropertyValue(name), a), important);
                              }});
    }
}

} // namespace

QList<PictureRef> CollectPictureRefs(const EditorDocuments &docs)
{
    QList<PictureRef> out;
    const QList<Document *> documents = documentsInOrder(docs);

    for (Document *doc : documents) {
        for (Element *img : doc->getElementsByTagName(u"img")) {
            if (!img->hasAttribute(u"src"))
                continue;
            out.append(PictureRef{PictureRef::Picture, img->getAttribute(u"src"),
                                  [img](const QString &a) { img->setAttribute(QStringLiteral("src"), a); }});
        }
    }

    // The layout's rule sheet first, as the file has always numbered them.
    QSet<engine::StyleSheet *> done;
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

QString EditorStreamHtmlWithBody(const engine::Document *doc, const engine::Element *bodyContent)
{
    if (!doc || !doc->documentElement())
        return {};
    QString out = QStringLiteral("<HTML>");
    for (const engine::Node *c = doc->documentElement()->firstChild(); c; c = c->nextSibling()) {
        const auto *e = c->isElement() ? static_cast<const engine::Element *>(c) : nullptr;
        if (!e || !bodyContent || e->localName() != u"body") {
            engine::HtmlSerializer::appendNode(c, out);
            continue;
        }
        engine::HtmlSerializer::appendStartTag(e, out);
        engine::HtmlSerializer::appendChildren(bodyContent, out);
        out += QLatin1String("</") + e->localName() + u'>';
    }
    return out + QStringLiteral("</HTML>");
}

} // namespace mirevo
