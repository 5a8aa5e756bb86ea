/*
 * Builds the texts the blog commands pass to their scripts: PHP single-quoted literals, the
 * keyword list and the Blogger category statement, the post body without its title, and a checked
 * blog address. The category functions chain BlogKeywords, delimitedItems and PhpStringLiteral, so
 * each keyword reaches script text only inside a quoted literal.
 */
#include "exchange/send/BlogPosting.h"

#include <QHostAddress>
#include <QStringList>
#include <QUrl>

namespace mirevo {

QString ReplaceFirst(const QString &code, const QString &what, const QString &with)
{
    const qsizetype at = code.indexOf(what);
    // indexOf finds an empty `what` at position 0, so the emptiness test keeps `with` from being
    // put in front.
    if (at < 0 || what.isEmpty())
        return code;
    QString out = code;
    out.replace(at, what.size(), with);
    return out;
}

QString PhpQuotedContent(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Inside PHP single quotes only backslash and the quote itself need escaping: it's becomes
        // it\'s and a\b becomes a\\b.
        if (c == u'\\' || c == u'\'')
            out += u'\\';
        out += c;
    }
    return out;
}

QString PhpStringLiteral(const QString &text)
{
    return u'\'' + PhpQuotedContent(text) + u'\'';
}

QString BlogKeywords(const QString &keywords)
{
    if (keywords.isEmpty())
        return QStringLiteral("  ");
    QString out = keywords;
    out.replace(u' ', u',');
    return out;
}

namespace {

// Comma-delimited items: double quotes quote an item (a doubled quote is
// one quote), line breaks separate items too; empty items are dropped.
QStringList delimitedItems(const QString &text)
{
    QStringList items;
    QString current;
    bool quoted = false;
    bool any = false;
    // `any` marks that an item was started, so back-to-back separators add nothing, and an item
    // left empty, such as "", is dropped too.
    auto end = [&] {
        if (any && !current.isEmpty())
            items << current;
        current.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // Example: a,"b,c",,"say ""hi""" gives a, then b,c, then say "hi"; a quote inside
                // an item also opens quoting, so ab"c,d" gives abc,d.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',' || c == u'\r' || c == u'\n') {
            end();
        } else {
            current += c;
            any = true;
        }
    }
    end();
    return items;
}

} // namespace

QString BloggerCategoryEntries(const QString &keywords)
{
    if (keywords.isEmpty())
        return {};
    // The keywords pass through BlogKeywords first, so every blank, even one inside double quotes,
    // already stands as a comma.
    const QStringList items = delimitedItems(BlogKeywords(keywords));
    const QString scheme = PhpStringLiteral(QString::fromLatin1(BloggerCategoryScheme));
    QString entries;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            entries += u',';
        // The index goes in as a bare number, the keyword and the scheme as quoted literals.
        entries += QStringLiteral("%1 => $gdClient->newCategory(%2, %3)").arg(i).arg(PhpStringLiteral(items[i]), scheme);
    }
    return entries;
}

QString BloggerCategoryStatement(const QString &keywords)
{
    const QString entries = BloggerCategoryEntries(keywords);
    return entries.isEmpty() ? QString() : QStringLiteral("$entry->setCategory(array(") + entries + QStringLiteral("));");
}

QString BlogPostText(const QString &documentText, const QString &title)
{
    QString text = documentText;
    if (!title.isEmpty() && text.startsWith(title))
        text.remove(0, title.size());
    // Only a CRLF pair is removed; a lone line feed after the title stays in the text.
    if (text.startsWith(QLatin1String("\r\n")))
        text.remove(0, 2);
    return text;
}

QString BlogBaseAddress(const QString &typed, QString *problem)
{
    QString text = typed.trimmed();
    // Trailing slashes go before any check, so "myblog///" and "myblog" give the same address.
    while (text.endsWith(u'/'))
        text.chop(1);
    auto refuse = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return QString();
    };
    if (text.isEmpty())
        return refuse(QStringLiteral("Please enter the blog name"));
    const bool http = text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
    if (!http && !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        if (text.contains(QLatin1String("://")))
            return refuse(QStringLiteral("The blog address must be an https:// address"));
        text.prepend(QLatin1String("https://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.query().isEmpty() || !url.fragment().isEmpty())
        return refuse(QStringLiteral("\"%1\" is no blog address").arg(typed.trimmed()));
    if (http) {
        const QString host = url.host();
        const QHostAddress address(host);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0 && !address.isLoopback())
            return refuse(QStringLiteral("The blog address must be an https:// address"));
    }
    return text;
}

} // namespace mirevo
