#include "layoutpage/PageFields.h"

#include "engine/dom/Document.h"

namespace mirevo {

bool WriteFieldText(engine::Element *field, const QString &text)
{
    if (!field)
        return false;
    for (engine::Node *n = field->firstChild(); n; n = n->firstChild()) {
        if (engine::Text *t = n->asText()) {
            if (t->data() != text)
                t->setData(text);
            return true;
        }
    }
    return false;
}

void FillPageFields(engine::Document *document, const QString &pageText, const QString &countText)
{
    if (!document)
        return;
    // One walk for both fields, found by name or id.
    auto isField = [](const engine::Element *e, const QString &field) {
        const QString *name = e->attributeValue(u"name");
        const QString *id = e->attributeValue(u"id");
        return (name && *name == field) || (id && *id == field);
    };
    QList<engine::Element *> pages, counts;
    for (engine::Node *n = document->documentElement(); n; n = n->nextInPreOrder())
        if (engine::Element *e = n->asElement()) {
            if (isField(e, PageNumberField))
                pages.append(e);
            if (isField(e, PageCountField))
                counts.append(e);
        }
    for (engine::Element *e : pages)
        WriteFieldText(e, pageText);
    for (engine::Element *e : counts)
        WriteFieldText(e, countText);
}

} // namespace mirevo
