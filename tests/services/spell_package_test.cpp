/*
 * Exercises how TNHunspell handles zipped dictionary packages. Each test builds archives with the
 * fixture helpers, writes them into a scratch directory, and checks both what ReadPackageInfo
 * reports and what LoadDictionary actually opens. ReadPackageInfo fills the metadata and Contents
 * but leaves both handles null, while LoadDictionary also opens the spelling and hyphenation
 * parts. A later load replaces everything an earlier load set. Table-driven cases cover incomplete
 * or damaged packages, the choice of display name and locales, and reading packages on a worker
 * thread while another instance spells on the main thread.
 */
#include "SpellFixtures.h"
#include "common/TestSupport.h"
#include "services/spell/TNHunspell.h"
#include "services/spell/UserWordList.h"

#include <QFile>

#include <thread>

#include <gtest/gtest.h>

using mirevo::TNHunspell;
using namespace mirevo::test;

namespace {
// Flag sets compared against Contents(). None is the default-constructed empty set, which is
// expected when a package offers no usable part.
const TNHunspell::DictKinds Both(TNHunspell::Spelling | TNHunspell::Hyphenation);
const TNHunspell::DictKinds SpellOnly(TNHunspell::Spelling);
const TNHunspell::DictKinds HyphOnly(TNHunspell::Hyphenation);
const TNHunspell::DictKinds None;
} // namespace

TEST(DictionaryPackage, LoadsAThaanaPackage)
{
    ScratchDir dir;
    const QString oxt = dir.file("dv_MV.OXT");
    // The upper-case extension is deliberate: the load below must still recognise the archive as a
    // package.
    ASSERT_TRUE(thaanaPackage().write(oxt));

    TNHunspell h;
    // LastError is streamed into the failure message, so a failed load shows the reader's own
    // reason.
    ASSERT_TRUE(h.LoadDictionary(oxt)) << qPrintable(h.LastError());
    EXPECT_TRUE(h.Loaded());
    EXPECT_EQ(h.FileName(), oxt);
    EXPECT_EQ(h.Contents(), Both);
    EXPECT_NE(h.SpellHandle(), nullptr);
    EXPECT_NE(h.HyphenHandle(), nullptr);
    EXPECT_EQ(h.Identifier(), QStringLiteral("org.example.dictionary.dv"));
    EXPECT_EQ(h.Version(), QStringLiteral("1.2"));
    EXPECT_EQ(h.DisplayName(), QStringLiteral("ދިވެހި"));
    EXPECT_EQ(h.Publisher(), QStringLiteral("Tarvol Test Press"));
    EXPECT_EQ(h.Locales(), QStringLiteral("dv-MV"));
    EXPECT_EQ(h.Lcid(), 0x0465);
    EXPECT_EQ(h.LanguageName(), QStringLiteral("Divehi (Maldives)"));
    // DictionarySize must equal the size of the .dic fixture data that was packed into the
    // archive.
    EXPECT_EQ(h.DictionarySize(), quint32(ThaanaDic.size()));

    EXPECT_TRUE(h.Spell(QStringLiteral("ރަށްތައް")));
    EXPECT_FALSE(h.Spell(QStringLiteral("ރަށ")));
    QStringList list;
    // Suggest fills a list owned by the caller. It starts empty here, so checking that the
    // expected word is present is enough.
    h.Suggest(QStringLiteral("ރަށ"), list);
    EXPECT_TRUE(list.contains(QStringLiteral("ރަށް")));
    // The hyphenation part marks each break with '=', giving three syllables for this word.
    EXPECT_EQ(h.Hyphenate(QStringLiteral("ދިވެހި")), QStringLiteral("ދި=ވެ=ހި"));

    // Asking for one part loads only that part.
    ASSERT_TRUE(h.LoadDictionary(oxt, TNHunspell::Spelling));
    EXPECT_EQ(h.Contents(), SpellOnly);
    EXPECT_EQ(h.HyphenHandle(), nullptr);
    // Reloading with only Hyphenation drops the spelling part from the earlier load. After that,
    // even a correct word fails Spell, and DictionarySize falls to 0.
    ASSERT_TRUE(h.LoadDictionary(oxt, TNHunspell::Hyphenation));
    EXPECT_EQ(h.Contents(), HyphOnly);
    EXPECT_FALSE(h.Spell(QStringLiteral("ރަށް")));
    EXPECT_EQ(h.DictionarySize(), 0u);

    // A plain pair loaded afterwards keeps nothing of the package's metadata.
    writeFile(dir.file("p.aff"), ThaanaAff);
    writeFile(dir.file("p.dic"), ThaanaDic);
    // The pair is loaded through its .aff path, and the shared base name "p" becomes the display
    // name.
    ASSERT_TRUE(h.LoadDictionary(dir.file("p.aff")));
    EXPECT_EQ(h.DisplayName(), QStringLiteral("p"));
    EXPECT_TRUE(h.Identifier().isEmpty());
    EXPECT_TRUE(h.Publisher().isEmpty());
    EXPECT_TRUE(h.Locales().isEmpty());
    // With no locales the identifier falls back to this fixed value instead of keeping the
    // package's 0x0465.
    EXPECT_EQ(h.Lcid(), 0x0800);
}

TEST(DictionaryPackage, ReadsMetadataWithoutLoading)
{
    ScratchDir dir;
    const QString oxt = dir.file("dv.oxt");
    ASSERT_TRUE(thaanaPackage().write(oxt));
    TNHunspell h;
    // Reading only the metadata opens nothing: Loaded stays false, both handles stay null and
    // Spell fails. FileName and Contents are still filled in.
    ASSERT_TRUE(h.ReadPackageInfo(oxt));
    EXPECT_FALSE(h.Loaded());
    EXPECT_EQ(h.FileName(), oxt);
    EXPECT_EQ(h.Contents(), Both);
    EXPECT_EQ(h.SpellHandle(), nullptr);
    EXPECT_EQ(h.HyphenHandle(), nullptr);
    EXPECT_EQ(h.DisplayName(), QStringLiteral("ދިވެހި"));
    EXPECT_EQ(h.Locales(), QStringLiteral("dv-MV"));
    EXPECT_EQ(h.Lcid(), 0x0465);
    EXPECT_FALSE(h.Spell(QStringLiteral("ރަށް")));
}

// Which packages are offered as spelling dictionaries, and what they load.
TEST(DictionaryPackage, IncompletePackages)
{
    const QByteArray desc = descriptionXml(DvNames);
    // pkg always includes description.xml, and every other entry is optional. A null xcu omits
    // dictionaries.xcu entirely, and the flags drop the .aff, the .dic or the hyphenation file.
    // The .aff is Stored so that its bytes appear verbatim in the archive and can be edited in
    // place.
    auto pkg = [&](const QByteArray &xcu, bool withAff = true, bool withDic = true, bool withHyph = true) {
        ZipTestWriter w;
        w.add("description.xml", desc);
        if (!xcu.isNull())
            w.add("dictionaries.xcu", xcu);
        if (withAff)
            w.add("dv_MV.aff", ThaanaAff, ZipTestWriter::Stored);
        if (withDic)
            w.add("dv_MV.dic", ThaanaDic);
        if (withHyph)
            w.add("hyph/hyph_dv_MV.dic", ThaanaHyph);
        return w;
    };
    QByteArray corruptAff = pkg(dictionariesXcu(SpellNodeDv + HyphNodeDv)).bytes();
    // The archive still opens after this edit, and only reading dv_MV.aff fails. ReadPackageInfo
    // therefore still offers the package, while loading the spelling part breaks.
    corruptAff[corruptAff.indexOf("TRY") + 1] = 'X'; // stored entry: CRC mismatch
    // The DICT_SPELL properties sit in a group rather than a dictionary node, so the reader must
    // ignore them.
    const QByteArray notANode = dictionariesXcu(
        "<group oor:name=\"G\"><prop oor:name=\"Format\"><value>DICT_SPELL</value></prop>"
        "<prop oor:name=\"Locations\"><value>%origin%/dv_MV.aff %origin%/dv_MV.dic</value></prop></group>");

    // Each row records both phases on one instance, so a gap between them shows up. For example,
    // the damaged .aff is offered with Both yet loads only hyphenation, and "only hyphenation" is
    // not offered as a spelling dictionary but still loads its one part.
    struct Case {
        const char *what;
        QByteArray oxt;
        bool offered;                // ReadPackageInfo
        TNHunspell::DictKinds info;  // its Contents
        bool loads;                  // LoadDictionary with both parts
        TNHunspell::DictKinds loaded;
    } cases[] = {
        {"complete", pkg(dictionariesXcu(SpellNodeDv + HyphNodeDv)).bytes(), true, Both, true, Both},
        {"only hyphenation", pkg(dictionariesXcu(HyphNodeDv), false, false).bytes(), false, HyphOnly, true, HyphOnly},
        {"spelling .dic without .aff in the archive", pkg(dictionariesXcu(SpellNodeDv), false).bytes(), false, None,
         false, None},
        {"spelling .dic without .aff, with hyphenation", pkg(dictionariesXcu(SpellNodeDv + HyphNodeDv), false).bytes(),
         false, HyphOnly, true, HyphOnly},
        {"locations without a blank",
         pkg(dictionariesXcu(dictNode("S", "DICT_SPELL", "%origin%/dv_MV.dic", "dv"))).bytes(), false, None, false,
         None},
        {"locations padded with whitespace",
         pkg(dictionariesXcu(dictNode("S", "DICT_SPELL", "\n   %origin%/dv_MV.aff\n   %origin%/dv_MV.dic\n  ", "dv")))
             .bytes(),
         true, SpellOnly, true, SpellOnly},
        {"format in lower case", pkg(dictionariesXcu(dictNode("S", "dict_spell", "%origin%/dv_MV.aff %origin%/dv_MV.dic", "dv"))).bytes(),
         true, SpellOnly, true, SpellOnly},
        {"thesaurus only", pkg(dictionariesXcu(dictNode("T", "DICT_THES", "%origin%/dv_MV.aff %origin%/dv_MV.dic", "dv"))).bytes(),
         false, None, false, None},
        {"no dictionaries.xcu", pkg(QByteArray()).bytes(), false, None, false, None},
        {"value not under a node", pkg(notANode).bytes(), false, None, false, None},
        {"damaged .aff entry", corruptAff, true, Both, true, HyphOnly},
        {"not a zip", "PK but not an archive", false, None, false, None},
    };
    // A fresh ScratchDir and TNHunspell are created for every row, so no state carries over from
    // one case to the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const QString path = dir.file("p.oxt");
        ASSERT_TRUE(writeFile(path, c.oxt));
        TNHunspell h;
        EXPECT_EQ(h.ReadPackageInfo(path), c.offered);
        EXPECT_EQ(h.Contents(), c.info);
        EXPECT_EQ(h.LoadDictionary(path), c.loads);
        EXPECT_EQ(h.Contents(), c.loaded);
        EXPECT_EQ(h.Loaded(), c.loads);
        // With no spelling part, Spell returns false and Suggest leaves the caller's list
        // untouched, as the preset "x" shows.
        if (!c.loaded.testFlag(TNHunspell::Spelling)) {
            EXPECT_FALSE(h.Spell(QStringLiteral("ފޮތް")));
            QStringList list{QStringLiteral("x")};
            h.Suggest(QStringLiteral("ފޮތ"), list);
            EXPECT_EQ(list, QStringList{QStringLiteral("x")});
        } else {
            EXPECT_TRUE(h.Spell(QStringLiteral("ފޮތް")));
        }
        // LastError must be set whenever the load fails, or loads less than ReadPackageInfo
        // promised.
        if (c.loaded != c.info || !c.loads) {
            EXPECT_FALSE(h.LastError().isEmpty());
        }
    }

    // The reader's message travels back to the caller, which shows it.
    ScratchDir dir;
    writeFile(dir.file("bad.oxt"), corruptAff);
    TNHunspell h;
    // The boolean result is ignored here; the message alone must name both the failed check and
    // the archive entry.
    h.LoadDictionary(dir.file("bad.oxt"));
    EXPECT_TRUE(h.LastError().contains(QStringLiteral("CRC"))) << qPrintable(h.LastError());
    EXPECT_TRUE(h.LastError().contains(QStringLiteral("dv_MV.aff"))) << qPrintable(h.LastError());
}

// Names come from description.xml. A non-English name wins over an English one in either order,
// the last of several non-English names is taken, and English is used only when it is the sole
// name. Entities are decoded once, so "&amp;amp;" becomes "&amp;".
TEST(DictionaryPackage, DisplayNamePrefersTheLastNonEnglishName)
{
    struct Case {
        const char *what;
        QByteArray names;
        const char *expected;
    } cases[] = {
        {"English then Dhivehi", "<name lang=\"en\">Dhivehi</name><name lang=\"dv\">ދިވެހި</name>", "ދިވެހި"},
        {"Dhivehi then English", "<name lang=\"dv\">ދިވެހި</name><name lang=\"en\">Dhivehi</name>", "ދިވެހި"},
        {"English only", "<name lang=\"en\">Dhivehi</name>", "Dhivehi"},
        {"two others", "<name lang=\"en\">E</name><name lang=\"fr\">F</name><name lang=\"dv\">D</name>", "D"},
        {"entities", "<name lang=\"en\">Fish &amp;amp; Chips</name>", "Fish &amp; Chips"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ZipTestWriter w;
        w.add("description.xml", descriptionXml(c.names))
            .add("dictionaries.xcu", dictionariesXcu(SpellNodeDv))
            .add("dv_MV.aff", ThaanaAff)
            .add("dv_MV.dic", ThaanaDic);
        ASSERT_TRUE(w.write(dir.file("p.oxt")));
        TNHunspell h;
        ASSERT_TRUE(h.ReadPackageInfo(dir.file("p.oxt")));
        EXPECT_EQ(h.DisplayName(), QString::fromUtf8(c.expected));
    }
}

// Locales returns the spelling node's text as written, underscore kept, even when a hyphenation
// node follows. For a list, the first tag decides Lcid: "en-US en-GB" gives 0x0409, not the 0x0809
// of "en-GB".
TEST(DictionaryPackage, LocalesOfSpellingAndHyphenation)
{
    struct Case {
        const char *what;
        QByteArray nodes;
        const char *locales;
        quint16 lcid;
    } cases[] = {
        {"English, two countries",
         dictNode("S", "DICT_SPELL", "%origin%/dv_MV.aff %origin%/dv_MV.dic", "en-US en-GB"), "en-US en-GB", 0x0409},
        {"British", dictNode("S", "DICT_SPELL", "%origin%/dv_MV.aff %origin%/dv_MV.dic", "en-GB"), "en-GB", 0x0809},
        {"underscore", dictNode("S", "DICT_SPELL", "%origin%/dv_MV.aff %origin%/dv_MV.dic", "dv_MV"), "dv_MV", 0x0465},
        // The last "locales" of either kind decides the identifier.
        {"hyphenation after spelling",
         dictNode("S", "DICT_SPELL", "%origin%/dv_MV.aff %origin%/dv_MV.dic", "en-GB")
             + dictNode("H", "DICT_HYPH", "%origin%/hyph/hyph_dv_MV.dic", "dv"),
         "en-GB", 0x0465},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ZipTestWriter w;
        // No description.xml is added, which is what the checks on the empty display name and
        // version rely on.
        w.add("dictionaries.xcu", dictionariesXcu(c.nodes))
            .add("dv_MV.aff", ThaanaAff)
            .add("dv_MV.dic", ThaanaDic)
            .add("hyph/hyph_dv_MV.dic", ThaanaHyph);
        ASSERT_TRUE(w.write(dir.file("p.oxt")));
        TNHunspell h;
        ASSERT_TRUE(h.ReadPackageInfo(dir.file("p.oxt")));
        EXPECT_EQ(h.Locales(), QString::fromLatin1(c.locales));
        EXPECT_EQ(h.Lcid(), c.lcid);
        // No description.xml: no display name, version or identifier.
        EXPECT_TRUE(h.DisplayName().isEmpty());
        EXPECT_TRUE(h.Version().isEmpty());
    }
}

// The dictionaries the build ships in the shared data folder.
TEST(DictionaryPackage, ShippedDictionaries)
{
    // The folder depends on shareDir(). The test is skipped rather than failed when the build
    // produced no English package.
    const QString folder = shareDir() + QStringLiteral("dictionaries/");
    if (!QFile::exists(folder + QStringLiteral("en_US.oxt")))
        GTEST_SKIP() << "no English package was built (hunspell-en-us missing)";
    TNHunspell h;
    ASSERT_TRUE(h.ReadPackageInfo(folder + QStringLiteral("en_US.oxt"))) << qPrintable(h.LastError());
    EXPECT_EQ(h.Locales(), QStringLiteral("en-US"));
    EXPECT_EQ(h.Lcid(), 0x0409);
    EXPECT_EQ(h.LanguageName(), QStringLiteral("English (United States)"));
    EXPECT_EQ(h.DisplayName(), QStringLiteral("English (United States)"));
    ASSERT_TRUE(h.LoadDictionary(folder + QStringLiteral("en_US.oxt"))) << qPrintable(h.LastError());
    EXPECT_TRUE(h.Spell(QStringLiteral("dictionary")));
    EXPECT_FALSE(h.Spell(QStringLiteral("dictionnary")));
    // The user word list shipped beside the packages must hold no words.
    EXPECT_TRUE(mirevo::UserWordList::ReadWords(folder + QStringLiteral("user.tmd")).isEmpty());
}

// Detection reads packages on a worker thread: damaged ones must come back as
// errors (a message box there would abort), good ones as usual, in parallel
// with a dictionary in use on this thread.
TEST(DictionaryPackage, ReadsPackagesOnWorkerThreads)
{
    ScratchDir dir;
    ASSERT_TRUE(thaanaPackage().write(dir.file("good.oxt")));
    // Every entry is Stored, so "DICT_SPELL" appears verbatim inside dictionaries.xcu. Overwriting
    // its first byte leaves the zip readable but breaks that entry's CRC.
    QByteArray damaged = ZipTestWriter()
                             .add("dictionaries.xcu", dictionariesXcu(SpellNodeDv), ZipTestWriter::Stored)
                             .add("dv_MV.aff", ThaanaAff, ZipTestWriter::Stored)
                             .add("dv_MV.dic", ThaanaDic, ZipTestWriter::Stored)
                             .bytes();
    damaged[damaged.indexOf("DICT_SPELL")] = 'X';
    ASSERT_TRUE(writeFile(dir.file("bad.oxt"), damaged));

    TNHunspell here;
    ASSERT_TRUE(here.LoadDictionary(dir.file("good.oxt")));
    // bad starts true and good starts false, so the checks after join pass only if the worker
    // actually ran and wrote both flags.
    bool good = false, bad = true, loaded = false;
    QString badError;
    std::thread worker([&] {
        TNHunspell scratch;
        // One instance alternates between the good and the bad package twenty times, so a failed
        // read must not spoil the next good read. badError keeps the message from the last bad
        // round.
        for (int i = 0; i < 20; ++i) {
            good = scratch.ReadPackageInfo(dir.file("good.oxt"));
            bad = scratch.ReadPackageInfo(dir.file("bad.oxt"));
            badError = scratch.LastError();
        }
        // After the reads, the same scratch instance must still load a package and spell with it.
        loaded = scratch.LoadDictionary(dir.file("good.oxt")) && scratch.Spell(QStringLiteral("ފޮތް"));
    });
    // These Spell calls on the already loaded instance overlap with the worker's package reads.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(here.Spell(QStringLiteral("ފޮތްތައް")));
    // The captured flags are read only after join, which orders the worker's writes before these
    // checks.
    worker.join();
    EXPECT_TRUE(good);
    EXPECT_FALSE(bad);
    EXPECT_TRUE(badError.contains(QStringLiteral("CRC"))) << qPrintable(badError);
    EXPECT_TRUE(loaded);
}
