/*
 * Tests TNHunspell, which loads either a Hunspell affix-and-word file pair or a hyphenation
 * pattern file. It converts words between QString and the dictionary's charset and answers spell,
 * suggest, add, remove and hyphenation calls. ThaanaPair writes the fixture Thaana pair into a
 * scratch folder; the English test uses the system en_US files and is skipped when they are
 * absent. An unloaded instance, or one whose load failed, answers false or leaves its outputs as
 * they were, and LastError gives the reason for a failed load.
 */
#include "SpellFixtures.h"
#include "common/TestSupport.h"
#include "services/spell/LocaleTable.h"
#include "services/spell/TNHunspell.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using mirevo::TNHunspell;
using namespace mirevo::test;

namespace {
const QString EnglishAff = QStringLiteral("/usr/share/hunspell/en_US.aff");

// The scratch folder member comes first, so both paths are built inside an existing folder; the
// constructor then writes the fixture files there.
struct ThaanaPair {
    ScratchDir dir;
    QString aff = dir.file("dv_MV.aff");
    QString dic = dir.file("dv_MV.dic");
    ThaanaPair()
    {
        writeFile(aff, ThaanaAff);
        writeFile(dic, ThaanaDic);
    }
};
} // namespace

TEST(NHunspell, NothingLoadedAnswersNo)
{
    TNHunspell h;
    EXPECT_FALSE(h.Loaded());
    // With nothing loaded, the language falls back to LcidSystemDefault and that identifier's
    // name.
    EXPECT_EQ(h.Lcid(), mirevo::LcidSystemDefault);
    EXPECT_EQ(h.LanguageName(), mirevo::LcidLanguageName(mirevo::LcidSystemDefault));
    EXPECT_FALSE(h.Spell(QStringLiteral("hello")));
    EXPECT_FALSE(h.Add(QStringLiteral("hello")));
    EXPECT_FALSE(h.AddWithAffix(QStringLiteral("hello"), QStringLiteral("cat")));
    EXPECT_FALSE(h.Remove(QStringLiteral("hello")));
    QStringList list{QStringLiteral("kept")};
    // Suggest appends to the caller's list; with nothing loaded, the list keeps its contents.
    h.Suggest(QStringLiteral("helo"), list);
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(h.HyphenationPoints(QStringLiteral("ދިވެހި")).isEmpty());
    // Hyphenate returns the word unchanged when it finds no break points.
    EXPECT_EQ(h.Hyphenate(QStringLiteral("ދިވެހި")), QStringLiteral("ދިވެހި"));

    ScratchDir dir;
    // A package name and a plain .dic name both fail for missing files, and a failed load leaves
    // FileName empty.
    EXPECT_FALSE(h.LoadDictionary(dir.file("missing.oxt")));
    EXPECT_FALSE(h.LoadDictionary(dir.file("missing.dic")));
    EXPECT_FALSE(h.LastError().isEmpty());
    EXPECT_TRUE(h.FileName().isEmpty());
}

TEST(NHunspell, EnglishCheckSuggestAddRemove)
{
    if (!QFileInfo::exists(EnglishAff))
        GTEST_SKIP() << "hunspell-en-us is not installed";
    TNHunspell h;
    ASSERT_TRUE(h.LoadDictionary(EnglishAff, TNHunspell::Spelling)) << qPrintable(h.LastError());
    EXPECT_TRUE(h.Loaded());
    EXPECT_EQ(h.FileName(), EnglishAff);
    // DisplayName is the file name without its folder or extension.
    EXPECT_EQ(h.DisplayName(), QStringLiteral("en_US"));
    EXPECT_EQ(h.Contents(), TNHunspell::DictKinds(TNHunspell::Spelling));
    // DictionarySize is the byte size of the .dic file, not of the .aff that was passed in.
    EXPECT_EQ(h.DictionarySize(), quint32(QFileInfo(QStringLiteral("/usr/share/hunspell/en_US.dic")).size()));
    EXPECT_EQ(h.Lcid(), mirevo::LcidSystemDefault);

    for (const char *w : {"hello", "Hello", "dictionaries", "writer's", "realized"})
        EXPECT_TRUE(h.Spell(QString::fromUtf8(w))) << w;
    // Thaana words are not in the English word list, so they are reported as misspelled.
    for (const char *w : {"helo", "dictionarys", "Mirevo", "ދިވެހި"})
        EXPECT_FALSE(h.Spell(QString::fromUtf8(w))) << w;

    QStringList list{QStringLiteral("first")};
    h.Suggest(QStringLiteral("helo"), list);
    EXPECT_EQ(list.first(), QStringLiteral("first")); // appended, not cleared
    EXPECT_TRUE(list.contains(QStringLiteral("hello")));

    EXPECT_TRUE(h.Add(QStringLiteral("Mirevo")));
    EXPECT_TRUE(h.Spell(QStringLiteral("Mirevo")));
    // An empty word is refused.
    EXPECT_FALSE(h.Add(QString()));

    // The new word takes the plural and possessive of "cat".
    EXPECT_FALSE(h.Spell(QStringLiteral("blorfs")));
    EXPECT_TRUE(h.AddWithAffix(QStringLiteral("blorf"), QStringLiteral("cat")));
    EXPECT_TRUE(h.Spell(QStringLiteral("blorfs")));
    // AddWithAffix fails when the model word is itself unknown.
    EXPECT_FALSE(h.AddWithAffix(QStringLiteral("snarf"), QStringLiteral("notawordatall")));

    EXPECT_TRUE(h.Remove(QStringLiteral("Mirevo")));
    EXPECT_FALSE(h.Spell(QStringLiteral("Mirevo")));
    EXPECT_TRUE(h.Remove(QStringLiteral("hello")));
    EXPECT_FALSE(h.Spell(QStringLiteral("hello")));

    // After Close, the instance answers checks as if nothing had been loaded.
    h.Close();
    EXPECT_FALSE(h.Loaded());
    EXPECT_FALSE(h.Spell(QStringLiteral("dictionaries")));
    EXPECT_EQ(h.DisplayName(), QStringLiteral("en_US")); // metadata stays
}

TEST(NHunspell, ThaanaPairCheckSuggestAdd)
{
    ThaanaPair pair;
    TNHunspell h;
    // The pair is found from the .dic name or the name without extension too.
    for (const QString &name : {pair.aff, pair.dic, pair.dir.file("dv_MV")}) {
        ASSERT_TRUE(h.LoadDictionary(name)) << qPrintable(name);
        EXPECT_EQ(h.Contents(), TNHunspell::DictKinds(TNHunspell::Spelling));
        // FileName is the name exactly as given, whichever of the three forms was used.
        EXPECT_EQ(h.FileName(), name);
    }
    EXPECT_EQ(h.DisplayName(), QStringLiteral("dv_MV"));
    // SpellEncoding reports the charset that the affix file names.
    EXPECT_EQ(h.SpellEncoding(), QByteArray("UTF-8"));

    EXPECT_TRUE(h.Spell(QStringLiteral("ފޮތް")));
    EXPECT_TRUE(h.Spell(QStringLiteral("ފޮތްތައް"))); // plural through the affix rule
    EXPECT_TRUE(h.Spell(QStringLiteral("ދިވެހި")));
    EXPECT_FALSE(h.Spell(QStringLiteral("ދިވެހިތައް"))); // no flag, no plural
    EXPECT_FALSE(h.Spell(QStringLiteral("ފޮތ"))); // sukun missing

    QStringList list;
    // Suggestions restore the missing sukun here, and the missing vowel sign in the next word.
    h.Suggest(QStringLiteral("ފޮތ"), list);
    EXPECT_TRUE(list.contains(QStringLiteral("ފޮތް"))) << qPrintable(list.join(','));
    list.clear();
    h.Suggest(QStringLiteral("ދިވހި"), list);
    EXPECT_TRUE(list.contains(QStringLiteral("ދިވެހި"))) << qPrintable(list.join(','));

    EXPECT_TRUE(h.Add(QStringLiteral("މިރެވޯ")));
    EXPECT_TRUE(h.Spell(QStringLiteral("މިރެވޯ")));
    // ގެ takes the plural suffix of ރަށް, so ގެތައް is then accepted.
    EXPECT_TRUE(h.AddWithAffix(QStringLiteral("ގެ"), QStringLiteral("ރަށް")));
    EXPECT_TRUE(h.Spell(QStringLiteral("ގެތައް")));
    EXPECT_TRUE(h.Remove(QStringLiteral("މިރެވޯ")));
    EXPECT_FALSE(h.Spell(QStringLiteral("މިރެވޯ")));

    // Characters beyond the basic plane survive the trip to UTF-8 and back.
    const QString astral = QStringLiteral("ފޮ\U0001D538ތް");
    EXPECT_TRUE(h.Add(astral));
    EXPECT_TRUE(h.Spell(astral));
    list.clear();
    h.Suggest(QStringLiteral("ފޮ\U0001D538ތ"), list);
    EXPECT_TRUE(list.contains(astral)) << qPrintable(list.join(','));
    // A lone high surrogate cannot be encoded as UTF-8, so the word is rejected.
    EXPECT_FALSE(h.Spell(QString(QChar(0xD835)) + QStringLiteral("ފޮތް"))); // a lone surrogate
}

// Dictionaries in 8-bit charsets: words are converted both ways, and a word
// the charset cannot hold is simply not correct.
TEST(NHunspell, EightBitCharsets)
{
    // Each case writes an affix file with a SET line for the charset and a TRY line in that
    // charset, and a word file whose first line is the word count.
    struct Case {
        const char *charset;
        QByteArray affTry; // in the charset
        QByteArray words;  // in the charset, one per line
        QString good, bad, fixed, added;
    } cases[] = {
        {"ISO8859-1", "\xE9\xEF\xE8", "caf\xE9\nna\xEFve\n", QStringLiteral("café"), QStringLiteral("cafè"),
         QStringLiteral("café"), QStringLiteral("crème")},
        {"ISO8859-15", "\xBD\xE9", "\xBDuvre\n", QStringLiteral("œuvre"), QStringLiteral("euvre"),
         QStringLiteral("œuvre"), QStringLiteral("cœur")},
        {"KOI8-R", "\xC9\xC5", "\xD0\xD2\xC9\xD7\xC5\xD4\n\xCD\xC9\xD2\n", QStringLiteral("привет"),
         QStringLiteral("превет"), QStringLiteral("привет"), QStringLiteral("мирный")},
        {"microsoft-cp1251", "\xE8\xE5", "\xEF\xF0\xE8\xE2\xE5\xF2\n\xEC\xE8\xF0\n", QStringLiteral("привет"),
         QStringLiteral("превет"), QStringLiteral("привет"), QStringLiteral("мирный")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.charset);
        ScratchDir dir;
        // The count is the number of newline-terminated words, which becomes the .dic header line.
        const int count = int(c.words.count('\n'));
        ASSERT_TRUE(writeFile(dir.file("x.aff"), "SET " + QByteArray(c.charset) + "\nTRY " + c.affTry + "\n"));
        ASSERT_TRUE(writeFile(dir.file("x.dic"), QByteArray::number(count) + "\n" + c.words));
        TNHunspell h;
        ASSERT_TRUE(h.LoadDictionary(dir.file("x.dic"))) << qPrintable(h.LastError());
        EXPECT_EQ(h.SpellEncoding(), QByteArray(c.charset));
        EXPECT_TRUE(h.Spell(c.good));
        EXPECT_FALSE(h.Spell(c.bad));
        QStringList list;
        // Hunspell draws on the TRY letters for suggestions, so those bytes must be read in the
        // same charset as the words.
        h.Suggest(c.bad, list);
        EXPECT_TRUE(list.contains(c.fixed)) << qPrintable(list.join(','));
        EXPECT_TRUE(h.Add(c.added));
        EXPECT_TRUE(h.Spell(c.added));
        // Thaana has no place in these charsets.
        EXPECT_FALSE(h.Spell(QStringLiteral("ދިވެހި")));
        // A word the charset cannot hold is refused by Add and gets no suggestions.
        EXPECT_FALSE(h.Add(QStringLiteral("ދިވެހި")));
        list.clear();
        h.Suggest(QStringLiteral("ދިވެހި"), list);
        EXPECT_TRUE(list.isEmpty());
    }
}

TEST(NHunspell, RefusesBrokenFilesBeforeTheEngineSeesThem)
{
    // Every pair here must be refused by the wrapper's own checks, leaving the engine handle null:
    // empty files, a missing or zero word count, NUL bytes, an unknown SET charset, and the two
    // files swapped. The explicit lengths, 13 and 8, keep the bytes after the NUL that a C-string
    // constructor would cut off.
    struct Case {
        const char *what;
        QByteArray aff, dic;
    } cases[] = {
        {"empty affix file", "", ThaanaDic},
        {"empty dictionary", ThaanaAff, ""},
        {"no word count", ThaanaAff, "ފޮތް\nރަށް\n"},
        {"zero word count", ThaanaAff, "0\nfoo\n"},
        {"binary affix file", QByteArray("SET UTF-8\n\0\x01\x02", 13), ThaanaDic},
        {"binary dictionary", ThaanaAff, QByteArray("2\nab\0cd\n", 8)},
        {"unknown charset", "SET NO-SUCH-CHARSET\n", "1\nfoo\n"},
        {"files swapped", ThaanaDic, ThaanaAff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(dir.file("x.aff"), c.aff);
        writeFile(dir.file("x.dic"), c.dic);
        TNHunspell h;
        EXPECT_FALSE(h.LoadDictionary(dir.file("x.dic"), TNHunspell::Spelling));
        EXPECT_FALSE(h.Loaded());
        EXPECT_EQ(h.SpellHandle(), nullptr);
        EXPECT_FALSE(h.LastError().isEmpty());
        EXPECT_FALSE(h.Spell(QStringLiteral("foo")));
    }
    // A dictionary with a byte-order mark is fine.
    ScratchDir dir;
    // A UTF-8 byte-order mark at the start of both files must be skipped and not read as part of
    // the first line.
    writeFile(dir.file("bom.aff"), "\xEF\xBB\xBF" + ThaanaAff);
    writeFile(dir.file("bom.dic"), "\xEF\xBB\xBF" + ThaanaDic);
    TNHunspell h;
    EXPECT_TRUE(h.LoadDictionary(dir.file("bom.dic"))) << qPrintable(h.LastError());
    EXPECT_TRUE(h.Spell(QStringLiteral("ފޮތް")));
}

TEST(NHunspell, HyphenationFile)
{
    ScratchDir dir;
    writeFile(dir.file("hyph_dv_MV.dic"), ThaanaHyph);
    TNHunspell h;
    // With no .aff beside it the .dic is a hyphenation dictionary...
    ASSERT_TRUE(h.LoadDictionary(dir.file("hyph_dv_MV.dic"))) << qPrintable(h.LastError());
    EXPECT_EQ(h.Contents(), TNHunspell::DictKinds(TNHunspell::Hyphenation));
    EXPECT_FALSE(h.Spell(QStringLiteral("ދިވެހި")));
    // Break points count QChar units. ދިވެހި is three pairs of two, so the breaks fall after
    // positions 2 and 4.
    EXPECT_EQ(h.HyphenationPoints(QStringLiteral("ދިވެހި")), QList<int>({2, 4}));
    EXPECT_EQ(h.Hyphenate(QStringLiteral("ދިވެހި")), QStringLiteral("ދި=ވެ=ހި"));
    // A second argument replaces the default '=' separator, here with a soft hyphen.
    EXPECT_EQ(h.Hyphenate(QStringLiteral("ދިވެހި"), QStringLiteral("\u00AD")), QStringLiteral("ދި\u00ADވެ\u00ADހި"));
    // ...the right margin keeps two letters, so no break before a last vowel sign.
    EXPECT_EQ(h.Hyphenate(QStringLiteral("ދިވެ")), QStringLiteral("ދި=ވެ"));
    // A two-letter word and a Latin word get no break points.
    EXPECT_EQ(h.Hyphenate(QStringLiteral("ދި")), QStringLiteral("ދި"));
    EXPECT_EQ(h.Hyphenate(QStringLiteral("hello")), QStringLiteral("hello"));

    // ...but not when only spelling is wanted.
    EXPECT_FALSE(h.LoadDictionary(dir.file("hyph_dv_MV.dic"), TNHunspell::Spelling));
    // A spelling .dic without its .aff is not taken for hyphenation patterns.
    writeFile(dir.file("lonely.dic"), ThaanaDic);
    EXPECT_FALSE(h.LoadDictionary(dir.file("lonely.dic")));
    // The failed load leaves no kinds loaded, so the hyphenation content from the earlier load is
    // gone.
    EXPECT_EQ(h.Contents(), TNHunspell::DictKinds());
}
