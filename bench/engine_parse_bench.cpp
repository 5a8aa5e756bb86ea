// The HTML engine on a 200-page document (about 100k words of mixed
// Thaana/English paragraphs, formatting spans and tables): parsing,
// serialising and computing every element's style, with gumbo's parse alone
// as the floor.
#include "engine/css/ComputedStyle.h"
#include "engine/css/CurrentStyle.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <QString>
#include <random>

using namespace mirevo::engine;

namespace {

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

void GumboParseOnly(benchmark::State &state)
{
    const QByteArray utf8 = bigDocument().toUtf8();
    for (auto _ : state) {
        GumboOutput *out = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
        benchmark::DoNotOptimize(out);
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
    state.SetBytesProcessed(state.iterations() * utf8.size());
}
BENCHMARK(GumboParseOnly)->Unit(benchmark::kMillisecond);

void ParseDocument(benchmark::State &state)
{
    const QString &html = bigDocument();
    for (auto _ : state) {
        auto doc = Document::fromHtml(html);
        benchmark::DoNotOptimize(doc.get());
    }
    state.SetBytesProcessed(state.iterations() * html.toUtf8().size());
}
BENCHMARK(ParseDocument)->Unit(benchmark::kMillisecond);

void SerializeDocument(benchmark::State &state)
{
    auto doc = Document::fromHtml(bigDocument());
    for (auto _ : state) {
        const QString out = doc->toHtml();
        benchmark::DoNotOptimize(out.constData());
    }
}
BENCHMARK(SerializeDocument)->Unit(benchmark::kMillisecond);

void ComputeAllStyles(benchmark::State &state)
{
    auto doc = Document::fromHtml(bigDocument());
    const ElementList all = doc->all();
    StyleRule *rule = doc->getElementById(u"masterlayoutsheet")->sheet()->rule(0);
    int flip = 0;
    for (auto _ : state) {
        // A rule change makes every style stale, as a format command does.
        rule->style()->setProperty(u"fontSize", (flip++ & 1) ? QStringLiteral("11pt") : QStringLiteral("12pt"));
        for (Element *e : all)
            benchmark::DoNotOptimize(&e->computedStyle());
    }
    state.counters["elements"] = double(all.size());
}
BENCHMARK(ComputeAllStyles)->Unit(benchmark::kMillisecond);

void ParseSerializeAndStyle(benchmark::State &state)
{
    const QString &html = bigDocument();
    for (auto _ : state) {
        auto doc = Document::fromHtml(html);
        for (Element *e : doc->all())
            benchmark::DoNotOptimize(&e->computedStyle());
        const QString out = doc->toHtml();
        benchmark::DoNotOptimize(out.constData());
    }
}
BENCHMARK(ParseSerializeAndStyle)->Unit(benchmark::kMillisecond);

void CurrentStyleReads(benchmark::State &state)
{
    auto doc = Document::fromHtml(bigDocument());
    const ElementList spans = doc->getElementsByTagName(u"span");
    for (auto _ : state) {
        for (Element *e : spans) {
            benchmark::DoNotOptimize(e->currentStyle()[u"fontWeight"]);
            benchmark::DoNotOptimize(e->currentStyle()[u"marginTop"]);
        }
    }
    state.counters["spans"] = double(spans.size());
}
BENCHMARK(CurrentStyleReads)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
