/*
 * Runs a randomized replay test. A seeded generator builds an HTML document with a style sheet and
 * mixed-direction text, then applies hundreds of editor-style edits, some grouped into undo units.
 * A ChangeLog hands each batch of records to BatchSink, which also saves the HTML after it.
 * playBack executes the batches newest first as Replay units and checks each result against the
 * saved state from before that batch. The records this replay produces are the redo batches,
 * played back the same way to return to the edited state.
 */
#include "EngineTestSupport.h"

#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupPosition.h"
#include "engine/editing/MarkupServices.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace mirevo::engine;

namespace {

// Keeps every batch the log reports, and the document as it stood after it.
struct BatchSink : ChangeSink {
    // Must be set before the log reports anything, because snapshots read it.
    Document *doc = nullptr;
    std::vector<std::vector<QByteArray>> batches;
    std::vector<ChangeOrigin> origins;
    std::vector<QString> after;
    bool snapshots = true;
    void changesRecorded(ChangeLog *log) override
    {
        std::vector<QByteArray> batch;
        // Read as callers do: a one-byte probe for the size, then the record.
        char probe = 0;
        // A one-byte read returns the size of the next record, and 0 or less ends the batch. The
        // full-size read that follows is expected to return that same size.
        for (qsizetype size = log->getNextChange(&probe, 1); size > 0; size = log->getNextChange(&probe, 1)) {
            QByteArray record(size, Qt::Uninitialized);
            EXPECT_EQ(log->getNextChange(record.data(), size), size);
            batch.push_back(record);
        }
        batches.push_back(std::move(batch));
        // Origins and snapshots are pushed alongside batches, so index i matches across all three
        // vectors.
        origins.push_back(log->lastBatchOrigin());
        if (snapshots)
            after.push_back(doc->toHtml());
    }
};

// Pool mixing Latin words, Thaana, a single space and punctuation, so text can contain mixed
// directions.
const QStringList words = {QStringLiteral("word"), QStringLiteral("ދިވެހި"), QStringLiteral("ބަސް"),
                           QStringLiteral("mixed ރާއްޖެ text"), QStringLiteral("a"), QStringLiteral(" "),
                           QStringLiteral("ތާނަ"), QStringLiteral("Hello, world.")};

QString randomText(QRandomGenerator &rng)
{
    QString out;
    // Joins 1 to 4 words picked from the pool.
    const int n = 1 + rng.bounded(4);
    for (int i = 0; i < n; ++i)
        out += words[rng.bounded(int(words.size()))];
    return out;
}

QString randomInline(QRandomGenerator &rng, int depth = 0)
{
    // From depth 2 only case 0 is possible, so nesting stops at three levels. Text is
    // HTML-escaped, so it never parses as tags.
    switch (depth > 1 ? 0 : rng.bounded(6)) {
    case 0:
    case 1:
        return randomText(rng).toHtmlEscaped();
    case 2:
        return QStringLiteral("<b>%1</b>").arg(randomInline(rng, depth + 1));
    case 3:
        // Classes c0 to c2 can match the sheet's .c1 rule and rules added by later edits.
        return QStringLiteral("<span style=\"color: blue\" class=c%1>%2</span>").arg(rng.bounded(3)).arg(randomInline(rng, depth + 1));
    case 4:
        return randomText(rng).toHtmlEscaped() + QStringLiteral("<br>");
    default:
        return QStringLiteral("<i>%1</i>%2").arg(randomInline(rng, depth + 1), randomText(rng).toHtmlEscaped());
    }
}

QString randomBlock(QRandomGenerator &rng)
{
    // Value 0 gives a list, 1 a table, and 2 to 4 a paragraph, so paragraphs come up three times
    // in five.
    switch (rng.bounded(5)) {
    case 0:
        return QStringLiteral("<ul><li>%1</li><li>%2</li></ul>").arg(randomInline(rng), randomInline(rng));
    case 1:
        return QStringLiteral("<table border=1><tr><td>%1</td><td>%2</td></tr></table>").arg(randomInline(rng), randomInline(rng));
    default:
        return QStringLiteral("<p dir=%1 name=parablock>%2%3</p>")
            .arg(rng.bounded(2) ? QStringLiteral("rtl") : QStringLiteral("ltr"), randomInline(rng), randomInline(rng));
    }
}

QString randomDocument(QRandomGenerator &rng)
{
    QString html = QStringLiteral("<html><head><style id=sheet>p {color: red}\n.c1 {font-weight: bold}</style></head><body>");
    // Between 3 and 7 blocks.
    const int blocks = 3 + rng.bounded(5);
    for (int i = 0; i < blocks; ++i)
        html += randomBlock(rng);
    return html + QStringLiteral("</body></html>");
}

Element *randomBodyElement(Document *doc, QRandomGenerator &rng)
{
    // When body has no elements, body itself is returned.
    ElementList all = doc->body()->all();
    if (all.isEmpty())
        return doc->body();
    return all[rng.bounded(int(all.size()))];
}

void moveRandomly(MarkupPointer &p, QRandomGenerator &rng)
{
    Element *body = p.document()->body();
    const int start = MarkupPosition::of(body, 0);
    // bounded(size + 1) yields 0 to size, so the target runs from start to start + sizeOf(body) -
    // 2. A body of size 10 gives start to start + 8.
    const int size = MarkupPosition::sizeOf(body) - 2;
    p.moveToPosition(start + rng.bounded(size + 1));
}

// One random edit of the kinds an editor makes.
void randomEdit(Document *doc, QRandomGenerator &rng)
{
    MarkupServices &ms = doc->markupServices();
    MarkupPointer a(doc), b(doc);
    moveRandomly(a, rng);
    moveRandomly(b, rng);
    // Copies double what they copy: keep the document small.
    const bool large = MarkupPosition::sizeOf(doc->body()) > 1500;
    // Twelve outcomes: 0 and 1 type text, 2 removes, 3 pastes, 4 to 6 change attributes, style and
    // the sheet, 7 resets content, 8 wraps, 9 unwraps, 10 moves and 11 copies.
    switch (large ? 2 : rng.bounded(12)) {
    case 0:
    case 1:
        ms.insertText(randomText(rng), a);
        break;
    case 2:
        ms.remove(a, b);
        break;
    case 3:
        ms.insertHtml(rng.bounded(2) ? randomInline(rng) : randomBlock(rng), a);
        break;
    case 4: {
        Element *e = randomBodyElement(doc, rng);
        if (rng.bounded(3) == 0)
            e->removeAttribute(u"title");
        else
            e->setAttribute(QStringLiteral("title"), randomText(rng));
        break;
    }
    case 5: {
        Element *e = randomBodyElement(doc, rng);
        if (rng.bounded(3) == 0)
            e->style()->removeProperty(u"color");
        else
            e->style()->setProperty(u"color", rng.bounded(2) ? QStringLiteral("green") : QStringLiteral("#123456"));
        break;
    }
    case 6: {
        StyleSheet *sheet = doc->getElementById(u"sheet")->sheet();
        switch (rng.bounded(4)) {
        case 0:
            sheet->addRule(QStringLiteral(".c%1").arg(rng.bounded(3)), QStringLiteral("margin-left: %1px").arg(rng.bounded(9)));
            break;
        case 1:
            // Removal happens only when more than one rule exists, so at least one rule is always
            // kept.
            if (sheet->ruleCount() > 1)
                sheet->removeRule(rng.bounded(sheet->ruleCount()));
            break;
        case 2:
            if (sheet->ruleCount() > 0)
                sheet->rule(rng.bounded(sheet->ruleCount()))->style()->setProperty(u"color", QStringLiteral("navy"));
            break;
        default:
            // Replaces the whole sheet's text at once.
            sheet->setCssText(QStringLiteral("p {color: red}\n.c%1 {font-size: 12pt}").arg(rng.bounded(3)));
            break;
        }
        break;
    }
    case 7: {
        Element *e = randomBodyElement(doc, rng);
        // table and tr elements are skipped; inline content is set only on other elements.
        if (!e->hasTagName(QLatin1StringView("table")) && !e->hasTagName(QLatin1StringView("tr")))
            e->setInnerHTML(randomInline(rng));
        break;
    }
    case 8:
        ms.insertElement(ms.createElement(QStringLiteral("span"), QStringLiteral("class=c2")), a, b);
        break;
    case 9: {
        Element *e = randomBodyElement(doc, rng);
        // Only span and b elements are unwrapped.
        if (e->hasTagName(QLatin1StringView("span")) || e->hasTagName(QLatin1StringView("b")))
            ms.removeElement(e);
        break;
    }
    case 10: {
        MarkupPointer target(doc);
        moveRandomly(target, rng);
        ms.move(a, b, target);
        break;
    }
    default:
        // Copies the a..b range and places the copy at b.
        ms.copy(a, b, b);
        break;
    }
}

// Undoes the recorded batches newest first, each in one replay unit;
// returns what the replay itself recorded (the redo batches).
void playBack(Document *doc, std::vector<std::vector<QByteArray>> batches, BatchSink &sink,
              const std::vector<QString> &expectBefore, const QString &expectFirst)
{
    MarkupServices &ms = doc->markupServices();
    // Clears the sink so it collects only what this replay records.
    sink.batches.clear();
    sink.after.clear();
    for (size_t i = batches.size(); i-- > 0;) {
        // Each batch replays in its own unit marked Replay; its records are executed last to
        // first.
        ms.beginUndoUnit(ChangeOrigin::Replay);
        for (size_t k = batches[i].size(); k-- > 0;) {
            QString error;
            ASSERT_EQ(ms.execChange(batches[i][k], false, &error), MarkupServices::ExecResult::Applied)
                << "batch " << i << " record " << k << ": " << error.toStdString();
        }
        ms.endUndoUnit();
        QString why;
        ASSERT_TRUE(ms.checkInvariants(&why)) << why.toStdString();
        // Undoing batch i should give the state saved after batch i-1, or the original for batch
        // 0. With 3 batches, undoing batch 2 gives after[1].
        const QString expected = i > 0 ? expectBefore[i - 1] : expectFirst;
        ASSERT_EQ(doc->toHtml(), expected) << "after playing batch " << i << " back";
    }
}

void runReplaySeed(quint32 seed, int edits)
{
    QRandomGenerator rng(seed);
    auto doc = Document::fromHtml(randomDocument(rng));
    MarkupServices &ms = doc->markupServices();
    BatchSink sink;
    sink.doc = doc.get();
    auto log = ms.createChangeLog(&sink);
    const QString original = doc->toHtml();

    for (int i = 0; i < edits; ++i) {
        // One edit in three is wrapped in an undo unit, and half of those get a second edit, so
        // two edits can share one unit.
        const bool unit = rng.bounded(3) == 0;
        if (unit)
            ms.beginUndoUnit();
        randomEdit(doc.get(), rng);
        if (unit && rng.bounded(2))
            randomEdit(doc.get(), rng);
        if (unit)
            ms.endUndoUnit();
        QString why;
        ASSERT_TRUE(ms.checkInvariants(&why)) << "seed " << seed << " edit " << i << ": " << why.toStdString();
    }
    const QString edited = doc->toHtml();
    ASSERT_FALSE(sink.batches.empty());
    // The last snapshot must equal the current document, which shows the sink saw the final
    // change.
    ASSERT_EQ(sink.after.back(), edited);
    EXPECT_TRUE(ms.queryCommandEnabled(u"undo"));

    // Backwards through every batch: each step gives the state before it.
    const auto undoBatches = sink.batches;
    const auto states = sink.after;
    playBack(doc.get(), undoBatches, sink, states, original);
    // A failed ASSERT inside playBack only returns from playBack, so the failure flag is checked
    // to stop here.
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(doc->toHtml(), original) << "seed " << seed;

    // The replay recorded the redo batches; playing them backwards, newest
    // first, walks forward through the same states.
    const auto redoBatches = sink.batches;
    // One redo batch is expected per undo batch, and each record must be marked Replay.
    ASSERT_EQ(redoBatches.size(), undoBatches.size());
    for (const auto &batch : redoBatches)
        for (const QByteArray &r : batch)
            ASSERT_EQ(MarkupServices::recordOrigin(r), ChangeOrigin::Replay);
    std::vector<QString> expectBefore;
    // Redo batch j (in recording order) undid original batch n-1-j; playing
    // redo batches from the newest (j = n-1) restores batch 0 first.
    const size_t n = undoBatches.size();
    // With n = 3, expectBefore is [states[1], states[0]]. Playing redo batch 2 first expects
    // states[0], then batch 1 expects states[1], and batch 0 expects edited.
    for (size_t j = 0; j + 1 < n; ++j)
        expectBefore.push_back(states[n - 2 - j]);
    playBack(doc.get(), redoBatches, sink, expectBefore, edited);
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(doc->toHtml(), edited) << "seed " << seed;
}

int seedsToRun()
{
    bool ok = false;
    // An unset or non-numeric variable clears ok; that case, or a value of zero or less, falls
    // back to 6 seeds.
    const int n = qEnvironmentVariableIntValue("MIREVO_REPLAY_SEEDS", &ok);
    return ok && n > 0 ? n : 6;
}

} // namespace

TEST(EditingReplay, RandomEditsReplayBackwardsAndForwardsExactly)
{
    const int seeds = seedsToRun();
    for (int s = 0; s < seeds; ++s) {
        SCOPED_TRACE(s);
        // Seeds 1000, 1001 and so on keep each run reproducible; each seed applies 500 edits.
        runReplaySeed(quint32(1000 + s), 500);
        if (HasFatalFailure())
            return;
    }
}
