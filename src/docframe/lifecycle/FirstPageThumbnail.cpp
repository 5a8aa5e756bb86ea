/*
 * Renders a JPEG thumbnail of a layout document's first page. It builds a small HTML page from the
 * layout's head, with chosen children given new inner markup, the body's start tag and as much
 * leading content as a character budget allows. That page is laid out at the editor's size, and
 * its images are fetched through the provider.
 */
#include "docframe/lifecycle/FirstPageThumbnail.h"

#include "docframe/docdb/DocumentPictures.h"
#include "docframe/docdb/DocumentThumbnail.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/HtmlSerializer.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/ResourceProvider.h"

#include <QImage>
#include <QUrl>

#include <algorithm>

namespace mirevo {

namespace {

// Markup that fills more than a page whatever its fonts.
constexpr qsizetype PageMarkupBudget = 20000;

// Rebuilds only the opening tag, with escaped attribute values, so an element that is too long can
// be opened and cut.
QString startTag(const engine::Element *e)
{
    QString tag = u'<' + e->localName();
    for (const engine::Attribute &a : e->attributes())
        tag += u' ' + a.name + QStringLiteral("=\"") + a.value.toHtmlEscaped() + u'"';
    return tag + u'>';
}

// The element's first children, as many as the budget allows; one that is
// too long is opened and cut in the same way.
QString leadingMarkup(const engine::Element *e, qsizetype &budget)
{
    QString out;
    for (const engine::Element *c = e->firstElementChild(); c && budget > 0; c = c->nextElementSibling()) {
        const QString html = c->outerHTML();
        if (html.size() <= budget) {
            out += html;
            budget -= html.size();
            continue;
        }
        // The first child that does not fit is opened and filled recursively with what is left,
        // and then no later sibling follows. For example, with a budget of 100, a 300-character
        // child with a 10-character start tag leaves 90 for its own children.
        budget -= startTag(c).size();
        out += startTag(c) + leadingMarkup(c, budget) + QStringLiteral("</") + c->localName() + u'>';
        budget = 0;
    }
    return out;
}

// The head's markup with the children named in `as` written as they say.
QString headMarkup(const engine::Element *head, const QList<StreamElementAs> &as)
{
    if (as.isEmpty())
        return head->outerHTML();
    QString out;
    engine::HtmlSerializer::appendStartTag(head, out);
    for (const engine::Node *n = head->firstChild(); n; n = n->nextSibling()) {
        // A child is replaced only by an entry that has inner markup; every other child is
        // serialized as it is.
        const auto it = std::find_if(as.begin(), as.end(),
                                     [n](const StreamElementAs &a) { return a.element == n && a.innerMarkup; });
        if (it == as.end()) {
            engine::HtmlSerializer::appendNode(n, out);
            continue;
        }
        engine::HtmlSerializer::appendStartTag(it->element, out);
        out += *it->innerMarkup + QStringLiteral("</") + it->element->localName() + u'>';
    }
    return out + QStringLiteral("</head>");
}

} // namespace

QByteArray FirstPageThumbnail(const engine::Document *layout, QSize editorSize, engine::ResourceProvider *provider,
                              const engine::Element *bodyContent, const QList<StreamElementAs> &headAs)
{
    // No layout, or an editor under 8 pixels either way, gives an empty byte array.
    if (!layout || editorSize.width() < 8 || editorSize.height() < 8)
        return {};
    const engine::Element *body = BodyElementOf(layout);
    if (!body)
        return {};
    const engine::Element *head = nullptr;
    for (const engine::Element *c = layout->documentElement()->firstElementChild(); c && !head; c = c->nextElementSibling())
        if (c->localName() == u"head")
            head = c;
    qsizetype budget = PageMarkupBudget;
    const QString html = QStringLiteral("<HTML>") + (head ? headMarkup(head, headAs) : QString()) + startTag(body)
                         + leadingMarkup(bodyContent ? bodyContent : body, budget) + QStringLiteral("</body></HTML>");
    std::unique_ptr<engine::Document> page = engine::Document::fromHtml(html);
    engine::RenderedDocument rendered(page.get(), QSizeF(editorSize));
    const engine::Document *source = layout;
    // Sources resolve against the layout document, not the rebuilt page, so relative links still
    // reach the provider; without a provider, images stay empty.
    rendered.setImageLoader([provider, source](const QString &src) {
        if (!provider)
            return QImage();
        const engine::ResourceProvider::Resource r = provider->fetch(QUrl(source->resolveUrl(src)));
        return r.found ? QImage::fromData(r.data) : QImage();
    });
    return EncodeThumbnailJpeg(RenderDocumentThumbnail(rendered.layout(), editorSize, editorSize.height()));
}

} // namespace mirevo
