/*
 * Converts citation and bibliography text between stored forms and document markup. Escapes of the
 * form <unicode>digits</unicode> inside Windows-1252 bytes become characters. Field codes are
 * carried in a cite element's fieldcode attribute with quotes swapped for FieldCodeQuote, and
 * CitationFieldCodes undoes the swap when reading them back. Bibliography files are read under a
 * size limit and decoded as UTF-8, or as Windows-1252 when that fails. PrepareBibliography then
 * moves inline styles into class rules and sets names and attributes on I, B and P elements.
 */
#include "research/citations/CitationMarkup.h"

#include "engine/css/CssStyleDeclaration.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "format/LayoutFormatter.h"
#include "services/ReadWholeFile.h"
#include "services/Windows1252.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace mirevo {

namespace {

constexpr QChar FieldCodeQuote = QChar(0x2022); // 0x95 of Windows-1252

// The character an escape's digits name; 0 when they name none.
char32_t escapedCharacter(QByteArrayView digits)
{
    // At most seven decimal digits, so the value stays below 10,000,000 and can't overflow
    // char32_t before the range test.
    if (digits.isEmpty() || digits.size() > 7)
        return 0;
    char32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + char32_t(c - '0');
    }
    // Zero, values beyond the Unicode range and surrogate values are refused. E.g. "65" gives
    // U+0041, but "55296" (0xD800) gives 0.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return value;
}

} // namespace

QString DecodeUnicodeEscapes(const QByteArray &ansi)
{
    static const QByteArray open = QByteArrayLiteral("<unicode>");
    static const QByteArray close = QByteArrayLiteral("</unicode>");
    QString out;
    qsizetype from = 0;
    qsizetype at = ansi.indexOf(open);
    while (at >= 0) {
        const qsizetype digits = at + open.size();
        // Without a closing tag the loop ends, and the rest, escape included, is decoded as plain
        // text.
        const qsizetype end = ansi.indexOf(close, digits);
        if (end < 0)
            break;
        const char32_t c = escapedCharacter(QByteArrayView(ansi).sliced(digits, end - digits));
        if (c == 0) {
            // Not a number: the escape stays as it was written.
            at = ansi.indexOf(open, digits);
            continue;
        }
        // Text before the escape is decoded from Windows-1252 and the escaped character is
        // appended, e.g. "x<unicode>65</unicode>y" gives "xAy".
        out += FromWindows1252(ansi.mid(from, at - from));
        out += QString::fromUcs4(&c, 1);
        from = end + close.size();
        at = ansi.indexOf(open, from);
    }
    out += FromWindows1252(ansi.mid(from));
    return out;
}

QString FieldCodeToAttribute(const QString &fieldCode)
{
    QString a = fieldCode;
    // Only the double quote is swapped. A field code that already holds FieldCodeQuote comes back
    // from FieldCodeFromAttribute with a quote in its place.
    a.replace(u'"', FieldCodeQuote);
    return a;
}

QString FieldCodeFromAttribute(const QString &attribute)
{
    QString c = attribute;
    c.replace(FieldCodeQuote, u'"');
    return c;
}

QString CitationHtml(const QString &fieldCode, const QString &text, bool rtl)
{
    // The field code is quote-swapped before HTML escaping, and the text is escaped as well. A
    // space follows the closing tag.
    return QStringLiteral("<cite id=citation  dir=") + (rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"))
           + QStringLiteral(" fieldcode=\"") + FieldCodeToAttribute(fieldCode).toHtmlEscaped() + QStringLiteral("\">")
           + text.toHtmlEscaped() + QStringLiteral("</cite> ");
}

QStringList CitationFieldCodes(const engine::Document *document)
{
    QStringList codes;
    if (!document)
        return codes;
    // Elements found under the name citation count only when they are cite elements; a null
    // document gives an empty list.
    for (engine::Element *e : document->getElementsByName(u"citation"))
        if (e->hasTagName(QLatin1StringView("cite")))
            codes << FieldCodeFromAttribute(e->getAttribute(u"fieldcode"));
    return codes;
}

bool ReadBibliographyFile(const QString &path, QString &html, QString *why)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (why)
            *why = info.exists() ? QStringLiteral("not a regular file") : QStringLiteral("no such file");
        return false;
    }
    // The limit is exclusive, so a file of exactly MaxBibliographySize bytes is refused. On every
    // failure html is left untouched and why, when given, says the cause.
    if (info.size() >= MaxBibliographySize) {
        if (why)
            *why = QStringLiteral("too large for a bibliography");
        return false;
    }
    const std::optional<QByteArray> bytes = ReadWholeFile(path, why);
    if (!bytes)
        return false;
    // Strict stateless decoding: any invalid UTF-8 sequence makes the whole file fall back to
    // Windows-1252. A byte order mark is removed only from UTF-8 text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(*bytes);
    if (utf8.hasError())
        text = FromWindows1252(*bytes);
    else if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    html = text;
    return true;
}

QString PrepareBibliography(const QString &html, bool rtl, const std::function<QString()> &newClassName,
                            const AddClassRule &addRule)
{
    std::unique_ptr<engine::Document> doc = engine::Document::fromHtml(html);
    engine::Element *body = doc ? doc->body() : nullptr;
    // An unparsable document, or one without a body, gives an empty string.
    if (!body)
        return {};
    // Taken once: the spans that replace I and B take their place, and
    // their content moves over with them, so every element is met once.
    const engine::ElementList elements = body->getElementsByTagName(u"*");
    for (engine::Element *e : elements) {
        if (e->hasTagName(QLatin1StringView("i")) || e->hasTagName(QLatin1StringView("b"))) {
            const bool italic = e->hasTagName(QLatin1StringView("i"));
            engine::Element *span = doc->createElement(QStringLiteral("span"));
            span->setAttribute(QStringLiteral("name"), italic ? QStringLiteral("xilsoi") : QStringLiteral("xilsob"));
            span->setAttribute(QStringLiteral("style"),
                               italic ? QStringLiteral("font-style: italic") : QStringLiteral("font-weight: bold"));
            if (e->firstChild())
                span->appendRun(e->firstChild(), e->lastChild());
            e->parentNode()->replaceChild(span, e);
            // Going on with the span lets its new inline style be turned into a class below, like
            // any other element's.
            e = span;
        }
        QString css = e->getAttribute(u"style").trimmed();
        if (!css.isEmpty() && addRule) {
            const QString margin = e->style()->getPropertyValue(u"margin-left").trimmed();
            // The name as the sheet wrote it ("MARGIN-LEFT" from older engines).
            const qsizetype at = css.indexOf(QLatin1String("margin-left"), 0, Qt::CaseInsensitive);
            if (!margin.isEmpty() && at >= 0) {
                // Eleven is the length of "margin-left", so written keeps the sheet's casing. E.g.
                // "MARGIN-LEFT: 20px" is passed with the name MARGIN-LEFT and the value
                // 20px!important.
                const QString written = css.mid(at, 11);
                QString value = margin;
                if (!value.contains(QLatin1String("!important"), Qt::CaseInsensitive))
                    value += QStringLiteral("!important");
                css = ReplaceCssValue(css, written, value);
            }
            // Every styled element gets a fresh class from newClassName, with its whole rule added
            // under that class, and loses its style attribute.
            const QString cls = newClassName();
            addRule(u'.' + cls, css);
            e->setAttribute(QStringLiteral("class"), cls);
            e->removeAttribute(u"style");
        }
        // Paragraphs are checked after the style step, so a styled P gets both its class and these
        // attributes.
        if (e->hasTagName(QLatin1StringView("p"))) {
            e->setAttribute(QStringLiteral("name"), QStringLiteral("parablock"));
            e->setAttribute(QStringLiteral("id"), QStringLiteral("bibliograph"));
            e->setAttribute(QStringLiteral("dir"), rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
        }
    }
    // Only the body's content is returned, without the body tag itself.
    return body->innerHTML();
}

} // namespace mirevo
