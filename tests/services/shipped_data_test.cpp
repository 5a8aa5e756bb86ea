#include "common/TestSupport.h"
#include "services/SqliteDb.h"

#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

using namespace mirevo;

// What a fresh installation's shared data folder must hold for the program
// to start and for a first document to open without complaints.
TEST(ShippedData, SharedFolderHoldsWhatTheProgramReads)
{
    const QString share = test::shareDir();
    const char *const files[] = {
        "qwdefault.set", "qwd.configbak", "plate.dat", "clippings.xdb", "tmlocales.str", "seekerror.htm",
        "errorimg.png", "accentchars.txt", "dictionaries/user.tmd", "help/Model.htm",
        "Templates/Blank Documents/Left to Right.QWPlate", "Templates/Blank Documents/Right to Left.QWPlate",
    };
    for (const char *f : files)
        EXPECT_TRUE(QFileInfo(share + QString::fromLatin1(f)).isFile()) << f;

    SqliteDatabase clips(share + QStringLiteral("clippings.xdb"), SqliteDatabase::ReadOnly);
    for (const char *col : {"clip", "clipdisplay", "shortcut"})
        EXPECT_TRUE(clips.columnExists(QStringLiteral("clips"), QString::fromLatin1(col))) << col;
    // The header fields, with plain names and shortcuts.
    SqliteStatement st(clips, QStringLiteral("select clip, clipdisplay, shortcut from clips order by rowid desc"));
    QStringList rows;
    while (st.step())
        rows << st.text(0) + u'|' + st.text(1) + u'|' + st.text(2);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("[pageno]|Page number|page"),
                                 QStringLiteral("[totpages]|Number of pages|pages"),
                                 QStringLiteral("[author]|Author|author"), QStringLiteral("[title]|Title|title"),
                                 QStringLiteral("[company]|Company|company")}));
}
