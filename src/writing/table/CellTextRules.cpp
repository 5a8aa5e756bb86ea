/*
 * Classifies cell text by Unicode category and bidi class, and converts between rows of cells and
 * tab-separated clipboard text. ToTabText quotes any cell FromTabText would otherwise split or
 * unquote, so writing and reading back gives the same cells.
 */
#include "writing/table/CellTextRules.h"

namespace mirevo {

bool IsNumberText(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        // A valid surrogate pair is classified as one code point; a lone surrogate is classified
        // alone and fails the number test.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar::Category cat = QChar::category(u);
        // Any sign, decimal point or space makes the text non-numeric.
        if (cat != QChar::Number_DecimalDigit && cat != QChar::Number_Letter && cat != QChar::Number_Other)
            return false;
    }
    return true;
}

bool HasRtlCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar::Direction d = QChar::direction(u);
        // Only strong classes R and AL count; Arabic digits (class AN) and embedding marks do not.
        if (d == QChar::DirR || d == QChar::DirAL)
            return true;
    }
    return false;
}

QString ToTabText(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c)
                out += u'\t';
            const QString &cell = row[c];
            // A quote inside a cell, as in a"b, needs no quoting; a cell "x" is written as
            // """x""".
            if (cell.contains(u'\t') || cell.contains(u'\n') || cell.contains(u'\r') || cell.startsWith(u'"')) {
                QString quoted = cell;
                quoted.replace(u'"', QStringLiteral("\"\""));
                out += u'"' + quoted + u'"';
            } else {
                out += cell;
            }
        }
        // Every row ends with a line break, the last one included; no rows give an empty string.
        out += u'\n';
    }
    return out;
}

QList<QStringList> FromTabText(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool rowOpen = false;
    while (i < n) {
        rowOpen = true;
        // A quote opens a quoted cell only at the start of a cell; further on it is plain text.
        if (text[i] == u'"' && cell.isEmpty()) {
            // A quoted cell runs to the quote that is not doubled.
            qsizetype j = i + 1;
            QString quoted;
            bool closed = false;
            while (j < n) {
                if (text[j] == u'"') {
                    if (j + 1 < n && text[j + 1] == u'"') {
                        quoted += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                quoted += text[j++];
            }
            // The closing quote must be followed by the end, a tab or a line break: "ab"c is read
            // as the literal text "ab"c.
            if (closed && (j == n || text[j] == u'\t' || text[j] == u'\n' || text[j] == u'\r')) {
                cell = quoted;
                i = j;
                continue;
            }
            // Not a quoted cell after all: the quote is text.
        }
        const QChar ch = text[i];
        if (ch == u'\t') {
            row << cell;
            cell.clear();
            ++i;
        } else if (ch == u'\n' || ch == u'\r') {
            row << cell;
            cell.clear();
            rows << row;
            row.clear();
            rowOpen = false;
            // CR LF counts as one break, and a lone CR also ends a row.
            if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            ++i;
        } else {
            cell += ch;
            ++i;
        }
    }
    // Text with no final break still yields its last row; "" yields no rows, while "\n" yields one
    // row holding one empty cell.
    if (rowOpen) {
        row << cell;
        rows << row;
    }
    return rows;
}

} // namespace mirevo
