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
    for (engine::Element *e : document->getElementsByName(PageNumberField))
        WriteFieldText(e, pageText);
    for (engine::Element *e : document->getElementsByName(PageCountField))
        WriteFieldText(e, countText);
}

} // namespace mirevo
