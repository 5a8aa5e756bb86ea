/*
 * Builds the long benchmark document once per process as one HTML string. A seeded generator makes
 * the text the same on every run, so timings can be compared. A style block of 600 generated class
 * rules comes first. Paragraphs of words drawn from the two word lists follow until at least
 * 100,000 words are counted. Every 40th paragraph is preceded by a heading and every 25th by a 5x4
 * table, and some words sit in spans that use the generated rules.
 */
#include "common/BenchDocument.h"

#include <QStringList>

#include <random>

namespace mirevo::bench {

const QString &bigDocument()
{
    // The lambda runs only on the first call, and C++ makes that static initialisation
    // thread-safe; later calls return the same string without building it again.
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
        // Four million characters are reserved up front, so the many appends don't keep growing
        // and copying the buffer.
        out.reserve(4 * 1024 * 1024);
        out += QStringLiteral("<html><head><style id=qwdefaults>DIV[dir=ltr]>P {margin-top: 0pt; margin-bottom: 6pt}"
                              " DIV[dir=rtl]>P {margin-top: 0pt; margin-bottom: 6pt; text-align: justify}"
                              " H1 {font-size: 20pt} TD {padding: 3px; border: 1px solid #808080}</style>"
                              "<style id=masterlayoutsheet>");
        const int ruleCount = 600;
        // Each rule gets a random colour of six zero-padded hex digits and a size from 10 to 17 pt
        // that cycles with r: rule 9 gets 10 + 9 % 8 = 11 pt.
        for (int r = 0; r < ruleCount; ++r)
            out += QStringLiteral(".QW_R%1 {font-weight: bold; color: #%2; font-size: %3pt}\n")
                       .arg(r)
                       .arg(int(rng() % 0xFFFFFF), 6, 16, QLatin1Char('0'))
                       .arg(10 + r % 8);
        out += QStringLiteral("</style></head><body dir=rtl><div dir=rtl>");
        int words = 0;
        int paragraph = 0;
        // The count is checked only before each paragraph, so the total can overshoot 100,000 by
        // up to one paragraph and one table. Each table cell counts as 2 words, so a table adds
        // 40.
        while (words < 100000) {
            ++paragraph;
            // Paragraph 40, for example, gets a heading from the fifth entry of each list, because
            // 40 % 12 = 4.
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
            // Each paragraph has 30 to 49 words.
            const int n = 30 + int(rng() % 20);
            for (int w = 0; w < n; ++w) {
                const bool th = rng() % 3 != 0;
                const QString word = th ? thaana[size_t(rng() % thaana.size())] : english[size_t(rng() % english.size())];
                // About one word in 12 is wrapped in a span whose class names one of the 600
                // generated rules, picked at random.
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

} // namespace mirevo::bench
