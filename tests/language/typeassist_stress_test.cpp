// Keys at 200 a second while the learner writes into the same store and
// suggestions are switched off and on: nothing crashes, every answer given
// out is the one for the newest request, and every connection is closed.
#include "TypeAssistFrameFixture.h"
#include "TypeAssistTestSupport.h"

#include "docframe/lifecycle/SaveProtocol.h"
#include "language/typeassist/NgramLearner.h"
#include "language/typeassist/NgramLearnerQueue.h"
#include "language/typeassist/SuggestionQuery.h"
#include "language/typeassist/TypeAssistSuggester.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>

using namespace mirevo;
using namespace mirevo::test;

TEST(TypeAssistStress, KeysWhileTheLearnerWritesAndTheToggleFlips)
{
    TypeAssistFolder f;
    f.makeNgrams();
    f.makeWords({QStringLiteral("alpha"), QStringLiteral("beta")});
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("the cat sat on mat%1 and ran to tree%2. ").arg(i % 37).arg(i % 11);

    NgramLearnerQueue learner;
    int learnt = 0;
    QObject::connect(&learner, &NgramLearnerQueue::LearnFinished, [&](quint64, bool ok, const QString &error) {
        EXPECT_TRUE(ok) << error.toStdString();
        ++learnt;
    });
    auto suggester = std::make_unique<TypeAssistSuggester>();
    suggester->SetFiles({f.ngrams(), f.words(), false, false});

    // What each request asked, to check the answers against.
    QHash<quint64, QString> asked;
    quint64 lastAnswered = 0;
    QString lastAnswerFor;
    auto hook = [&](TypeAssistSuggester *s) {
        QObject::connect(s, &TypeAssistSuggester::SuggestionsReady,
                         [&, s](quint64 request, int mode, const QStringList &list) {
                             EXPECT_EQ(request, s->LatestRequest());
                             EXPECT_GT(request, lastAnswered);
                             lastAnswered = request;
                             lastAnswerFor = asked.value(request);
                             if (mode == SuggestionQuery::Words) {
                                 for (const QString &w : list)
                                     EXPECT_TRUE(w.startsWith(asked.value(request))) << w.toStdString();
                             }
                         });
    };
    hook(suggester.get());
    auto hookFailures = [&](TypeAssistSuggester *s) {
        // A key whose job met the learner's commit gets an empty list, never
        // a failure.
        QObject::connect(s, &TypeAssistSuggester::SuggestionsFailed, [&](quint64, const QString &error) {
            ADD_FAILURE() << error.toStdString();
        });
    };
    hookFailures(suggester.get());

    const QStringList keys = {QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("the cat"), QStringLiteral("t"),
                              QStringLiteral("tr"), QStringLiteral("tre"), QStringLiteral("sat on"), QStringLiteral("al")};
    int key = 0;
    QEventLoop loop;
    QTimer typing;
    typing.setInterval(5);
    QObject::connect(&typing, &QTimer::timeout, [&] {
        if (key % 60 == 0)
            learner.Learn(f.ngrams(), text, false);
        if (key % 97 == 50) {
            // Off and on again: the old jobs' answers must never show.
            suggester->Cancel();
            suggester = std::make_unique<TypeAssistSuggester>();
            suggester->SetFiles({f.ngrams(), f.words(), false, false});
            hook(suggester.get());
            hookFailures(suggester.get());
            lastAnswered = 0;
        }
        const QString k = keys[key % keys.size()];
        const quint64 r = k.contains(u' ') ? suggester->RequestPhrases(k) : suggester->RequestCompletions(k);
        asked.insert(r, k);
        if (++key == 400) {
            typing.stop();
            loop.quit();
        }
    });
    typing.start();
    loop.exec();

    // The last key is answered once its job and the learner are done.
    const QString lastKey = keys[(key - 1) % keys.size()];
    QElapsedTimer waited;
    waited.start();
    while ((suggester->Busy() || learner.Running() || lastAnswered != suggester->LatestRequest())
           && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(lastAnswered, suggester->LatestRequest());
    EXPECT_EQ(lastAnswerFor, lastKey);
    learner.WaitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(learnt, 7);
    suggester.reset();
    // Every connection was closed: no file of the process is the store.
    const QString store = QFileInfo(f.ngrams()).canonicalFilePath();
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        EXPECT_NE(fd.symLinkTarget(), store);
    SqliteDatabase db = TypeAssistFiles::OpenNgrams(f.ngrams(), SqliteDatabase::ReadWrite);
    SqliteStatement s(db, QStringLiteral("select strength from ngrams where linkin='#.bos' and word='the' and linkout='cat'"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.int64(0), 7 * 400);
}

// The same in a whole frame: keys into the editor at 200 a second while
// saves learn the text and "Type" flips; the grid in the end answers the
// words now before the caret; the frame closed mid-learn.
TEST(TypeAssistStress, AFrameTypedIntoWhileItLearnsAndTheToggleFlips)
{
    FrameFixture t;
    t.files.makeNgrams();
    t.files.makeWords({QStringLiteral("alpha"), QStringLiteral("altogether")});
    patenglearnthrdExecute(t.files.ngrams(), QStringLiteral("the cat sat on the mat and ran to the tree."), false);
    t.open();
    t.toggle();
    ASSERT_TRUE(t.ta->TypeAssistOn());

    const QString script = QStringLiteral("the cat sat on the mat and al ran to the tree. ");
    int typed = 0;
    QEventLoop loop;
    QTimer typing;
    typing.setInterval(5);
    QObject::connect(&typing, &QTimer::timeout, [&] {
        if (typed % 150 == 149) {
            EXPECT_EQ(Lifecycle(*t.frame)->Save(), SaveOutcome::Saved);
        }
        if (typed % 97 == 96)
            t.toggle();
        t.type(script.mid(typed % script.size(), 1));
        if (++typed == 600) {
            typing.stop();
            loop.quit();
        }
    });
    typing.start();
    loop.exec();
    if (!t.ta->TypeAssistOn())
        t.toggle();
    // The last keys: a word being typed, then the answer to them.
    ASSERT_TRUE(t.typeAndWait(QStringLiteral(" al")));
    EXPECT_EQ(t.ta->WordPrefix(), t.ed->LastWordBeforeCaret());
    for (const QString &row : t.rows())
        EXPECT_TRUE(row.startsWith(QStringLiteral("al"))) << row.toStdString();
    EXPECT_FALSE(t.rows().isEmpty());

    // A long text handed to the learner, and the frame closed at once.
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("word%1 follows word%2. ").arg(i % 101).arg(i % 37);
    t.ed->InsertPlainText(text);
    ASSERT_EQ(Lifecycle(*t.frame)->Save(), SaveOutcome::Saved);
    t.frame.reset();
    t.workers.reset();
    const QString store = QFileInfo(t.files.ngrams()).canonicalFilePath();
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        EXPECT_NE(fd.symLinkTarget(), store);
}
