// The Thaana recogniser and its corrector on a 300-dpi A4 page of Dhivehi
// (about 250 words, letters 20 pixels high): recognition (goal at most 2 s)
// and correction (goal at most 1 s) on this machine; and the share of the
// characters read right, ours after correction beside `tesseract -l div`,
// on that page and on the recognition test's three pages (goal: ours at
// least 80 %).
#include "common/BenchSupport.h"
#include "ocr/ThaanaPageSupport.h"
#include "ocr/thaana/GlyphStores.h"
#include "ocr/thaana/OcrCorrector.h"
#include "ocr/thaana/ThaanaOcrRoute.h"
#include "ocr/thaana/ThaanaRecognizer.h"
#include "services/ShareDir.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace mirevo;

namespace {

struct Page
{
    const char *name;
    QString text;
    QImage picture;
};

struct Fixture
{
    ThaanaGlyphStores stores;
    OcrWordLists files;
    std::vector<Page> pages;

    Fixture()
    {
        const QString share = sharedDataFolder();
        QString why;
        if (!stores.load(share + QStringLiteral("thaanaocr"), &why))
            std::fprintf(stderr, "%s\n", qPrintable(why));
        files = {share + QStringLiteral("typeassist/div.swords"), share + QStringLiteral("typeassist/div.ngrams")};

        // The A4 page: the sentences over and over, four to a paragraph,
        // until there are 250 words.
        const QStringList sentences = test::DhivehiSentences() << test::DhivehiSentenceWithDigits();
        QStringList paragraphs;
        int words = 0;
        for (int i = 0; words < 250; ++i) {
            const QString s = sentences[i % sentences.size()];
            if (i % 4 == 0)
                paragraphs << QString();
            paragraphs.back() += (paragraphs.back().isEmpty() ? QString() : QStringLiteral(" ")) + s;
            words += int(s.count(u' ')) + 1;
        }
        pages.push_back({"A4, 12 px", paragraphs.join(u' '), test::RenderThaanaPage(paragraphs, 12)});
        pages.push_back({"test, 10 px", sentences.mid(0, 8).join(u' '), test::RenderThaanaPage(sentences.mid(0, 8), 10)});
        pages.push_back({"test, 12 px", sentences.mid(8, 7).join(u' '), test::RenderThaanaPage(sentences.mid(8, 7), 12)});
        const QStringList large = sentences.mid(15);
        pages.push_back({"test, 17 px", large.join(u' '), test::RenderThaanaPage(large, 17)});
    }
};

Fixture &fixture() { return bench::SharedFixture<Fixture>(); }

void ThaanaRecognizeA4Page(benchmark::State &state)
{
    Fixture &f = fixture();
    const Page &page = f.pages.front();
    for (auto _ : state) {
        const QString text = RecognizeThaanaBitmap(f.stores, CutToInkRows(page.picture));
        benchmark::DoNotOptimize(text);
    }
    state.counters["words"] = double(page.text.count(u' ') + 1);
    state.counters["pixels"] = double(page.picture.width()) * page.picture.height();
}
BENCHMARK(ThaanaRecognizeA4Page)->Unit(benchmark::kMillisecond)->Iterations(5);

void ThaanaCorrectA4Page(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString recognised = RecognizeThaanaBitmap(f.stores, CutToInkRows(f.pages.front().picture));
    for (auto _ : state) {
        QString text = recognised;
        CollapseRepeatedMarks(text);
        CorrectOcrTextParallel(text, f.files);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(ThaanaCorrectA4Page)->Unit(benchmark::kMillisecond)->Iterations(5);

// `tesseract <picture> <base> -l div [more]` on the page; its text, or an
// empty text when it cannot run.
QString tesseractText(const QImage &picture, const QStringList &more = {})
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    QTemporaryDir dir;
    if (program.isEmpty() || !dir.isValid() || !picture.save(dir.filePath(QStringLiteral("page.png"))))
        return {};
    QProcess p;
    p.start(program, QStringList{dir.filePath(QStringLiteral("page.png")), dir.filePath(QStringLiteral("out")),
                                 QStringLiteral("-l"), QStringLiteral("div")}
                         + more);
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return {};
    QFile out(dir.filePath(QStringLiteral("out.txt")));
    return out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
}

void ThaanaAccuracyBesideTesseract(benchmark::State &state)
{
    Fixture &f = fixture();
    const Page &page = f.pages[size_t(state.range(0))];
    double ours = 0, theirs = 0, theirsAsBlock = 0;
    for (auto _ : state) {
        ours = test::ThaanaAccuracy(RecognizeThaanaRegion(f.stores, f.files, page.picture).text, page.text);
        theirs = test::ThaanaAccuracy(tesseractText(page.picture), page.text);
        // Its own page layout finds no text on most of these pages; read
        // as one block of text it does.
        theirsAsBlock = test::ThaanaAccuracy(tesseractText(page.picture, {QStringLiteral("--psm"), QStringLiteral("6")}),
                                                page.text);
    }
    // More edits than characters read as nothing right.
    ours = std::max(ours, 0.0);
    theirs = std::max(theirs, 0.0);
    theirsAsBlock = std::max(theirsAsBlock, 0.0);
    state.counters["ours_pct"] = 100 * ours;
    state.counters["tesseract_pct"] = 100 * theirs;
    state.counters["tesseract_psm6_pct"] = 100 * theirsAsBlock;
    state.SetLabel(page.name);
    std::printf("%-12s  ours %5.1f %%   tesseract -l div %5.1f %%   with --psm 6 %5.1f %%\n", page.name, 100 * ours,
                100 * theirs, 100 * theirsAsBlock);
}
BENCHMARK(ThaanaAccuracyBesideTesseract)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}
