// The editing model on the 200-page document of the engine benchmarks: one
// typed character (insert, change record, sink notification, the sink
// reading the record), undo of a 1,000-character paste, and the memory a
// long typing session leaves (nodes and recorded bytes against load).
#include "common/BenchSupport.h"
#include "engine/dom/Document.h"
#include "engine/dom/Text.h"
#include "engine/editing/MarkupServices.h"
#include "services/ShareDir.h"

#include "common/BenchDocument.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <vector>

using namespace mirevo::engine;

namespace {

using mirevo::bench::bigDocument;

// Reads every record as the editors do (size probe, then the bytes).
struct ReadingSink : ChangeSink {
    // One vector of records for each changesRecorded call, and the total bytes across every record
    // read.
    std::vector<std::vector<QByteArray>> batches;
    qsizetype bytes = 0;
    void changesRecorded(ChangeLog *log) override
    {
        std::vector<QByteArray> batch;
        char probe = 0;
        // A call with a one-byte buffer returns the size of the next record; the loop relies on
        // that call leaving the record in place, reads it with a second call of that size, and
        // ends once the size is zero or less.
        for (qsizetype size = log->getNextChange(&probe, 1); size > 0; size = log->getNextChange(&probe, 1)) {
            QByteArray r(size, Qt::Uninitialized);
            log->getNextChange(r.data(), size);
            bytes += size;
            batch.push_back(std::move(r));
        }
        batches.push_back(std::move(batch));
    }
};

// Finds the first text node, in pre-order, below the middle paragraph, returning nullptr if it has
// none.
Text *middleText(Document *doc)
{
    const ElementList paras = doc->getElementsByTagName(u"p");
    Element *p = paras.at(paras.size() / 2);
    for (Node *n = p->firstChild(); n; n = n->nextInPreOrder(p))
        if (n->isText())
            return n->asText();
    return nullptr;
}

void TypedCharacter(benchmark::State &state)
{
    auto doc = Document::fromHtml(bigDocument());
    MarkupServices &ms = doc->markupServices();
    ReadingSink sink;
    auto log = ms.createChangeLog(&sink);
    MarkupPointer caret(doc.get());
    // Right gravity keeps the caret after inserted text, so each typed "x" follows the previous
    // one.
    caret.setGravity(PointerGravity::Right);
    caret.moveTo(middleText(doc.get()), 1);
    for (auto _ : state) {
        // Each character is its own undo unit, so each endUndoUnit gives the sink one batch.
        ms.beginUndoUnit();
        ms.insertText(QStringLiteral("x"), caret);
        ms.endUndoUnit();
        // Batches are cleared outside the timing once there are more than 4096 of them; `bytes`
        // keeps counting.
        if (sink.batches.size() > 4096) {
            state.PauseTiming();
            sink.batches.clear();
            state.ResumeTiming();
        }
    }
}
// Five repetitions, with only their mean, median and spread reported.
BENCHMARK(TypedCharacter)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void UndoPasteOf1000Characters(benchmark::State &state)
{
    auto doc = Document::fromHtml(bigDocument());
    MarkupServices &ms = doc->markupServices();
    ReadingSink sink;
    auto log = ms.createChangeLog(&sink);
    MarkupPointer at(doc.get());
    at.moveTo(middleText(doc.get()), 1);
    QString html;
    // The length is counted in characters of markup, tags included, and stops at the first repeat
    // that reaches 1,000.
    while (html.size() < 1000)
        html += QStringLiteral("<b>ދިވެހި</b> pasted text <i>ބަސް</i> and more. ");
    for (auto _ : state) {
        state.PauseTiming();
        // Cleared so the batches from earlier iterations do not pile up; the paste is set up
        // outside the timing.
        sink.batches.clear();
        ms.beginUndoUnit();
        ms.insertHtml(html, at);
        ms.endUndoUnit();
        // A copy of the records for the paste, taken while timing is paused.
        const std::vector<QByteArray> batch = sink.batches.back();
        state.ResumeTiming();
        // Applying the records in reverse order, in a unit marked as replay, is the only timed
        // part of each iteration.
        ms.beginUndoUnit(ChangeOrigin::Replay);
        for (size_t k = batch.size(); k-- > 0;)
            ms.execChange(batch[k], false);
        ms.endUndoUnit();
    }
}
BENCHMARK(UndoPasteOf1000Characters)->Unit(benchmark::kMicrosecond);

// 10,000 keystrokes: letters, a backspace every eighth key, a new
// paragraph every 300; the change log's records kept as the editor keeps
// them. Counters: nodes and resident memory after load and after typing.
void MemoryAfterTenThousandKeystrokes(benchmark::State &state)
{
    for (auto _ : state) {
        auto doc = Document::fromHtml(bigDocument());
        MarkupServices &ms = doc->markupServices();
        ms.setReleaseRemovedNodes(true);
        ReadingSink sink;
        auto log = ms.createChangeLog(&sink);
        const qint64 rssLoaded = mirevo::bench::ResidentBytes();
        const qsizetype nodesLoaded = doc->allocatedNodeCount();
        MarkupPointer caret(doc.get());
        caret.setGravity(PointerGravity::Right);
        caret.moveTo(middleText(doc.get()), 1);
        for (int i = 0; i < 10000; ++i) {
            ms.beginUndoUnit();
            // Backspace is checked first, so when both rules hold it wins: for i = 599, 599 % 300
            // is 299 and 599 % 8 is 7, and that key is a backspace.
            if (i % 8 == 7) {
                MarkupPointer before(caret);
                // A copy of the caret moved one step left, so the removal between the two deletes
                // one character.
                before.left(true, nullptr, nullptr, 1);
                ms.remove(before, caret);
            } else if (i % 300 == 299) {
                ms.insertHtml(QStringLiteral("<p>new paragraph</p>"), caret);
            } else {
                ms.insertText(QStringLiteral("ރ"), caret);
            }
            ms.endUndoUnit();
            // Lets queued events run during the session (i = 0, 500, 1000, …), and once more after
            // the loop before the counters are read.
            if (i % 500 == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        state.counters["nodes_loaded"] = double(nodesLoaded);
        state.counters["nodes_after"] = double(doc->allocatedNodeCount());
        state.counters["record_bytes"] = double(sink.bytes);
        // Growth is measured from just after load and after the change log was created.
        state.counters["rss_growth_MB"] = double(mirevo::bench::ResidentBytes() - rssLoaded) / 1e6;
    }
}
BENCHMARK(MemoryAfterTenThousandKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}
