#pragma once
// What an imported file becomes in the compose document: the direction it
// opens in, the text of its bytes, and its HTML rewritten into the
// document's own markup.
//
// ConvertImportedDom writes, each followed by CR LF:
//  - every block of text (P, H1-H6, DIV, LI, TD, BLOCKQUOTE, PRE, ...) as
//    one <p dir=".." name="parablock"> holding all its text in order; inline
//    elements never split a paragraph, BR stays a line break, and text that
//    stands directly in BODY or beside blocks is a paragraph of its own;
//  - UL and OL as list covers (id "listcover", lvl, lbullet or olist,
//    lstart, ltype) with one <p bval=".." listitem="1"> per LI holding the
//    LI's own text; a nested list follows its item one level deeper, and
//    each cover closes after its last item;
//  - IMG as a picture cover, the picture copied into the private
//    temporary folder when it is a local file or a data: address that
//    decodes as a picture, else the placeholder picture;
//  - TABLE through the table grid, as the table pane writes tables.
// All text is written escaped, so nothing in a file becomes markup.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace mirevo {

class TableGrid;
namespace engine {
class Element;
}

struct ImportMarkupOptions {
    bool rightToLeft = false;
    // The file the HTML came from: relative picture addresses are read
    // against its folder.
    QString sourceFile;
};

// Appends the document markup of the content of `container` (BODY, or any
// element) to html. level: the list level of lists met at the top (1).
void ConvertImportedDom(const engine::Element *container, QString &html, int level, const ImportMarkupOptions &options);

// The two steps of a table: its cells, spans and texts into the grid, and
// the grid as the document's table markup.
void ImportTableIntoGrid(engine::Element *table, TableGrid &grid);
void ImportGridToTableHtml(const TableGrid &grid, bool rightToLeft, QString &html);

// The direction of an imported text: right to left when its first strong
// character is right to left (bidirectional class R or AL), else left to
// right.
bool ImportIsRightToLeft(QStringView text);
// The same for the text of an element (hidden content such as scripts and
// styles aside).
bool ImportIsRightToLeft(const engine::Element *body);

// The text of a text file: a byte-order mark decides; without one valid
// UTF-8 is UTF-8 and anything else Windows-1252.
QString DecodeImportedText(const QByteArray &bytes);
// The text of an HTML file: its byte-order mark, else the charset it
// declares, else as a text file.
QString DecodeImportedHtml(const QByteArray &bytes);
// Whether the bytes can be an HTML file at all (what the converter wrote).
bool LooksLikeHtml(const QByteArray &bytes);

} // namespace mirevo
