/*
 * Tests the line store TADStorage and its Unicode variant: taking lines from a list, searching
 * them, joining them into text, loading named resource blocks, and reading files whose encoding
 * comes from a byte-order mark or from the bytes themselves.
 */
#include "services/TADStorage.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace mirevo;

TEST(TADStorage, LinesCompareWithCaseAndSetStringsCopies)
{
    TADStorage s;
    QStringList lines{QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("beta")};
    s.setStrings(lines);
    // Clearing the source list afterwards shows that setStrings kept its own copy of the lines.
    lines.clear();
    EXPECT_EQ(s.Strings().size(), 3);
    EXPECT_EQ(s.indexOf(QStringLiteral("alpha")), 1);
    // The plain store matches case-sensitively, so the upper-case search misses, while the Unicode
    // store below finds the same word ignoring case.
    EXPECT_EQ(s.indexOf(QStringLiteral("BETA")), -1);
    // Every line, the last included, is followed by CR LF.
    EXPECT_EQ(s.text(), QStringLiteral("Alpha\r\nalpha\r\nbeta\r\n"));

    TADStorageUnicode u;
    u.setStrings({QStringLiteral("Alpha"), QStringLiteral("beta")});
    EXPECT_EQ(u.indexOf(QStringLiteral("BETA")), 1);
}

TEST(TADStorage, BlocksComeFromTheResources)
{
    bool found = false;
    // An existing block can be empty, so the found flag is what tells an empty block apart from a
    // missing one.
    EXPECT_TRUE(TADStorage::loadBlock(QStringLiteral("accentchars"), &found).isEmpty());
    EXPECT_TRUE(found);
    TADStorage::loadBlock(QStringLiteral("no such block"), &found);
    EXPECT_FALSE(found);
}

TEST(TADStorageUnicode, LoadsFilesInEveryEncoding)
{
    test::ScratchDir dir;
    const QString thaana = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
    // Each case pairs raw file bytes with the expected lines: UTF-16LE after an FF FE mark, with
    // its length counted as code units times two; UTF-8 after its mark, where a final line break
    // adds no empty last line; UTF-8 without a mark, where an empty middle line is kept; and bytes
    // that are not valid UTF-8, read as cp1252.
    const struct {
        const char *name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"utf16le", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>((thaana + "\r\nx").utf16()), (thaana.size() + 3) * 2),
         {thaana, QStringLiteral("x")}},
        {"utf8bom", QByteArray("\xEF\xBB\xBF") + (thaana + "\nx\n").toUtf8(), {thaana, QStringLiteral("x")}},
        {"utf8", (thaana + "\r\n\r\nx").toUtf8(), {thaana, QString(), QStringLiteral("x")}},
        {"cp1252", QByteArray("caf\xE9\r\n\x80"), {QString::fromUtf16(u"caf\u00E9"), QString::fromUtf16(u"\u20AC")}},
    };
    for (const auto &c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        TADStorageUnicode u;
        ASSERT_TRUE(u.loadFromFile(path)) << c.name;
        EXPECT_EQ(u.Strings(), c.lines) << c.name;
    }
    TADStorageUnicode u;
    // A missing file makes loadFromFile return false.
    EXPECT_FALSE(u.loadFromFile(dir.file(QStringLiteral("missing"))));
}
