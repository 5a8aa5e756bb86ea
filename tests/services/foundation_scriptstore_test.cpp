#include "FoundationFixture.h"

#include "services/ScriptStore.h"

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {
struct OpenerScope {
    ~OpenerScope() { SetEncipheredDatabaseOpener({}); }
};
} // namespace

TEST(ScriptStore, ReturnsTheNamedScriptOrTheZeroDigit)
{
    FoundationFolders f;
    OpenerScope scope;
    ASSERT_TRUE(SetUpAppFolders());
    EXPECT_EQ(GetScriptCode(QStringLiteral("wordpress")), QStringLiteral("0")); // no store

    {
        SqliteDatabase db(f.share + QStringLiteral("sendb.tmd"), SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("create table scripts (name text, code text);"
                               "insert into scripts values ('wordpress', '<?php echo 1; ?>');"));
    }
    EXPECT_EQ(GetScriptCode(QStringLiteral("wordpress")), QStringLiteral("0")); // no page codec yet

    QByteArray passwordSeen;
    SetEncipheredDatabaseOpener([&](SqliteDatabase &db, const QString &path, const QByteArray &password) {
        passwordSeen = password;
        db.open(path, SqliteDatabase::ReadOnly);
    });
    EXPECT_EQ(GetScriptCode(QStringLiteral("wordpress")), QStringLiteral("<?php echo 1; ?>"));
    EXPECT_EQ(passwordSeen, QByteArray("pwoqbxaruem"));
    EXPECT_EQ(GetScriptCode(QStringLiteral("blogger' or '1'='1")), QStringLiteral("0"));
    EXPECT_EQ(GetScriptCode(QStringLiteral("tumblr")), QStringLiteral("0"));

    SetEncipheredDatabaseOpener([](SqliteDatabase &, const QString &, const QByteArray &) {
        throw SqliteError(26, QStringLiteral("file is not a database"));
    });
    EXPECT_EQ(GetScriptCode(QStringLiteral("wordpress")), QStringLiteral("0"));
}
