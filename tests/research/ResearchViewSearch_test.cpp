// The search services' table and the addresses a search gives each tab.

#include "research/search/SearchServices.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

TEST(ResearchViewSearch, EveryTabGetsItsTemplateWithTheSearchTextEncoded)
{
    SearchServices services;
    // Loads the services table shipped in the share folder, and no line of it may report a
    // problem.
    ASSERT_TRUE(services.Load(shareDir() + QStringLiteral("research/services.txt")));
    EXPECT_EQ(services.Problems(), QStringList());
    // The tab order, and each tab's address with "%1" for the search text.
    const QStringList expected = {
        QStringLiteral("https://www.wolframalpha.com/input/?i=%1"),
        QStringLiteral("http://www.hakia.com/search?q=%1"),
        QStringLiteral("https://www.mendeley.com/research-papers/search/?query=%1"),
        QStringLiteral("https://www.google.com/search?q=%1&hl=en&tbo=1&tbs=tl:1&source=lnt&sa=X&ei=fdHvTMuBIcaXcYWZ9a4K"
                       "&ved=0CBYQpwU"),
        QStringLiteral("http://www.factbites.com/topics/%1"),
        QStringLiteral("http://www.iseek.com/iseek/search.html?l=en&query=%1&sbl=1&bk=&spc="),
        QStringLiteral("https://scholar.google.com/scholar?q=%1&hl=en&as_sdt=2001&as_sdtp=on"),
        QStringLiteral("http://academic.research.microsoft.com/Search.aspx?query=%1"),
        QStringLiteral("http://www.citeulike.org/search/all?q=%1"),
        QStringLiteral("http://search.yippy.com/search?input-form=clusty-simple&v:sources=webplus&v:project=clusty&query=%1"),
        QStringLiteral("http://www.freebase.com/search?limit=30&start=0&query=%1"),
    };
    // Guards the list against falling out of step with the number of tabs.
    ASSERT_EQ(expected.size(), SearchTabCount);
    // Search text is percent-encoded as UTF-8: a space becomes %20, & becomes %26 and # becomes
    // %23, so none of them can break the query.
    const QList<QPair<QString, QString>> searches = {
        {QStringLiteral("solar wind"), QStringLiteral("solar%20wind")},
        {QStringLiteral("R&D"), QStringLiteral("R%26D")},
        {QStringLiteral("C# token"), QStringLiteral("C%23%20token")},
        {QString::fromUtf16(u"\u078B\u07A8"), QStringLiteral("%DE%8B%DE%A8")},
    };
    for (int tab = 0; tab < SearchTabCount; ++tab)
        for (const auto &[text, encoded] : searches)
            EXPECT_EQ(services.SearchAddress(tab, text), expected.at(tab).arg(encoded))
                << SearchTabs[size_t(tab)].caption << " " << text.toStdString();
    // The player tab has no search service and gets an empty address.
    EXPECT_EQ(services.SearchAddress(PlayerTabIndex, QStringLiteral("x")), QString());
}

TEST(ResearchViewSearch, TableLinesThatAreNotUnderstoodAreSkipped)
{
    SearchServices services;
    // Lines are name, host and path separated by tabs, with token in the path replaced by the
    // search text. Comment lines and blank lines are skipped silently.
    services.Parse(QStringLiteral("# comment\n\n"
                                  "WolframAlpha\t127.0.0.1:8080\t/wa?i=token\n"
                                  "Hakia\tftp://x.org\t/q=token\n"
                                  "Yippy\thttp://mirevo.invalid\t/q=token\n"
                                  "Nobody\thttp://x.org\t/q=token\n"
                                  "Freebase\thttp://x.org\n"
                                  "Google Scholar\thttps://s.example/\tq?x=token\r\n"));
    EXPECT_EQ(services.SearchAddress(0, QStringLiteral("a b")), QStringLiteral("http://127.0.0.1:8080/wa?i=a%20b"));
    // A host ending in a slash and a path without one are joined with one slash, and the \r of a
    // CRLF line ending is dropped.
    EXPECT_EQ(services.SearchAddress(6, QStringLiteral("a")), QStringLiteral("https://s.example/q?x=a"));
    // The ftp host, the mirevo.invalid host and the line with no path each lose their tab's
    // service. Tab 2 has no line at all, and the unknown name Nobody matches no tab.
    for (int tab : {1, 2, 9, 10})
        EXPECT_FALSE(services.HasService(tab)) << tab;
    // The four problems are the ftp host, the mirevo.invalid host, the unknown name and the line
    // missing its path; tab 2 simply has no line and reports none.
    EXPECT_EQ(services.Problems().size(), 4) << services.Problems().join(u'\n').toStdString();

    ScratchDir dir;
    // A failed load also removes the services parsed earlier.
    EXPECT_FALSE(services.Load(dir.file(QStringLiteral("missing.txt"))));
    EXPECT_FALSE(services.HasService(0));
}

TEST(ResearchViewSearch, TypedAddresses)
{
    struct Case {
        QString typed;
        bool address;
        QString url;
    };
    const QList<Case> cases = {
        {QStringLiteral("  www.example.org/a b"), true, QStringLiteral("http://www.example.org/a%20b")},
        {QStringLiteral("https://example.org/x?q=1"), true, QStringLiteral("https://example.org/x?q=1")},
        {QStringLiteral("http://mirevo.invalid/docs/1"), true, QString()},
        {QStringLiteral("Www.example.org"), false, QString()},
        {QStringLiteral("solar wind"), false, QString()},
        {QStringLiteral("file:///etc/passwd"), false, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsTypedAddress(c.typed), c.address) << c.typed.toStdString();
        if (c.address) {
            EXPECT_EQ(TypedAddressUrl(c.typed), c.url) << c.typed.toStdString();
        }
    }
    // A file address gives no URL even when it is passed in directly.
    EXPECT_EQ(TypedAddressUrl(QStringLiteral("file:///etc/passwd")), QString());
}
