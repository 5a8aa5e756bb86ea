#pragma once
// The markup the compose objects insert, and the values of the bracketed
// header fields; pure functions, no document.
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace mirevo {

// A table of `rows` rows of `columns` cells in its cover, as the table
// button and the table-size picker insert it (no rows when rows is 0, rows
// without cells when columns is 0).
QString TableGridHtml(int rows, int columns, bool rtl);

// What an empty margin note shows: one empty paragraph in the document's
// direction.
QString EmptyMarginNoteHtml(bool rtl);

// The element a block kind makes (1 title, 2 chapter, 3 and 4 sub
// headings, 5 citation, 6 bibliography entry): tag and id ("bibliograph"
// for 6); an empty tag for any other kind.
struct BlockKindTag {
    QString tag;
    QString id;
};
BlockKindTag BlockKind(int kind);

// What a header field gives, from the document and the writer's details.
struct HeaderFieldContext {
    QString author, title;            // the File page
    QString company, name, address;   // the writer's settings
    bool rtl = false;
    QDateTime now;
    QLocale system;                   // date and time formats
    QLocale input;                    // month and day names (the input method's)
};
// Markup (the page-number spans) or plain text; the field text itself when
// the field is unknown or its value empty.
struct HeaderFieldValue {
    QString text;
    bool markup = false;
};
HeaderFieldValue HeaderField(const QString &field, const HeaderFieldContext &context);

} // namespace mirevo
