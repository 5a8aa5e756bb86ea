/*
 * Small converters for reading the selection's format: each takes text the engine or a filter
 * reports and gives back a colour, a number, an RRGGBB code or an address, or an empty or absent
 * result when the text does not parse. They share no state, and their regular expressions are
 * function-local statics built once.
 */
#include "format/selection/SelectionValues.h"

#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace mirevo {

QString FilterParamValue(const QString &text, const QString &name)
{
    // Only the first "(" and the first ")" count, so nothing after the first closing bracket is
    // searched; "alpha(opacity=50)" gives the inner text "opacity=50".
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close < open)
        return {};
    const QString inner = text.mid(open + 1, close - open - 1);
    QString result;
    for (const QString &part : inner.split(QLatin1Char(','))) {
        const QString p = part.trimmed();
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? p : p.left(eq);
        // A matching part without "=" sets the result back to empty, and a later match overrides
        // an earlier one.
        if (key == name)
            result = eq < 0 ? QString() : p.mid(eq + 1);
    }
    return result;
}

QColor HexToColor(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!hex.match(text).hasMatch())
        return {};
    return QColor(text.mid(0, 2).toInt(nullptr, 16), text.mid(2, 2).toInt(nullptr, 16),
                  text.mid(4, 2).toInt(nullptr, 16));
}

std::optional<QString> ColorToHex(const QString &cssColor)
{
    const QString v = cssColor.trimmed().toLower();
    if (v.isEmpty())
        return std::nullopt;
    if (v == u"transparent")
        return QStringLiteral("transparent");
    QColor c;
    static const QRegularExpression fn(QStringLiteral(R"(^rgba?\(([^)]*)\)$)"));
    if (const QRegularExpressionMatch m = fn.match(v); m.hasMatch()) {
        // Commas, blanks and slashes all separate, so "rgb(10 20 30 / 0.5)" and
        // "rgba(10,20,30,0.5)" both give four parts.
        const QStringList parts = m.captured(1).split(QRegularExpression(QStringLiteral("[,\\s/]+")),
                                                      Qt::SkipEmptyParts);
        if (parts.size() != 3 && parts.size() != 4)
            return std::nullopt;
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            QString p = parts[i];
            const bool percent = p.endsWith(QLatin1Char('%'));
            if (percent)
                p.chop(1);
            bool ok = false;
            const double d = p.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                return std::nullopt;
            // Percent channels are scaled by 2.55, rounded, then clamped to 0..255: "rgb(100%, 0%,
            // 50%)" gives 255, 0 and 128 (127.5 rounds up), which becomes "FF0080".
            rgb[i] = qBound(0, int(std::lround(percent ? d * 2.55 : d)), 255);
        }
        if (parts.size() == 4) {
            QString a = parts[3];
            const bool percent = a.endsWith(QLatin1Char('%'));
            if (percent)
                a.chop(1);
            bool ok = false;
            const double alpha = a.toDouble(&ok);
            if (!ok)
                return std::nullopt;
            // Only an alpha of zero or below changes the result; any other alpha is dropped and
            // the colour comes back opaque.
            if (alpha <= 0)
                return QStringLiteral("transparent");
        }
        c = QColor(rgb[0], rgb[1], rgb[2]);
    } else {
        // Names, "#rgb" and "#rrggbb" as CSS knows them.
        static const QRegularExpression word(QStringLiteral("^(#[0-9a-f]{3}|#[0-9a-f]{6}|[a-z]+)$"));
        if (!word.match(v).hasMatch())
            return std::nullopt;
        c = QColor::fromString(v);
        if (!c.isValid())
            return std::nullopt;
    }
    // QColor names the colour as "#rrggbb" in lower case; the "#" is cut and the digits are
    // raised, so "red" gives "FF0000".
    return c.name(QColor::HexRgb).mid(1).toUpper();
}

std::optional<double> StripUnitsNumber(const QString &value)
{
    QString t = value;
    // The units are removed wherever they occur, not only at the end: " 10.5PX " gives 10.5, while
    // "2em" gives nothing.
    t.remove(QStringLiteral("pt"), Qt::CaseInsensitive);
    t.remove(QStringLiteral("px"), Qt::CaseInsensitive);
    t = t.trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QString BackgroundPictureName(const QString &value)
{
    const QString v = value.trimmed();
    static const QRegularExpression url(QStringLiteral(R"re(^url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*?))\s*\)$)re"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = url.match(v);
    // Without url(), "none" gives empty, and any other text, including empty text, comes back
    // trimmed as it is.
    if (!m.hasMatch())
        return v.compare(u"none", Qt::CaseInsensitive) == 0 ? QString() : v;
    // Only one of the three groups (double-quoted, single-quoted, bare) can match, so joining them
    // gives that one address.
    QString address = m.captured(1) + m.captured(2) + m.captured(3);
    if (address.startsWith(u"file:", Qt::CaseInsensitive))
        address = QUrl(address).toLocalFile();
    return address;
}

} // namespace mirevo
