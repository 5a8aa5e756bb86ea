/*
 * Turns an imported file's bytes and its parsed HTML into the compose document's markup.
 * DecodeImportedHtml and DecodeImportedText pick an encoding from a byte-order mark, a declared
 * charset or a UTF-8 check, falling back to Windows-1252, and LooksLikeHtml sniffs the first
 * non-blank byte. ConvertImportedDom walks an element tree with a DomWriter. The writer gathers a
 * paragraph's raw text in a pending buffer, using U+2028 for line breaks and U+2029 for block
 * edges, and writes it as one parablock whenever a block, list, table or picture begins. Tables
 * pass through a TableGrid built from the element and written back by ImportGridToTableHtml, and
 * ImportIsRightToLeft looks at the first strong character.
 */
#include "exchange/import/ImportMarkup.h"

#include "engine/dom/Element.h"
#include "engine/dom/HtmlTags.h"
#include "engine/dom/Text.h"
#include "exchange/clipboard/PastedPictures.h"
#include "services/Windows1252.h"
#include "services/zip/CharsetConverter.h"
#include "writing/lists/ListModel.h"
#include "writing/table/TableGrid.h"
#include "writing/table/TableMapping.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <vector>

namespace mirevo {

using engine::Element;
using engine::Node;

namespace {

const QString CrLf = QStringLiteral("\r\n");
// A line break inside the text of a paragraph being gathered.
constexpr QChar BreakMark = QChar(0x2028);

// Elements whose whole subtree is skipped, by the writer, by gatherItem and by the direction
// search alike.
bool isHidden(const QString &tag)
{
    return tag == u"script" || tag == u"style" || tag == u"head" || tag == u"title" || tag == u"noscript"
        || tag == u"template" || tag == u"meta" || tag == u"link";
}

// Once one of these is met, pre is passed down to every descendant, so nested inline text also
// keeps its blanks and lines.
bool isPreformatted(const QString &tag)
{
    return tag == u"pre" || tag == u"xmp" || tag == u"listing" || tag == u"textarea" || tag == u"plaintext";
}

// Ends a paragraph where it stands: blocks, table parts, the body.
bool isBlock(const QString &tag)
{
    return engine::HtmlTags::isBlock(tag) || engine::HtmlTags::isTablePart(tag) || tag == u"body"
        || tag == u"html";
}

// Where a block ends or starts inside a gathered text: one line break
// between texts, however many meet.
constexpr QChar BlockMark = QChar(0x2029);

// Collapses blanks as a browser shows them; BreakMark stays, without blanks
// around it; BlockMarks become one BreakMark between texts; no breaks at
// the ends.
QString normalized(const QString &raw)
{
    // Worked example: " a " BlockMark BlockMark " b" BreakMark " c " gives "a", BreakMark, "b",
    // BreakMark, "c". The blanks before a and after c vanish, the two BlockMarks make one break
    // before b, and the blank after the BR is dropped because out already ends in BreakMark.
    QString out;
    out.reserve(raw.size());
    bool blank = false;
    bool block = false;
    auto endLine = [&out] {
        while (out.endsWith(u' '))
            out.chop(1);
        out += BreakMark;
    };
    for (QChar c : raw) {
        if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t' || c == u'\f') {
            blank = true;
        } else if (c == BlockMark) {
            block = true;
        } else if (c == BreakMark) {
            endLine();
            blank = block = false;
        } else {
            if (block && !out.isEmpty() && !out.endsWith(BreakMark))
                endLine();
            else if (blank && !out.isEmpty() && !out.endsWith(BreakMark))
                out += u' ';
            out += c;
            blank = block = false;
        }
    }
    // Trailing and leading breaks come from a BR or block edge at either end of the gathered text;
    // neither should show as an empty line.
    while (!out.isEmpty() && (out.back() == BreakMark || out.back() == u' '))
        out.chop(1);
    qsizetype lead = 0;
    while (lead < out.size() && out[lead] == BreakMark)
        ++lead;
    return out.mid(lead);
}

// Plain text is appended raw and collapsed later by normalized. In preformatted text, blanks
// become U+00A0, which normalized does not treat as a blank, and CR is dropped so CR LF yields a
// single break.
void appendText(QString &to, const QString &data, bool pre)
{
    if (!pre) {
        to += data;
        return;
    }
    // Blanks and lines of preformatted text are kept.
    for (QChar c : data) {
        if (c == u'\n')
            to += BreakMark;
        else if (c == u' ' || c == u'\t')
            to += QChar(0xA0);
        else if (c != u'\r')
            to += c;
    }
}

// Text for markup: escaped, line breaks as BR.
QString markupText(const QString &text)
{
    // Escaping must come first: replacing the break marks before it would turn the inserted <br>
    // into literal text.
    QString out = text.toHtmlEscaped();
    out.replace(BreakMark, QStringLiteral("<br>"));
    return out;
}

QString attributeText(const QString &text)
{
    return text.toHtmlEscaped();
}

// The picture an IMG names, as an address ForeignPictureCover takes: a
// relative or plain path is a file beside the HTML file.
QString pictureAddress(const QString &src, const QString &sourceFile)
{
    const QString s = src.trimmed();
    if (s.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return s;
    const QUrl url(s);
    if (!url.isValid())
        return {};
    if (url.scheme().isEmpty() || url.scheme() == u"file") {
        const QUrl base = QUrl::fromLocalFile(sourceFile.isEmpty() ? QStringLiteral("/") : sourceFile);
        return base.resolved(url).toString(QUrl::FullyEncoded);
    }
    return s; // web and other addresses: never fetched
}

int listStart(const Element *list)
{
    bool ok = false;
    // A missing or non-numeric start gives 1; zero and negative numbers are kept as written.
    const int n = list->getAttribute(u"start").trimmed().toInt(&ok);
    return ok ? n : 1;
}

// The number marker of item n in the style (without the separator).
QString numberMarker(int style, int n)
{
    // Letters cover only items 1 to 26, and any other n shows plain "a" or "A". Roman numerals
    // need n of at least 1, else the decimal number is used.
    switch (style) {
    case LowerLatinStyle:
        return n >= 1 && n <= 26 ? QString(QChar(u'a' + n - 1)) : QStringLiteral("a");
    case UpperLatinStyle:
        return n >= 1 && n <= 26 ? QString(QChar(u'A' + n - 1)) : QStringLiteral("A");
    case LowerRomanStyle:
        return n >= 1 ? IntToRoman(n, false) : QString::number(n);
    default:
        return QString::number(n);
    }
}

// Holds the paragraph being gathered in m_pending and appends finished markup to the caller's
// string. Each block-like element flushes before and after itself, so its text never joins a
// neighbour's, while inline elements only recurse.
class DomWriter {
public:
    DomWriter(QString &html, const ImportMarkupOptions &options)
        : m_html(html), m_options(options), m_dir(options.rightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"))
    {
    }

    // level is the list depth handed to lists met here; pre tells whether a preformatted ancestor
    // encloses the content.
    void content(const Element *container, int level, bool pre)
    {
        for (const Node *n = container->firstChild(); n; n = n->nextSibling())
            node(n, level, pre);
    }

    // Ends the paragraph being gathered.
    void flush()
    {
        const QString text = normalized(m_pending);
        m_pending.clear();
        // Text that normalizes to nothing writes nothing, so the back-to-back flushes of adjacent
        // blocks leave no empty paragraphs.
        if (text.isEmpty())
            return;
        m_html += QStringLiteral("<p dir=\"") + m_dir + QStringLiteral("\" name=\"parablock\">") + markupText(text)
            + QStringLiteral("</p>") + CrLf;
    }

private:
    void node(const Node *n, int level, bool pre)
    {
        if (n->isText()) {
            appendText(m_pending, n->asText()->data(), pre);
            return;
        }
        const Element *e = n->asElement();
        if (!e)
            return;
        const QString &tag = e->localName();
        if (isHidden(tag))
            return;
        // A BR only marks a break inside the current paragraph; it does not end it.
        if (tag == u"br") {
            m_pending += BreakMark;
        } else if (tag == u"img") {
            flush();
            picture(e);
        } else if (tag == u"ul" || tag == u"ol") {
            flush();
            list(e, level);
        } else if (tag == u"table") {
            flush();
            table(e);
        } else if (isBlock(tag)) {
            flush();
            content(e, level, pre || isPreformatted(tag));
            flush();
        } else {
            content(e, level, pre);
        }
    }

    // Example: <ol type="a" start="3"> gives LowerLatinStyle and items "c." and "d.". For UL,
    // circle and square pick their own bullet entity, and any other type gets the filled circle.
    void list(const Element *list, int level)
    {
        const bool ordered = list->localName() == u"ol";
        const QString type = list->getAttribute(u"type").trimmed();
        const QString lvl = QString::number(level);
        QString bullet;
        int style = DecimalStyle;
        const int start = ordered ? listStart(list) : 1;
        // A type the document has no style for is shown in the list's
        // usual one rather than losing the list.
        if (ordered) {
            if (type == u"a")
                style = LowerLatinStyle;
            else if (type == u"A")
                style = UpperLatinStyle;
            else if (type == u"i" || type == u"I")
                style = LowerRomanStyle;
            // The first arg fills %1 and %2 with the direction and level; the next two fill %3
            // with the start and %4 with the style number.
            m_html += QStringLiteral("<div dir=\"%1\" id=\"listcover\" olist=\"1\" lvl=\"%2\" lstart=\"%3\" ltype=\"%4\" "
                                     "lseperator=\".\">")
                          .arg(m_dir, lvl)
                          .arg(start)
                          .arg(style)
                + CrLf;
        } else {
            const QString lower = type.toLower();
            bullet = lower == u"circle" ? QStringLiteral("&#9675;")
                : lower == u"square"    ? QStringLiteral("&#9830;")
                                        : QStringLiteral("&#9679;");
            m_html += QStringLiteral("<div dir=\"%1\" id=\"listcover\" lvl=\"%2\" lbullet=\"%3\" ltype=\"1\" lseperator>")
                          .arg(m_dir, lvl, bullet)
                + CrLf;
        }
        // Only LI children advance n, so stray nodes between items do not skip a number.
        int n = start;
        for (const Node *c = list->firstChild(); c; c = c->nextSibling()) {
            const Element *e = c->asElement();
            if (e && e->localName() == u"li") {
                // Stray text gathered before this item becomes its own paragraph ahead of the item
                // rather than merging into it.
                flush();
                item(e, ordered ? numberMarker(style, n) + u'.' : bullet, level);
                ++n;
            } else {
                // Whatever else stands in the list (a list directly in a
                // list, stray text) belongs one level deeper.
                node(c, level + 1, false);
            }
        }
        // Text left pending after the last item is written before the cover closes, so it stays
        // inside the list.
        flush();
        m_html += QStringLiteral("</div>") + CrLf;
    }

    // One item: the LI's own text once; its lists, tables and pictures
    // follow it, one level deeper.
    void item(const Element *li, const QString &marker, int level)
    {
        // The item's text is gathered in its own buffer, apart from m_pending. Deferred elements
        // are written after the item paragraph at level + 1, so a nested list opens a cover with
        // the next lvl.
        QString text;
        std::vector<const Element *> after;
        gatherItem(li, text, after, false);
        m_html += QStringLiteral("<p bval=\"") + marker + QStringLiteral("\" listitem=\"1\">") + markupText(normalized(text))
            + QStringLiteral("</p>") + CrLf;
        for (const Element *e : after)
            node(e, level + 1, false);
    }

    // Lists, tables and pictures are deferred at any depth, even inside inline or block
    // descendants. Each block edge adds a BlockMark on both sides, and normalized later turns any
    // run of them into one break.
    void gatherItem(const Element *e, QString &text, std::vector<const Element *> &after, bool pre)
    {
        for (const Node *n = e->firstChild(); n; n = n->nextSibling()) {
            if (n->isText()) {
                appendText(text, n->asText()->data(), pre);
                continue;
            }
            const Element *c = n->asElement();
            if (!c || isHidden(c->localName()))
                continue;
            const QString &tag = c->localName();
            if (tag == u"ul" || tag == u"ol" || tag == u"table" || tag == u"img") {
                after.push_back(c);
            } else if (tag == u"br") {
                text += BreakMark;
            } else if (isBlock(tag)) {
                text += BlockMark;
                gatherItem(c, text, after, pre || isPreformatted(tag));
                text += BlockMark;
            } else {
                gatherItem(c, text, after, pre);
            }
        }
    }

    void picture(const Element *img)
    {
        const QString address = pictureAddress(img->getAttribute(u"src"), m_options.sourceFile);
        const PictureCover cover = ForeignPictureCover(address, 0, 0);
        // The cover's natural size is written both as the shown size and as the default size.
        const QString w = QString::number(cover.naturalWidth), h = QString::number(cover.naturalHeight);
        m_html += QStringLiteral("<div id=\"imagecover\" align=\"center\" classname=\"imagewrap\"><img border=\"0\" src=\"")
            + attributeText(cover.source) + QStringLiteral("\" width=\"") + w + QStringLiteral("\" height=\"") + h
            + QStringLiteral("\" Defaultwidth=\"") + w + QStringLiteral("\" DefaultHeight=\"") + h
            + QStringLiteral("\"><div class=\"objectcaptions\">Caption</div></div>");
    }

    void table(const Element *table)
    {
        TableGrid grid;
        ImportTableIntoGrid(const_cast<Element *>(table), grid);
        // A table that yields no rows or no columns writes nothing at all, not even its cover.
        if (grid.rowCount() == 0 || grid.columnCount() == 0)
            return;
        ImportGridToTableHtml(grid, m_options.rightToLeft, m_html);
    }

    QString &m_html;
    const ImportMarkupOptions &m_options;
    const QString m_dir;
    QString m_pending;
};

// Any code unit above 0xFF counts; the table writer uses this to right-align a cell and set it
// right to left.
bool hasWideCharacter(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

bool hasDigit(const QString &text)
{
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            return true;
    return false;
}

bool isRtlClass(QChar::Direction d) { return d == QChar::DirR || d == QChar::DirAL; }

// -1 right to left, 1 left to right, 0 no strong character.
int firstStrong(QStringView text)
{
    // toUcs4 lets a surrogate pair be classified as one code point. Digits, blanks and punctuation
    // are not strong, so "12 " followed by Hebrew gives -1.
    for (char32_t c : text.toUcs4()) {
        const QChar::Direction d = QChar::direction(c);
        if (isRtlClass(d))
            return -1;
        if (d == QChar::DirL)
            return 1;
    }
    return 0;
}

int firstStrong(const Element *e)
{
    // The search runs depth-first in document order, skipping hidden elements, and the first
    // non-zero answer wins.
    for (const Node *n = e->firstChild(); n; n = n->nextSibling()) {
        int found = 0;
        if (n->isText())
            found = firstStrong(QStringView(n->asText()->data()));
        else if (const Element *c = n->asElement(); c && !isHidden(c->localName()))
            found = firstStrong(c);
        if (found)
            return found;
    }
    return 0;
}

QString fromUtf8OrWindows1252(const QByteArray &bytes)
{
    // After decoding the whole buffer, any invalid sequence discards the UTF-8 result and rereads
    // every byte as Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? FromWindows1252(bytes) : text;
}

} // namespace

void ConvertImportedDom(const Element *container, QString &html, int level, const ImportMarkupOptions &options)
{
    if (!container)
        return;
    DomWriter writer(html, options);
    writer.content(container, level, false);
    // The final flush writes text still pending after the last block.
    writer.flush();
}

void ImportTableIntoGrid(Element *table, TableGrid &grid)
{
    grid.load(ReadTableGrid(table, nullptr));
}

void ImportGridToTableHtml(const TableGrid &grid, bool rightToLeft, QString &html)
{
    html += rightToLeft ? QStringLiteral("<br><div id=tablecover style=\"direction:rtl;\" >")
                        : QStringLiteral("<br><div id=tablecover style=\"direction:ltr;\" >");
    html += QStringLiteral("<TABLE id=testtable  border=\"0\" style=\"border-collapse: collapse;text-align:%1;\" "
                           "bordercolor=\"#000000\">")
                .arg(rightToLeft ? QStringLiteral("right") : QStringLiteral("left"))
        + CrLf;
    html += QStringLiteral("<TBODY>") + CrLf;
    // A cell covered by a merge is skipped, so the anchor cell's colspan and rowspan take its
    // place.
    for (int r = 0; r < grid.rowCount(); ++r) {
        html += QStringLiteral("<TR style=\"height:%1pt;\">").arg(PixelsToPoints(grid.rowHeight(r))) + CrLf;
        for (int c = 0; c < grid.columnCount(); ++c) {
            if (grid.isHidden(r, c))
                continue;
            const QString text = grid.text(r, c);
            html += QStringLiteral("<TD style=\"width:%1pt;").arg(PixelsToPoints(grid.columnWidth(c)));
            // A cell with any digit or any character above 0xFF is right-aligned; only the wide
            // characters also set dir=rtl.
            html += hasDigit(text) || hasWideCharacter(text) ? QStringLiteral(" text-align:right;\"") : QStringLiteral("\"");
            if (hasWideCharacter(text))
                html += QStringLiteral(" dir=rtl");
            const CellRect span = grid.mergeAt(r, c);
            if (span.rows() > 1 || span.cols() > 1)
                html += QStringLiteral(" colspan=%1 rowspan=%2").arg(span.cols()).arg(span.rows());
            // A formula cell shows its computed text, while its source text goes escaped into the
            // formula attribute.
            QString shown = grid.isFormula(r, c) ? grid.displayText(r, c) : text;
            // CR LF is replaced first so each pair gives a single break, then any lone LF.
            shown.replace(QLatin1String("\r\n"), QString(BreakMark)).replace(u'\n', BreakMark);
            if (grid.isFormula(r, c))
                html += QStringLiteral(" formula=\"") + attributeText(text) + QStringLiteral("\">") + markupText(shown);
            else
                html += u'>' + (shown.isEmpty() ? QStringLiteral("&nbsp;") : markupText(shown));
            html += QStringLiteral("</TD>") + CrLf;
        }
        html += QStringLiteral("</TR>") + CrLf;
    }
    html += QStringLiteral("</TBODY></TABLE>") + CrLf + QStringLiteral("</DIV><br>") + CrLf;
    // Every table is followed by an empty parablock in the table's direction.
    html += rightToLeft ? QStringLiteral("<p dir=rtl name=parablock>&nbsp;</p>")
                        : QStringLiteral("<p dir=ltr name=parablock>&nbsp;</p>");
}

bool ImportIsRightToLeft(QStringView text)
{
    // Text with no strong character (0) counts as left to right.
    return firstStrong(text) < 0;
}

bool ImportIsRightToLeft(const Element *body)
{
    // A null body is read as left to right.
    return body && firstStrong(body) < 0;
}

QString DecodeImportedText(const QByteArray &bytes)
{
    // The mark decides the decoder and is dropped from the text; the UTF-8 mark is three bytes,
    // each UTF-16 mark two.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8)(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    return fromUtf8OrWindows1252(bytes);
}

QString DecodeImportedHtml(const QByteArray &bytes)
{
    // A byte-order mark outranks any declared charset.
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return DecodeImportedText(bytes);
    // The first 4096 bytes are read as Latin-1, so every byte maps to a character. Because [^>]*
    // spans the tag, the pattern matches both a meta charset attribute and a charset inside a
    // content attribute.
    static const QRegularExpression declared(QStringLiteral(R"(<meta[^>]*charset\s*=\s*["']?\s*([A-Za-z0-9_.:-]+))"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = declared.match(QString::fromLatin1(bytes.left(4096)));
    const QByteArray charset = m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
    if (charset == "utf-8" || charset == "utf8")
        return QStringDecoder(QStringDecoder::Utf8)(bytes);
    // What browsers read for these names.
    if (charset == "windows-1252" || charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii"
        || charset == "ascii" || charset == "cp1252")
        return FromWindows1252(bytes);
    // Other names go to CharsetConverter only when it supports them and builds a valid converter;
    // otherwise the file is read as an undeclared text file.
    if (!charset.isEmpty() && CharsetConverter::isSupported(charset)) {
        CharsetConverter converter(charset);
        if (converter.isValid())
            return converter.toUnicode(bytes);
    }
    return fromUtf8OrWindows1252(bytes);
}

bool LooksLikeHtml(const QByteArray &bytes)
{
    // Only the first 64 KiB is inspected, and any NUL byte there rules the file out. After a UTF-8
    // mark and leading blanks, the first byte must be '<'; empty or all-blank input gives false.
    const QByteArray head = bytes.left(64 * 1024);
    if (head.contains('\0'))
        return false;
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < head.size() && head[i] == '<';
}

} // namespace mirevo
