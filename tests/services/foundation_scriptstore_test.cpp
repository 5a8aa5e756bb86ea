/*
 * Exercises GetScriptCode, which looks up a script's code by name in the enciphered sendb.tmd
 * store in the shared folder. It answers the text "0" when there is no store, when no row matches
 * the name, or when the store is not enciphered under its password. SetUpAppFolders must prepare
 * the folders before the store path is used.
 */
#include "FoundationFixture.h"

#include "services/ScriptStore.h"
#include "services/codec/EncipheredDatabase.h"

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

TEST(ScriptStore, ReturnsTheNamedScriptOrTheZeroDigit)
{
    FoundationFolders f;
    ASSERT_TRUE(SetUpAppFolders());
    const QString store = f.share + QStringLiteral("sendb.tmd");
    EXPECT_EQ(GetScriptCode(QStringLiteral("wordpress")), QStringLiteral("0")); // no store

    {
        SqliteDatabase db = openEnciphered(store, "pwoqbxaruem", SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("create table scripts (name text, code text);"
                               "insert into scripts values ('wordpress', '<?php echo 1; ?>');"));
    }
    EXPECT_EQ(GetScriptCode(QStringLiteral("wordpress")), QStringLiteral("<?php echo 1; ?>"));
    // A name carrying a quote and an always-true condition finds no row, so the name is matched as
    // a value and not spliced into the SQL.
    EXPECT_EQ(GetScriptCode(QStringLiteral("wordpress' or '1'='1")), QStringLiteral("0"));
    EXPECT_EQ(GetScriptCode(QStringLiteral("tumblr")), QStringLiteral("0"));

    // A store that is not enciphered under the store's password.
    QFile::remove(store);
    {
        SqliteDatabase db(store, SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("create table scripts (name text, code text);"
                               "insert into scripts values ('wordpress', 'plain');"));
    }
    EXPECT_EQ(GetScriptCode(QStringLiteral("wordpress")), QStringLiteral("0"));
}
