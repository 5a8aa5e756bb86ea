/*
 * Tests dictionary detection and lending. Detection reads each .oxt package in a folder and names
 * its lookup code through the Natlangs table of the enciphered tmlocales.str file. The result is
 * one name=path line per readable package, plus a list of problems. Lending hands out integer
 * handles to loaded TNHunspell dictionaries and keeps a reference count per handle. Tests that
 * change the global folder variables save them first and put them back at the end.
 */
#include "SpellFixtures.h"
#include "common/TestSupport.h"
#include "services/AppFolders.h"
#include "services/SqliteDb.h"
#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"
#include "services/spell/DictionaryLending.h"
#include "services/spell/TNHunspell.h"
#include "services/spell/UserWordList.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

QString localesPath()
{
    return shareDir() + QStringLiteral("tmlocales.str");
}
QString englishPackage()
{
    return shareDir() + QStringLiteral("dictionaries/en_US.oxt");
}

// Looks up a code in the cn column and returns its locale text, or an empty string when no row
// matches.
QString localeName(const QString &code)
{
    SqliteDatabase db = openEnciphered(localesPath(), DataFilePassword, SqliteDatabase::ReadOnly);
    SqliteStatement q(db, QStringLiteral("select locale from Natlangs where cn=?;"));
    q.bind(1, code);
    return q.step() ? q.text(0) : QString();
}

// A package whose dictionaries declare the given locales.
ZipTestWriter packageFor(const QByteArray &locales)
{
    // Builds a package that always holds the Thaana affix and word files; only the declared
    // locales vary between calls.
    ZipTestWriter w;
    w.add("description.xml", descriptionXml(DvNames))
        .add("dictionaries.xcu",
             dictionariesXcu(dictNode("HunSpellDic", "DICT_SPELL", "%origin%/x.aff %origin%/x.dic", locales)))
        .add("x.aff", ThaanaAff)
        .add("x.dic", ThaanaDic);
    return w;
}

// Returns true for empty data without writing anything, since the truncating open has already left
// a zero-length file.
bool putFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return data.isEmpty() || f.write(data) == data.size();
}

} // namespace

TEST(DictionaryDetection, LookupCodeIsTheFirstLocalesLanguage)
{
    // The code comes from the first whitespace-separated locale, with the surrounding spaces
    // dropped and the underscore turned into a hyphen. A lone locale keeps its country, so "en_US"
    // gives "en-US". When more than one is listed, only the first one's language part is kept, so
    // "en-US en-GB" gives "en".
    const struct {
        const char *locales, *code;
    } rows[] = {
        {"en_US", "en-US"}, {" dv-MV ", "dv-MV"}, {"de de-AT", "de"}, {"en fr", "en"},
        {"en-US en-GB", "en"}, {"xx_YY", "xx-YY"}, {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(DictionaryLookupCode(QString::fromUtf8(r.locales)), QString::fromUtf8(r.code)) << r.locales;
}

TEST(DictionaryDetection, LocaleTableNamesTheShippedAndThaanaLocales)
{
    EXPECT_EQ(localeName(QStringLiteral("en-US")), QStringLiteral("English (United States)"));
    EXPECT_EQ(localeName(QStringLiteral("en")), QStringLiteral("English"));
    EXPECT_FALSE(localeName(QStringLiteral("dv-MV")).isEmpty());
    EXPECT_FALSE(localeName(QStringLiteral("de")).isEmpty());
    EXPECT_TRUE(localeName(QStringLiteral("xx-YY")).isEmpty());
    SqliteDatabase db = openEnciphered(localesPath(), DataFilePassword, SqliteDatabase::ReadOnly);
    for (const char *col : {"locale", "cn", "language", "iso6392", "lcid"})
        EXPECT_TRUE(db.columnExists(QStringLiteral("Natlangs"), QString::fromLatin1(col))) << col;
    EXPECT_EQ(db.scalar(QStringLiteral("select lcid from Natlangs where cn='dv-MV'")).toInt(), 0x0465);
}

TEST(DictionaryDetection, FolderGivesOneLinePerReadablePackageInOrder)
{
    ScratchDir dir;
    // The folder mixes valid packages, a directory with the package extension, a half-length copy,
    // an empty file and a file that is not a package.
    ASSERT_TRUE(QFile::copy(englishPackage(), dir.file("en_US.oxt")));
    ASSERT_TRUE(thaanaPackage().write(dir.file("dv_MV.oxt")));
    ASSERT_TRUE(packageFor("en-US en-GB").write(dir.file("b_two.oxt")));
    ASSERT_TRUE(packageFor("xx-YY").write(dir.file("xx.oxt")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("z.oxt")));
    const QByteArray whole = thaanaPackage().bytes();
    ASSERT_GT(whole.size(), 100);
    ASSERT_TRUE(putFile(dir.file("trunc.oxt"), whole.left(whole.size() / 2)));
    ASSERT_TRUE(putFile(dir.file("zero.oxt"), QByteArray()));
    ASSERT_TRUE(putFile(dir.file("notes.txt"), "not a package"));

    const DictionaryDetection found = DetectDictionariesIn(dir.path(), localesPath());
    // Detection's line for the Thaana package holds the locale name without U+200E characters, so
    // they are stripped here before comparing.
    const QString dv = localeName(QStringLiteral("dv-MV")).remove(QChar(0x200E));
    // Lines follow file-name order. b_two.oxt lists two locales, so it gets the bare "English".
    // xx-YY has no Natlangs row, so the code itself is the name.
    EXPECT_EQ(found.lines, (QStringList{
                               QStringLiteral("English=") + dir.file("b_two.oxt"),
                               dv + u'=' + dir.file("dv_MV.oxt"),
                               QStringLiteral("English (United States)=") + dir.file("en_US.oxt"),
                               QStringLiteral("xx-YY=") + dir.file("xx.oxt"),
                           }));
    EXPECT_EQ(found.problems.size(), 2) << qPrintable(found.problems.join(u'\n'));
}

TEST(DictionaryDetection, MissingLocaleTableFailsBeforeAnyPackage)
{
    ScratchDir dir;
    // The locale table is opened before the folder is read, so its absence throws even for an
    // empty folder.
    EXPECT_THROW(DetectDictionariesIn(dir.path(), dir.file("tmlocales.str")), SqliteError);
}

TEST(DictionaryDetection, StartUpDetectionFillsTheListOffTheGuiThread)
{
    ScratchDir dir;
    const QString savedDict = CommonDictFolder, savedData = CommonDataFolder;
    CommonDictFolder = dir.path() + u'/';
    CommonDataFolder = shareDir();
    ASSERT_TRUE(thaanaPackage().write(dir.file("dv_MV.oxt")));
    ASSERT_TRUE(putFile(dir.file("zero.oxt"), QByteArray()));

    bool called = false;
    QStringList problems;
    // DetectDictionaries returns at once. The callback runs later with the problem list, here only
    // for zero.oxt, and qWaitFor spins the event loop until it arrives.
    DetectDictionaries([&](const QStringList &p) {
        called = true;
        problems = p;
    });
    EXPECT_FALSE(called); // the caller's loop goes on meanwhile
    ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, 10000));
    EXPECT_TRUE(DictionariesDetected());
    ASSERT_EQ(AvailableDictionaries.size(), 1);
    // AvailableDictionaries holds name=path lines in the same form DetectDictionariesIn produces.
    EXPECT_TRUE(AvailableDictionaries[0].endsWith(QStringLiteral("=") + dir.file("dv_MV.oxt")));
    EXPECT_EQ(problems.size(), 1);
    CommonDictFolder = savedDict;
    CommonDataFolder = savedData;
}

TEST(DictionaryLending, HandlesStayValidWhileOthersAreReleased)
{
    ScratchDir dir;
    const QString savedUser = UserDictFolder;
    UserDictFolder = dir.path() + u'/';
    const QString dv = dir.file("dv_MV.oxt");
    ASSERT_TRUE(thaanaPackage().write(dv));

    // A handle is non-negative on success; a failed load gives -1, as the next test shows.
    const int a = AcquireDictionary(englishPackage());
    const int b = AcquireDictionary(dv);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    ReleaseDictionary(a);
    EXPECT_EQ(LoadedDictionary(a), nullptr);
    ASSERT_NE(LoadedDictionary(b), nullptr);
    EXPECT_TRUE(LoadedDictionary(b)->Spell(QStringLiteral("ދިވެހި")));
    EXPECT_FALSE(LoadedDictionary(b)->Spell(QStringLiteral("ދިވެހ")));

    // The same name shares one dictionary; another spelling of it does not.
    EXPECT_EQ(AcquireDictionary(dv), b);
    EXPECT_EQ(DictionaryReferenceCount(b), 2);
    ReleaseDictionary(b);
    EXPECT_NE(LoadedDictionary(b), nullptr);
    ReleaseDictionary(b);
    EXPECT_EQ(LoadedDictionary(b), nullptr);
    ReleaseDictionary(b); // one release too many changes nothing
    ReleaseDictionary(12345);
    ReleaseDictionary(-1);

    // A released handle is never given to another dictionary.
    const int c = AcquireDictionary(dv);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // FreeAllDictionaries drops handle c as well, whatever its reference count.
    FreeAllDictionaries();
    EXPECT_EQ(LoadedDictionary(c), nullptr);
    ReleaseDictionary(c); // after freeing everything: harmless
    UserDictFolder = savedUser;
}

TEST(DictionaryLending, UserWordsAreAddedAndFailuresReported)
{
    ScratchDir dir;
    const QString savedUser = UserDictFolder;
    UserDictFolder = dir.path() + u'/';
    const QString user = dir.file("user.tmd");
    // The word added here, to the user list in UserDictFolder, spells as correct in the English
    // dictionary acquired afterwards.
    UserWordList::Create(user);
    ASSERT_TRUE(UserWordList::AddWord(user, QStringLiteral("Mirevoish")));

    QStringList messages;
    // The sink collects the load failure message. It is reset afterwards so the lambda, which
    // refers to this local list, does not stay installed.
    SetDictionaryMessageSink([&](const QString &m) { messages << m; });
    const int h = AcquireDictionary(englishPackage());
    ASSERT_GE(h, 0);
    EXPECT_TRUE(LoadedDictionary(h)->Spell(QStringLiteral("Mirevoish")));
    EXPECT_TRUE(LoadedDictionary(h)->Spell(QStringLiteral("house")));
    ReleaseDictionary(h);

    ASSERT_TRUE(putFile(dir.file("broken.oxt"), "garbage"));
    EXPECT_EQ(AcquireDictionary(dir.file("broken.oxt")), -1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Cannot load dictionary")});
    SetDictionaryMessageSink({});
    UserDictFolder = savedUser;
}
