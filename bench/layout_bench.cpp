// Layout of the 200-page document of the engine benchmarks (about 100k
// words of mixed Thaana/English paragraphs, formatting spans and tables)
// at 650 px: first layout, re-layout after one typed character, the line
// rectangles of the whole body (pagination) and painting one page.
#include "engine/dom/Document.h"
#include "engine/dom/Text.h"
#include "engine/layout/LayoutEngine.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"
#include "services/ShareDir.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <random>

using namespace mirevo::engine;

namespace {

// The same document as engine_parse_bench.
const QString &bigDocument()
{
    static const QString html = [] {
        std::mt19937 rng(2011);
        const QStringList thaana = {
            QStringLiteral("ދިވެހި"), QStringLiteral("ބަސް"), QStringLiteral("ލިޔުން"), QStringLiteral("ރާއްޖެ"),
            QStringLiteral("މާލެ"), QStringLiteral("ކަނޑު"), QStringLiteral("ރަށް"), QStringLiteral("މީހުން"),
            QStringLiteral("ސަރުކާރު"), QStringLiteral("ތަރައްޤީ"), QStringLiteral("ތައުލީމު"), QStringLiteral("ޒުވާނުން")};
        const QStringList english = {
            QStringLiteral("the"), QStringLiteral("island"), QStringLiteral("writer"), QStringLiteral("document"),
            QStringLiteral("language"), QStringLiteral("ocean"), QStringLiteral("people"), QStringLiteral("history"),
            QStringLiteral("school"), QStringLiteral("market"), QStringLiteral("report"), QStringLiteral("season")};
        QString out;
        out.reserve(4 * 1024 * 1024);
        out += QStringLiteral("<html><head><style id=qwdefaults>DIV[dir=ltr]>P {margin-top: 0pt; margin-bottom: 6pt}"
                              " DIV[dir=rtl]>P {margin-top: 0pt; margin-bottom: 6pt; text-align: justify}"
                              " H1 {font-size: 20pt} TD {padding: 3px; border: 1px solid #808080}</style>"
                              "<style id=masterlayoutsheet>");
        const int ruleCount = 600;
        for (int r = 0; r < ruleCount; ++r)
            out += QStringLiteral(".QW_R%1 {font-weight: bold; color: #%2; font-size: %3pt}\n")
                       .arg(r)
                       .arg(int(rng() % 0xFFFFFF), 6, 16, QLatin1Char('0'))
                       .arg(10 + r % 8);
        out += QStringLiteral("</style></head><body dir=rtl><div dir=rtl>");
        int words = 0;
        int paragraph = 0;
        while (words < 100000) {
            ++paragraph;
            if (paragraph % 40 == 0) {
                out += QStringLiteral("<h1>") + thaana[paragraph % thaana.size()] + QStringLiteral(" ")
                     + english[paragraph % english.size()] + QStringLiteral("</h1>");
            }
            if (paragraph % 25 == 0) {
                out += QStringLiteral("<div id=tablecover><table border=1 cellpadding=2>");
                for (int r = 0; r < 5; ++r) {
                    out += QStringLiteral("<tr>");
                    for (int c = 0; c < 4; ++c) {
                        out += QStringLiteral("<td>") + thaana[size_t(rng() % thaana.size())] + u' '
                             + QString::number(r * 4 + c) + QStringLiteral("</td>");
                        words += 2;
                    }
                    out += QStringLiteral("</tr>");
                }
                out += QStringLiteral("</table></div>");
            }
            out += QStringLiteral("<p name=parablock>");
            const int n = 30 + int(rng() % 20);
            for (int w = 0; w < n; ++w) {
                const bool th = rng() % 3 != 0;
                const QString word = th ? thaana[size_t(rng() % thaana.size())] : english[size_t(rng() % english.size())];
                if (rng() % 12 == 0) {
                    out += QStringLiteral("<span name=xilsob class=QW_R%1>").arg(int(rng() % ruleCount)) + word
                         + QStringLiteral("</span> ");
                } else {
                    out += word;
                    out += u' ';
                }
            }
            words += n;
            out += QStringLiteral("</p>\n");
        }
        out += QStringLiteral("</div></body></html>");
        return out;
    }();
    return html;
}

constexpr qreal kWidth = 650;
constexpr qreal kPageHeight = 931;

Text *middleText(Document *doc)
{
    const ElementList paras = doc->getElementsByTagName(u"p");
    Element *p = paras.at(paras.size() / 2);
    return p->firstChild()->asText();
}

// Styles are the document model's work: computed once before timing.
std::unique_ptr<Document> styledDocument()
{
    auto doc = Document::fromHtml(bigDocument());
    for (Element *e : doc->all())
        benchmark::DoNotOptimize(&e->computedStyle());
    return doc;
}

void FirstLayout(benchmark::State &state)
{
    auto doc = styledDocument();
    qreal height = 0;
    for (auto _ : state) {
        RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
        height = r.layout().documentHeight();
        benchmark::DoNotOptimize(height);
    }
    state.counters["pages"] = height / kPageHeight;
}
BENCHMARK(FirstLayout)->Unit(benchmark::kMillisecond);

void FirstLayoutOneThread(benchmark::State &state)
{
    layout::LayoutEngine::setParallel(false);
    FirstLayout(state);
    layout::LayoutEngine::setParallel(true);
}
BENCHMARK(FirstLayoutOneThread)->Unit(benchmark::kMillisecond);

void FirstLayoutWithStyles(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = Document::fromHtml(bigDocument());
        state.ResumeTiming();
        RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
        benchmark::DoNotOptimize(r.layout().documentHeight());
    }
}
BENCHMARK(FirstLayoutWithStyles)->Unit(benchmark::kMillisecond);

void RelayoutAfterKeystroke(benchmark::State &state)
{
    auto doc = styledDocument();
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    r.layout().ensureLayout();
    Text *text = middleText(doc.get());
    const QString original = text->data();
    QString typed = original;
    typed.insert(original.size() / 2, QChar(0x0786));
    int n = 0;
    for (auto _ : state) {
        // a letter typed, then taken back: the paragraph keeps its size
        text->setData((n++ & 1) ? original : typed);
        r.layout().ensureLayout();
        benchmark::DoNotOptimize(r.layout().documentHeight());
    }
}
BENCHMARK(RelayoutAfterKeystroke)->Unit(benchmark::kMicrosecond);

void RelayoutAfterBodyMargin(benchmark::State &state)
{
    // what each pagination writes before it reads the rectangles again
    auto doc = styledDocument();
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    r.layout().ensureLayout();
    int n = 0;
    for (auto _ : state) {
        doc->body()->setAttribute(QStringLiteral("style"),
                                  QStringLiteral("margin-bottom:%1px").arg(100 + (n++ % 50)));
        benchmark::DoNotOptimize(r.scrollHeight(doc->body()));
    }
}
BENCHMARK(RelayoutAfterBodyMargin)->Unit(benchmark::kMicrosecond);

void RelayoutAtNewWidth(benchmark::State &state)
{
    // the view was resized: every line breaks again
    auto doc = styledDocument();
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    r.layout().ensureLayout();
    int n = 0;
    for (auto _ : state) {
        r.setViewportSize(QSizeF((n++ & 1) ? kWidth : kWidth - 40, kPageHeight));
        benchmark::DoNotOptimize(r.scrollHeight(doc->body()));
    }
}
BENCHMARK(RelayoutAtNewWidth)->Unit(benchmark::kMillisecond);

void ClientRectsOfWholeBody(benchmark::State &state)
{
    auto doc = styledDocument();
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    r.layout().ensureLayout();
    qsizetype lines = 0;
    for (auto _ : state) {
        const auto rects = r.getContentClientRects(doc->body());
        lines = rects.size();
        benchmark::DoNotOptimize(rects.constData());
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(ClientRectsOfWholeBody)->Unit(benchmark::kMillisecond);

void PaintOnePage(benchmark::State &state)
{
    auto doc = styledDocument();
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    const qreal top = r.layout().documentHeight() / 2;
    QImage img(int(kWidth), int(kPageHeight), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        DocumentPainter(r.layout()).paint(&p, QRectF(0, top, kWidth, kPageHeight));
    }
}
BENCHMARK(PaintOnePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mirevo::registerThaanaFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
