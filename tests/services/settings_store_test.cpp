/*
 * Tests the settings database. LoadSettings fills a TOndrelSettings record from the settings
 * table, keyed by the integer setting id in the name column. WriteSetting validates one value and
 * stores it, and openSettingsDatabase replaces a damaged file with a shipped copy. Each test
 * builds its own file in a ScratchDir with writeDefaultSettingsDatabase. rowsFor and putRawRow
 * read and write rows directly, bypassing the validation under test. A default-constructed record
 * equals what the shipped rows load to.
 */
#include "common/TestSupport.h"
#include "services/SqliteDb.h"
#include "services/settings/OndrelSettings.h"
#include "services/settings/SettingsDatabase.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace mirevo;
using mirevo::test::ScratchDir;

namespace {

QString makeSettingsFile(const ScratchDir &dir)
{
    const QString path = dir.file(QStringLiteral("qwdefault.set"));
    writeDefaultSettingsDatabase(path);
    return path;
}

// Returns every row for the id, not just the first, so tests catch duplicate rows as well as
// missing ones.
QStringList rowsFor(const QString &file, int id)
{
    SqliteDatabase db(file, SqliteDatabase::ReadOnly);
    SqliteStatement st(db, QStringLiteral("select value from settings where name=?"));
    st.bind(1, id);
    QStringList out;
    while (st.step())
        out << st.text(0);
    return out;
}

// Writes a value without validation, to plant rows that WriteSetting would refuse. It only updates
// existing rows, so it adds nothing when the id has no row.
void putRawRow(const QString &file, int id, const QString &value)
{
    SqliteDatabase db(file);
    SqliteStatement st(db, QStringLiteral("update settings set value=? where name=?"));
    st.bind(1, value).bind(2, id).exec();
}

} // namespace

TEST(SettingsStore, ShippedDatabaseHoldsOneValidRowPerId)
{
    ScratchDir dir;
    const QString file = makeSettingsFile(dir);
    // Every id from FirstSettingId to LastSettingId needs exactly one row, and that row's value
    // must pass isValidSettingValue.
    for (int id = FirstSettingId; id <= LastSettingId; ++id) {
        const QStringList rows = rowsFor(file, id);
        ASSERT_EQ(rows.size(), 1) << id;
        EXPECT_TRUE(isValidSettingValue(id, rows.first())) << id << " " << rows.first().toStdString();
    }
    TOndrelSettings loaded;
    loaded.SkinHue = 77; // the shipped rows overwrite whatever the record held
    LoadSettings(file, loaded);
    EXPECT_EQ(loaded, TOndrelSettings());
}

TEST(SettingsStore, EveryFieldRoundTrips)
{
    ScratchDir dir;
    const QString file = makeSettingsFile(dir);

    TOndrelSettings want;
    want.LtrAutoCorrect = false;
    want.RtlAutoCorrect = false;
    want.DefaultSaveFolder = QStringLiteral("/home/u/ލިޔުން=docs/");
    want.RtlKeyboardLayout = QStringLiteral("00010465");
    want.LtrKeyboardLayout = QStringLiteral("00000809");
    want.SkinName = QStringLiteral("Deep (internal)");
    want.ComposerBackColor = QStringLiteral("97BEF4");
    want.ComposerTextColor = QStringLiteral("1A2B3C");
    want.RtlFontName = QStringLiteral("Faruma");
    want.LtrFontName = QStringLiteral("Noto Sans");
    // These values sit at the edges of the accepted ranges. Font sizes 4 and 100 pass while 3 and
    // 101 are refused below, and a composer area of 48 passes while 47 is refused.
    want.RtlFontSize = 100;
    want.LtrFontSize = 4;
    want.ComposerArea = 48;
    // Hue and saturation at -255 and 255 are accepted; the refused cases below show that -256 and
    // 256 are out.
    want.SkinHue = -255;
    want.SkinSaturation = 255;
    want.AddSpellingChangesToAutoCorrect = true;
    want.MyName = QStringLiteral("އަޙްމަދު");
    // The quotes and semicolon check that values are bound and not pasted into SQL. The address
    // checks that both kinds of line break survive.
    want.MyCompany = QStringLiteral("Tarvol 'Ltd'; drop table settings;");
    want.MyAddress = QStringLiteral("Line one\r\nމާލެ\nLine three");
    want.LtrDictionary = QStringLiteral("/usr/share/hunspell/en_US.dic");
    want.RtlDictionary = QStringLiteral("/home/u/dv_MV.dic");
    // Guards against a round trip that passes only because want still equals the defaults.
    ASSERT_NE(want, TOndrelSettings());

    for (int id = FirstSettingId; id <= LastSettingId; ++id)
        ASSERT_TRUE(WriteSetting(file, id, want.storedValue(id))) << id;

    TOndrelSettings got;
    LoadSettings(file, got);
    EXPECT_EQ(got, want);
    for (int id = FirstSettingId; id <= LastSettingId; ++id)
        EXPECT_EQ(rowsFor(file, id).size(), 1) << id;
}

TEST(SettingsStore, BadValuesAreRefusedOnWriteAndIgnoredOnLoad)
{
    struct Case {
        int id;
        const char *value;
    };
    // Covers text of the wrong type, values one past a range end, forms such as an exponent or a
    // decimal that a loose number parse could accept, and colours or keyboard layouts of the wrong
    // length or with a non-hex digit.
    const Case cases[] = {
        {SetLtrAutoCorrect, "yes"},     {SetRtlAutoCorrect, "2"},       {SetAddSpellingChangesToAutoCorrect, ""},
        {SetRtlFontSize, "abc"},        {SetLtrFontSize, "3"},          {SetLtrFontSize, "101"},
        {SetComposerArea, "47"},        {SetComposerArea, "99"},        {SetComposerArea, "1e2"},
        {SetSkinHue, "-256"},           {SetSkinSaturation, "256"},     {SetSkinHue, "12.5"},
        {SetComposerBackColor, "#FFFFFF"}, {SetComposerTextColor, "12345G"}, {SetComposerTextColor, "FFF"},
        {SetRtlKeyboardLayout, "409"},  {SetLtrKeyboardLayout, "0000040Z"},
    };
    // Each bad value gets a fresh file. WriteSetting must refuse the value and leave the row
    // unchanged. The same value planted raw must then be skipped by LoadSettings, which keeps the
    // default and does not throw.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " '" << c.value << "'");
        ScratchDir dir;
        const QString file = makeSettingsFile(dir);
        const QString before = rowsFor(file, c.id).value(0);

        EXPECT_FALSE(WriteSetting(file, c.id, QString::fromUtf8(c.value)));
        EXPECT_EQ(rowsFor(file, c.id), QStringList{before});

        putRawRow(file, c.id, QString::fromUtf8(c.value));
        TOndrelSettings loaded;
        EXPECT_NO_THROW(LoadSettings(file, loaded));
        EXPECT_EQ(loaded, TOndrelSettings());
    }
    EXPECT_FALSE(WriteSetting(QStringLiteral("/nonexistent/qwdefault.set"), 99, QStringLiteral("x")));
}

TEST(SettingsStore, FlagWrittenTwiceLeavesOneRow)
{
    ScratchDir dir;
    const QString file = makeSettingsFile(dir);
    {
        SqliteDatabase db(file);
        // Removes the row for id 115 so the first write has to insert it; the second write must
        // then update that row and not add another.
        db.exec(QStringLiteral("delete from settings where name=115"));
    }
    ASSERT_TRUE(WriteSetting(file, SetAddSpellingChangesToAutoCorrect, QStringLiteral("1")));
    ASSERT_TRUE(WriteSetting(file, SetAddSpellingChangesToAutoCorrect, QStringLiteral("0")));
    EXPECT_EQ(rowsFor(file, 115), QStringList{QStringLiteral("0")});
}

TEST(SettingsStore, MissingRowLeavesFieldAsItWas)
{
    ScratchDir dir;
    const QString file = makeSettingsFile(dir);
    {
        SqliteDatabase db(file);
        // With rows 110 and 116 gone, RtlFontSize and MyName must keep the values set before
        // loading, as the checks below require.
        db.exec(QStringLiteral("delete from settings where name in (110, 116)"));
    }
    TOndrelSettings rec;
    rec.RtlFontSize = 33;
    rec.MyName = QStringLiteral("kept");
    LoadSettings(file, rec);
    EXPECT_EQ(rec.RtlFontSize, 33);
    EXPECT_EQ(rec.MyName, QStringLiteral("kept"));
}

TEST(SettingsStore, MissingTablesAreCreatedWithTheirColumns)
{
    ScratchDir dir;
    const QString file = dir.file(QStringLiteral("qwdefault.set"));
    {
        SqliteDatabase db(file, SqliteDatabase::ReadWriteCreate);
        // The database holds only an unrelated table. Loading and writing must create the settings
        // and mru tables, with all the mru columns, and leave the other table in place.
        db.exec(QStringLiteral("create table other (x)"));
    }
    TOndrelSettings rec;
    LoadSettings(file, rec);
    EXPECT_EQ(rec, TOndrelSettings());
    ASSERT_TRUE(WriteSetting(file, SetMyName, QStringLiteral("Aisha")));
    EXPECT_EQ(rowsFor(file, SetMyName), QStringList{QStringLiteral("Aisha")});

    SqliteDatabase db(file, SqliteDatabase::ReadOnly);
    for (const char *col : {"title", "filename", "lastupdate", "location", "count"})
        EXPECT_TRUE(db.columnExists(QStringLiteral("mru"), QString::fromLatin1(col))) << col;
    EXPECT_TRUE(db.tableExists(QStringLiteral("other")));
}

TEST(SettingsStore, MissingFileIsAnErrorAndIsNotCreated)
{
    ScratchDir dir;
    const QString file = dir.file(QStringLiteral("qwdefault.set"));
    TOndrelSettings rec;
    // Opening does not create the file, so both calls throw and nothing is left on disk.
    EXPECT_THROW(LoadSettings(file, rec), SqliteError);
    EXPECT_THROW(WriteSetting(file, SetMyName, QStringLiteral("x")), SqliteError);
    EXPECT_FALSE(QFile::exists(file));
}

TEST(SettingsStore, DamagedFileIsRestoredFromShippedCopyAndKeptAside)
{
    // Both a text file and a zero-length file count as damaged.
    const QByteArray damage[] = {
        QByteArray("this is not a database at all, just some text").repeated(200),
        QByteArray(),
    };
    for (const QByteArray &bytes : damage) {
        SCOPED_TRACE(bytes.size());
        ScratchDir dir;
        const QString shipped = dir.file(QStringLiteral("qwd.configbak"));
        writeDefaultSettingsDatabase(shipped);
        const QString file = dir.file(QStringLiteral("qwdefault.set"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        {
            // The damaged bytes are kept aside under the .damaged suffix, unchanged, and the
            // shipped copy's 21 rows take their place.
            SqliteDatabase db = openSettingsDatabase(file, shipped);
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from settings")).toInt(), 21);
        }
        QFile aside(file + QStringLiteral(".damaged"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
    }
}

TEST(SettingsStore, DamagedFileWithoutShippedCopyIsAnError)
{
    ScratchDir dir;
    const QString file = dir.file(QStringLiteral("qwdefault.set"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_THROW(openSettingsDatabase(file, dir.file(QStringLiteral("missing.configbak"))), SqliteError);
}
