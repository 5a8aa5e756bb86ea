#pragma once
#include <QString>
#include <QStringList>

#include <array>

namespace mirevo {

// The search tabs of the Research view, in tab order: the tab index is
// also the index of the tab's BrowserRec in the document.
struct SearchTab {
    const char *caption;
    const char *browserName;
};
inline constexpr int SearchTabCount = 11;
inline constexpr std::array<SearchTab, SearchTabCount> SearchTabs = {{
    {"WolframAlpha", "gwb"},
    {"Hakia", "hwb"},
    {"Mendeley", "mewb"},
    {"Google Timeline", "gtwb"},
    {"Factbites", "fwb"},
    {"iSeek", "qwb"},
    {"Google Scholar", "gswb"},
    {"Microsoft Academic", "mwb"},
    {"CiteULike", "cwb"},
    {"Yippy", "vwb"},
    {"Freebase", "fbbw"},
}};
// The tab that follows the search tabs.
inline constexpr int PlayerTabIndex = SearchTabCount;

// True when the search box holds an address to open rather than words to
// search for: the text, trimmed, starts with "www" or "http".
bool IsTypedAddress(const QString &searchText);

// The address a typed address opens: http:// is put before a bare host.
// Empty when it is no web address (another scheme, no host).
QString TypedAddressUrl(const QString &searchText);

// The search services' addresses, one line per tab in a table of the
// shared data folder ("research/services.txt"), so that a service that
// moved can be pointed elsewhere without a new build. Each line holds the
// tab's caption, the host (with "https://" or "http://" in front, or bare
// for http) and the path and query, separated by tabs; "token" in the path
// and query stands for the search text. Blank lines and lines starting with
// '#' are comments.
class SearchServices {
public:
    // The table the program reads: MIREVO_SEARCH_SERVICES names another
    // (tests), else the shared data folder's.
    static QString TableFile();

    // Reads a table; false, with why, when the file can't be read. Lines
    // that are not understood are skipped and named in problems.
    bool Load(const QString &file, QString *why = nullptr);
    // Parses the text of a table.
    void Parse(const QString &text);

    // Problems of the last load (a line per problem).
    const QStringList &Problems() const { return m_problems; }
    // True when the tab has an address template.
    bool HasService(int tab) const;
    QString Host(int tab) const;
    QString Template(int tab) const;

    // The tab's address for a search: every "token" replaced by the search
    // text percent-encoded as a query component (blanks as %20, so "R&D"
    // and "C#" look for what was typed). Empty when the tab has no service.
    QString SearchAddress(int tab, const QString &searchText) const;

private:
    struct Line {
        QString base;         // scheme and host
        QString pathAndQuery; // with "token"
    };
    std::array<Line, SearchTabCount> m_lines;
    QStringList m_problems;
};

} // namespace mirevo
