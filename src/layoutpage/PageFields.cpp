/*
 * Finds and fills the page-number and page-count fields of a document. FindPageFields walks the
 * whole tree once in pre-order and puts each element matching by name or id into pages or counts;
 * an element matching both goes into both lists. FillPageFields writes the two texts through
 * WriteFieldText, either on a set found earlier or after a fresh walk.
 */
#include "layoutpage/PageFields.h"

#include "engine/dom/Document.h"

namespace mirevo {

bool WriteFieldText(engine::Element *field, const QString &text)
{
    if (!field)
        return false;
    // Follows only first children: for a field <span><b>3</b></span> it reaches the text "3"; a
    // text node that is a later sibling is never reached.
    for (engine::Node *n = field->firstChild(); n; n = n->firstChild()) {
        if (engine::Text *t = n->asText()) {
            // An equal text is not written, so an unchanged number makes no write to the document.
            if (t->data() != text)
                t->setData(text);
            return true;
        }
    }
    return false;
}

namespace {

bool isField(const engine::Element *e, const QString &field)
{
    const QString *name = e->attributeValue(u"name");
    const QString *id = e->attributeValue(u"id");
    // Either attribute may match; a missing attribute counts as no match.
    return (name && *name == field) || (id && *id == field);
}

} // namespace

bool IsPageNumberField(const engine::Element *e) { return isField(e, PageNumberField); }

bool IsPageCountField(const engine::Element *e) { return isField(e, PageCountField); }

PageFieldSet FindPageFields(engine::Document *document)
{
    // One walk for both fields.
    PageFieldSet out;
    if (!document)
        return out;
    for (engine::Node *n = document->documentElement(); n; n = n->nextInPreOrder())
        if (engine::Element *e = n->asElement()) {
            if (IsPageNumberField(e))
                out.pages.append(e);
            if (IsPageCountField(e))
                out.counts.append(e);
        }
    return out;
}

void FillPageFields(const PageFieldSet &fields, const QString &pageText, const QString &countText)
{
    for (engine::Element *e : fields.pages)
        WriteFieldText(e, pageText);
    for (engine::Element *e : fields.counts)
        WriteFieldText(e, countText);
}

void FillPageFields(engine::Document *document, const QString &pageText, const QString &countText)
{
    if (document)
        FillPageFields(FindPageFields(document), pageText, countText);
}

} // namespace mirevo
