/*
 * Tests RecentFilesStore, the most-recently-used list kept in the mru table of a settings
 * database. RecentFixture writes a fresh default settings file into a scratch folder and installs
 * testClock, so each AddRecentFile stamps the time held in g_now. Tests move time forward or back
 * by changing g_now between calls. LoadRecentFiles returns the entries oldest first, and
 * locations() reduces that list to paths for short comparisons.
 */
#include "common/TestSupport.h"
#include "services/SqliteDb.h"
#include "services/recent/RecentFiles.h"
#include "services/settings/SettingsDatabase.h"

#include <gtest/gtest.h>

using namespace mirevo;
using mirevo::test::ScratchDir;

namespace {

// Fake current time, read by testClock on every call; tests change it between AddRecentFile calls.
QDateTime g_now;
QDateTime testClock() { return g_now; }

struct RecentFixture : testing::Test {
    ScratchDir dir;
    QString file = dir.file(QStringLiteral("qwdefault.set"));
    // Member order matters here: dir must exist before file names a path inside it, and store is
    // built on that path.
    RecentFilesStore store{file};

    void SetUp() override
    {
        writeDefaultSettingsDatabase(file);
        g_now = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 41));
        store.setClock(&testClock);
    }
    QStringList locations() const
    {
        QStringList out;
        for (const RecentFile &f : store.LoadRecentFiles())
            out << f.location;
        return out;
    }
};

} // namespace

TEST_F(RecentFixture, OpeningTwiceCountsAndTakesTheLaterTime)
{
    store.AddRecentFile(QStringLiteral("Essay"), QStringLiteral("a.QWDoc"), QStringLiteral("/d/a.QWDoc"));
    // 09:05:41 plus one day and 3600 seconds is 10:05:41 on the next day. The stored text keeps
    // only hours and minutes, so the checks below expect 10:05.
    g_now = g_now.addDays(1).addSecs(3600);
    store.AddRecentFile(QStringLiteral("Other title"), QStringLiteral("x.QWDoc"), QStringLiteral("/d/a.QWDoc"));

    const QList<RecentFile> list = store.LoadRecentFiles();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].count, 2);
    EXPECT_EQ(list[0].lastUpdate, QStringLiteral("2026-03-08T10:05"));
    EXPECT_EQ(list[0].lastUpdateTime(), QDateTime(QDate(2026, 3, 8), QTime(10, 5)));
    EXPECT_EQ(list[0].title, QStringLiteral("Essay")); // a touch keeps title and name
    EXPECT_EQ(list[0].fileName, QStringLiteral("a.QWDoc"));
}

TEST_F(RecentFixture, OrderIsOldestFirstAndStableOnEqualTimes)
{
    store.AddRecentFile({}, QStringLiteral("c"), QStringLiteral("/c"));
    store.AddRecentFile({}, QStringLiteral("a"), QStringLiteral("/a"));
    store.AddRecentFile({}, QStringLiteral("b"), QStringLiteral("/b"));
    // c, a and b share one time and keep the order they were added in. /old is stamped an hour
    // earlier and so goes first. Re-adding /a two hours after that, one hour after the others,
    // moves it to the end.
    g_now = g_now.addSecs(-3600);
    store.AddRecentFile({}, QStringLiteral("old"), QStringLiteral("/old"));
    g_now = g_now.addSecs(7200);
    store.AddRecentFile({}, QStringLiteral("a"), QStringLiteral("/a"));

    EXPECT_EQ(locations(), (QStringList{QStringLiteral("/old"), QStringLiteral("/c"), QStringLiteral("/b"),
                                        QStringLiteral("/a")}));
}

TEST_F(RecentFixture, PathsAreKeptExactly)
{
    const QString odd = QStringLiteral("/home/u/a=b/ލިޔުން=1.QWDoc");
    store.AddRecentFile(QStringLiteral("ޝިޢްރު"), QStringLiteral("ލިޔުން=1.QWDoc"), odd);
    // The same location added again only raises the count; the title from the first call stays.
    store.AddRecentFile({}, QStringLiteral("ލިޔުން=1.QWDoc"), odd);
    // Locations that differ only in letter case stay as two separate entries.
    store.AddRecentFile({}, QStringLiteral("Doc.QWDoc"), QStringLiteral("/d/Doc.QWDoc"));
    store.AddRecentFile({}, QStringLiteral("doc.QWDoc"), QStringLiteral("/d/doc.QWDoc"));

    const QList<RecentFile> list = store.LoadRecentFiles();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].location, odd);
    EXPECT_EQ(list[0].fileName, QStringLiteral("ލިޔުން=1.QWDoc"));
    EXPECT_EQ(list[0].title, QStringLiteral("ޝިޢްރު"));
    EXPECT_EQ(list[0].count, 2);
    EXPECT_EQ(list[1].location, QStringLiteral("/d/Doc.QWDoc"));
    EXPECT_EQ(list[2].location, QStringLiteral("/d/doc.QWDoc"));
}

TEST_F(RecentFixture, ClearEmptiesTheListAndLeavesSettings)
{
    store.AddRecentFile({}, QStringLiteral("a"), QStringLiteral("/a"));
    store.AddRecentFile({}, QStringLiteral("b"), QStringLiteral("/b"));
    store.ClearRecentFiles();
    EXPECT_TRUE(store.LoadRecentFiles().isEmpty());
    SqliteDatabase db(file, SqliteDatabase::ReadOnly);
    // The settings table still holds its 21 default rows; clearing the list touches only the
    // recent entries.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from settings")).toInt(), 21);
}

TEST_F(RecentFixture, WorksWhenTheTableIsMissing)
{
    {
        SqliteDatabase db(file);
        // Drops mru from a normally created file. LoadRecentFiles then gives an empty list, and
        // AddRecentFile still gets a table to write into.
        db.exec(QStringLiteral("drop table mru"));
    }
    EXPECT_TRUE(store.LoadRecentFiles().isEmpty());
    store.AddRecentFile(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("/a"));
    EXPECT_EQ(locations(), QStringList{QStringLiteral("/a")});
}
