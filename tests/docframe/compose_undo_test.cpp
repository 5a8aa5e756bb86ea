#include "docframe/compose/ComposeUndoHistory.h"

#include <gtest/gtest.h>

using namespace mirevo;
using Origin = ComposeUndoHistory::Origin;

namespace {

// A text with a change log: each record replaces `removed` by `inserted`
// at a position. Playing a record backwards checks that the text still
// holds what it inserted (else refuses) and records the inverse change as
// a replay batch, the way the engine's change log does.
struct FakeLog {
    QString text;
    ComposeUndoHistory history;

    FakeLog()
    {
        history.setPlayer([this](const QByteArray &rec, bool forward) { return play(rec, forward); });
    }

    static QByteArray record(int pos, const QString &removed, const QString &inserted)
    {
        return (QString::number(pos) + QChar(0x1f) + removed + QChar(0x1f) + inserted).toUtf8();
    }

    bool apply(int pos, const QString &removed, const QString &inserted, Origin origin)
    {
        if (text.mid(pos, removed.size()) != removed)
            return false;
        text.replace(pos, removed.size(), inserted);
        history.recordBatch({record(pos, removed, inserted)}, origin);
        return true;
    }

    bool play(const QByteArray &rec, bool forward)
    {
        const QStringList parts = QString::fromUtf8(rec).split(QChar(0x1f));
        const int pos = parts.at(0).toInt();
        return forward ? apply(pos, parts.at(1), parts.at(2), Origin::Replay)
                       : apply(pos, parts.at(2), parts.at(1), Origin::Replay);
    }

    void type(const QString &chars)
    {
        for (QChar c : chars) {
            apply(int(text.size()), QString(), QString(c), Origin::UserEdit);
            history.keyTyped(QString(c));
        }
    }
    void pause() { history.trackerTick(3); }
};

} // namespace

TEST(ComposeUndo, TypingPauseThenUndoRemovesTheStepWithItsCaption)
{
    FakeLog log;
    log.type(QStringLiteral("abc"));
    EXPECT_FALSE(log.history.trackerTick(2)); // not idle long enough
    EXPECT_TRUE(log.history.trackerTick(3));
    ASSERT_EQ(log.history.captions(), QStringList{QStringLiteral("Typing abc")});
    EXPECT_EQ(log.history.UndoCompose(), QStringLiteral("Undoing:Typing abc"));
    EXPECT_EQ(log.text, QString());
    EXPECT_FALSE(log.history.CanUndoCompose());
    EXPECT_TRUE(log.history.CanRedoCompose());
}

TEST(ComposeUndo, UndoAtOnceClosesThePendingStepFirst)
{
    FakeLog log;
    log.type(QStringLiteral("hello"));
    log.pause();
    log.type(QStringLiteral("ab"));
    EXPECT_EQ(log.history.UndoCompose(), QStringLiteral("Undoing:Typing ab"));
    EXPECT_EQ(log.text, QStringLiteral("hello"));
    // The tracker has nothing left to close afterwards.
    EXPECT_FALSE(log.history.trackerTick(5));
    EXPECT_EQ(log.history.UndoCompose(), QStringLiteral("Undoing:Typing hello"));
    EXPECT_EQ(log.text, QString());
}

TEST(ComposeUndo, RedoGoesByWholeStepsAndMirrorsTheUndoList)
{
    FakeLog log;
    log.type(QStringLiteral("one"));
    log.pause();
    log.type(QStringLiteral(" two"));
    log.history.UndoCaption = QStringLiteral("Paste");
    log.history.CloseUndoStep();
    const QString edited = log.text;

    log.history.UndoCompose();
    log.history.UndoCompose();
    EXPECT_EQ(log.text, QString());
    EXPECT_FALSE(log.history.UndoCompose().size());

    ASSERT_TRUE(log.history.RedoCompose());
    EXPECT_EQ(log.text, QStringLiteral("one"));
    EXPECT_EQ(log.history.captions(), QStringList{QStringLiteral("Typing one")});
    ASSERT_TRUE(log.history.RedoCompose());
    EXPECT_EQ(log.text, edited);
    EXPECT_EQ(log.history.captions(), (QStringList{QStringLiteral("Typing one"), QStringLiteral("Paste")}));
    EXPECT_FALSE(log.history.RedoCompose());

    // Undo after redo walks the same steps back again.
    EXPECT_EQ(log.history.UndoCompose(), QStringLiteral("Undoing:Paste"));
    EXPECT_EQ(log.text, QStringLiteral("one"));
}

TEST(ComposeUndo, AnyNewChangeClearsRedoButPlaybackDoesNot)
{
    FakeLog log;
    log.type(QStringLiteral("ab"));
    log.pause();
    log.type(QStringLiteral("cd"));
    log.pause();
    log.history.UndoCompose();
    log.history.UndoCompose();
    ASSERT_TRUE(log.history.RedoCompose());
    EXPECT_TRUE(log.history.CanRedoCompose()); // the redo played back; one step left

    log.type(QStringLiteral("x"));
    EXPECT_FALSE(log.history.CanRedoCompose());
    EXPECT_FALSE(log.history.RedoCompose());
    EXPECT_EQ(log.text, QStringLiteral("abx"));

    // A program write (a pane's innerHTML) clears it as well.
    log.history.UndoCompose();
    EXPECT_TRUE(log.history.CanRedoCompose());
    log.apply(0, QString(), QStringLiteral("<p>"), Origin::ProgramWrite);
    EXPECT_FALSE(log.history.CanRedoCompose());
}

TEST(ComposeUndo, MultiBatchStepsAndMultiRecordBatchesUndoTogether)
{
    FakeLog log;
    log.text = QStringLiteral("0123");
    // One batch of two records, then a second batch, closed as one step.
    log.text = QStringLiteral("xx0123");
    log.history.recordBatch({FakeLog::record(0, QString(), QStringLiteral("x")),
                             FakeLog::record(1, QString(), QStringLiteral("x"))},
                            Origin::UserEdit);
    log.apply(6, QString(), QStringLiteral("!"), Origin::UserEdit);
    log.history.UndoCaption = QStringLiteral("Paste");
    log.history.CloseUndoStep();
    ASSERT_EQ(log.history.UndoList.size(), 1u);
    EXPECT_EQ(log.history.UndoList.back().batchCount, 1);
    log.history.UndoCompose();
    EXPECT_EQ(log.text, QStringLiteral("0123"));
    log.history.RedoCompose();
    EXPECT_EQ(log.text, QStringLiteral("xx0123!"));
}

TEST(ComposeUndo, EmptyHistoryAndRefusedRecordsChangeNothing)
{
    FakeLog log;
    EXPECT_EQ(log.history.UndoCompose(), QString());
    EXPECT_FALSE(log.history.RedoCompose());
    log.history.CloseUndoStep();
    EXPECT_TRUE(log.history.UndoList.empty());

    log.type(QStringLiteral("ab"));
    log.pause();
    // Changed behind the log's back: the record no longer fits and is refused.
    log.text = QStringLiteral("zz");
    EXPECT_EQ(log.history.UndoCompose(), QString());
    EXPECT_EQ(log.text, QStringLiteral("zz"));
    EXPECT_FALSE(log.history.CanUndoCompose());
    EXPECT_FALSE(log.history.CanRedoCompose());
}

TEST(ComposeUndo, ThePositionNamesTheDocumentStateAcrossUndoAndRedo)
{
    FakeLog log;
    const quint64 empty = log.history.position();
    log.type(QStringLiteral("a"));
    log.pause();
    const quint64 a = log.history.position();
    EXPECT_NE(a, empty);
    log.type(QStringLiteral("b"));
    log.pause();
    const quint64 ab = log.history.position();
    EXPECT_NE(ab, a);

    // Undo goes back to the position before the step, redo to the one after.
    log.history.UndoCompose();
    EXPECT_EQ(log.history.position(), a);
    log.history.UndoCompose();
    EXPECT_EQ(log.history.position(), empty);
    EXPECT_TRUE(log.history.RedoCompose());
    EXPECT_EQ(log.history.position(), a);

    // A new change after undo is a state never seen before, even where the
    // count of steps is the same as at "ab".
    log.type(QStringLiteral("c"));
    log.pause();
    EXPECT_NE(log.history.position(), ab);
    EXPECT_NE(log.history.position(), a);
    const quint64 before = log.history.sequence();
    log.history.UndoCompose();
    EXPECT_EQ(log.history.position(), a);
    EXPECT_GT(log.history.sequence(), before) << "the count grows with undo too (the autosave clock)";

    // Records that no longer fit: the state has no earlier name.
    log.type(QStringLiteral("d"));
    log.pause();
    log.text = QStringLiteral("zz");
    log.history.UndoCompose();
    EXPECT_NE(log.history.position(), a);
}

TEST(ComposeUndo, CaptionKeepsEarlierCharactersUntilTheTrackerClosesAStep)
{
    FakeLog log;
    log.type(QStringLiteral("ab"));
    log.history.CloseUndoStep(); // Enter closes the step, TypedSinceStep stays
    log.type(QStringLiteral("c"));
    EXPECT_EQ(log.history.UndoCaption, QStringLiteral("Typing abc"));
    log.pause();
    log.type(QStringLiteral("d"));
    EXPECT_EQ(log.history.UndoCaption, QStringLiteral("Typing d"));
    // A step closed by Enter is not closed again by the tracker.
    log.history.CloseUndoStep();
    EXPECT_FALSE(log.history.trackerTick(9));
}

TEST(ComposeUndo, EditsWithoutATypedKeyDoNotTakeTheCaptionOfTheStepBefore)
{
    // Enter and Backspace change the text without a typed character; after
    // a command's bracket (Copy changes nothing, its caption stays set)
    // undoing them must not say "Undoing:Copy".
    struct Case {
        const char *what;
        int pos;
        QString removed, inserted;
    };
    const Case cases[] = {
        {"backspace", 1, QStringLiteral("b"), QString()},
        {"enter", 2, QString(), QStringLiteral("\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeLog log;
        log.type(QStringLiteral("ab"));
        log.pause();
        log.history.UndoCaption = QStringLiteral("Copy");
        log.history.CloseUndoStep();
        ASSERT_TRUE(log.apply(c.pos, c.removed, c.inserted, Origin::UserEdit));
        EXPECT_EQ(log.history.UndoCompose(), QStringLiteral("Undoing:Typing"));
        EXPECT_EQ(log.text, QStringLiteral("ab"));
        // Earlier characters of an open run still name the step.
        log.type(QStringLiteral("c"));
        log.history.CloseUndoStep();
        ASSERT_TRUE(log.apply(0, QStringLiteral("a"), QString(), Origin::UserEdit));
        EXPECT_EQ(log.history.UndoCompose(), QStringLiteral("Undoing:Typing c"));
    }
}
