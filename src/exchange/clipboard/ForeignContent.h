#pragma once
#include <QList>
#include <QString>

namespace mirevo {

// What text from another program becomes: its lines and, where asked, its
// pictures, in document order. Markup, styles and scripts are left behind.
struct ForeignPiece {
    enum Kind { Line, Picture } kind = Line;
    QString text;       // Line: the line's text, never blank
    QString source;     // Picture: the IMG's address as written
    int width = 0;      // Picture: the IMG's width and height attributes
    int height = 0;     // in pixels, 0 when not given
};

// The pieces of an HTML page or fragment (the part between the fragment
// markers when there are any). All the text counts: text standing directly
// in the body as well as the text of its elements; blank lines are dropped.
QList<ForeignPiece> ReadForeignHtml(const QString &html, bool withPictures);

// The non-blank lines of plain text.
QList<ForeignPiece> ReadForeignText(const QString &text);

// " dir=ltr name=parablock" or " dir=rtl name=parablock".
QString ParagraphAttributes(bool rtl);

// One paragraph of the document's direction holding the text, which is
// escaped ("&", "<" and ">" stand for themselves).
QString ParagraphHtml(const QString &text, bool rtl);

} // namespace mirevo
