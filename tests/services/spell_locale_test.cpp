/*
 * Checks LocaleToLcid, which turns locale text into a Windows language identifier, and
 * LcidLanguageName, which names one. Matching ignores letter case, accepts an underscore or a
 * hyphen, trims spaces and uses only the first of several locales. A known language with an
 * unknown country takes that language's first entry, and anything unknown, including empty text,
 * gives 0x0409.
 */
#include "services/spell/LocaleTable.h"

#include <gtest/gtest.h>

using mirevo::LcidLanguageName;
using mirevo::LocaleToLcid;

TEST(LocaleTable, LocaleTextToLanguageIdentifier)
{
    struct Case {
        const char *locale;
        quint16 lcid;
    } cases[] = {
        {"en-US", 0x0409}, {"en-us", 0x0409}, {"EN_US", 0x0409}, {"en-GB", 0x0809}, {"en_gb", 0x0809},
        {"en-AU", 0x0C09}, {"en-IN", 0x0409}, // unknown country: first key of the language
        {"dv", 0x0465},    {"dv-MV", 0x0465}, {"dv_MV", 0x0465}, {"DV", 0x0465},
        {"de", 0x0407},    {"de-AT", 0x0C07}, {"fr-CA", 0x0C0C}, {"pt-BR", 0x0416},
        {"sr", 0x041A},    {"es", 0x040A}, // repeated keys: the first wins
        {"en-US en-GB", 0x0409}, {"en-GB en-US", 0x0809}, {"  dv-MV  ", 0x0465},
        {"xx", 0x0409},    {"xx-YY", 0x0409}, {"", 0x0409},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LocaleToLcid(QString::fromLatin1(c.locale)), c.lcid) << c.locale;
}

TEST(LocaleTable, LanguageNames)
{
    EXPECT_EQ(LcidLanguageName(0x0409), QStringLiteral("English (United States)"));
    EXPECT_EQ(LcidLanguageName(0x0809), QStringLiteral("English (United Kingdom)"));
    EXPECT_EQ(LcidLanguageName(0x0465), QStringLiteral("Divehi (Maldives)"));
    EXPECT_FALSE(LcidLanguageName(0x0800).isEmpty());
    EXPECT_TRUE(LcidLanguageName(0x7777).isEmpty());
}
