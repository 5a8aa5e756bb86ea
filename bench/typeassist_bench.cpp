// Type assist on large inputs: the suggestion job for a key on a store of
// 1,000,000 trigrams (goal p99 at most 50 ms), the words before the caret
// after a key on the 200-page document (GUI-thread cost; goal p99 at most
// 0.5 ms, beside the cost of reading them from the whole document's text),
// the whole GUI-thread cost of a key with type assist on in that document
// (the key hook and the answer shown; goal p99 at most 0.5 ms),
// and the learner over that document's text into that store (goal at most
// 3 s, one transaction).
#include "common/BenchDocument.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/dom/Document.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "language/typeassist/NgramLearner.h"
#include "language/typeassist/TypeAssist.h"
#include "language/typeassist/TypeAssistFiles.h"
#include "language/typeassist/TypeAssistSuggester.h"
#include "services/AppFolders.h"
#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <vector>

using namespace mirevo;

namespace {

// Words of two to four syllables; low numbers are the common ones.
QString syntheticWord(int n)
{
    static const char *const syllables[] = {"ka", "ri", "to", "ne", "mu", "sa", "li", "po", "de", "va", "hu", "ze",
                                            "fo", "gi", "ba", "ro", "te", "lu", "mi", "da", "co", "pe", "su", "ny"};
    QString w;
    int x = n + 24;
    do {
        w += QLatin1String(syllables[x % 24]);
        x /= 24;
    } while (x > 0);
    return w;
}

struct Store
{
    QTemporaryDir dir;
    QString path;
    int vocabulary = 20000;

    Store()
    {
        path = dir.filePath(QStringLiteral("eng.ngrams"));
        const QString plain = dir.filePath(QStringLiteral("plain.db"));
        {
            SqliteDatabase db(plain, SqliteDatabase::ReadWriteCreate);
            TypeAssistFiles::CreateNgramsSchema(db);
            SqliteTransaction tx(db);
            SqliteStatement ins(db, QStringLiteral("insert or ignore into ngrams (linkin,word,linkout,strength) "
                                                   "values (?,?,?,?)"));
            QRandomGenerator rng(7);
            // Zipf-like picks: common words turn up often.
            auto pick = [&] { return int(std::pow(rng.generateDouble(), 3.0) * vocabulary); };
            int rows = 0;
            while (rows < 1000000) {
                ins.reset();
                ins.bind(1, syntheticWord(pick())).bind(2, syntheticWord(pick())).bind(3, syntheticWord(pick()));
                ins.bind(4, 1 + int(std::pow(rng.generateDouble(), 8.0) * 500)).exec();
                rows += db.changes();
            }
            tx.commit();
        }
        copyDatabaseFile(plain, QByteArray(), path, QByteArray(DataFilePassword));
        QFile::remove(plain);
    }
};

Store &store()
{
    static Store s;
    return s;
}

void TypeAssistKeyToSuggestions(benchmark::State &state)
{
    const bool phrases = state.range(0) == 0;
    Store &s = store();
    const TypeAssistSuggester::Files files{s.path, QString(), false, false};
    QRandomGenerator rng(11);
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        state.PauseTiming();
        const int w = int(std::pow(rng.generateDouble(), 3.0) * s.vocabulary);
        const QString text = phrases ? syntheticWord(int(rng.bounded(200))) + u' ' + syntheticWord(w)
                                     : syntheticWord(w).left(1 + int(rng.bounded(3)));
        state.ResumeTiming();
        t.start();
        benchmark::DoNotOptimize(RunSuggestionJob(files, phrases ? 0 : 1, text, nullptr));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(TypeAssistKeyToSuggestions)->ArgName("words")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

struct Compose
{
    std::unique_ptr<TQWDocFrm> frame = std::make_unique<TQWDocFrm>();
    ComposeEditor *ed = nullptr;

    Compose()
    {
        ed = &frame->AddPart<ComposeEditor>();
        frame->com_le->resize(900, 700);
        QString html = bench::bigDocument();
        html.replace(QStringLiteral("<body dir=rtl><div dir=rtl>"),
                     QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl>"));
        frame->com_le->setHtml(html);
        const engine::ElementList paras = frame->com_le->document()->getElementsByTagName(u"p");
        engine::Element *p = paras.at(paras.size() / 2);
        frame->com_le->selection()->setCaret(engine::DomPosition{p->firstChild(), 3});
        benchmark::DoNotOptimize(frame->com_le->rendered()->layout().documentHeight());
    }

    void key(QChar c)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(frame->com_le, &press);
        QApplication::sendEvent(frame->com_le, &release);
    }
};

// After each key: the words the suggestion job is started with.
void TypeAssistWordsBeforeCaret(benchmark::State &state)
{
    const bool wholeText = state.range(0) == 1;
    Compose c;
    const QString letters = QStringLiteral("\u0780\u07A6\u0781\u07A8 abc ");
    std::vector<double> ms;
    QElapsedTimer t;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.key(letters.at(i++ % letters.size()));
        state.ResumeTiming();
        t.start();
        if (wholeText) {
            // What reading them from the whole document's text costs.
            engine::TextRange r = c.frame->com_le->selection()->createRange();
            r.moveStart(QStringLiteral("word"), -2);
            benchmark::DoNotOptimize(r.text().trimmed());
        } else {
            benchmark::DoNotOptimize(c.ed->LastTwoWordsBeforeCaret());
            benchmark::DoNotOptimize(c.ed->LastWordBeforeCaret());
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(TypeAssistWordsBeforeCaret)->ArgName("whole_text")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

// With type assist on: what a key costs the GUI thread beside the editing
// and the layout for the paint: the key hook (the words before the caret,
// the job handed to its thread) and the answer shown (the grid filled and
// placed below the caret's line); p99 of each part beside the sum's.
void TypeAssistGuiCostPerKey(benchmark::State &state)
{
    Store &s = store();
    QTemporaryDir folder;
    QFile::copy(s.path, folder.filePath(QStringLiteral("eng.ngrams")));
    const QString oldFolder = UserTypeAssistFolder;
    UserTypeAssistFolder = folder.path() + u'/';
    {
        Compose c;
        TypeAssist &ta = c.frame->AddPart<TypeAssist>(nullptr);
        c.frame->cttypeassist->click();
        if (!ta.TypeAssistOn())
            state.SkipWithError("type assist did not switch on");
        double hookMs = 0;
        const auto hook = c.ed->hooks.TypeAssistKeyPress;
        c.ed->hooks.TypeAssistKeyPress = [&](int key) {
            QElapsedTimer t;
            t.start();
            hook(key);
            hookMs = t.nsecsElapsed() / 1e6;
        };
        const QString letters = QStringLiteral("ka rito ne mu ");
        std::vector<double> ms, hooks, answers;
        QElapsedTimer t;
        int i = 0;
        for (auto _ : state) {
            c.key(letters.at(i++ % letters.size()));
            // The view lays the text out for its paint.
            benchmark::DoNotOptimize(c.frame->com_le->rendered()->layout().documentHeight());
            ta.suggester().WaitForDone();
            t.start();
            QApplication::processEvents();  // the answer
            const double answer = t.nsecsElapsed() / 1e6;
            ms.push_back(hookMs + answer);
            hooks.push_back(hookMs);
            answers.push_back(answer);
        }
        bench::ReportPercentiles(state, ms);
        std::sort(hooks.begin(), hooks.end());
        std::sort(answers.begin(), answers.end());
        state.counters["hook_p99"] = hooks[hooks.size() * 99 / 100];
        state.counters["answer_p99"] = answers[answers.size() * 99 / 100];
        c.ed->hooks.TypeAssistKeyPress = hook;
    }
    UserTypeAssistFolder = oldFolder;
}
BENCHMARK(TypeAssistGuiCostPerKey)->Unit(benchmark::kMillisecond)->Iterations(300);

void TypeAssistLearnDocument(benchmark::State &state)
{
    Store &s = store();
    const auto doc = engine::Document::fromHtml(bench::bigDocument());
    const QString text = doc->body()->innerText();
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("eng.ngrams"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(s.path, copy);
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        state.ResumeTiming();
        const LearnerRunResult r = patenglearnthrdExecute(copy, text, true);
        state.counters["tokens"] = r.tokens;
    }
}
BENCHMARK(TypeAssistLearnDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}
