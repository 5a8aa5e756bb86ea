#pragma once
#include "engine/dom/Document.h"
#include "engine/layout/LayoutDump.h"
#include "engine/layout/RenderedDocument.h"

#include <memory>

namespace mirevo::engine::test {

// A document parsed from HTML with its layout at a given viewport width.
struct LaidOut
{
    std::unique_ptr<Document> doc;
    std::unique_ptr<RenderedDocument> view;

    explicit LaidOut(const QString &html, qreal width = 400, qreal height = 300)
        : doc(Document::fromHtml(html)),
          view(std::make_unique<RenderedDocument>(doc.get(), QSizeF(width, height)))
    {
    }
    QString dump(bool lines = true) { return layout::dumpLayout(view->layout(), lines); }
    Element *byId(const char *id) { return doc->getElementById(QString::fromLatin1(id)); }
    QRectF box(const char *id) { return view->layout().borderBox(byId(id)); }
};

} // namespace mirevo::engine::test
