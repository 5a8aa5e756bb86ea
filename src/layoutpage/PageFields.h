#pragma once
// The page-number fields of the layout and margin documents: spans with id
// "qwpno" (the page on view) and "qwtotpages" (the page count), inserted in
// the compose view with the placeholders "[pageno]" and "[totpages]".
#include <QList>
#include <QString>

namespace mirevo {

namespace engine {
class Document;
class Element;
} // namespace engine

inline const QString PageNumberField = QStringLiteral("qwpno");
inline const QString PageCountField = QStringLiteral("qwtotpages");
inline const QString PageNumberPlaceholder = QStringLiteral("[pageno]");
inline const QString PageCountPlaceholder = QStringLiteral("[totpages]");

// Writes text into a field: down the chain of first children to the first
// text node, whose data it becomes. False when the chain holds no text node
// (the field is left as it is). An unchanged text is not written again.
bool WriteFieldText(engine::Element *field, const QString &text);

// Whether an element is a page-number or a page-count field (by name or id).
bool IsPageNumberField(const engine::Element *e);
bool IsPageCountField(const engine::Element *e);

// The fields of a document, in document order.
struct PageFieldSet {
    QList<engine::Element *> pages, counts;
};
PageFieldSet FindPageFields(engine::Document *document);

// Every page-number field of the document gets pageText, every page-count
// field countText (fields are found by name or id).
void FillPageFields(engine::Document *document, const QString &pageText, const QString &countText);
void FillPageFields(const PageFieldSet &fields, const QString &pageText, const QString &countText);

} // namespace mirevo
