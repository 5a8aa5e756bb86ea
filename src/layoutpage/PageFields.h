#pragma once
// The page-number fields of the layout and margin documents: spans with id
// "qwpno" (the page on view) and "qwtotpages" (the page count), inserted in
// the compose view with the placeholders "[pageno]" and "[totpages]".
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

// Every page-number field of the document gets pageText, every page-count
// field countText (fields are found by name or id).
void FillPageFields(engine::Document *document, const QString &pageText, const QString &countText);

} // namespace mirevo
