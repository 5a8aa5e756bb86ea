/*
 * The tokeniser that splits text for learning is tested first, then the learner that turns each
 * sentence into trigrams in a fresh ngram store, then the queue that runs learning off the
 * caller's thread. Sentences are bracketed by "#.bos" and "#.eos" markers, and a repeated trigram
 * raises its strength instead of adding a row. The queue reports each run through LearnFinished
 * with its run id, whether anything was learnt, and an error message.
 */
#include "TypeAssistTestSupport.h"

#include "language/typeassist/NgramLearner.h"
#include "language/typeassist/NgramLearnerQueue.h"
#include "language/typeassist/NgramTokens.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using namespace mirevo;
using namespace mirevo::test;

TEST(NgramLearnerTokens, SplitAsTheDecisionsSay)
{
    struct Case
    {
        const char *name;
        const char *text;
        bool rtl;
        const char *tokens;  // joined by "|"
    };
    // Left-to-right text is lowercased, and right-to-left text keeps its case. Every full stop
    // becomes a "#.eos" token, even inside "e.g.". Outer punctuation is stripped from each word
    // while inner marks such as an apostrophe stay.
    const Case cases[] = {
        {"lower case for left to right", "The Cat", false, "the|cat"},
        {"right to left keeps its case", "The Cat", true, "The|Cat"},
        {"every full stop is a marker", "e.g. now", false, "e|#.eos|g|#.eos|now"},
        {"a stop glued to the next word", "end.Next", false, "end|#.eos|next"},
        {"any white space splits", "a\tb\r\nc\u00a0d  e", false, "a|b|c|d|e"},
        {"outer punctuation goes, inner stays", "\"Hello,\" (don't) --", false, "hello|don't"},
        {"Arabic punctuation around Thaana", "\u060c\u078b\u07a8\u0788\u07ac\u0780\u07a8\u061f", true,
         "\u078b\u07a8\u0788\u07ac\u0780\u07a8"},
        {"Thaana marks are kept whole", "\u078b\u07a8\u0788\u07ac\u0780\u07a8 \u0784\u07a6\u0790\u07b0.", true,
         "\u078b\u07a8\u0788\u07ac\u0780\u07a8|\u0784\u07a6\u0790\u07b0|#.eos"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NgramTokens(QString::fromUtf8(c.text), c.rtl).join(u'|'), QString::fromUtf8(c.tokens)) << c.name;
    // LearnTokens adds a final "#.eos" when the text lacks one, and whitespace alone gives no
    // tokens.
    EXPECT_EQ(LearnTokens(QStringLiteral("  no stop  "), false).join(u'|'), QStringLiteral("no|stop|#.eos"));
    EXPECT_TRUE(LearnTokens(QStringLiteral(" \t\r\n"), false).isEmpty());
}

TEST(NgramLearner, LearnsTheTrigramsOfEachSentenceAndCountsThemAgain)
{
    TypeAssistFolder f;
    f.makeNgrams();
    // "The cat sat." gives the tokens the, cat, sat and #.eos. With "#.bos" in front, each word
    // yields one trigram, so three rows. A second run finds the same three and raises each
    // strength to 2.
    EXPECT_TRUE(patenglearnthrdExecute(f.ngrams(), QStringLiteral("The cat sat."), false).learnt);
    const QStringList once = {QStringLiteral("#.bos the cat=1"), QStringLiteral("the cat sat=1"),
                              QStringLiteral("cat sat #.eos=1")};
    EXPECT_EQ(f.rows(), once);
    patenglearnthrdExecute(f.ngrams(), QStringLiteral("The cat sat."), false);
    const QStringList twice = {QStringLiteral("#.bos the cat=2"), QStringLiteral("the cat sat=2"),
                               QStringLiteral("cat sat #.eos=2")};
    EXPECT_EQ(f.rows(), twice);
}

TEST(NgramLearner, SentencesRestartAtEachFullStopAndRepeatsAddUp)
{
    TypeAssistFolder f;
    f.makeNgrams();
    // No final stop: one is added. "e.g." ends two sentences.
    patenglearnthrdExecute(f.ngrams(), QStringLiteral("See e.g. the cat. The cat sat\n"), false);
    const QStringList want = {
        QStringLiteral("#.bos see e=1"),   QStringLiteral("see e #.eos=1"),  QStringLiteral("#.bos g #.eos=1"),
        QStringLiteral("#.bos the cat=2"), QStringLiteral("the cat #.eos=1"), QStringLiteral("the cat sat=1"),
        QStringLiteral("cat sat #.eos=1"),
    };
    EXPECT_EQ(f.rows(), want);
}

TEST(NgramLearner, ThaanaIsLearntAsWritten)
{
    TypeAssistFolder f;
    f.makeNgrams(QStringLiteral("div"));
    const QString a = QStringLiteral("\u078b\u07a8\u0788\u07ac\u0780\u07a8"), b = QStringLiteral("\u0784\u07a6\u0790\u07b0");
    // The trailing Arabic comma is stripped and the missing stop is supplied, so the two words end
    // the sentence.
    patenglearnthrdExecute(f.ngrams(QStringLiteral("div")), a + u' ' + b + QStringLiteral("\u060c"), true);
    const QStringList want = {QStringLiteral("#.bos ") + a + u' ' + b + QStringLiteral("=1"),
                              a + u' ' + b + QStringLiteral(" #.eos=1")};
    EXPECT_EQ(f.rows(QStringLiteral("div")), want);
}

TEST(NgramLearner, ALanguageWithoutFilesLearnsNothingAndMakesNoFile)
{
    TypeAssistFolder f;
    // No store was made for "fra". The run reports nothing learnt and does not create the file.
    EXPECT_FALSE(patenglearnthrdExecute(f.ngrams(QStringLiteral("fra")), QStringLiteral("Le chat."), false).learnt);
    EXPECT_FALSE(QFileInfo::exists(f.ngrams(QStringLiteral("fra"))));
}

TEST(NgramLearner, ADamagedFileIsReportedAndLeftAsItWas)
{
    // 4096 bytes of 'x' are not a database, so opening fails. The file must still hold the same
    // bytes afterwards.
    TypeAssistFolder f;
    {
        QFile out(f.ngrams());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(4096, 'x'));
    }
    NgramLearnerQueue queue;
    QSignalSpy done(&queue, &NgramLearnerQueue::LearnFinished);
    const quint64 run = queue.Learn(f.ngrams(), QStringLiteral("The cat sat."), false);
    ASSERT_TRUE(done.wait(10000));
    // The arguments are the run id returned by Learn, the learnt flag, and the error text.
    EXPECT_EQ(done[0][0].toULongLong(), run);
    EXPECT_FALSE(done[0][1].toBool());
    EXPECT_TRUE(done[0][2].toString().startsWith(QStringLiteral("Type assist files cannot be opened: SQLite Error")))
        << done[0][2].toString().toStdString();
    QFile in(f.ngrams());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray(4096, 'x'));
}

TEST(NgramLearner, QueuedRunsFinishInOrderAndTheQueueWaitsForThem)
{
    TypeAssistFolder f;
    f.makeNgrams();
    QList<quint64> finished;
    {
        NgramLearnerQueue queue;
        QObject::connect(&queue, &NgramLearnerQueue::LearnFinished,
                         [&](quint64 run, bool learnt, const QString &error) {
                             EXPECT_TRUE(learnt);
                             EXPECT_TRUE(error.isEmpty());
                             finished.append(run);
                         });
        // Five runs are queued at once. They are numbered 1 to 5, and the handler records their
        // ids in the order they finish.
        for (int i = 0; i < 5; ++i)
            queue.Learn(f.ngrams(), QStringLiteral("The cat sat."), false);
        EXPECT_TRUE(queue.Running());
        QSignalSpy spy(&queue, &NgramLearnerQueue::LearnFinished);
        while (finished.size() < 5)
            ASSERT_TRUE(spy.wait(10000));
        EXPECT_FALSE(queue.Running());
        // A run still going when the queue goes is finished, not cut short.
        queue.Learn(f.ngrams(), QStringLiteral("The cat sat."), false);
    }
    // finished lists only the five runs that were waited for. The first row's strength of 6 shows
    // that the sixth run, queued just before the queue was destroyed, was still written.
    EXPECT_EQ(finished, (QList<quint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(f.rows().first(), QStringLiteral("#.bos the cat=6"));
}
