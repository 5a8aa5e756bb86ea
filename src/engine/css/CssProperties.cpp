/*
 * Maps property names to integer ids and holds, for each known id, its CSS name, whether it
 * inherits and its initial value. A name passes through normalizeName and then idOfNormalized,
 * which looks it up in a mutex-guarded registry built on first use. Unknown names are registered
 * on the fly, so one lower-case name always yields one id. longhandsOf lists the longhands each
 * shorthand sets. expand uses splitValue to cut a shorthand's value into words, sorts the words by
 * kind, and emits one (longhand id, text) pair per longhand, filling the parts left out with
 * defaults.
 */
#include "engine/css/CssProperties.h"

#include "engine/css/CssValues.h"

#include <QHash>
#include <QMutex>

namespace mirevo::engine::CssProperties {

namespace {

// A row of the property table holds the lower-case CSS name, whether the property inherits, and
// the text it reads as when unset (empty where no default is given). Row i of kInfo must describe
// enum value i, because the registry, cssName, isInherited and initialValue index the table
// directly by id.
struct Info {
    const char *name;
    bool inherited;
    const char *initial;
};

// Order follows the Id enum.
const Info kInfo[KnownCount] = {
    {"color", true, "#000000"},
    {"font-family", true, "Times New Roman"},
    {"font-size", true, "12pt"},
    {"font-style", true, "normal"},
    {"font-variant", true, "normal"},
    {"font-weight", true, "400"},
    {"line-height", true, "normal"},
    {"letter-spacing", true, "normal"},
    {"word-spacing", true, "normal"},
    {"text-align", true, ""},
    {"text-indent", true, "0pt"},
    {"text-decoration", true, "none"},
    {"text-transform", true, "none"},
    {"white-space", true, "normal"},
    {"direction", true, "ltr"},
    {"unicode-bidi", false, "normal"},
    {"writing-mode", true, "lr-tb"},
    {"vertical-align", false, "auto"},
    {"visibility", true, "inherit"},
    {"list-style-type", true, "disc"},
    {"list-style-position", true, "outside"},
    {"list-style-image", true, "none"},
    {"cursor", true, "auto"},
    {"display", false, "inline"},
    {"position", false, "static"},
    {"float", false, "none"},
    {"clear", false, "none"},
    {"top", false, "auto"},
    {"right", false, "auto"},
    {"bottom", false, "auto"},
    {"left", false, "auto"},
    {"width", false, "auto"},
    {"height", false, "auto"},
    {"min-width", false, "auto"},
    {"min-height", false, "auto"},
    {"max-width", false, "none"},
    {"max-height", false, "none"},
    {"margin-top", false, "auto"},
    {"margin-right", false, "auto"},
    {"margin-bottom", false, "auto"},
    {"margin-left", false, "auto"},
    {"padding-top", false, "0px"},
    {"padding-right", false, "0px"},
    {"padding-bottom", false, "0px"},
    {"padding-left", false, "0px"},
    {"border-top-width", false, "medium"},
    {"border-right-width", false, "medium"},
    {"border-bottom-width", false, "medium"},
    {"border-left-width", false, "medium"},
    {"border-top-style", false, "none"},
    {"border-right-style", false, "none"},
    {"border-bottom-style", false, "none"},
    {"border-left-style", false, "none"},
    {"border-top-color", false, ""},
    {"border-right-color", false, ""},
    {"border-bottom-color", false, ""},
    {"border-left-color", false, ""},
    {"background-color", false, "transparent"},
    {"background-image", false, "none"},
    {"background-repeat", false, "repeat"},
    {"background-position", false, "0% 0%"},
    {"background-attachment", false, "scroll"},
    {"z-index", false, "auto"},
    {"overflow-x", false, "visible"},
    {"overflow-y", false, "visible"},
    {"filter", false, ""},
    {"opacity", false, ""},
    {"content", false, "normal"},
    {"table-layout", false, "auto"},
    {"border-collapse", true, "separate"},
    {"border-spacing", true, "0px"},
    {"caption-side", true, "top"},
    {"empty-cells", true, "show"},
    {"clip", false, "auto"},
    {"page-break-before", false, "auto"},
    {"page-break-after", false, "auto"},
    {"outline", false, ""},
    {"zoom", false, "normal"},
    {"box-sizing", false, "content-box"},
    {"text-overflow", false, "clip"},
    {"word-wrap", true, "normal"},
    {"word-break", true, "normal"},
    {"text-justify", true, "auto"},
    {"text-shadow", true, "none"},
    // shorthands
    {"margin", false, ""},
    {"padding", false, ""},
    {"border", false, ""},
    {"border-top", false, ""},
    {"border-right", false, ""},
    {"border-bottom", false, ""},
    {"border-left", false, ""},
    {"border-width", false, ""},
    {"border-style", false, ""},
    {"border-color", false, ""},
    {"background", false, ""},
    {"font", true, ""},
    {"list-style", true, ""},
    {"overflow", false, ""},
};

// Shared by all lookups. ids maps every known name, and every name registered so far, to its id.
// names lists the registered unknown names, so names[i] belongs to id KnownCount + i. The mutex
// guards all three, since idOfNormalized can insert while other calls read.
struct Registry {
    QMutex mutex;
    QHash<QString, int> ids;
    QHash<QString, int> compact; // "margintop" -> margin-top, for names written without case
    QStringList names;           // unknown ids, from KnownCount
    Registry()
    {
        for (int i = 0; i < KnownCount; ++i) {
            const QString name = QString::fromLatin1(kInfo[i].name);
            ids.insert(name, i);
            // Removing the hyphens gives the key for names whose case was lost, for example
            // "border-top-width" becomes "bordertopwidth".
            compact.insert(QString(name).remove(u'-'), i);
        }
        // The two DOM spellings of float, already lower-case, so they also resolve when they reach
        // idOfNormalized without passing through normalizeName.
        compact.insert(QStringLiteral("stylefloat"), Float);
        compact.insert(QStringLiteral("cssfloat"), Float);
    }
};

Registry &registry()
{
    // Built on first use; C++ runs this initialisation once even when threads race for it.
    static Registry r;
    return r;
}

} // namespace

QString normalizeName(QStringView name)
{
    // Trimmed first, so " color " and "color" give the same id.
    QString n = name.trimmed().toString();
    if (n.compare(u"styleFloat", Qt::CaseInsensitive) == 0 || n.compare(u"cssFloat", Qt::CaseInsensitive) == 0)
        return QStringLiteral("float");
    // A name is treated as camelCase only when it has both lower- and upper-case letters and no
    // hyphen. Anything else is just lowercased, so "MARGINTOP" becomes "margintop", which the
    // compact table later resolves.
    bool hasLower = false, hasUpper = false;
    for (QChar c : n) {
        hasLower |= c.isLower();
        hasUpper |= c.isUpper();
    }
    if (n.contains(u'-') || !hasLower || !hasUpper)
        return n.toLower();
    // camelCase: "marginTop" -> "margin-top", "Color" -> "color".
    QString out;
    out.reserve(n.size() + 4);
    for (qsizetype i = 0; i < n.size(); ++i) {
        const QChar c = n[i];
        if (c.isUpper()) {
            // No hyphen goes before a leading capital, so "Color" gives "color" rather than
            // "-color".
            if (i > 0)
                out += u'-';
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

int idOfNormalized(const QString &normalized)
{
    Registry &r = registry();
    // The lock covers lookup and registration together, so two threads cannot give one new name
    // two ids.
    QMutexLocker lock(&r.mutex);
    const auto it = r.ids.constFind(normalized);
    if (it != r.ids.constEnd())
        return it.value();
    // Only hyphen-less names can be case-lost DOM forms; a hyphenated name that missed ids is
    // unknown.
    if (!normalized.contains(u'-')) {
        // "MARGINTOP", "margintop": a DOM name whose case was lost.
        const auto c = r.compact.constFind(normalized);
        if (c != r.compact.constEnd())
            return c.value();
    }
    // Hostile text could invent names without end; past this many they
    // share one id (their values still read back by name, see
    // CssStyleDeclaration, but the cascade ignores them).
    if (r.names.size() >= 50000)
        return UnknownOverflow;
    // New ids continue after the known ones, so the first unknown name gets KnownCount. The name
    // also goes into ids, so the next lookup of it returns from the first branch.
    const int id = KnownCount + int(r.names.size());
    r.names.append(normalized);
    r.ids.insert(normalized, id);
    return id;
}

int idOf(QStringView name) { return idOfNormalized(normalizeName(name)); }

QString cssName(int id)
{
    // Known ids read the static table; all other ids go through the registry under its lock.
    if (isKnown(id))
        return QString::fromLatin1(kInfo[id].name);
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const int i = id - KnownCount;
    // Negative ids such as UnknownOverflow, and ids never handed out, give an empty string.
    return i >= 0 && i < r.names.size() ? r.names[i] : QString();
}

// Unknown and overflow ids never inherit.
bool isInherited(int id) { return isKnown(id) && kInfo[id].inherited; }

// Empty for unknown ids, and also for known ones whose table entry is empty, such as text-align.
QString initialValue(int id) { return isKnown(id) ? QString::fromLatin1(kInfo[id].initial) : QString(); }

// Returns a reference to a static vector, which stays valid for the life of the program. Any id
// that is not one of the listed shorthands gets the empty vector.
const std::vector<int> &longhandsOf(int shorthand)
{
    static const std::vector<int> none;
    static const std::vector<int> margin{MarginTop, MarginRight, MarginBottom, MarginLeft};
    static const std::vector<int> padding{PaddingTop, PaddingRight, PaddingBottom, PaddingLeft};
    static const std::vector<int> bwidth{BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth};
    static const std::vector<int> bstyle{BorderTopStyle, BorderRightStyle, BorderBottomStyle, BorderLeftStyle};
    static const std::vector<int> bcolor{BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor};
    // The order is all widths, then all styles, then all colours, each in top, right, bottom, left
    // order. expand's Border case relies on this layout through ids[i], ids[4 + i] and ids[8 + i].
    static const std::vector<int> border{BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth,
                                         BorderTopStyle, BorderRightStyle, BorderBottomStyle, BorderLeftStyle,
                                         BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor};
    static const std::vector<int> btop{BorderTopWidth, BorderTopStyle, BorderTopColor};
    static const std::vector<int> bright{BorderRightWidth, BorderRightStyle, BorderRightColor};
    static const std::vector<int> bbottom{BorderBottomWidth, BorderBottomStyle, BorderBottomColor};
    static const std::vector<int> bleft{BorderLeftWidth, BorderLeftStyle, BorderLeftColor};
    // expand emits the background parts in this order, which differs from the enum order of these
    // longhands.
    static const std::vector<int> background{BackgroundColor, BackgroundImage, BackgroundRepeat, BackgroundAttachment,
                                             BackgroundPosition};
    static const std::vector<int> font{FontStyle, FontVariant, FontWeight, FontSize, LineHeight, FontFamily};
    static const std::vector<int> liststyle{ListStyleType, ListStylePosition, ListStyleImage};
    static const std::vector<int> overflow{OverflowX, OverflowY};
    switch (shorthand) {
    case Margin: return margin;
    case Padding: return padding;
    case BorderWidth: return bwidth;
    case BorderStyle: return bstyle;
    case BorderColor: return bcolor;
    case Border: return border;
    case BorderTop: return btop;
    case BorderRight: return bright;
    case BorderBottom: return bbottom;
    case BorderLeft: return bleft;
    case Background: return background;
    case Font: return font;
    case ListStyle: return liststyle;
    case Overflow: return overflow;
    default: return none;
    }
}

// Quotes take priority over parentheses: inside a quoted run every character is copied until the
// same quote returns. So "url(a b.png) 'x y'" splits into "url(a b.png)" and "'x y'". An
// unterminated quote or an unclosed parenthesis keeps the rest of the text in the last part.
QStringList splitValue(QStringView value)
{
    QStringList parts;
    QString cur;
    int depth = 0;
    QChar quote;
    for (QChar c : value) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
            continue;
        }
        // A stray ")" at depth 0 is kept as text and does not push depth below zero.
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        // Runs of blanks yield no empty parts, since a part is appended only when cur holds text.
        if (c.isSpace() && depth == 0) {
            if (!cur.isEmpty())
                parts.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.isEmpty())
        parts.append(cur);
    return parts;
}

namespace {

bool isBorderStyleWord(const QString &w)
{
    static const QStringList words = {QStringLiteral("none"), QStringLiteral("hidden"), QStringLiteral("dotted"),
                                      QStringLiteral("dashed"), QStringLiteral("solid"), QStringLiteral("double"),
                                      QStringLiteral("groove"), QStringLiteral("ridge"), QStringLiteral("inset"),
                                      QStringLiteral("outset")};
    return words.contains(w.toLower());
}

// Besides the three keywords, any word that CssValues::parseNumber accepts counts as a width.
bool isBorderWidthWord(const QString &w)
{
    const QString l = w.toLower();
    if (l == u"thin" || l == u"medium" || l == u"thick")
        return true;
    double n;
    return CssValues::parseNumber(w, n);
}

// True for anything CssValues::parseColor reads, and for currentcolor in any case.
bool isColorWord(const QString &w)
{
    QColor c;
    return CssValues::parseColor(w, c) || w.compare(u"currentcolor", Qt::CaseInsensitive) == 0;
}

// Applies the one-to-four value rule: a missing bottom copies top and a missing left copies right.
// So "0 auto" gives top 0, right auto, bottom 0, left auto. p must hold one to four words, and ids
// four entries in top, right, bottom, left order.
void fourSides(const std::vector<int> &ids, const QStringList &p, std::vector<std::pair<int, QString>> &out)
{
    const QString t = p[0];
    const QString r = p.size() > 1 ? p[1] : t;
    const QString b = p.size() > 2 ? p[2] : t;
    const QString l = p.size() > 3 ? p[3] : r;
    out.emplace_back(ids[0], t);
    out.emplace_back(ids[1], r);
    out.emplace_back(ids[2], b);
    out.emplace_back(ids[3], l);
}

// Words may come in any order and may repeat; the last word of a kind wins, and unset parts stay
// medium, none and empty. Style is tested before width, so "none" counts as a style. The first
// word that fits none of the three kinds makes the whole value unusable.
bool expandBorderSide(const QStringList &parts, QString &width, QString &style, QString &color)
{
    width = QStringLiteral("medium");
    style = QStringLiteral("none");
    color.clear();
    for (const QString &w : parts) {
        if (isBorderStyleWord(w))
            style = w;
        else if (isBorderWidthWord(w))
            width = w;
        else if (isColorWord(w))
            color = w;
        else
            return false;
    }
    return true;
}

} // namespace

bool expand(int shorthand, QStringView value, std::vector<std::pair<int, QString>> &out)
{
    const QStringList p = splitValue(value);
    if (p.isEmpty())
        return false;
    // A lone inherit goes to every longhand of the shorthand, before any checks on the value's
    // shape.
    if (p.size() == 1 && p[0].compare(u"inherit", Qt::CaseInsensitive) == 0) {
        for (int id : longhandsOf(shorthand))
            out.emplace_back(id, p[0]);
        return true;
    }
    switch (shorthand) {
    case Margin:
    case Padding:
    case BorderWidth:
    case BorderStyle:
    case BorderColor:
        // More than four words cannot be shared among four sides.
        if (p.size() > 4)
            return false;
        fourSides(longhandsOf(shorthand), p, out);
        return true;
    case Border:
    case BorderTop:
    case BorderRight:
    case BorderBottom:
    case BorderLeft: {
        QString w, s, c;
        if (!expandBorderSide(p, w, s, c))
            return false;
        const std::vector<int> &ids = longhandsOf(shorthand);
        // Border gives all four sides the same width, style and colour; a single-side shorthand
        // sets only that side's three.
        if (shorthand == Border) {
            for (int i = 0; i < 4; ++i) {
                out.emplace_back(ids[size_t(i)], w);
                out.emplace_back(ids[size_t(4 + i)], s);
                out.emplace_back(ids[size_t(8 + i)], c);
            }
        } else {
            out.emplace_back(ids[0], w);
            out.emplace_back(ids[1], s);
            out.emplace_back(ids[2], c);
        }
        return true;
    }
    case Background: {
        // Parts left out take these defaults. For "url(a.png) no-repeat red" the result is red,
        // url(a.png), no-repeat, scroll and 0% 0%.
        QString color = QStringLiteral("transparent"), image = QStringLiteral("none"),
                repeat = QStringLiteral("repeat"), attach = QStringLiteral("scroll");
        QStringList position;
        for (const QString &w : p) {
            const QString l = w.toLower();
            // none is taken as the image, and the url( test runs on lowercased text, so URL(...)
            // also counts.
            if (l.startsWith(u"url(") || l == u"none")
                image = w;
            else if (l == u"repeat" || l == u"repeat-x" || l == u"repeat-y" || l == u"no-repeat")
                repeat = w;
            else if (l == u"scroll" || l == u"fixed")
                attach = w;
            else if (l == u"left" || l == u"right" || l == u"top" || l == u"bottom" || l == u"center")
                position.append(w);
            else if (isColorWord(w))
                color = w;
            else {
                // Any other word must parse as a number to count as a position; otherwise the
                // whole value is rejected.
                double n;
                if (!CssValues::parseNumber(w, n))
                    return false;
                position.append(w);
            }
        }
        out.emplace_back(BackgroundColor, color);
        out.emplace_back(BackgroundImage, image);
        out.emplace_back(BackgroundRepeat, repeat);
        out.emplace_back(BackgroundAttachment, attach);
        // Position words keep their written order, joined by single blanks.
        out.emplace_back(BackgroundPosition, position.isEmpty() ? QStringLiteral("0% 0%") : position.join(u' '));
        return true;
    }
    case Font: {
        // [style] [variant] [weight] size[/line-height] family
        QString style = QStringLiteral("normal"), variant = QStringLiteral("normal"), weight = QStringLiteral("normal");
        QString size, lineHeight = QStringLiteral("normal");
        int i = 0;
        // Leading words are read as style, variant or weight until one fits none of them; normal
        // is skipped and leaves the defaults. A weight is bold, bolder, lighter, or a
        // three-character word that starts with a digit and ends in 00, such as 700.
        for (; i < p.size(); ++i) {
            const QString l = p[i].toLower();
            if (l == u"normal")
                continue;
            if (l == u"italic" || l == u"oblique")
                style = p[i];
            else if (l == u"small-caps")
                variant = p[i];
            else if (l == u"bold" || l == u"bolder" || l == u"lighter"
                     || (l.size() == 3 && l[0].isDigit() && l.endsWith(u"00")))
                weight = p[i];
            else
                break;
        }
        // If no word is left for the size, the value is rejected.
        if (i >= p.size())
            return false;
        size = p[i++];
        // The line-height may be glued or spaced. "12pt/14pt", "12pt/ 14pt", "12pt /14pt" and
        // "12pt / 14pt" all give size 12pt and line-height 14pt; the last two go through the else
        // branch.
        if (const qsizetype slash = size.indexOf(u'/'); slash >= 0) {
            lineHeight = size.mid(slash + 1);
            size = size.left(slash);
            if (lineHeight.isEmpty() && i < p.size())
                lineHeight = p[i++];
        } else if (i < p.size() && p[i].startsWith(u'/')) {
            lineHeight = p[i].mid(1);
            ++i;
            if (lineHeight.isEmpty() && i < p.size())
                lineHeight = p[i++];
        }
        // A family is required, and every remaining word forms it, so "12pt Times New Roman" gives
        // the family "Times New Roman".
        if (i >= p.size())
            return false;
        QStringList family = p.mid(i);
        out.emplace_back(FontStyle, style);
        out.emplace_back(FontVariant, variant);
        out.emplace_back(FontWeight, weight);
        out.emplace_back(FontSize, size);
        out.emplace_back(LineHeight, lineHeight);
        out.emplace_back(FontFamily, family.join(u' '));
        return true;
    }
    case ListStyle: {
        // Any word that is neither a position nor a url( becomes the type, so unrecognised words
        // are accepted; the last word of each kind wins.
        QString type = QStringLiteral("disc"), pos = QStringLiteral("outside"), image = QStringLiteral("none");
        for (const QString &w : p) {
            const QString l = w.toLower();
            if (l == u"inside" || l == u"outside")
                pos = w;
            else if (l.startsWith(u"url("))
                image = w;
            else
                type = w;
        }
        out.emplace_back(ListStyleType, type);
        out.emplace_back(ListStylePosition, pos);
        out.emplace_back(ListStyleImage, image);
        return true;
    }
    case Overflow:
        // The first word sets overflow-x and the second overflow-y; a single word sets both, and
        // words past the second are ignored.
        out.emplace_back(OverflowX, p[0]);
        out.emplace_back(OverflowY, p.size() > 1 ? p[1] : p[0]);
        return true;
    // Longhands and unknown ids cannot be expanded.
    default:
        return false;
    }
}

} // namespace mirevo::engine::CssProperties
