// Fuzz entry point of the HTML parser, serialiser and cascade: parse the
// input as a document and as a fragment, serialise, parse again, compute
// every element's style and read a few as-written values.
#include "engine/css/ComputedStyle.h"
#include "engine/css/CurrentStyle.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"

#include <cstdint>
#include <cstdlib>

using namespace mirevo::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    auto doc = Document::fromHtml(html, QUrl(QStringLiteral("http://mirevo.invalid/docstreams/1")));
    const QString once = doc->toHtml();
    auto again = Document::fromHtml(once);
    (void)again->toHtml();

    int count = 0;
    for (Element *e : doc->all()) {
        const ComputedStyle &s = e->computedStyle();
        if (s.fontSize < 0 || !std::isfinite(s.fontSize))
            std::abort();
        (void)e->beforeStyle();
        if (++count < 50) {
            (void)e->currentStyle()[u"fontWeight"];
            (void)e->currentStyle()[u"borderWidth"];
            (void)e->innerText();
            (void)e->src();
        }
        if (StyleSheet *sheet = e->sheet()) {
            sheet->addRule(QStringLiteral("p, .x"), QStringLiteral("color: red"));
            (void)sheet->cssText();
        }
    }
    // The same text as a fragment in a few contexts.
    if (Element *body = doc->body()) {
        body->setInnerHTML(html);
        (void)body->innerHTML();
        for (Element *t : doc->getElementsByTagName(u"table")) {
            t->insertRow(-1);
            t->deleteRow(0);
        }
        for (Element *tr : doc->getElementsByTagName(u"tr")) {
            tr->setInnerHTML(html.left(200));
            break;
        }
    }
    return 0;
}
