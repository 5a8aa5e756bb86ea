/*
 * Builds the HTML strings and plain values that the compose objects paste into the document: a
 * table grid, an empty margin-note paragraph, the tag for a block kind, and the value of a
 * bracketed header field. Each function works only on its arguments, and the direction flag picks
 * the right-to-left or left-to-right variant of the markup.
 */
#include "writing/compose/ComposeMarkup.h"

namespace mirevo {

// The cover DIV and TABLE open first, then one TR per row with `columns` copies of the same empty
// cell, each row ending in CRLF; rows 2 and columns 3 give two rows of three cells, and a negative
// count behaves like zero because the loops never run.
QString TableGridHtml(int rows, int columns, bool rtl)
{
    QString html = rtl ? QStringLiteral("<BR><DIV id=tablecover style=\"direction:rtl;\">"
                                        "<TABLE id=testtable style=\"border-collapse: collapse;text-align:right;\"><TBODY>")
                       : QStringLiteral("<BR><DIV id=tablecover style=\"direction:ltr;\">"
                                        "<TABLE id=testtable style=\"border-collapse: collapse;text-align:left;\"><TBODY>");
    // Only the right-to-left cell carries its own dir attribute; the style width is the same in
    // both directions.
    const QString cell = rtl ? QStringLiteral("<TD style=\"width:72pt;\" dir=rtl>&nbsp;</TD>")
                             : QStringLiteral("<TD style=\"width:72pt;\">&nbsp;</TD>");
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<TR style=\"height:17pt;\">");
        for (int c = 0; c < columns; ++c)
            html += cell;
        html += QStringLiteral("</TR>\r\n");
    }
    html += QStringLiteral("</TBODY></TABLE></DIV><BR>");
    return html;
}

QString EmptyMarginNoteHtml(bool rtl)
{
    return rtl ? QStringLiteral("<P dir=rtl name=parablock>&nbsp;</P>")
               : QStringLiteral("<P dir=ltr name=parablock>&nbsp;</P>");
}

// Kinds 1 to 4 map to the heading tags and 5 to CITE; only 6 gives a P with the bibliograph id,
// and any other number gives an empty tag, which ApplyBlockKind takes as nothing to do.
BlockKindTag BlockKind(int kind)
{
    switch (kind) {
    case 1: return {QStringLiteral("H1"), {}};
    case 2: return {QStringLiteral("H2"), {}};
    case 3: return {QStringLiteral("H3"), {}};
    case 4: return {QStringLiteral("H4"), {}};
    case 5: return {QStringLiteral("CITE"), {}};
    case 6: return {QStringLiteral("P"), QStringLiteral("bibliograph")};
    default: return {};
    }
}

HeaderFieldValue HeaderField(const QString &field, const HeaderFieldContext &c)
{
    // The two page fields return fixed spans flagged as markup, so the caller pastes them as HTML
    // and does not type them as text.
    if (field == u"[pageno]")
        return {QStringLiteral("<span id=qwpno>[pageno]</span>"), true};
    if (field == u"[totpages]")
        return {QStringLiteral("<span id=qwtotpages>[totpages]</span>"), true};
    // [name] yields the writer's name only in a right-to-left document; otherwise it stays empty
    // and falls back to the field text.
    QString value;
    if (field == u"[author]")
        value = c.author;
    else if (field == u"[title]")
        value = c.title;
    else if (field == u"[company]")
        value = c.company;
    else if (field == u"[name]")
        value = c.rtl ? c.name : QString();
    else if (field == u"[date]")
        value = c.system.toString(c.now.date(), QLocale::ShortFormat);
    else if (field == u"[time]")
        value = c.system.toString(c.now.time(), QLocale::ShortFormat);
    else if (field == u"[month]")
        value = c.input.monthName(c.now.date().month(), QLocale::LongFormat);
    else if (field == u"[year]")
        value = QString::number(c.now.date().year()).rightJustified(4, u'0');
    else if (field == u"[dow]")
        value = c.input.dayName(c.now.date().dayOfWeek(), QLocale::LongFormat);
    else if (field == u"[address]")
        value = c.address;
    // An unknown field, or a known field with an empty value, returns its own text: "[company]"
    // with no company set comes back as "[company]". The year is padded to four digits, so 987
    // gives "0987".
    return {value.isEmpty() ? field : value, false};
}

} // namespace mirevo
