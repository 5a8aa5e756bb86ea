/*
 * Splits CSS text into rules and declarations while keeping the author's text. parseSheet walks a
 * sheet into selector and block pairs plus whole @-rules, splitSelectorGroup breaks a selector
 * list at top-level commas and drops selectors that would not read back, and parseDeclarations
 * cuts a block at top-level semicolons into name, value and important marker. All three skip
 * quoted strings and comments with the same helpers, so a brace, comma or semicolon inside them
 * never ends anything. Parentheses and brackets are counted so that commas and semicolons inside
 * them stay part of the text.
 */
#include "engine/css/CssParser.h"

#include "engine/css/CssProperties.h"

namespace mirevo::engine {

namespace {

// Index just past a quoted string that starts at `i` (the quote); *closed
// tells whether its closing quote was found.
qsizetype skipString(QStringView t, qsizetype i, bool *closed = nullptr)
{
    const QChar q = t[i];
    ++i;
    while (i < t.size()) {
        // A backslash takes the next character with it, so an escaped quote does not close the
        // string; a lone backslash at the very end is simply stepped over.
        if (t[i] == u'\\' && i + 1 < t.size()) {
            i += 2;
            continue;
        }
        if (t[i] == q) {
            if (closed)
                *closed = true;
            return i + 1;
        }
        ++i;
    }
    // An unclosed string runs to the end of the text.
    if (closed)
        *closed = false;
    return i;
}

// Dropping a comment must not make a new one of what stood around it
// ("1px //**/* 2px").
void dropComment(QString &kept, QStringView t, qsizetype after)
{
    // Only a kept '/' directly followed by '*' gets the space, which stops the two from reading as
    // a comment opener later.
    if (kept.endsWith(u'/') && after < t.size() && t[after] == u'*')
        kept += u' ';
}

// Index just past a comment that starts at `i` ("/*").
qsizetype skipComment(QStringView t, qsizetype i)
{
    const qsizetype end = t.indexOf(u"*/", i + 2);
    // An unterminated comment swallows the rest of the text.
    return end < 0 ? t.size() : end + 2;
}

bool isCommentStart(QStringView t, qsizetype i)
{
    return t[i] == u'/' && i + 1 < t.size() && t[i + 1] == u'*';
}

// Index of the '}' closing the block whose '{' is at `open` (or the end).
qsizetype matchBlock(QStringView t, qsizetype open)
{
    // The opening brace itself brings depth to 1, so the matching '}' is the one that brings it
    // back to 0; braces in strings and comments are skipped.
    int depth = 0;
    qsizetype i = open;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c == u'"' || c == u'\'') {
            i = skipString(t, i);
            continue;
        }
        if (isCommentStart(t, i)) {
            i = skipComment(t, i);
            continue;
        }
        if (c == u'{')
            ++depth;
        else if (c == u'}' && --depth == 0)
            return i;
        ++i;
    }
    return t.size();
}

// A selector that reads back as the same rule when written into a sheet.
bool usableSelector(const QString &s)
{
    // Any of these would not read back as one rule once the selector is written into a sheet.
    if (s.isEmpty() || s.startsWith(u'@') || s.startsWith(QLatin1String("<!--")) || s.startsWith(QLatin1String("-->"))
        || s.startsWith(u';') || s.contains(u'{') || s.contains(u'}') || s.contains(QLatin1String("/*")))
        return false;
    // Every string closed.
    QChar quote;
    // Inside a quote a backslash skips the next character; a quote still open at the end, as in
    // a[title="x], rejects the selector.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        }
    }
    if (!quote.isNull())
        return false;
    return true;
}

} // namespace

// Commas split only outside strings and at bracket depth 0, so "a:not(b,c), d" gives "a:not(b,c)"
// and "d". Unusable parts are dropped without notice, so the list can be empty.
QStringList CssParser::splitSelectorGroup(QStringView text)
{
    QStringList parts;
    qsizetype start = 0;
    int depth = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            i = skipString(text, i);
            continue;
        }
        // Unmatched closers are ignored, so depth never goes below 0.
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
        else if (c == u',' && depth == 0) {
            const QString part = text.mid(start, i - start).trimmed().toString();
            if (usableSelector(part))
                parts.append(part);
            start = i + 1;
        }
        ++i;
    }
    // The text after the last comma, or the whole text when there is no comma.
    const QString last = text.mid(start).trimmed().toString();
    if (usableSelector(last))
        parts.append(last);
    return parts;
}

// Returns the marker as written, blanks before the '!' included, and cuts it from the value: "red
// ! IMPORTANT " leaves "red" and returns " ! IMPORTANT". Without a marker the value is untouched
// and an empty string comes back.
QString CssParser::takeImportant(QString &value)
{
    // Look for "!" + blanks + "important" + blanks at the end.
    qsizetype end = value.size();
    while (end > 0 && value[end - 1].isSpace())
        --end;
    if (end < 9 || QStringView(value).mid(end - 9, 9).compare(u"important", Qt::CaseInsensitive) != 0)
        return {};
    qsizetype bang = end - 9;
    while (bang > 0 && value[bang - 1].isSpace())
        --bang;
    // The word must follow a '!' with only blanks between; "important" alone stays in the value.
    if (bang == 0 || value[bang - 1] != u'!')
        return {};
    --bang;
    qsizetype markStart = bang;
    while (markStart > 0 && value[markStart - 1].isSpace())
        --markStart;
    QString marker = value.mid(markStart, end - markStart);
    value.truncate(markStart);
    value = value.trimmed();
    return marker;
}

std::vector<CssDeclaration> CssParser::parseDeclarations(QStringView text)
{
    std::vector<CssDeclaration> out;
    QString piece;
    int depth = 0;
    bool broken = false; // braces inside: not a declaration
    // Keeps the gathered piece only with a colon after at least one character, no brace seen, a
    // name free of blanks, brackets and quotes, and a value still non-empty once the marker is
    // taken; anything else is dropped silently.
    auto flush = [&out, &piece, &broken]() {
        const qsizetype colon = piece.indexOf(u':');
        if (colon > 0 && !broken) {
            const QString name = piece.left(colon).trimmed();
            QString value = piece.mid(colon + 1).trimmed();
            bool nameOk = !name.isEmpty();
            for (QChar c : name)
                if (c.isSpace() || c == u'(' || c == u')' || c == u'"' || c == u'\'' || c == u'[' || c == u']') {
                    nameOk = false;
                    break;
                }
            if (nameOk) {
                QString marker = takeImportant(value);
                if (!value.isEmpty()) {
                    CssDeclaration d;
                    d.name = name;
                    d.value = value;
                    d.importantText = marker;
                    d.property = CssProperties::idOf(name);
                    out.push_back(std::move(d));
                }
            }
        }
        // Reset for the next piece whether or not this one was kept.
        piece.clear();
        broken = false;
    };
    qsizetype i = 0;
    // braces counts blocks opened inside the text and depth counts brackets; a ';' splits only
    // when both are zero.
    int braces = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            bool closed = false;
            const qsizetype e = skipString(text, i, &closed);
            piece += text.mid(i, e - i);
            if (!closed) {
                // A string open at the end is closed there; a dangling
                // escape would take the new quote, so it goes.
                qsizetype slashes = 0;
                while (slashes < piece.size() && piece[piece.size() - 1 - slashes] == u'\\')
                    ++slashes;
                if (slashes % 2)
                    piece.chop(1);
                piece += c;
            }
            i = e;
            continue;
        }
        if (isCommentStart(text, i)) {
            i = skipComment(text, i);
            dropComment(piece, text, i);
            continue;
        }
        if (c == u'{') {
            ++braces;
            broken = true;
        } else if (c == u'}') {
            // A '}' with no inner block open ends the declarations here; the rest of the text is
            // ignored.
            if (braces == 0)
                break; // the end of the block
            --braces;
        }
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
        if (c == u';' && depth == 0 && braces == 0) {
            flush();
            ++i;
            continue;
        }
        piece += c;
        ++i;
    }
    // The last piece needs no ';' after it.
    flush();
    return out;
}

CssParser::SheetText CssParser::parseSheet(QStringView t)
{
    SheetText sheet;
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Each pass skips blanks, comments, HTML comment markers or a stray closer, stores one @-rule
    // whole, or reads one selector prelude and its block.
    while (i < n) {
        const QChar c = t[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (isCommentStart(t, i)) {
            i = skipComment(t, i);
            continue;
        }
        if (t.mid(i, 4) == u"<!--") {
            i += 4;
            continue;
        }
        if (t.mid(i, 3) == u"-->") {
            i += 3;
            continue;
        }
        if (c == u'}' || c == u';') { // stray closer
            ++i;
            continue;
        }
        if (c == u'@') {
            // An @-rule runs to its ';' or to the end of its block.
            qsizetype j = i;
            while (j < n && t[j] != u';' && t[j] != u'{') {
                if (t[j] == u'"' || t[j] == u'\'') {
                    j = skipString(t, j);
                    continue;
                }
                ++j;
            }
            qsizetype end = j;
            // A block @-rule is kept up to its matching '}'; otherwise it is kept up to its ';'.
            if (j < n && t[j] == u'{')
                end = matchBlock(t, j);
            // The +1 takes in the ';' or '}', capped at the text's end.
            end = qMin(end + 1, n);
            sheet.otherRules.append(t.mid(i, end - i).trimmed().toString());
            // Records how many plain rules came before it, so the @-rule's place among them is
            // kept.
            sheet.otherRulePositions.push_back(int(sheet.rules.size()));
            i = end;
            continue;
        }
        // Selector prelude up to '{'.
        qsizetype j = i;
        int depth = 0;
        while (j < n) {
            const QChar d = t[j];
            if (d == u'"' || d == u'\'') {
                j = skipString(t, j);
                continue;
            }
            if (isCommentStart(t, j)) {
                j = skipComment(t, j);
                continue;
            }
            if (d == u'(' || d == u'[')
                ++depth;
            else if ((d == u')' || d == u']') && depth > 0)
                --depth;
            else if (depth == 0 && (d == u'{' || d == u'}'))
                break;
            ++j;
        }
        if (j >= n)
            break; // a selector without a block
        if (t[j] == u'}') { // garbage before a stray '}'
            i = j + 1;
            continue;
        }
        QString prelude;
        {
            // Comments inside the selector are dropped.
            qsizetype k = i;
            while (k < j) {
                if (t[k] == u'"' || t[k] == u'\'') {
                    // The copied string is capped at j, so the prelude never reaches into the
                    // block.
                    const qsizetype e = qMin(skipString(t, k), j);
                    prelude += t.mid(k, e - k);
                    k = e;
                    continue;
                }
                if (isCommentStart(t, k)) {
                    k = skipComment(t, k);
                    // Passing only the text up to j keeps dropComment from looking past the
                    // prelude.
                    dropComment(prelude, t.first(j), k);
                    continue;
                }
                prelude += t[k];
                ++k;
            }
        }
        // The block holds everything between the braces, nested blocks included; an unclosed block
        // gives close = n and runs to the end.
        const qsizetype close = matchBlock(t, j);
        const QString block = t.mid(j + 1, qMax<qsizetype>(0, close - j - 1)).toString();
        // Each selector of a group gets its own rule with the same block text: "a, b {x}" gives
        // two rules with block "x".
        for (const QString &sel : splitSelectorGroup(prelude))
            sheet.rules.push_back({sel, block});
        // Past the closing '}', or past the end when the block was unclosed, which ends the loop.
        i = close + 1;
    }
    return sheet;
}

} // namespace mirevo::engine
