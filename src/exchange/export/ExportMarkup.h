#pragma once
// The document's markup turned into plain HTML for other programs: list
// covers become OL/UL with LI items, pictures are written beside the HTML
// file and readdressed to them, the page's own attributes go.
//
// Everything here works on a work copy of the layout document, never on
// a document an editor shows.
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mirevo {

namespace engine {
class Document;
} // namespace engine

// Every P with "listitem" becomes an LI (its attributes without "bval" and
// "listitem"); every DIV "listcover" an OL when it has "olist" (with
// start = lstart above 1 and type 1, a, A or i by ltype), else a UL; each
// list gets dir rtl or ltr.
void ConvertListCovers(engine::Document &doc, bool rightToLeft);

// For the converter, which keeps no list numbering of its own (every list
// it reads counts 1, 2, 3): every list cover becomes its items as plain
// paragraphs that begin with their own marker text ("e. ", a Thaana letter,
// a bullet), indented by level at the start edge of their direction; what
// else a cover holds stays in place.
void ListCoversAsMarkedParagraphs(engine::Document &doc);

// For the converter, which reads only inline styles (in lower case): each
// element of the body gets the properties the converter reads from the
// class rules of the "masterlayoutsheet" sheet that match it (bold,
// italic, underline, colour, background, size, face, alignment, indents
// and spacing), unless its own style sets them.
void InlineClassFormatting(engine::Document &doc);

// Writes the pictures an exported HTML file refers to into one folder
// beside it, each once and under a name no other file there has.
class ExportPictures {
public:
    // The bytes of a document picture by its internal address (nullopt
    // when the document has none under it).
    using DocPictureSource = std::function<std::optional<QByteArray>(const QString &address)>;

    // htmlFolder: where the HTML file goes; subfolder: the folder name
    // beside it ("doc_files"), made on the first picture.
    ExportPictures(QString htmlFolder, QString subfolder, DocPictureSource docPictures);

    // The new (relative) address for a picture address of the document,
    // or nullopt when the address stays as it is (another web address, a
    // local file that is no picture, a missing picture). Sets *error when
    // a picture could not be written.
    std::optional<QString> Relocate(const QString &address, QString *error = nullptr);

    // IMG sources and the url(...) of the "masterlayoutsheet" rules.
    // False, with why, when a picture could not be written.
    bool RelocateAll(engine::Document &doc, const QString &layoutSheetCss, QString *why);

    // Takes back what this run wrote (the pictures, and the folder when it
    // made it): an export that failed leaves no pictures without a page.
    void Discard();

private:
    std::optional<QString> place(const QString &key, const QString &name, const QByteArray &bytes,
                                 const QString &sourcePath, QString *error);

    QString m_folder, m_sub;
    DocPictureSource m_docPictures;
    QHash<QString, QString> m_done;      // source key -> relative address
    QHash<QString, bool> m_takenNames;   // names written in this run
    QStringList m_written;               // files this run made
    bool m_madeFolder = false;
};

// CSS text with each url(...) passed through relocate (unchanged where it
// gives nullopt); the new address is written as url('...').
QString RelocateCssUrls(const QString &css, const std::function<std::optional<QString>(const QString &)> &relocate);

// "<HTML>" CR LF, the root's inner HTML, CR LF "</HTML>" in UTF-8, with one
// charset declaration first in HEAD: <meta charset="utf-8"> for a browser,
// the http-equiv form for the converter (which fails on the short one).
QByteArray ExportHtmlBytes(engine::Document &doc, bool forConverter);

// Removes the body's contenteditable and style, sets the title.
void CleanForExport(engine::Document &doc, const QString &title);

// Converter exports lose paragraph direction; a CSS direction and
// alignment on every right-to-left block keeps it.
void AddDirectionStyles(engine::Document &doc);

} // namespace mirevo
