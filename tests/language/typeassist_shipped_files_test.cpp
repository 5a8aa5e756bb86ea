// The type-assist files the build ships, read back as the program reads them.
#include "TypeAssistTestSupport.h"

#include "services/codec/CodecPasswords.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Path of a shipped type-assist file: the name appended to the typeassist/ folder under
// shareDir().
QString shipped(const QString &name)
{
    return shareDir() + QStringLiteral("typeassist/") + name;
}

// Runs a query and returns the first column of its first row, or -1 when no row comes back. The
// argument is bound to the first placeholder only when it is not null, so the default lets queries
// with no placeholder run. An empty but non-null string is still bound.
qint64 count(SqliteDatabase &db, const QString &sql, const QString &arg = QString())
{
    SqliteStatement s(db, sql);
    if (!arg.isNull())
        s.bind(1, arg);
    return s.step() ? s.int64(0) : -1;
}

} // namespace

// Both shipped languages must be found, open through OpenNgrams, and refuse to open as plain
// SQLite.
TEST(TypeAssistShippedFiles, EnglishAndDhivehiFilesOpenUnderTheirKeys)
{
    for (const char *iso : {"eng", "div"}) {
        const QString folder = shareDir() + QStringLiteral("typeassist/");
        ASSERT_TRUE(TypeAssistFiles::Available(folder, QLatin1String(iso))) << iso;
        SqliteDatabase ngrams = TypeAssistFiles::OpenNgrams(TypeAssistFiles::NgramsPath(folder, QLatin1String(iso)),
                                                            SqliteDatabase::ReadOnly);
        // Nothing learnt; the Dhivehi store holds the OCR corrector's
        // letter-pair rows only, which suggestions never offer.
        const qint64 rows = count(ngrams, QStringLiteral("select count(*) from ngrams"));
        // The English store ships with no rows. For the Dhivehi store, NotLetterPairRow is
        // appended to "where 1", and a count of zero means every shipped row is a letter-pair row.
        if (QLatin1String(iso) == u"eng") {
            EXPECT_EQ(rows, 0);
        } else {
            EXPECT_GT(rows, 50000);
            EXPECT_EQ(count(ngrams, QStringLiteral("select count(*) from ngrams where 1")
                                        + QLatin1String(TypeAssistFiles::NotLetterPairRow)),
                      0);
        }
        // The enciphered files do not open as plain SQLite.
        SqliteDatabase plain(TypeAssistFiles::NgramsPath(folder, QLatin1String(iso)), SqliteDatabase::ReadOnly);
        // Constructing the plain database must not throw; only the first query does, so the check
        // wraps tableExists.
        EXPECT_THROW(plain.tableExists(QStringLiteral("ngrams")), SqliteError) << iso;
    }
    // One row per trigram.
    TypeAssistFolder f;
    // The shipped English store is copied into a scratch folder and made owner-writable, so rows
    // can be added to it without touching the shipped file.
    QFile::copy(shipped(QStringLiteral("eng.ngrams")), f.ngrams());
    QFile(f.ngrams()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.addTrigrams({{"a", "b", "c", 1}});
    // The same three words a second time throw instead of adding a row, so the shipped schema
    // keeps one row per trigram.
    EXPECT_THROW(f.addTrigrams({{"a", "b", "c", 1}}), SqliteError);
}

TEST(TypeAssistShippedFiles, WordListsAndCorrections)
{
    SqliteDatabase eng = TypeAssistFiles::OpenWords(shipped(QStringLiteral("eng.words")), false, SqliteDatabase::ReadOnly);
    // The English list keeps one word per row in column w of table d.
    EXPECT_GT(count(eng, QStringLiteral("select count(*) from d")), 40000);
    for (const char *w : {"cat", "receive", "Aaron"})
        EXPECT_EQ(count(eng, QStringLiteral("select count(*) from d where w=?"), QLatin1String(w)), 1) << w;
    // Stems only: no affix flags, no count line.
    EXPECT_EQ(count(eng, QStringLiteral("select count(*) from d where w like '%/%'")), 0);

    // The Dhivehi list is div.swords and opens with the flag set to true, where the English list
    // uses false.
    SqliteDatabase div = TypeAssistFiles::OpenWords(shipped(QStringLiteral("div.swords")), true, SqliteDatabase::ReadOnly);
    EXPECT_GT(count(div, QStringLiteral("select count(*) from d")), 100000);
    // Each sample word must appear exactly once.
    for (const QString &w : {QStringLiteral("\u078b\u07a8\u0788\u07ac\u0780\u07a8"), QStringLiteral("\u0784\u07a6\u0790\u07b0"),
                             QStringLiteral("\u0783\u07a7\u0787\u07b0\u0796\u07ac")})
        EXPECT_EQ(count(div, QStringLiteral("select count(*) from d where w=?"), w), 1) << w.toStdString();
    // Thaana letters and marks only, beginning with a letter.
    EXPECT_EQ(count(div, QStringLiteral("select count(*) from d where substr(w,1,1) between '\u07a6' and '\u07b0' "
                                        "or w glob '*[^\u0780-\u07b1]*'")),
              0);

    // The corrections table maps a misspelt form to its word; "teh" must give "the".
    SqliteDatabase corr = TypeAssistFiles::OpenCorrections(shipped(QStringLiteral("eng.corr")), SqliteDatabase::ReadOnly);
    SqliteStatement teh(corr, QStringLiteral("select word from corrections where misspelt='teh'"));
    ASSERT_TRUE(teh.step());
    EXPECT_EQ(teh.text(0), QStringLiteral("the"));
    EXPECT_GT(count(corr, QStringLiteral("select count(*) from corrections")), 100);
    // The Dhivehi corrections file holds the table but no rows: the count is 0, not -1.
    SqliteDatabase divCorr = TypeAssistFiles::OpenCorrections(shipped(QStringLiteral("div.corr")), SqliteDatabase::ReadOnly);
    EXPECT_EQ(count(divCorr, QStringLiteral("select count(*) from corrections")), 0);
}
