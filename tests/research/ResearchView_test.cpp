// The Research page in a document frame as the program builds it, the
// search services pointed at a stub on 127.0.0.1 that answers each with a
// page of its own: a search sets every tab's address and loads it where
// the tab was shown, tabs show their own address and history, the
// addresses are saved with the document; the page's text, the summary and
// the collection files.

#include "writing/ComposeObjectsFixture.h"

#include "research/browser/ResearchBrowser.h"
#include "research/citations/MendeleyBar.h"
#include "research/collection/CollectionTree.h"
#include "research/messages/ViewMessageList.h"
#include "research/summary/SummarizeText.h"
#include "research/view/Tqw_researchfrm.h"
#include "services/DesktopAlert.h"
#include "shell/LocalHttpService.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Each service's page: its title is the request's target, its body says
// which service answered and holds the searched words.
HttpReply servicePage(const HttpRequest &r)
{
    // The request target, path plus query, becomes the page title and part of the body; the tests
    // wait on that title to learn which tab loaded which address.
    const QByteArray target = r.target;
    // The q item is taken still percent-encoded and decoded once here. For example,
    // "/gwb?q=solar%20wind" gives "solar wind", and "/gwb?q=R%26D" gives "R&D".
    const QByteArray words = QUrl::fromPercentEncoding(QUrlQuery(QUrl(QString::fromLatin1(target)).query())
                                                           .queryItemValue(QStringLiteral("q"), QUrl::FullyEncoded)
                                                           .toLatin1())
                                 .toUtf8();
    // mid(1, indexOf('?') - 1) drops the leading slash and the query, so "/gwb?q=wind" gives
    // "gwb". The body then reads "Answer of gwb about wind. The solar wind streams from the sun."
    return {"text/html", "<html><head><title>" + target + "</title></head><body><p>Answer of "
                             + target.mid(1, target.indexOf('?') - 1) + " about " + words
                             + ". The solar wind streams from the sun.</p></body></html>"};
}

// A document frame holding one paragraph, a local HTTP stub and a services table that points every
// search tab at the stub; view stays null until showResearch succeeds.
struct ResearchFixture : ObjectsFixture {
    // Kept so the destructor can put CommonDataFolder back after the constructor points it at
    // shareDir().
    QString oldCommon = CommonDataFolder;
    // Answers every request with servicePage; the constructor starts it listening, and base()
    // gives its address.
    LocalHttpService service{servicePage};
    Tqw_researchfrm *view = nullptr;
    // Path of the services file written into the fixture's folder and named by
    // MIREVO_SEARCH_SERVICES.
    QString table;

    // A non-empty base replaces the stub's address in every table line, so a test can aim all
    // services at a port where nothing listens.
    explicit ResearchFixture(const QString &base = {}) : ObjectsFixture(QStringLiteral("<P>Notes on wind.</P>"))
    {
        // The web engine's sandbox, GPU and logging are turned off through its environment
        // variables before the page builds any browser.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
        CommonDataFolder = shareDir();
        EXPECT_TRUE(service.listen());
        // Every service on the stub: /<browser name>?q=token.
        QString lines;
        // One tab-separated line per search tab: caption, base address, and the path
        // "/<browserName>?q=token". The addresses the tests expect, such as "/gwb?q=solar%20wind",
        // show the encoded words where token stands.
        for (const SearchTab &t : SearchTabs)
            lines += QStringLiteral("%1\t%2\t/%3?q=token\n")
                         .arg(QLatin1String(t.caption), base.isEmpty() ? service.base() : base,
                              QLatin1String(t.browserName));
        // The file goes in the fixture's folder, and the variable set below carries its path in
        // local 8-bit encoding.
        table = dir.file(QStringLiteral("services.txt"));
        writeFile(table, lines.toUtf8());
        qputenv("MIREVO_SEARCH_SERVICES", table.toLocal8Bit());
        // The tip marker is written so most tests start past the first-visit tip; the first test
        // removes it to see the tip shown.
        tipSeen(true);
    }
    ~ResearchFixture()
    {
        view = nullptr;
        owner.reset();
        // The shared folder and the services variable are restored only after owner has been
        // reset.
        CommonDataFolder = oldCommon;
        qunsetenv("MIREVO_SEARCH_SERVICES");
    }
    void tipSeen(bool seen)
    {
        // Only the marker file's presence counts; its content is just its own name.
        const QString marker = UserDataFolder + QStringLiteral("research.mrk");
        if (seen)
            writeFile(marker, "research.mrk");
        else
            QFile::remove(marker);
    }
    bool showResearch()
    {
        // MakeResearchView is registered as the Research page's factory before the page is shown,
        // so ShowPage builds the view the same way the program does.
        f->SetViewFactory(TQWDocFrm::PageResearch, MakeResearchView);
        f->resize(1500, 950);
        f->show();
        // If the frame won't show the page, this returns false and leaves view null; every test
        // asserts on the result before using view.
        if (!f->ShowPage(TQWDocFrm::PageResearch))
            return false;
        // ResearchView returns the base type, and the cast depends on the factory set above.
        view = static_cast<Tqw_researchfrm *>(f->ResearchView());
        return view != nullptr;
    }
    QString at(const char *browser, const QString &words) const
    {
        // Builds the address expected for a browser name and already-encoded words. For example,
        // at("gswb", "R%26D") gives base + "/gswb?q=R%26D".
        return service.base() + QStringLiteral("/%1?q=%2").arg(QLatin1String(browser), words);
    }
    void search(const QString &text)
    {
        view->srchedit->setText(text);
        // Fills the box and runs the search button's handler directly.
        view->srchbtnClick();
    }
    bool waitForTitle(int tab, const QString &title, int ms = 30000)
    {
        // Browsers are built only when their tab is shown, so a null browser counts as not yet
        // loaded. The check polls for up to ms, 30 s by default.
        return QTest::qWaitFor([&] { return view->Browser(tab) && view->Browser(tab)->title() == title; }, ms);
    }
    QStringList messages() const
    {
        QStringList out;
        // Reads the message list from top to bottom as displayed strings.
        for (int i = 0; i < view->QWDocMsgs->count(); ++i)
            out << view->QWDocMsgs->item(i)->text();
        return out;
    }
    // True if any line equals the formatted message; tests check order and counts through
    // messages() instead.
    bool told(const QString &text) const { return messages().contains(TQWDocFrm::MessageLine(text)); }
};

} // namespace

TEST(ResearchViewPage, TheFormTheFirstMessagesAndTheFirstVisitTip)
{
    ResearchFixture t;
    t.tipSeen(false);
    ASSERT_TRUE(t.showResearch());
    Tqw_researchfrm &v = *t.view;

    // One tab per search service, plus the transcription player's tab at PlayerTabIndex.
    ASSERT_EQ(v.infowb->count(), SearchTabCount + 1);
    for (int tab = 0; tab < SearchTabCount; ++tab)
        EXPECT_EQ(v.infowb->tabText(tab), QLatin1String(SearchTabs[size_t(tab)].caption));
    EXPECT_EQ(v.infowb->tabText(PlayerTabIndex), QStringLiteral("Transcription Player"));
    // Only the tab on view has its browser.
    ASSERT_NE(v.Browser(0), nullptr);
    // Only tab 0 is on view at first, so it alone has a browser; every other search tab's browser
    // stays null.
    EXPECT_EQ(v.Browser(0)->objectName(), QStringLiteral("gwb"));
    for (int tab = 1; tab < SearchTabCount; ++tab)
        EXPECT_EQ(v.Browser(tab), nullptr) << tab;
    EXPECT_EQ(v.textgathersp->tabText(0), QStringLiteral("Collected Information for Summarizing"));
    EXPECT_EQ(v.textgathersp->tabText(1), QStringLiteral("Get Page Text"));
    EXPECT_EQ(v.summarylevelbar->minimum(), 1);
    EXPECT_EQ(v.summarylevelbar->maximum(), 100);
    EXPECT_EQ(v.summarylevelbar->value(), 99);
    EXPECT_FALSE(v.backbtn->isEnabled());
    EXPECT_FALSE(v.Forwardbtn->isEnabled());
    EXPECT_FALSE(v.mendeleybar->minscitbtn->isEnabled());
    // isVisibleTo checks the citation bar is laid out on the third tab's page, even though that
    // tab is not on view.
    EXPECT_TRUE(v.mendeleybar->isVisibleTo(v.infowb->widget(2)));
    EXPECT_EQ(v.srchedit->text(), QStringLiteral("Type here to search"));
    // Exactly these four lines appear, in this order, and nothing else.
    EXPECT_EQ(t.messages(), (QStringList{TQWDocFrm::MessageLine(QStringLiteral("Select and Drag information")),
                                         TQWDocFrm::MessageLine(QStringLiteral(" to create a collection")),
                                         TQWDocFrm::MessageLine(QStringLiteral("Then use the summarizer")),
                                         TQWDocFrm::MessageLine(QStringLiteral(" to combine them"))}));
    // The first visit showed the tip, once.
    EXPECT_TRUE(QFileInfo::exists(UserDataFolder + QStringLiteral("research.mrk")));
    // The tip was raised as an alert aimed at the research tip's target.
    EXPECT_EQ(AlertTarget, Tqw_researchfrm::ResearchTipTarget());

    // The search box: emptied on entry, the prompt back when left empty.
    v.srchedit->setFocus();
    // Focus changes arrive through the event loop, so each check waits for the focus state before
    // reading the box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.srchedit->hasFocus(); }, 2000));
    EXPECT_EQ(v.srchedit->text(), QString());
    v.helpbox->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.srchedit->hasFocus(); }, 2000));
    EXPECT_EQ(v.srchedit->text(), QStringLiteral("Type here to search"));
    // Searching for the prompt or for blanks does nothing.
    for (const QString &nothing : {QStringLiteral("Type here to search"), QStringLiteral("   ")}) {
        t.search(nothing);
        for (const BrowserRec &r : v.Browsers())
            EXPECT_EQ(r.address, QString());
    }
}

TEST(ResearchViewSearch, EveryTabGetsTheSearchAndLoadsItWhenShown)
{
    ResearchFixture t;
    ASSERT_TRUE(t.showResearch());
    Tqw_researchfrm &v = *t.view;

    t.search(QStringLiteral("solar wind"));
    for (int tab = 0; tab < SearchTabCount; ++tab)
        EXPECT_EQ(v.Browsers()[size_t(tab)].address, t.at(SearchTabs[size_t(tab)].browserName, "solar%20wind")) << tab;
    // The same records are kept in the document's file, not only in the view.
    EXPECT_EQ(t.f->File().ResearchBrowsers(), v.Browsers()) << "kept in the document";
    ASSERT_TRUE(t.waitForTitle(0, QStringLiteral("/gwb?q=solar%20wind")));
    // Tab 3 has an address but still no browser.
    EXPECT_EQ(v.Browser(3), nullptr);

    // Tab 3 loads its address when first shown, and the box shows it.
    v.infowb->setCurrentIndex(3);
    ASSERT_TRUE(t.waitForTitle(3, QStringLiteral("/gtwb?q=solar%20wind")));
    EXPECT_EQ(v.srchedit->text(), t.at("gtwb", "solar%20wind"));

    // A second search: tab 3 can go back, the others it reached too.
    t.search(QStringLiteral("R&D"));
    EXPECT_EQ(v.Browsers()[6].address, t.at("gswb", "R%26D"));
    ASSERT_TRUE(t.waitForTitle(3, QStringLiteral("/gtwb?q=R%26D")));
    // Tab 3 moved on from its first page, so back becomes enabled. History updates after the load,
    // hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.backbtn->isEnabled(); }, 5000));
    EXPECT_FALSE(v.Forwardbtn->isEnabled());
    ASSERT_TRUE(t.waitForTitle(0, QStringLiteral("/gwb?q=R%26D")));

    // Tab 1, shown now, has one page: no way back.
    v.infowb->setCurrentIndex(1);
    ASSERT_TRUE(t.waitForTitle(1, QStringLiteral("/hwb?q=R%26D")));
    EXPECT_EQ(v.srchedit->text(), t.at("hwb", "R%26D"));
    // Tab 1's browser was first built at the R&D address, so its history holds one page.
    EXPECT_FALSE(v.backbtn->isEnabled());
    // Back on tab 3: its own address and history.
    v.infowb->setCurrentIndex(3);
    EXPECT_EQ(v.srchedit->text(), t.at("gtwb", "R%26D"));
    EXPECT_TRUE(v.backbtn->isEnabled());
    v.backbtn->click();
    ASSERT_TRUE(t.waitForTitle(3, QStringLiteral("/gtwb?q=solar%20wind")));
    // With two pages in tab 3's history, going back enables forward and disables back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Forwardbtn->isEnabled() && !v.backbtn->isEnabled(); }, 5000));
    // The address comes in after the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Browsers()[3].address == t.at("gtwb", "solar%20wind"); }, 5000))
        << v.Browsers()[3].address.toStdString();
    EXPECT_EQ(v.srchedit->text(), t.at("gtwb", "solar%20wind"));

    // An address opens in the tab on view only.
    v.infowb->setCurrentIndex(1);
    // A typed address, with its leading blanks dropped, loads only in the tab on view; tabs 0 and
    // 3 keep their search addresses.
    t.search(QStringLiteral("  ") + t.service.base() + QStringLiteral("/typed?q=x"));
    ASSERT_TRUE(t.waitForTitle(1, QStringLiteral("/typed?q=x")));
    EXPECT_EQ(v.Browsers()[1].address, t.service.base() + QStringLiteral("/typed?q=x"));
    EXPECT_EQ(v.Browsers()[0].address, t.at("gwb", "R%26D"));
    EXPECT_EQ(v.Browsers()[3].address, t.at("gtwb", "solar%20wind"));
    EXPECT_EQ(v.Browser(0)->title(), QStringLiteral("/gwb?q=R%26D"));

    // Open Outside: the tab's address, or the typed address.
    QList<QUrl> opened;
    // OpenOutside is replaced by a recorder, so the test collects the URLs instead of opening
    // anything.
    v.OpenOutside = [&](const QUrl &u) { opened << u; };
    v.srchedit->setText(QStringLiteral("wind"));
    // Plain words make the button open the tab's own address.
    v.openoutbtn->click();
    // A bare host with a space is turned into an http URL.
    v.srchedit->setText(QStringLiteral("www.example.org/a b"));
    v.openoutbtn->click();
    v.srchedit->setText(QStringLiteral("http://mirevo.invalid/docstreams/1"));
    v.openoutbtn->click();
    v.infowb->setCurrentIndex(PlayerTabIndex);
    v.srchedit->setText(QStringLiteral("wind"));
    v.openoutbtn->click();
    // Only two of the four clicks opened anything: the docstreams address and the click on the
    // player's tab produced no URL.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(t.service.base() + QStringLiteral("/typed?q=x")));
    EXPECT_EQ(opened[1].host(), QStringLiteral("www.example.org"));
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("http"));

    // Saved and opened again: the eleven addresses are back.
    const auto saved = v.Browsers();
    // After saving, reopening and showing the page again, every tab gets its address back and the
    // box shows tab 0's.
    ASSERT_EQ(t.life->Save(), SaveOutcome::Saved);
    t.open();
    EXPECT_EQ(t.f->File().ResearchBrowsers()[1].address, saved[1].address);
    ASSERT_TRUE(t.showResearch());
    for (int tab = 0; tab < SearchTabCount; ++tab)
        EXPECT_EQ(t.view->Browsers()[size_t(tab)].address, saved[size_t(tab)].address) << tab;
    EXPECT_EQ(t.view->srchedit->text(), saved[0].address);
    ASSERT_TRUE(t.waitForTitle(0, QStringLiteral("/gwb?q=R%26D")));
}

TEST(ResearchViewSearch, AServiceThatCantBeReachedIsToldOncePerSearch)
{
    // A port taken and then released gives an address where nothing listens, so every navigation
    // to it fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString gone = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    ResearchFixture t(gone);
    ASSERT_TRUE(t.showResearch());
    Tqw_researchfrm &v = *t.view;
    // Showing tab 1 and then tab 0 builds browsers for both, so each search has two failing
    // navigations.
    v.infowb->setCurrentIndex(1);
    v.infowb->setCurrentIndex(0);
    for (int round = 1; round <= 2; ++round) {
        // Spies made fresh each round count only that round's failures.
        QSignalSpy failed0(v.Browser(0), &ResearchBrowser::navigationFailed);
        QSignalSpy failed1(v.Browser(1), &ResearchBrowser::navigationFailed);
        t.search(QStringLiteral("wind %1").arg(round));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failed0.isEmpty() && !failed1.isEmpty(); }, 30000));
        // Two failing browsers in one search still add a single error line, so after round n there
        // are exactly n.
        EXPECT_EQ(t.messages().count(TQWDocFrm::MessageLine(QStringLiteral("Error accessing the Internet"))), round);
    }
}

TEST(ResearchViewSummary, ThePageTextTheCollectionAndTheirSummary)
{
    ResearchFixture t;
    ASSERT_TRUE(t.showResearch());
    Tqw_researchfrm &v = *t.view;

    // Nothing to summarize, no page to take the text of.
    v.summarizebtn->click();
    EXPECT_TRUE(t.told(QStringLiteral("Error showing summary")));
    v.cleanloadbtn->click();
    EXPECT_TRUE(t.told(QStringLiteral("No page loaded")));

    // The collection's entries, the one without a full stop given one.
    v.Tree1->SetEntries({QStringLiteral("Wind turbines turn wind into power"),
                         QStringLiteral("Solar panels turn light into power."),
                         QStringLiteral("Wind farms stand on hills. Cats sleep")});
    // The bar's value is the percent passed to SummarizeText.
    v.summarylevelbar->setValue(60);
    v.summarizebtn->click();
    // The words the summarizer skips come from the document's summary data.
    const QStringList words = t.f->File().SummaryData();
    // Expected collected text: the entry lacking one gets a full stop, entries are joined with a
    // space, and the text ends with a space.
    const QString collected = QStringLiteral("Wind turbines turn wind into power. Solar panels turn light into power."
                                             " Wind farms stand on hills. Cats sleep. ");
    EXPECT_FALSE(v.SummaryText().isEmpty());
    EXPECT_EQ(v.SummaryText(), SummarizeText(collected, 60, words));

    // The page's text, and its summary while that tab is on view.
    t.search(QStringLiteral("wind"));
    ASSERT_TRUE(t.waitForTitle(0, QStringLiteral("/gwb?q=wind")));
    // The page text can be taken only once the browser holds a document, not merely a title.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Browser(0)->HoldsDocument(); }, 10000));
    // With the page-text tab on view, summarizing uses the page text instead of the collection.
    v.textgathersp->setCurrentIndex(1);
    v.cleanloadbtn->click();
    const QString page = QStringLiteral("Answer of gwb about wind. The solar wind streams from the sun.");
    // The body paragraph from servicePage with its markup removed, compared after trimming.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.PageTextShown().trimmed() == page; }, 10000))
        << v.PageTextShown().toStdString();
    v.summarizebtn->click();
    EXPECT_EQ(v.SummaryText(), SummarizeText(v.PageTextShown(), 60, words));
    EXPECT_TRUE(v.SummaryText().contains(QStringLiteral("solar wind"))) << v.SummaryText().toStdString();
    // The player's tab has no page.
    v.infowb->setCurrentIndex(PlayerTabIndex);
    // The message was already logged once at the start, so the test counts before and after the
    // click.
    const int before = t.messages().count(TQWDocFrm::MessageLine(QStringLiteral("No page loaded")));
    v.cleanloadbtn->click();
    EXPECT_EQ(t.messages().count(TQWDocFrm::MessageLine(QStringLiteral("No page loaded"))), before + 1);
}

TEST(ResearchViewCollection, SavedAndOpenedThroughTheButtonsAndTheMenu)
{
    ResearchFixture t;
    ASSERT_TRUE(t.showResearch());
    Tqw_researchfrm &v = *t.view;
    QList<Tqw_researchfrm::FileQuestion> asked;
    QString answer;
    // The file dialog is replaced: each question is recorded and answer is returned, and an empty
    // answer acts as a cancel.
    v.AskForFile = [&](const Tqw_researchfrm::FileQuestion &q) {
        asked << q;
        return answer;
    };
    // A line break, Thaana text and an empty entry check that the file keeps each entry as it was.
    const QStringList entries = {QStringLiteral("first\nof two lines"), Thaana, QString()};
    v.Tree1->SetEntries(entries);

    // Save Collection / Open Collection: .tmcol, with their messages.
    answer = t.dir.file(QStringLiteral("kept.tmcol"));
    v.savefilebtn->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].suffix, QStringLiteral("tmcol"));
    EXPECT_EQ(asked[0].filter, QStringLiteral("Mirevo Collection File (*.tmcol)"));
    EXPECT_TRUE(t.told(QStringLiteral("Saving ...")));
    EXPECT_TRUE(t.told(QStringLiteral("Done")));
    // The tree is replaced before opening, so the entries restored afterwards can only have come
    // from the file.
    v.Tree1->SetEntries({QStringLiteral("other")});
    v.opensumcolbtn->click();
    EXPECT_FALSE(asked[1].save);
    EXPECT_TRUE(t.told(QStringLiteral("Opening ...")));
    EXPECT_EQ(v.Tree1->Entries(), entries);

    // The menu's Save to File / Load from File: .QWInfo.
    answer = t.dir.file(QStringLiteral("kept.QWInfo"));
    v.Tree1->SetEntries({QStringLiteral("menu entry")});
    // The menu actions use the .QWInfo suffix, with their own titles and filter.
    v.Tree1->SaveToFileAction->trigger();
    EXPECT_EQ(asked[2].suffix, QStringLiteral("QWInfo"));
    EXPECT_EQ(asked[2].title, QStringLiteral("Type a file name to save to"));
    EXPECT_EQ(asked[2].filter, QStringLiteral("Mirevo Collected Info (*.QWInfo)"));
    v.Tree1->DeleteAll();
    v.Tree1->LoadFromFileAction->trigger();
    EXPECT_EQ(asked[3].title, QStringLiteral("Select a file to open"));
    EXPECT_EQ(v.Tree1->Entries(), QStringList{QStringLiteral("menu entry")});

    // A damaged file, a missing one: told, the tree as it was.
    const QString damaged = t.dir.file(QStringLiteral("damaged.tmcol"));
    QByteArray bytes = fileBytes(t.dir.file(QStringLiteral("kept.tmcol")));
    // Cutting four bytes from a good collection file makes a truncated one.
    writeFile(damaged, bytes.left(bytes.size() - 4));
    for (const QString &bad : {damaged, t.dir.file(QStringLiteral("none.tmcol"))}) {
        answer = bad;
        const int before = t.messages().size();
        // The button and the menu both report the load error and leave the tree's entries
        // unchanged.
        v.opensumcolbtn->click();
        EXPECT_EQ(t.messages().mid(before),
                  (QStringList{TQWDocFrm::MessageLine(QStringLiteral("Opening ...")),
                               TQWDocFrm::MessageLine(QStringLiteral("Error loading. Possibly not a summary file"))}));
        v.Tree1->LoadFromFileAction->trigger();
        EXPECT_EQ(t.messages().last(), TQWDocFrm::MessageLine(QStringLiteral("Error loading. Possibly not a summary file")));
        EXPECT_EQ(v.Tree1->Entries(), QStringList{QStringLiteral("menu entry")});
    }
    // A dialog closed without a choice changes nothing.
    answer.clear();
    const int before = t.messages().size();
    v.opensumcolbtn->click();
    v.savefilebtn->click();
    EXPECT_EQ(t.messages().size(), before);
}
