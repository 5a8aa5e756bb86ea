// The Information pane: the word list and its highlights, and the text
// analysis against a stub of the services on 127.0.0.1.
#include "language/InformationTestSupport.h"

#include "language/lookup/LookupView.h"
#include "writing/compose/ComposeObjects.h"
#include "writing/wordcount/WordCountPart.h"

#include <QApplication>
#include <QListWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Translations answer "<pair>:<text>"; the analysis answers smallAnalysis().
ServiceStub::Reply standardReply(const ServiceStub::Request &r)
{
    // A POST is the analysis request. Any other request is a translation whose reply echoes the
    // pair and text, so the pair "fr|en" with the text "du thé" gives "fr|en:du thé" in the grid.
    if (r.method == "POST")
        return {200, smallAnalysis()};
    const QUrlQuery q(QUrl::fromEncoded(r.target).query());
    const QString pair = q.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded);
    return {200, ServiceStub::translation(pair + u':' + ServiceStub::queryText(r))};
}

// Both service ports are closed, so word-list tests never reach a service.
struct WordListFrame : InfoFrame {
    explicit WordListFrame(const QStringList &paragraphs) : InfoFrame(QStringLiteral("en"), closedPort(), closedPort())
    {
        setText(paragraphs);
    }
    // Counts the words now and waits for the result. On a busy machine the
    // idle count may have started or finished for this text already.
    bool count()
    {
        // The spy is created before StartCount so that a signal emitted during the call is not
        // missed. If StartCount refuses and nothing is counting, an earlier count already covered
        // this text. If a count is running, the loop waits for it and then tries to start again.
        WordCountPart *part = frame->Part<WordCountPart>();
        for (;;) {
            QSignalSpy ready(frame.get(), &TQWDocFrm::WordCountReady);
            if (part->StartCount())
                return ready.wait(10000);
            if (!part->Counting())
                return !words().isEmpty(); // counted at this change already
            if (!ready.wait(10000)) // an earlier count first
                return false;
        }
    }
    QStringList words() const
    {
        QStringList out;
        for (int i = 0; i < pane->wordlist->count(); ++i)
            out << pane->wordlist->item(i)->text();
        return out;
    }
    int highlights() const { return frame->Part<ComposeObjects>()->FindHighlightCount(); }
    // Clicks the centre of the item's rectangle in viewport coordinates. The ASSERT returns only
    // from this helper.
    void click(const QString &word)
    {
        const QList<QListWidgetItem *> found = pane->wordlist->findItems(word, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << word.toStdString();
        const QRect at = pane->wordlist->visualItemRect(found.first());
        QTest::mouseClick(pane->wordlist->viewport(), Qt::LeftButton, {}, at.center());
    }
};

TEST(InformationPane, WordListHighlightsWholeWordsAndClears)
{
    // The text has twelve words: cat appears four times, dog three times, and catalog once. That
    // puts cat before dog in the list.
    WordListFrame f({QStringLiteral("cat dog cat catalog dog cat"), QStringLiteral("dog cat bird fish tree stone")});
    ASSERT_TRUE(f.loadedOk);
    ASSERT_NE(f.pane, nullptr);
    ASSERT_TRUE(f.count());
    EXPECT_EQ(f.pane->wccountlbl->text(), QStringLiteral("Word Count: 12 words"));
    ASSERT_GE(f.words().size(), 2);
    EXPECT_EQ(f.words().mid(0, 2), (QStringList{QStringLiteral("cat"), QStringLiteral("dog")}));

    f.click(QStringLiteral("cat"));
    EXPECT_EQ(f.pane->HighlightedWord(), QStringLiteral("cat"));
    EXPECT_EQ(f.highlights(), 4) << "catalog is not a whole-word match";
    f.click(QStringLiteral("dog"));
    // 3 rather than 7 shows that choosing dog removed cat's four highlights.
    EXPECT_EQ(f.highlights(), 3) << "the old word's highlights went first";
    f.pane->clearhibtn->click();
    EXPECT_EQ(f.highlights(), 0);
    EXPECT_EQ(f.pane->HighlightedWord(), QStringLiteral("dog")) << "Clear keeps the word";

    // A new count keeps the chosen line; closing the pane removes the highlights.
    f.pane->wordlist->setCurrentRow(1);
    // In the new text dog appears four times and cat three times. Row 1 was selected before the
    // recount and must still be selected after it.
    f.setText({QStringLiteral("dog cat dog cat dog cat dog fish fish tree stone rock")});
    ASSERT_TRUE(f.count());
    EXPECT_EQ(f.pane->wordlist->currentRow(), 1);
    f.click(QStringLiteral("dog"));
    EXPECT_EQ(f.highlights(), 4);
    // Closing the pane must clear the highlights without a Clear click.
    f.frame->compal->CloseItem(ComposePaneBar::Information);
    settle();
    EXPECT_EQ(f.highlights(), 0);
}

TEST(InformationPane, EachFrameShowsItsOwnWords)
{
    // Two frames that are alive together must each list only their own text's words.
    WordListFrame a({QStringLiteral("cat cat cat cat dog dog dog bird fish tree stone rock")});
    WordListFrame b({QStringLiteral("sun sun sun sun moon moon moon star sky cloud rain wind")});
    ASSERT_TRUE(a.loadedOk && b.loadedOk);
    ASSERT_TRUE(a.count());
    ASSERT_TRUE(b.count());
    EXPECT_EQ(a.words().value(0), QStringLiteral("cat"));
    EXPECT_EQ(b.words().value(0), QStringLiteral("sun"));
    EXPECT_FALSE(a.words().contains(QStringLiteral("sun")));
    EXPECT_FALSE(b.words().contains(QStringLiteral("cat")));
}

TEST(InformationPane, EnglishSelectionIsPostedAsTypedWithoutTranslation)
{
    // Text with symbols, quotes, markup-like content and non-Latin script, which must be posted
    // unchanged.
    const QStringList selections = {
        QStringLiteral("C++ & Qt at 100% \u2014 it's \"fine\" a+b=c"),
        QStringLiteral("qwreplacethis <?php echo 1; ?> $inputText"),
        QStringLiteral("\u078B\u07A8\u0788\u07AC\u0780\u07A8 and l'eau"),
    };
    for (const QString &text : selections) {
        ServiceStub stub(standardReply);
        InfoFrame f(QStringLiteral("en"), stub.port(), stub.port());
        ASSERT_TRUE(f.loadedOk);
        f.setText({text});
        f.selectFirstParagraph();
        // Measured before the analysis, because the report area above is expected to take the
        // editor height divided by 2.5. For example, 500 pixels gives 200.
        const int editorHeight = f.frame->com_le->height();
        ASSERT_TRUE(f.analyze());
        ASSERT_EQ(stub.posts().size(), 1) << f.messages.join(u'|').toStdString();
        const ServiceStub::Request post = stub.posts().first();
        EXPECT_EQ(post.target, QByteArray("/AmplifyWeb_v20/AmplifyThis"));
        EXPECT_EQ(ServiceStub::field(post, QStringLiteral("inputText")), text);
        EXPECT_EQ(ServiceStub::field(post, QStringLiteral("apiKey")), QStringLiteral("k3y"));
        EXPECT_EQ(ServiceStub::field(post, QStringLiteral("analysis")), QStringLiteral("all"));
        EXPECT_EQ(ServiceStub::field(post, QStringLiteral("outputFormat")), QStringLiteral("xml"));
        EXPECT_TRUE(stub.pairs().isEmpty()) << "an English document sends no translation";
        EXPECT_TRUE(f.reportShown());
        EXPECT_TRUE(f.messages.contains(QStringLiteral("Starting analysis...")));
        EXPECT_EQ(f.messages.last(), QStringLiteral("Done."));
        EXPECT_EQ(f.pane->AnalysisGrid()->item(9, 1)->text(), QStringLiteral("Tea"));
        EXPECT_TRUE(f.pane->AnalysisGrid()->item(1, 1)->font().bold());
        EXPECT_EQ(f.pane->AnalysisGrid()->columnCount(), 12);
        EXPECT_EQ(f.frame->comletop->height(), qRound(editorHeight / 2.5));

        // Released: the report goes and the editor has the focus.
        f.pane->analyzebtn->click();
        EXPECT_EQ(f.pane->AnalysisGrid(), nullptr);
        EXPECT_TRUE(f.frame->comletop->isHidden());
        EXPECT_TRUE(f.frame->comletopsplit->isHidden());
    }
}

TEST(InformationPane, OtherLanguagesAreTranslatedThereAndBack)
{
    for (const QString &language : {QStringLiteral("fr"), QStringLiteral("dv")}) {
        // The back pair translates each English report cell into the document language.
        const QString back = QStringLiteral("en|") + language;
        ServiceStub stub([&back](const ServiceStub::Request &r) -> ServiceStub::Reply {
            if (r.method == "POST")
                return {200, smallAnalysis()};
            const QString q = ServiceStub::queryText(r);
            if (q == QLatin1String("Topics"))
                return {500, "down"};
            if (q == QLatin1String("l'eau"))
                return {200, R"({"responseData": {"translatedText": "l\u0027eau"}, "responseStatus": 200})"};
            return standardReply(r);
        });
        InfoFrame f(language, stub.port(), stub.port());
        ASSERT_TRUE(f.loadedOk);
        f.setText({QStringLiteral("du th\u00e9 et de l'eau")});
        f.selectFirstParagraph();
        ASSERT_TRUE(f.analyze());
        const QStringList pairs = stub.pairs();
        ASSERT_FALSE(pairs.isEmpty());
        // The input is translated into English exactly once, and before anything else.
        EXPECT_EQ(pairs.first(), language + QStringLiteral("|en"));
        EXPECT_EQ(pairs.count(language + QStringLiteral("|en")), 1);
        ASSERT_EQ(stub.posts().size(), 1);
        EXPECT_EQ(ServiceStub::field(stub.posts().first(), QStringLiteral("inputText")),
                  language + QStringLiteral("|en:du th\u00e9 et de l'eau"));

        // One back-translation per non-empty cell of the report.
        const AnalysisReport english = BuildAnalysisReport(ParseAnalysisReply(smallAnalysis()).xml);
        // Counts the non-empty cells of the English report built from the same reply. Each of
        // those cells should get one back-translation, and the input translation adds one more.
        int cells = 0;
        for (const QStringList &row : english.rows)
            for (const QString &cell : row)
                cells += !cell.isEmpty();
        EXPECT_EQ(pairs.count(back), cells);
        EXPECT_EQ(pairs.size(), cells + 1);

        ASSERT_TRUE(f.reportShown());
        QTableWidget *grid = f.pane->AnalysisGrid();
        EXPECT_EQ(grid->item(9, 1)->text(), back + QStringLiteral(":Tea"));
        EXPECT_EQ(grid->item(6, 1)->text(), QStringLiteral("Topics")) << "a failed cell stays in English";
        EXPECT_EQ(grid->item(9, 4)->text(), QStringLiteral("l'eau"));
        EXPECT_EQ(f.messages.count(QStringLiteral("Translation Server Error.")), 1);
        EXPECT_TRUE(f.messages.contains(QStringLiteral("Translating...")));
        EXPECT_EQ(f.messages.last(), QStringLiteral("Done."));
    }
}

TEST(InformationPane, StopsWithAMessageAndReleasesTheButton)
{
    // Used after the table of cases to check the 1000-character limit.
    const QString longText = QString(1500, u'a');
    const struct {
        const char *name;
        QString language;
        QString text; // empty: a caret, no selection
        bool offline;
        std::function<ServiceStub::Reply(const ServiceStub::Request &)> service;
        QStringList messages; // the last lines, in order
        int posts;
    } cases[] = {
        {"offline", "en", "some text", true, standardReply, {"Internet connection needed for this function"}, 0},
        {"unsupported language", "xx", "some text", false, standardReply,
         {"xx is not supported yet", "xx for this function"}, 0},
        {"no selection", "en", "", false, standardReply, {"Please select text to analyze"}, 0},
        {"input translation fails", "fr", "du th\u00e9", false,
         [](const ServiceStub::Request &) { return ServiceStub::Reply{500, "no"}; },
         {"Starting analysis...", "Translation Server Error."}, 0},
        {"service error", "en", "some text", false,
         [](const ServiceStub::Request &) { return ServiceStub::Reply{500, "broken"}; },
         {"Analysis failed: The text-analysis service answered: HTTP/1.1 500 X"}, 1},
        {"empty reply", "en", "some text", false,
         [](const ServiceStub::Request &) { return ServiceStub::Reply{200, ""}; },
         {"Analysis failed: the service sent an empty reply"}, 1},
        {"not XML", "en", "some text", false,
         [](const ServiceStub::Request &) { return ServiceStub::Reply{200, "<html><body>oops"}; }, {}, 1},
    };
    // Each case gets a fresh stub and frame. The offline case passes a closed port as the second
    // port.
    for (const auto &c : cases) {
        ServiceStub stub(c.service);
        InfoFrame f(c.language, stub.port(), c.offline ? closedPort() : stub.port());
        ASSERT_TRUE(f.loadedOk) << c.name;
        // The empty-text case still fills the document, then places a caret without a selection.
        f.setText({c.text.isEmpty() ? QStringLiteral("text") : c.text});
        if (c.text.isEmpty())
            f.placeCaret();
        else
            f.selectFirstParagraph();
        ASSERT_TRUE(f.analyze()) << c.name;
        EXPECT_FALSE(f.pane->analyzebtn->isChecked()) << c.name;
        EXPECT_EQ(f.pane->AnalysisGrid(), nullptr) << c.name;
        EXPECT_TRUE(f.frame->comletop->isHidden()) << c.name;
        // Compares the tail of the messages with the expected lines. An empty list compares
        // nothing, so the not-XML case checks the prefix of the last message instead.
        ASSERT_GE(f.messages.size(), c.messages.size()) << c.name;
        EXPECT_EQ(f.messages.mid(f.messages.size() - c.messages.size()), c.messages)
            << c.name << ": " << f.messages.join(u'|').toStdString();
        if (c.messages.isEmpty()) {
            EXPECT_TRUE(f.messages.last().startsWith(QLatin1String("Analysis failed: the reply is not well-formed")))
                << f.messages.last().toStdString();
        }
        // Cases that stop before posting expect 0 posts, and the reply-handling cases expect 1.
        EXPECT_EQ(stub.posts().size(), c.posts) << c.name;
        EXPECT_FALSE(f.pane->Analyzing()) << c.name;
    }

    // 1500 characters: the first 1000 go, with a notice of two lines.
    ServiceStub stub(standardReply);
    InfoFrame f(QStringLiteral("en"), stub.port(), stub.port());
    f.setText({longText});
    f.selectFirstParagraph();
    ASSERT_TRUE(f.analyze());
    ASSERT_EQ(stub.posts().size(), 1);
    EXPECT_EQ(ServiceStub::field(stub.posts().first(), QStringLiteral("inputText")), longText.left(1000));
    // The notice is split over two message lines. The second line must come directly after the
    // first.
    const int notice = int(f.messages.indexOf(QStringLiteral("Only the 1000 characters")));
    ASSERT_GE(notice, 0);
    EXPECT_EQ(f.messages.value(notice + 1), QStringLiteral("would be analyzed"));
}

TEST(InformationPane, ReleasingWhileCellsTranslateDropsTheRestSafely)
{
    // Every translation except the input's is delayed 2 s, so the cell back-translations are still
    // pending when the button is released.
    ServiceStub stub([](const ServiceStub::Request &r) -> ServiceStub::Reply {
        if (r.method == "POST")
            return {200, smallAnalysis()};
        ServiceStub::Reply reply = standardReply(r);
        if (ServiceStub::queryText(r) != QLatin1String("du th\u00e9"))
            reply.delayMs = 2000;
        return reply;
    });
    InfoFrame f(QStringLiteral("fr"), stub.port(), stub.port());
    ASSERT_TRUE(f.loadedOk);
    f.setText({QStringLiteral("du th\u00e9")});
    f.selectFirstParagraph();
    f.frame->activateWindow();
    f.pane->analyzebtn->click();
    // One "en|fr" request means the first cell's back-translation has been sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stub.pairs().count(QStringLiteral("en|fr")) == 1; }, 20000));
    f.pane->analyzebtn->click(); // released while the first cell is on its way
    EXPECT_FALSE(f.pane->Analyzing());
    EXPECT_EQ(f.pane->AnalysisGrid(), nullptr);
    EXPECT_TRUE(f.frame->comletop->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), f.frame->com_le);
    // Waits longer than the 2 s delay, so a pending reply would have arrived. A count that stays
    // at 1 shows no later cell was sent.
    QTest::qWait(2500);
    EXPECT_EQ(stub.pairs().count(QStringLiteral("en|fr")), 1) << "no further cell was sent";
    EXPECT_EQ(f.pane->AnalysisGrid(), nullptr);

    // Closing the pane in the middle of an analysis is as safe.
    f.selectFirstParagraph();
    f.pane->analyzebtn->click();
    // The second analysis sends its own first cell, which brings the count to 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stub.pairs().count(QStringLiteral("en|fr")) == 2; }, 20000));
    f.frame->compal->CloseItem(ComposePaneBar::Information);
    settle();
    QTest::qWait(2500);
    EXPECT_TRUE(f.frame->comletop->isHidden());
}

TEST(InformationPane, LookupOpensTheDictionaryAboveTheEditorInPlaceOfTheReport)
{
    ServiceStub stub(standardReply);
    InfoFrame f(QStringLiteral("en"), stub.port(), stub.port());
    ASSERT_TRUE(f.loadedOk);
    InformationServiceSettings().dictionaryPage = stub.base() + QStringLiteral("/dictionary");
    f.setText({QStringLiteral("some text")});
    f.selectFirstParagraph();
    ASSERT_TRUE(f.analyze());
    ASSERT_TRUE(f.reportShown());

    // At most one of the two is down: Lookup takes the report's place.
    f.pane->lookupbtn->click();
    EXPECT_FALSE(f.pane->analyzebtn->isChecked());
    EXPECT_EQ(f.pane->AnalysisGrid(), nullptr);
    ASSERT_NE(f.pane->LookupBrowser(), nullptr);
    EXPECT_EQ(f.lookedUp, QStringList{stub.base() + QStringLiteral("/dictionary")});
    EXPECT_EQ(f.pane->LookupBrowser()->parentWidget(), f.frame->comletop);
    EXPECT_FALSE(f.frame->comletop->isHidden());
    EXPECT_FALSE(f.frame->comletopsplit->isHidden());
    EXPECT_EQ(f.messages.last(), QStringLiteral("Opening"));

    f.pane->lookupbtn->click();
    EXPECT_EQ(f.pane->LookupBrowser(), nullptr);
    EXPECT_TRUE(f.frame->comletop->isHidden());

    // A page that is neither https nor on this machine is not opened.
    InformationServiceSettings().dictionaryPage = QStringLiteral("http://dictionary.example/");
    f.pane->lookupbtn->click();
    EXPECT_EQ(f.pane->LookupBrowser(), nullptr);
    EXPECT_FALSE(f.pane->lookupbtn->isChecked());
    EXPECT_TRUE(f.messages.last().contains(QLatin1String("https://"))) << f.messages.last().toStdString();
    EXPECT_EQ(f.lookedUp.size(), 1);
}

TEST(InformationPane, TheDictionaryLoadsWebPagesOnly)
{
    const struct {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://en.wiktionary.org/wiki/tea", true},
        {"http://127.0.0.1:8080/dictionary", true},
        {"data:text/html,<p>x</p>", true},
        {"file:///etc/passwd", false},
        {"qrc:/information/ampcode.php", false},
        {"http://mirevo.invalid/doc/picture.png", false},
        {"https://MIREVO.INVALID/x", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/x", false},
    };
    // The decision depends on the URL alone. https, local http and data pages are allowed. file,
    // qrc, the document host in any letter case, javascript and ftp are refused.
    for (const auto &c : cases)
        EXPECT_EQ(LookupAllows(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

} // namespace
