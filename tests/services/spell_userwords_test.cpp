/*
 * Tests UserWordList's static helpers on a word-list file backed by the SQLite wrapper. Create
 * makes the file, AddWord appends a word, ReadWords returns the stored words, and LoadInto feeds
 * them into a TNHunspell instance and returns how many it added. For a missing file, the reads are
 * empty and AddWord returns false. A file that is not a database makes ReadWords throw
 * SqliteError, while LoadInto reports the problem through an optional error string.
 */
#include "SpellFixtures.h"
#include "common/TestSupport.h"
#include "services/SqliteDb.h"
#include "services/spell/TNHunspell.h"
#include "services/spell/UserWordList.h"

#include <gtest/gtest.h>

using mirevo::TNHunspell;
using mirevo::UserWordList;
using namespace mirevo::test;

TEST(UserWordList, WordsAreStoredAndHandedToADictionary)
{
    ScratchDir dir;
    const QString path = dir.file("user.tmd");
    // Create must come first, since AddWord never creates the file, as the next test shows.
    UserWordList::Create(path);
    EXPECT_TRUE(UserWordList::ReadWords(path).isEmpty());
    EXPECT_TRUE(UserWordList::AddWord(path, QStringLiteral("މިރެވޯ")));
    EXPECT_TRUE(UserWordList::AddWord(path, QStringLiteral(" Tarvol ")));
    EXPECT_TRUE(UserWordList::AddWord(path, QStringLiteral("މިރެވޯ")));
    // Stored as given, duplicates included, in the order added.
    EXPECT_EQ(UserWordList::ReadWords(path),
              QStringList({QStringLiteral("މިރެވޯ"), QStringLiteral(" Tarvol "), QStringLiteral("މިރެވޯ")}));

    writeFile(dir.file("dv.aff"), ThaanaAff);
    writeFile(dir.file("dv.dic"), ThaanaDic);
    TNHunspell h;
    // This pair is loaded through its .dic path, unlike the package test, which used the .aff
    // path.
    ASSERT_TRUE(h.LoadDictionary(dir.file("dv.dic")));
    EXPECT_FALSE(h.Spell(QStringLiteral("މިރެވޯ")));
    // The count is 3 because every stored entry is passed on, the duplicate and the padded word
    // included.
    EXPECT_EQ(UserWordList::LoadInto(h, path), 3);
    EXPECT_TRUE(h.Spell(QStringLiteral("މިރެވޯ")));
}

TEST(UserWordList, MissingOrDamagedList)
{
    ScratchDir dir;
    const QString missing = dir.file("user.tmd");
    EXPECT_TRUE(UserWordList::ReadWords(missing).isEmpty());
    EXPECT_FALSE(UserWordList::AddWord(missing, QStringLiteral("word")));
    EXPECT_FALSE(QFile::exists(missing)); // adding never creates the list
    TNHunspell h;
    EXPECT_EQ(UserWordList::LoadInto(h, missing), 0);

    writeFile(dir.file("junk.tmd"), "this is not a database, just some text that is long enough");
    // ReadWords lets the SQLite error escape, whereas LoadInto catches it, returns 0 and fills the
    // optional error string.
    EXPECT_THROW(UserWordList::ReadWords(dir.file("junk.tmd")), mirevo::SqliteError);
    QString error;
    EXPECT_EQ(UserWordList::LoadInto(h, dir.file("junk.tmd"), &error), 0);
    EXPECT_TRUE(error.startsWith(QStringLiteral("SQLite Error"))) << qPrintable(error);
}
