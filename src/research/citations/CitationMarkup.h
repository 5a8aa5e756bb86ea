#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace mirevo {

namespace engine {
class Document;
}

// The texts of the reference-manager link as the document keeps them.
//
// A citation is a CITE element with the id "citation", the attribute dir
// and the attribute fieldcode, the link's field code with every double
// quote written as U+2022 (the 0x95 of the 8-bit code page); its content is
// the formatted citation.

// The link's 8-bit text with each "<unicode>N</unicode>" (N decimal) made
// the character N; an escape that holds no number of a character is left
// as it was.
QString DecodeUnicodeEscapes(const QByteArray &ansi);

// Field code <-> fieldcode attribute.
QString FieldCodeToAttribute(const QString &fieldCode);
QString FieldCodeFromAttribute(const QString &attribute);

// The markup a new citation is pasted as: the text as HTML text, the field
// code as an attribute value, a blank after it.
QString CitationHtml(const QString &fieldCode, const QString &text, bool rtl);

// The field codes of the document's citations (CITE elements named or with
// the id "citation"), in document order, with their double quotes back.
QStringList CitationFieldCodes(const engine::Document *document);

// The bibliography file the link wrote: read only when it is a regular
// file under MaxBibliographySize, as UTF-8 when it is valid UTF-8, else as
// Windows-1252. False, with why, when it can't be read.
inline constexpr qint64 MaxBibliographySize = 16ll << 20;
bool ReadBibliographyFile(const QString &path, QString &html, QString *why = nullptr);

// The bibliography's body markup made ready for the document: I and B
// become SPANs named "xilsoi" and "xilsob" (italic, bold); every element's
// inline style becomes a class rule (its MARGIN-LEFT made !important) made
// with newClassName and given to addRule (selector, declarations); the
// paragraphs are named "parablock" with the id "bibliograph" and the
// document's direction. Without addRule the inline styles stay.
using AddClassRule = std::function<void(const QString &selector, const QString &declarations)>;
QString PrepareBibliography(const QString &html, bool rtl, const std::function<QString()> &newClassName,
                            const AddClassRule &addRule);

} // namespace mirevo
