// The word count, the frequency list and the part that runs them on a
// worker for a frame.
#include "ListTestFrame.h"
#include "WritingTestSupport.h"
#include "writing/wordcount/WordCount.h"
#include "writing/wordcount/WordCountPart.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "services/Tqwresoshare.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace mirevo;

TEST(WordCount, CountWordsTable)
{
    struct Case {
        QString text;
        int words;
    } cases[] = {
        {QStringLiteral("a, b; c"), 3},
        {QStringLiteral("alpha\r\nbeta"), 2},
        {QStringLiteral("alpha\nbeta"), 2},
        {QStringLiteral("one\ttwo\t\tthree"), 3},
        {QStringLiteral("(x)/y\\z?w:v.u"), 6},
        {QString::fromUtf8("ދިވެހި\u060Cބަސް\u061Fރާއްޖެ\u061Bމާލެ"), 4},
        {QStringLiteral("word-with-hyphen it's"), 2},
        {QString(), 0},
        {QStringLiteral(" ,.;  \r\n\t"), 0},
        {QString::fromUtf8("Eggs\r\n\u00A0\r\nDone."), 2},
        {QString::fromUtf8("ten\u00A0o'clock"), 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountWords(c.text), c.words) << c.text.toStdString();
}

// Each row runs the list on the count CountWords gives for its text, so the two always split words
// the same way.
TEST(WordCount, FrequencyListTable)
{
    // Builds n copies of w joined by single spaces, e.g. words(3, "ab") gives "ab ab ab".
    auto words = [](int n, const QString &w) { return QStringList(n, w).join(u' '); };
    struct Case {
        const char *what;
        QString text;
        QStringList summary;
        QString list;
    } cases[] = {
        // 10 beats 9 as a number (not as text); 30 words -> 4 entries.
        {"integer order and m + 1 cut",
         words(10, QStringLiteral("ten")) + u' ' + words(9, QStringLiteral("nine")) + u' ' +
             words(5, QStringLiteral("five")) + u' ' + words(4, QStringLiteral("four")) + u' ' +
             words(2, QStringLiteral("two")),
         {}, QStringLiteral("ten,nine,five,four,")},
        {"ties keep first appearance", QStringLiteral("bb aa cc aa bb cc dd"), {}, QStringLiteral("bb,")},
        {"split like the count", QStringLiteral("word,other word;other word"), {}, QStringLiteral("word,")},
        {"summary words, one letter and digits left out",
         QStringLiteral("the the the x x x 42 42 cat1 cat2 dog"), {QStringLiteral("the")}, QStringLiteral("cat,dog,")},
        {"case is ignored, the first spelling is listed",
         QStringLiteral("The cat and the dog. The Cat sat on the mat with the dog, and the CAT ran."),
         {QStringLiteral("the"), QStringLiteral("and"), QStringLiteral("on"), QStringLiteral("with")},
         QStringLiteral("cat,dog,")},
        {"two words give no list", QStringLiteral("alpha beta"), {}, QString()},
        {"nothing but skipped words", QStringLiteral("a b c 1 2"), {}, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WordFrequencyList(c.text, CountWords(c.text), c.summary), c.list) << c.what;
}

TEST(WordCount, FrequencyListStopsWhenAsked)
{
    // The stop flag is already set before the call, so the list gives up and returns an empty
    // string even though "aa" repeats.
    std::atomic_bool stop{true};
    EXPECT_EQ(WordFrequencyList(QStringLiteral("aa aa bb"), 3, {}, &stop), QString());
}

namespace {

struct CountFrame : test::ListFrame {
    WordCountPart *part = nullptr;
    // The frame owns the part; part only points into it and stays valid as long as the frame does.
    explicit CountFrame(const QString &inner) : ListFrame(inner) { part = &frame.AddPart<WordCountPart>(); }

    // Starts a count and waits for its result.
    bool count()
    {
        // The spy is made before StartCount so that a result emitted during the call is not
        // missed.
        QSignalSpy ready(&frame, &TQWDocFrm::WordCountReady);
        // StartCount answers false when it starts no run, for example when nothing changed since
        // the last count.
        if (!part->StartCount())
            return false;
        return ready.wait(5000);
    }
};

} // namespace

TEST(WordCount, WorkerResultReachesFrameFooterAndSignal)
{
    CountFrame f(QStringLiteral("<p>alpha|</p><p>beta</p>"));
    DocumentLanguage lang;
    lang.summaryWords = {QStringLiteral("gamma")};
    // Makes "gamma" a summary word, so it is left out of the frequency list below.
    FrameStateTestAccess::setLanguage(f.frame, lang);

    QSignalSpy ready(&f.frame, &TQWDocFrm::WordCountReady);
    ASSERT_TRUE(f.part->StartCount());
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(ready.last().at(0).toInt(), 2);
    EXPECT_EQ(ready.last().at(1).toString(), QString()); // two words: no list
    EXPECT_EQ(f.part->WordCountValue(), 2);

    // Nothing changed: no new run.
    EXPECT_FALSE(f.part->StartCount());

    // After typing, the text reads "alpha beta gamma gamma" and "beta": 5 words, with beta twice
    // and gamma excluded, so the list is just "beta,".
    f.type(QStringLiteral(" beta gamma gamma"));
    ASSERT_TRUE(f.count());
    EXPECT_EQ(f.part->WordCountValue(), 5);
    EXPECT_EQ(f.part->WordFrequencyText(), QStringLiteral("beta,"));
    EXPECT_TRUE(f.part->FooterLabel()->text().contains(QStringLiteral("Word Count: 5 words")));
    EXPECT_TRUE(f.part->FooterLabel()->text().contains(QStringLiteral("beta")));
}

// Each frame has its own part, so a result from one frame must never overwrite the other's count
// or list.
TEST(WordCount, TwoFramesKeepTheirOwnLists)
{
    CountFrame a(QStringLiteral("<p>red red blue|</p>"));
    CountFrame b(QStringLiteral("<p>green green green yellow|</p>"));
    ASSERT_TRUE(a.count());
    ASSERT_TRUE(b.count());
    EXPECT_EQ(a.part->WordFrequencyText(), QStringLiteral("red,"));
    EXPECT_EQ(b.part->WordFrequencyText(), QStringLiteral("green,"));
    EXPECT_EQ(a.part->WordCountValue(), 3);
    EXPECT_EQ(b.part->WordCountValue(), 4);
}

TEST(WordCount, ResultAfterTheFrameOrListenerIsGoneIsDropped)
{
    QString big;
    // 20000 words drawn from 500 distinct ones keep the worker busy long enough for the frame to
    // be destroyed mid-run.
    for (int i = 0; i < 20000; ++i)
        big += QStringLiteral("word%1 ").arg(i % 500);
    {
        auto f = std::make_unique<CountFrame>(QStringLiteral("<p>") + big + QStringLiteral("|</p>"));
        ASSERT_TRUE(f->part->StartCount());
        f.reset(); // the worker is stopped and joined; its queued answer never arrives
    }
    // Delivers any queued events, so a late answer for the destroyed frame would surface here.
    QCoreApplication::processEvents();

    CountFrame f(QStringLiteral("<p>one two three|</p>"));
    auto listener = std::make_unique<QObject>();
    int heard = 0;
    QObject::connect(&f.frame, &TQWDocFrm::WordCountReady, listener.get(), [&heard] { ++heard; });
    ASSERT_TRUE(f.part->StartCount());
    // The listener is destroyed before the result, so Qt drops its connection and heard stays 0
    // even though the signal is still emitted.
    listener.reset();
    QSignalSpy ready(&f.frame, &TQWDocFrm::WordCountReady);
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(heard, 0);
}

TEST(WordCount, MenuCountsAtOnceAndWaitsForTheLoader)
{
    CountFrame f(QStringLiteral("<p>alpha, beta|</p><p>gamma</p>"));
    // The menu action must exist before its text can be checked.
    ASSERT_TRUE(f.part->WordCountAction());
    EXPECT_EQ(f.part->WordCountAction()->text(), QStringLiteral("Word Count"));
    QSignalSpy shown(&f.frame, &TQWDocFrm::DocMessageShown);
    // Triggering counts at once: "alpha, beta" and "gamma" give 3 words, shown as one message.
    f.part->WordCountAction()->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last().at(0).toString(), TQWDocFrm::MessageLine(QStringLiteral("3 words")));

    // A running loader timer makes the click show the loading message instead of a count.
    f.frame.docldr->start(60000);
    f.part->WordCount1Click();
    EXPECT_EQ(shown.last().at(0).toString(), TQWDocFrm::MessageLine(QStringLiteral("Loading…")));
    EXPECT_TRUE(f.frame.docldr->isActive()); // the load goes on
    // Stopped here so that the timer cannot fire after the test.
    f.frame.docldr->stop();
}

TEST(WordCount, MarginNoteLabelsAreNotTheWritersWords)
{
    CountFrame f(QStringLiteral("<p>alpha beta gamma|</p>"));
    engine::Element *body = f.frame.ComposeBody();
    ASSERT_TRUE(body);
    // The margin notes shown at the body's start, one of them written.
    body->setInnerHTML(Tqwresoshare::qwdocmarginltrcode() + body->innerHTML());
    engine::Element *top = f.frame.com_le->document()->getElementById(u"qwdtopmargin");
    ASSERT_TRUE(top);
    top->setInnerHTML(QStringLiteral("<p>chapter one</p>"));
    ASSERT_TRUE(f.count());
    // 5 is the three body words plus "chapter one" written in the top note; the rest of the
    // inserted note markup adds no words.
    EXPECT_EQ(f.part->WordCountValue(), 5);
    EXPECT_FALSE(f.part->WordFrequencyText().contains(QStringLiteral("Margin")));
    QSignalSpy shown(&f.frame, &TQWDocFrm::DocMessageShown);
    f.part->WordCount1Click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last().at(0).toString(), TQWDocFrm::MessageLine(QStringLiteral("5 words")));
}
