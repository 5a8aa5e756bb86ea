// The summarizer: which sentences a summary keeps, how words are counted,
// and the text a collection is summarized from.

#include "research/summary/SummarizeText.h"

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// Ten sentences that all score; their scores, highest first, are those of
// sentences 5, 3, 7, 0, 6, 9, 1, 2, 8, 4.
const QString Solar = QStringLiteral(
    "The solar wind carries plasma from the sun. Plasma streams outward. Comets show tails. "
    "The solar wind shapes the tails of comets and the solar magnetic field. Auroras glow at the poles. "
    "Solar wind plasma meets the magnetic field of the earth and the solar wind makes auroras. "
    "Scientists measure wind speed. Spacecraft sample the solar wind plasma directly. "
    "Weather changes daily. Magnetic storms follow.");
const QStringList SolarSkip = {QStringLiteral("the"), QStringLiteral("of"), QStringLiteral("and"),
                               QStringLiteral("it"), QStringLiteral("at"), QStringLiteral("from")};

const QString Dhivehi = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
const QString Bas = QString::fromUtf16(u"\u0784\u07A6\u0790\u07B0");
const QString Raajje = QString::fromUtf16(u"\u0783\u07A7\u0787\u07B0\u0796\u07AC");
const QString Kandu = QString::fromUtf16(u"\u0786\u07A6\u0782\u07B0\u0791\u07AA");
const QString Mas = QString::fromUtf16(u"\u0789\u07A6\u0790\u07B0");
const QString Foth = QString::fromUtf16(u"\u078A\u07AE\u078C\u07B0");

QString thaanaText()
{
    return QStringLiteral("%1 %2 %3. %4 %5. %1 %2 %6. %3 %4. %5 %6 %1 %2. %6.")
        .arg(Dhivehi, Bas, Raajje, Kandu, Mas, Foth);
}

} // namespace

TEST(SummarizeText, KeepsTheHighestScoringSentencesInTheirOrder)
{
    struct Case {
        const char *name;
        QString source;
        int percent;
        QStringList skip;
        QString expected;
    };
    const QList<Case> cases = {
        // k = 3 of ten: sentences 3, 5 and 7, not the three lowest (4, 8, 2).
        {"ten at 30 %", Solar, 30, SolarSkip,
         QStringLiteral("The solar wind shapes the tails of comets and the solar magnetic field. "
                        "Solar wind plasma meets the magnetic field of the earth and the solar wind makes auroras. "
                        "Spacecraft sample the solar wind plasma directly.")},
        // 1 % of ten is no sentence: k is at least 1.
        {"ten at 1 %", Solar, 1, SolarSkip,
         QStringLiteral("Solar wind plasma meets the magnetic field of the earth and the solar wind makes auroras.")},
        // Two scored sentences are the summary, line break and case kept.
        {"two sentences", QStringLiteral("Alpha beta\ngamma. Beta gamma delta."), 10, {},
         QStringLiteral("Alpha beta\ngamma. Beta gamma delta.")},
        // Words of the summary list (any case) count for nothing: without
        // "the" skipped, the three sentences of "the" would win.
        {"summary words", QStringLiteral("The cat. The dog and the bird. The the the. Fish swim."), 50,
         {QStringLiteral("THE")}, QStringLiteral("Fish swim.")},
        // "Wind," "(wind)" and "Wind!" are one word; "2024" and "x1" none.
        {"punctuation and digits", QStringLiteral("Wind, rain. Calm sea. (wind) 2024 x1. Dry sand. Wind!"), 30, {},
         QStringLiteral("Wind, rain. (wind) 2024 x1. Wind!.")},
        // Thaana: ties at the threshold are kept.
        {"thaana", thaanaText(), 30, {},
         QStringLiteral("%1 %2 %3. %4 %3 %1 %2.").arg(Dhivehi, Bas, Foth, Mas)},
        // Runs of full stops end one sentence; nothing scores in an empty text.
        {"full stop runs", QStringLiteral("Alpha beta gamma... Beta gamma delta..."), 50, {},
         QStringLiteral("Alpha beta gamma. Beta gamma delta.")},
        {"empty", QString(), 50, {}, QString()},
        {"nothing scores", QStringLiteral("a b c. d e."), 50, {}, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SummarizeText(c.source, c.percent, c.skip), c.expected) << c.name;
}

TEST(SummarySource, EntriesEndInAFullStop)
{
    EXPECT_EQ(SummarySource({QStringLiteral("First one."), QStringLiteral("second one")}),
              QStringLiteral("First one.second one. "));
    EXPECT_EQ(SummarySource({}), QString());
}
