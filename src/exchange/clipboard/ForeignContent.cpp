/*
 * Turns HTML or plain text from other programs into a flat list of non-blank lines and, on
 * request, pictures in document order. HTML is parsed into an engine document and read back
 * through innerText. Each picture is replaced by a numbered mark so its place in the text
 * survives, and the marks are found again to split the text around them. Paragraph helpers give
 * each line back as escaped paragraph HTML.
 */
#include "exchange/clipboard/ForeignContent.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"

#include <QRegularExpression>

namespace mirevo {

namespace {

// Marks a picture's place in the text: anchor, its index, terminator.
constexpr char16_t MarkStart = 0xFFF9;
// The same two characters are stripped from every line, so a stray mark never reaches the pasted
// text.
constexpr char16_t MarkEnd = 0xFFFB;

QString fragmentOf(const QString &html)
{
    const qsizetype s = html.indexOf(QLatin1String("<!--StartFragment-->"));
    const qsizetype e = html.indexOf(QLatin1String("<!--EndFragment-->"));
    if (s >= 0 && e > s)
        return html.mid(s + 20, e - s - 20);
    return html;
}

// "300", "300px" and "300.5" give 300; percentages and other text 0.
int pixels(const QString &value)
{
    // Only one to six whole digits are taken and any fraction is dropped, so "12.7px" gives 12.
    // "1234567" and "50%" do not match and give 0.
    static const QRegularExpression number(QStringLiteral(R"(^\s*(\d{1,6})(?:\.\d*)?\s*(?:px)?\s*$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = number.match(value);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void addLines(QList<ForeignPiece> &out, const QString &text)
{
    // CR LF is tried before a lone CR, so a Windows line end counts as one break.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (QString line : text.split(lineBreak)) {
        line.remove(QChar(MarkStart));
        line.remove(QChar(MarkEnd));
        // Blank lines are dropped, but the line kept is not trimmed.
        if (line.trimmed().isEmpty())
            continue;
        ForeignPiece p;
        p.text = line;
        out << p;
    }
}

} // namespace

QList<ForeignPiece> ReadForeignText(const QString &text)
{
    QList<ForeignPiece> out;
    addLines(out, text);
    return out;
}

QList<ForeignPiece> ReadForeignHtml(const QString &html, bool withPictures)
{
    auto doc = engine::Document::fromHtml(fragmentOf(html));
    engine::Element *body = doc ? doc->body() : nullptr;
    if (!body)
        return {};
    if (!withPictures) {
        QList<ForeignPiece> out;
        addLines(out, body->innerText());
        return out;
    }
    // Each picture leaves a numbered mark in its place, so that the text
    // around it keeps its order.
    QList<ForeignPiece> pictures;
    for (engine::Element *img : body->getElementsByTagName(u"img")) {
        ForeignPiece p;
        p.kind = ForeignPiece::Picture;
        p.source = img->getAttribute(u"src").trimmed();
        p.width = pixels(img->getAttribute(u"width"));
        p.height = pixels(img->getAttribute(u"height"));
        // The mark's number is the picture's index in pictures, taken before it is appended: 0, 1,
        // 2 and so on.
        engine::Text *mark = doc->createTextNode(QChar(MarkStart) + QString::number(pictures.size()) + QChar(MarkEnd));
        img->parentNode()->replaceChild(mark, img);
        pictures << p;
    }
    QList<ForeignPiece> out;
    const QString text = body->innerText();
    static const QRegularExpression mark(QStringLiteral("\\x{FFF9}(\\d+)\\x{FFFB}"));
    qsizetype at = 0;
    for (auto it = mark.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // "ab<img>cd" reads as "ab", mark 0 and "cd", which gives Line "ab", Picture 0, Line "cd".
        // Text on one line is split around its picture.
        addLines(out, text.mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        const qsizetype index = m.captured(1).toLongLong();
        // A number with no picture of that index adds nothing.
        if (index >= 0 && index < pictures.size())
            out << pictures.at(index);
    }
    // The text after the last mark, or all of it when there are no marks.
    addLines(out, text.mid(at));
    return out;
}

QString ParagraphAttributes(bool rtl)
{
    return rtl ? QStringLiteral(" dir=rtl name=parablock") : QStringLiteral(" dir=ltr name=parablock");
}

QString ParagraphHtml(const QString &text, bool rtl)
{
    // toHtmlEscaped also escapes double quotes.
    return QStringLiteral("<p ") + ParagraphAttributes(rtl) + u'>' + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace mirevo
