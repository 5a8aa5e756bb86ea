/*
 * Builds and reads the texts around the mind-map page: an escaper for JavaScript literals, the
 * insertion of map XML into the page script (given, or taken from the script store), the
 * unescaping and unwrapping of the text the page hands back, and a map with one topic. The
 * functions share no state. InjectMindMapXml builds on JavaScriptStringLiteral, and
 * MindMapXmlFromText cuts off the head and tail lengths before it calls UnescapeMindMapText.
 */
#include "research/mindmap/MindMapText.h"

#include "services/ScriptStore.h"

#include <QStringList>
#include <QXmlStreamWriter>

namespace mirevo {

QString JavaScriptStringLiteral(const QString &s)
{
    QString out;
    // Room for the two quotes and about one escape per eight characters; the string still grows if
    // more are needed.
    out.reserve(s.size() + s.size() / 8 + 2);
    out += QLatin1Char('\'');
    for (QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case '\'': out += QLatin1String("\\'"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        // "</script>" and "<!--" never close or open anything in the page.
        case '<': out += QLatin1String("\\x3C"); break;
        case '>': out += QLatin1String("\\x3E"); break;
        default:
            if (u < 0x20 || u >= 0x7f)
                out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('\'');
    return out;
}

QString InjectMindMapXml(const QString &script, const QString &mapXml)
{
    QStringList lines = script.split(QLatin1Char('\n'));
    // Lines are cut at LF and a CR before the LF is dropped, so scripts with LF and with CR LF
    // line ends are matched the same way.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    for (QString &line : lines) {
        if (line.contains(QLatin1String("mapXml"))) {
            line = QStringLiteral("var mapXml = ") + JavaScriptStringLiteral(mapXml) + QLatin1Char(';');
            // Only the first matching line is replaced; later lines that mention mapXml stay as
            // they are.
            break;
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool InjectMindMapXml(const QString &mapXml, QString &page)
{
    const QString script = GetScriptCode(QString::fromLatin1(MindMapScriptName));
    // A script text of "0" counts as no script: the page is emptied and false is returned.
    if (script == QLatin1String("0")) {
        page.clear();
        return false;
    }
    page = InjectMindMapXml(script, mapXml);
    return true;
}

QString UnescapeMindMapText(const QString &text)
{
    static const struct {
        QLatin1String from;
        QLatin1String to;
    } entities[] = {
        {QLatin1String("&amp;"), QLatin1String("&")},   {QLatin1String("&lt;"), QLatin1String("<")},
        {QLatin1String("&gt;"), QLatin1String(">")},    {QLatin1String("&quot;"), QLatin1String("\"")},
        {QLatin1String("<br />\r\n"), QLatin1String("\r\n")},
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        bool replaced = false;
        // Every entity starts with & or <, so other characters skip the table. The first match
        // wins and its output is not scanned again, so "&amp;lt;" gives "&lt;".
        if (c == QLatin1Char('&') || c == QLatin1Char('<')) {
            for (const auto &e : entities) {
                if (QStringView(text).mid(i).startsWith(e.from)) {
                    out += e.to;
                    i += e.from.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out += c;
            ++i;
        }
    }
    return out;
}

QString MindMapXmlFromText(const QString &text)
{
    // A text no longer than head plus tail holds no XML.
    if (text.size() <= MindMapTextHead + MindMapTextTail)
        return QString();
    return UnescapeMindMapText(text.mid(MindMapTextHead, text.size() - MindMapTextHead - MindMapTextTail));
}

QString DefaultMindMapXml(const QString &title)
{
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("map"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("topic"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("root"));
    w.writeAttribute(QStringLiteral("central"), QStringLiteral("true"));
    // simplified collapses runs of whitespace, so a title of only spaces also gets "Main Topic".
    const QString text = title.simplified();
    w.writeAttribute(QStringLiteral("text"), text.isEmpty() ? QStringLiteral("Main Topic") : text);
    w.writeEndElement();
    w.writeEndElement();
    return xml;
}

} // namespace mirevo
