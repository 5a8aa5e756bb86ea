#include "ocr/thaana/ThaanaSoundex.h"

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

struct SoundCase
{
    const char16_t *word;
    const char *code;
};

} // namespace

TEST(ThaanaSoundex, CodesEveryRowOfTheTable)
{
    // One letter of each row of the table, alone.
    const SoundCase cases[] = {
        {u"\u0780", "200000"}, {u"\u0799", "200000"}, {u"\u079A", "200000"}, {u"\u0781", "300000"},
        {u"\u0790", "300000"}, {u"\u079D", "300000"}, {u"\u079E", "300000"}, {u"\u0782", "900000"},
        {u"\u0783", "R00000"}, {u"\u0784", "B00000"}, {u"\u0785", "400000"}, {u"\u078D", "400000"},
        {u"\u079F", "400000"}, {u"\u07A1", "400000"}, {u"\u0786", "K00000"}, {u"\u0787", "500000"},
        {u"\u07A2", "500000"}, {u"\u0788", "V00000"}, {u"\u07A5", "V00000"}, {u"\u0789", "M00000"},
        {u"\u078A", "F00000"}, {u"\u078B", "D00000"}, {u"\u079B", "D00000"}, {u"\u078C", "700000"},
        {u"\u0793", "700000"}, {u"\u07A0", "700000"}, {u"\u078E", "600000"}, {u"\u07A3", "600000"},
        {u"\u07A4", "600000"}, {u"\u078F", "N00000"}, {u"\u07B1", "N00000"}, {u"\u0791", "Q00000"},
        {u"\u0792", "Z00000"}, {u"\u079C", "Z00000"}, {u"\u0794", "Y00000"}, {u"\u0795", "P00000"},
        {u"\u0796", "J00000"}, {u"\u0797", "C00000"}, {u"\u0798", "T00000"}, {u"\u07A6", "100000"},
        {u"\u07A7", "100000"}, {u"\u07A8", "800000"}, {u"\u07A9", "800000"}, {u"\u07AA", "!00000"},
        {u"\u07AB", "!00000"}, {u"\u07AC", "<00000"}, {u"\u07AD", "<00000"}, {u"\u07AE", ">00000"},
        {u"\u07AF", ">00000"},
    };
    for (const SoundCase &c : cases)
        EXPECT_EQ(ThaanaSoundex(QString::fromUtf16(c.word)), QLatin1String(c.code))
            << "U+" << QString::number(c.word[0], 16).toStdString();
}

TEST(ThaanaSoundex, WordRules)
{
    const SoundCase cases[] = {
        // NOONU closed by SUKUN: the sukun turns NOONU's code into 0.
        {u"\u0782\u07B0", "000000"},
        // NOONU with a vowel sign: its 9 goes.
        {u"\u0782\u07A6", "100000"},
        // Inside a word NOONU before a letter leaves no 9 either.
        {u"\u0784\u07A6\u0782\u0791\u07AA", "B1Q!00"},
        // MAS: SEENU closed by SUKUN.
        {u"\u0789\u07A6\u0790\u07B0", "M10000"},
        // A doubled letter is coded once.
        {u"\u0784\u0784", "B00000"},
        {u"\u0784\u07A6\u0784\u07A6", "B1B100"},
        // SUKUN first: a code of one 0.
        {u"\u07B0", "000000"},
        // Characters outside U+0780-U+07B1 add nothing.
        {u"a\u0784 1.\u060C", "B00000"},
        {u"", "000000"},
        {u"2011", "000000"},
        // Longer codes are cut to five characters: DHIVEHIRAAJJE.
        {u"\u078B\u07A8\u0788\u07AC\u0780\u07A8\u0783\u07A7\u0787\u07B0\u0796\u07AC", "D8V<20"},
    };
    for (const SoundCase &c : cases)
        EXPECT_EQ(ThaanaSoundex(QString::fromUtf16(c.word)), QLatin1String(c.code))
            << QString::fromUtf16(c.word).toStdString();
}

TEST(ThaanaSoundex, PadRight)
{
    EXPECT_EQ(PadRight(QStringLiteral("B1"), u'0', 6), QStringLiteral("B10000"));
    EXPECT_EQ(PadRight(QStringLiteral("abcdefg"), u'0', 6), QStringLiteral("abcdefg"));
    EXPECT_EQ(PadRight(QString(), u'x', 3), QStringLiteral("xxx"));
}
