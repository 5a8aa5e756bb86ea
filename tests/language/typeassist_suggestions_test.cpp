/*
 * Tests the phrase and completion lookups of SuggestionQuery against small stores built by
 * TypeAssistFolder, then the background requests of TypeAssistSuggester. The phrases and
 * completions helpers open read-only stores for each call and call the static lookups directly.
 * Phrase answers are lines of the form "words=number", and completions are bare words.
 * SuggesterFixture gives each suggester test its own folder, a suggester already pointed at it,
 * and spies that record every answer and failure.
 */
#include "TypeAssistTestSupport.h"

#include "language/typeassist/NgramLearner.h"
#include "language/typeassist/SuggestionQuery.h"
#include "language/typeassist/TypeAssistSuggester.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Opens the "div" store when rtl is set, otherwise "eng", and returns the lines PhraseSuggestions
// gives for the context.
QStringList phrases(const TypeAssistFolder &f, const QString &context, bool rtl = false)
{
    SqliteDatabase db = TypeAssistFiles::OpenNgrams(f.ngrams(rtl ? QStringLiteral("div") : QStringLiteral("eng")),
                                                    SqliteDatabase::ReadOnly);
    return SuggestionQuery::PhraseSuggestions(db, context, rtl);
}

// With withWords false, a null word list is passed, so only learnt trigrams can answer. The
// default opens the English store.
QStringList completions(const TypeAssistFolder &f, const QString &prefix, bool withWords = true)
{
    SqliteDatabase db = TypeAssistFiles::OpenNgrams(f.ngrams(), SqliteDatabase::ReadOnly);
    if (!withWords)
        return SuggestionQuery::WordCompletions(db, nullptr, prefix, false);
    SqliteDatabase words = TypeAssistFiles::OpenWords(f.words(), false, SqliteDatabase::ReadOnly);
    return SuggestionQuery::WordCompletions(db, &words, prefix, false);
}

} // namespace

TEST(TypeAssistSuggestions, PhrasesContinueTheLastTwoWords)
{
    TypeAssistFolder f;
    f.makeNgrams();
    f.addTrigrams({{"the", "cat", "sat", 1}, {"cat", "sat", "on", 1}});
    // The trigram "the cat sat" supplies the candidate "sat", and "cat sat on" supplies its
    // follower "on". The number is that follower's strength.
    EXPECT_EQ(phrases(f, QStringLiteral("the cat")), QStringList{QStringLiteral("sat on=1")});
    // The context is looked up in lower case and without its punctuation.
    EXPECT_EQ(phrases(f, QStringLiteral("The Cat,")), QStringList{QStringLiteral("sat on=1")});
    // No trigram has "a" before "cat", and an empty context has nothing to continue, so both give
    // no lines.
    EXPECT_TRUE(phrases(f, QStringLiteral("a cat")).isEmpty());
    EXPECT_TRUE(phrases(f, QString()).isEmpty());
}

TEST(TypeAssistSuggestions, PhrasesAreOrderedByTheFollowersStrengthAndCutAtTen)
{
    TypeAssistFolder f;
    f.makeNgrams();
    std::vector<std::tuple<QString, QString, QString, int>> rows = {
        {"a", "b", "c1", 9}, {"a", "b", "c2", 1}, {"b", "c1", "x", 2}, {"b", "c1", "y", 7}, {"b", "c2", "z", 5},
        // a candidate with no follower but the end of its sentence adds nothing
        {"a", "b", "c3", 4}, {"b", "c3", "#.eos", 50}};
    // Twelve more followers of "b c2" at strength 3 push the candidate lines past ten.
    for (int i = 0; i < 12; ++i)
        rows.push_back({"b", "c2", QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0')), 3});
    f.addTrigrams(rows);
    const QStringList got = phrases(f, QStringLiteral("a b"));
    // Candidates of "a b" are c1, c2 and c3. c1 pairs with y=7 and x=2, and c2 with z=5 and twelve
    // at 3. c3 has only "#.eos" and gives no line. Sorted by follower strength, the list is y=7,
    // z=5, then eight of the 3s starting with w00, which fills ten lines, so x=2 is cut.
    ASSERT_EQ(got.size(), 10);
    EXPECT_EQ(got.mid(0, 3), (QStringList{QStringLiteral("c1 y=7"), QStringLiteral("c2 z=5"), QStringLiteral("c2 w00=3")}));
    for (const QString &line : got)
        EXPECT_FALSE(line.contains(u'#')) << line.toStdString();
}

TEST(TypeAssistSuggestions, OneWordOfContextAndSentenceStarts)
{
    TypeAssistFolder f;
    f.makeNgrams();
    // Learning the two sentences gives "cat sat on" once, and "The" opens both sentences, so ".
    // The" offers "cat sat" and "dog ran", each at 1.
    patenglearnthrdExecute(f.ngrams(), QStringLiteral("The cat sat on the mat. The dog ran."), false);
    // One word: any first context word.
    EXPECT_EQ(phrases(f, QStringLiteral("cat")), QStringList{QStringLiteral("sat on=1")});
    // A full stop ends what there is to continue.
    EXPECT_TRUE(phrases(f, QStringLiteral("mat.")).isEmpty());
    // A context word after a full stop is a sentence's first word.
    EXPECT_EQ(phrases(f, QStringLiteral(". The")), (QStringList{QStringLiteral("cat sat=1"), QStringLiteral("dog ran=1")}));
}

TEST(TypeAssistSuggestions, ThaanaPhrases)
{
    TypeAssistFolder f;
    f.makeNgrams(QStringLiteral("div"));
    const QString a = QStringLiteral("\u078b\u07a8\u0788\u07ac\u0780\u07a8"), b = QStringLiteral("\u0784\u07a6\u0790\u07b0"),
                  c = QStringLiteral("\u0786\u07a8\u0794\u07aa"), d = QStringLiteral("\u0787\u07ac\u0788\u07ac");
    // The last argument marks the text as right-to-left; after learning, "a b" is continued by "c
    // d" just as an English phrase would be.
    patenglearnthrdExecute(f.ngrams(QStringLiteral("div")), a + u' ' + b + u' ' + c + u' ' + d + u'.', true);
    EXPECT_EQ(phrases(f, a + u' ' + b, true), QStringList{c + u' ' + d + QStringLiteral("=1")});
}

TEST(TypeAssistSuggestions, ThaanaLetterPairsAreNoSuggestions)
{
    // The shipped Dhivehi store holds the OCR corrector's letter-pair rows
    // beside the learnt words: DHI, VE, HI of "dhivehi", strong from the
    // whole word list.
    TypeAssistFolder f;
    const QString iso = QStringLiteral("div");
    f.makeNgrams(iso);
    f.makeWords({}, iso);
    const QString dhi = QStringLiteral("\u078b\u07a8"), ve = QStringLiteral("\u0788\u07ac"),
                  hi = QStringLiteral("\u0780\u07a8"), de = QStringLiteral("\u078b\u07ac");
    f.addTrigrams({{"#.bos", dhi, ve, 900}, {dhi, ve, hi, 800}, {ve, hi, "#eos", 700}, {"#.bos", de, "#eos", 600},
                   {"#.bos", dhi, "#eos", 500}},
                  iso);
    const QString dhivehi = dhi + ve + hi, bas = QStringLiteral("\u0784\u07a6\u0790\u07b0");
    // The sentence makes dhivehi and de learnt words. dhi exists only as a pair row, so it must
    // not complete even though it starts with the typed letter and its rows are strong.
    patenglearnthrdExecute(f.ngrams(iso), dhivehi + u' ' + bas + u' ' + de + u' ' + dhivehi + u'.', true);

    SqliteDatabase db = TypeAssistFiles::OpenNgrams(f.ngrams(iso), SqliteDatabase::ReadOnly);
    SqliteDatabase words = TypeAssistFiles::OpenWords(f.words(iso), true, SqliteDatabase::ReadOnly);
    // A learnt word of one pair still completes; the pairs never do.
    EXPECT_EQ(SuggestionQuery::WordCompletions(db, &words, QStringLiteral("\u078b"), true),
              (QStringList{dhivehi, de}));
    // After a word that is one pair, no pairs follow.
    EXPECT_EQ(SuggestionQuery::PhraseSuggestions(db, dhi, true), QStringList());
}

TEST(TypeAssistSuggestions, CompletionsByStrengthThenFromTheWordList)
{
    TypeAssistFolder f;
    f.makeNgrams();
    f.makeWords({QStringLiteral("Canada"), QStringLiteral("candle"), QStringLiteral("dog"), QStringLiteral("50x"),
                 QStringLiteral("abc")});
    // A word's strength is its strongest trigram: car 4, cat 3 (the larger of 2 and 3), cab 1. The
    // marker row at 99 must never surface.
    f.addTrigrams({{"a", "cat", "x", 2}, {"b", "cat", "y", 3}, {"a", "car", "x", 4}, {"a", "cab", "x", 1},
                   {"#.bos", "#.eos", "x", 99}});
    struct Case
    {
        const char *typed;
        const char *want;  // joined by "|"
    };
    // If typed text reached the match as a pattern, "50%" would match the listed "50x", "a_c"
    // would match "abc", and "\" would act as an escape. The empty wants show these characters are
    // taken literally.
    const Case cases[] = {
        {"ca", "car|cat|cab"},          // one line per word, by its strongest trigram
        {"Ca", "Car|Cat|Cab"},          // the typed capital stays
        {"CA", "CAR|CAT|CAB"},
        {"the ca", "car|cat|cab"},      // the last part of the words before the caret
        {"can", "Canada|candle"},       // none learnt: the word list
        {"#", ""},                      // markers are never offered
        {"#.e", ""},
        {"50%", ""},                    // typed text is no pattern
        {"a_c", ""},
        {"\\", ""},
        {"", ""},
    };
    // Each case runs with the word list open.
    for (const Case &c : cases)
        EXPECT_EQ(completions(f, QString::fromUtf8(c.typed)).join(u'|'), QString::fromUtf8(c.want)) << c.typed;
    // With words that really contain %, _ and \, each typed prefix finds exactly its own word.
    f.makeWords({QStringLiteral("50%off"), QStringLiteral("a_c"), QStringLiteral("a\\b")});
    EXPECT_EQ(completions(f, QStringLiteral("50%")), QStringList{QStringLiteral("50%off")});
    EXPECT_EQ(completions(f, QStringLiteral("a_")), QStringList{QStringLiteral("a_c")});
    EXPECT_EQ(completions(f, QStringLiteral("a\\")), QStringList{QStringLiteral("a\\b")});
    // With no word list and no learnt word starting "zz", nothing is offered.
    EXPECT_TRUE(completions(f, QStringLiteral("zz"), false).isEmpty());
}

TEST(TypeAssistSuggestions, PhraseLinesSortByTheirNumber)
{
    // Lines sort by their number, highest first. Lines with no readable number, "=b" and "=x",
    // come after every numbered line.
    QStringList lines = {QStringLiteral("a b=2"), QStringLiteral("c d=10"), QStringLiteral("e=f g=x"),
                         QStringLiteral("h i=10"), QStringLiteral("j k=b"), QStringLiteral("l m=3")};
    SuggestionQuery::SortPhraseLines(lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("c d=10"), QStringLiteral("h i=10"), QStringLiteral("l m=3"),
                                  QStringLiteral("a b=2"), QStringLiteral("j k=b"), QStringLiteral("e=f g=x")}));
    // For phrase lines, the text is cut at the last '=', so an '=' inside the words stays. Word
    // lines come back unchanged.
    EXPECT_EQ(SuggestionQuery::SuggestionText(QStringLiteral("e=f g=3"), SuggestionQuery::Phrases), QStringLiteral("e=f g"));
    EXPECT_EQ(SuggestionQuery::SuggestionText(QStringLiteral("a=b"), SuggestionQuery::Words), QStringLiteral("a=b"));
}

namespace {

// Members are built in order, so the spies attach to a suggester that already exists. SetFiles
// runs before any request.
struct SuggesterFixture
{
    TypeAssistFolder f;
    TypeAssistSuggester s;
    QSignalSpy ready{&s, &TypeAssistSuggester::SuggestionsReady};
    QSignalSpy failed{&s, &TypeAssistSuggester::SuggestionsFailed};

    SuggesterFixture()
    {
        f.makeNgrams();
        f.makeWords({});
        f.addTrigrams({{"the", "cat", "sat", 1}, {"cat", "sat", "on", 1}, {"a", "dog", "x", 1}});
        s.SetFiles({f.ngrams(), f.words(), false, false});
    }
    // The loop waits until no job is running. The final processEvents delivers signals queued as
    // the last job ended.
    void settle()
    {
        while (s.Busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(TypeAssistSuggester, AnswersCarryTheirRequestAndOnlyTheNewestIsGiven)
{
    SuggesterFixture t;
    const quint64 r1 = t.s.RequestPhrases(QStringLiteral("the cat"));
    ASSERT_TRUE(t.ready.wait(10000));
    // The answer carries the request's id, its mode, and the phrase line.
    EXPECT_EQ(t.ready[0][0].toULongLong(), r1);
    EXPECT_EQ(t.ready[0][1].toInt(), int(SuggestionQuery::Phrases));
    EXPECT_EQ(t.ready[0][2].toStringList(), QStringList{QStringLiteral("sat on=1")});

    // Keys faster than the jobs: only the words before the caret now count.
    t.ready.clear();
    t.s.RequestCompletions(QStringLiteral("c"));
    t.s.RequestCompletions(QStringLiteral("ca"));
    // Three requests are sent before any job ends. Only the last is answered; "do" matches "dog"
    // from the "a dog x" trigram.
    const quint64 last = t.s.RequestCompletions(QStringLiteral("do"));
    t.settle();
    ASSERT_EQ(t.ready.size(), 1);
    EXPECT_EQ(t.ready[0][0].toULongLong(), last);
    EXPECT_EQ(t.ready[0][1].toInt(), int(SuggestionQuery::Words));
    EXPECT_EQ(t.ready[0][2].toStringList(), QStringList{QStringLiteral("dog")});
}

TEST(TypeAssistSuggester, ARunningJobWhoseWordsAreStillCurrentAnswersTheNewestRequest)
{
    SuggesterFixture t;
    t.s.RequestCompletions(QStringLiteral("ca"));
    // Two requests for the same prefix give one answer, carrying the second request's id.
    const quint64 same = t.s.RequestCompletions(QStringLiteral("ca"));
    t.settle();
    ASSERT_EQ(t.ready.size(), 1);
    EXPECT_EQ(t.ready[0][0].toULongLong(), same);
}

TEST(TypeAssistSuggester, CancelDropsEveryAnswerStillToCome)
{
    SuggesterFixture t;
    t.s.RequestPhrases(QStringLiteral("the cat"));
    t.s.RequestCompletions(QStringLiteral("ca"));
    // Cancel drops both pending answers, so settle sees none arrive.
    t.s.Cancel();
    t.settle();
    EXPECT_EQ(t.ready.size(), 0);
    // Requests after a cancel are answered again.
    const quint64 r = t.s.RequestCompletions(QStringLiteral("ca"));
    t.settle();
    ASSERT_EQ(t.ready.size(), 1);
    EXPECT_EQ(t.ready[0][0].toULongLong(), r);
}

TEST(TypeAssistSuggester, ADamagedStoreFailsTheJobWithItsReason)
{
    SuggesterFixture t;
    {
        QFile out(t.f.ngrams());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwriting the store with 2048 'z' bytes leaves no readable database.
        out.write(QByteArray(2048, 'z'));
    }
    const quint64 r = t.s.RequestCompletions(QStringLiteral("ca"));
    t.settle();
    EXPECT_EQ(t.ready.size(), 0);
    // The job reports one failure with its request id and a message beginning "SQLite Error", and
    // gives no answer.
    ASSERT_EQ(t.failed.size(), 1);
    EXPECT_EQ(t.failed[0][0].toULongLong(), r);
    EXPECT_TRUE(t.failed[0][1].toString().startsWith(QStringLiteral("SQLite Error")));
}
