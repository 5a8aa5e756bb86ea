/*
 * Maps each search tab to a web service through a tab-separated table, and tells typed addresses
 * apart from search words. Load reads at most 1 MiB of the table as UTF-8 and hands it to Parse,
 * which rebuilds every tab's line from scratch and records each rejected line with its line
 * number. HasService, Host, Template and SearchAddress then read those lines, and a tab whose base
 * is empty counts as having no service. A failed Load empties the lines and leaves the file error
 * as the only problem.
 */
#include "research/search/SearchServices.h"

#include "services/AppFolders.h"
#include "services/InternalHost.h"

#include <QFile>
#include <QUrl>

namespace mirevo {

// A prefix test only; TypedAddressUrl then decides whether the text is an address that can
// actually be opened.
bool IsTypedAddress(const QString &searchText)
{
    const QString t = searchText.trimmed();
    return t.startsWith(QLatin1String("www")) || t.startsWith(QLatin1String("http"));
}

QString TypedAddressUrl(const QString &searchText)
{
    const QUrl url = QUrl::fromUserInput(searchText.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()
        || url.host().compare(QLatin1String(InternalHost), Qt::CaseInsensitive) == 0)
        return {};
    return url.toString(QUrl::FullyEncoded);
}

QString SearchServices::TableFile()
{
    // A non-empty MIREVO_SEARCH_SERVICES wins; an empty value counts as unset.
    const QString over = qEnvironmentVariable("MIREVO_SEARCH_SERVICES");
    return over.isEmpty() ? CommonDataFolder + QStringLiteral("research/services.txt") : over;
}

bool SearchServices::Load(const QString &file, QString *why)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        m_lines = {};
        m_problems = {f.errorString()};
        if (why)
            *why = f.errorString();
        return false;
    }
    // Only the first 1 MiB is read, so a longer table is parsed as if it ended there.
    Parse(QString::fromUtf8(f.read(1 << 20)));
    return true;
}

void SearchServices::Parse(const QString &text)
{
    m_lines = {};
    m_problems.clear();
    // Problem line numbers count from 1 and include blank and comment lines, so they match the
    // file as it appears in an editor.
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // SkipEmptyParts lets several tabs separate two fields; exactly three fields must remain.
        const QStringList fields = line.split(u'\t', Qt::SkipEmptyParts);
        auto problem = [&](const QString &what) { m_problems << QStringLiteral("line %1: %2").arg(n + 1).arg(what); };
        if (fields.size() != 3) {
            problem(QStringLiteral("caption, host and path expected"));
            continue;
        }
        int tab = -1;
        // Captions are compared exactly, with case.
        for (int i = 0; i < SearchTabCount; ++i)
            if (fields.at(0).trimmed() == QLatin1String(SearchTabs[size_t(i)].caption))
                tab = i;
        if (tab < 0) {
            problem(QStringLiteral("no tab is named %1").arg(fields.at(0).trimmed()));
            continue;
        }
        QString base = fields.at(1).trimmed();
        if (!base.contains(QLatin1String("://")))
            base.prepend(QLatin1String("http://"));
        while (base.endsWith(u'/'))
            base.chop(1);
        const QUrl url(base, QUrl::StrictMode);
        const QString scheme = url.scheme();
        if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            || !url.path().isEmpty() || url.host().compare(QLatin1String(InternalHost), Qt::CaseInsensitive) == 0) {
            problem(QStringLiteral("%1 is no web host").arg(fields.at(1).trimmed()));
            continue;
        }
        QString path = fields.at(2).trimmed();
        if (!path.startsWith(u'/'))
            path.prepend(u'/');
        // A later line for the same tab replaces an earlier one.
        m_lines[size_t(tab)] = {base, path};
    }
}

bool SearchServices::HasService(int tab) const
{
    return tab >= 0 && tab < SearchTabCount && !m_lines[size_t(tab)].base.isEmpty();
}

QString SearchServices::Host(int tab) const
{
    return HasService(tab) ? m_lines[size_t(tab)].base : QString();
}

QString SearchServices::Template(int tab) const
{
    return HasService(tab) ? m_lines[size_t(tab)].pathAndQuery : QString();
}

QString SearchServices::SearchAddress(int tab, const QString &searchText) const
{
    if (!HasService(tab))
        return {};
    const Line &l = m_lines[size_t(tab)];
    QString pathAndQuery = l.pathAndQuery;
    // Every "token" is replaced, and the search text is encoded in full, so "R&D" becomes "R%26D".
    pathAndQuery.replace(QLatin1String("token"), QString::fromLatin1(QUrl::toPercentEncoding(searchText)));
    return l.base + pathAndQuery;
}

} // namespace mirevo
