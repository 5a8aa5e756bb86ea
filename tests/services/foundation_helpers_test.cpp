/*
 * Tests the text and file helpers: titles turned into file names, text filtered to letters, Thaana
 * detection, file URLs, converter types by extension, deletion by mask, extraction of a picture
 * from a document's SQLite resources table, the fixed vocabulary tables, and the desktop alert
 * popup that leaves a marker file in the user data folder.
 */
#include "FoundationFixture.h"

#include "services/DesktopAlert.h"

#include <QFontMetricsF>
#include "services/FileTextHelpers.h"
#include "services/Vocabulary.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace mirevo;
using namespace mirevo::test;

TEST(TextHelpers, TitleToFileName)
{
    // Characters not allowed in file names, including control whitespace, become separators, runs
    // of spaces collapse to one and the ends are trimmed, so a title made only of such characters
    // gives an empty name.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  Chapter 1: Boats/Ships?  and  \"more\" "), QStringLiteral("Chapter 1 Boats Ships and more")},
        {QStringLiteral("a\t\r\nb*|\\c"), QStringLiteral("a b c")},
        {QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8: \u0790\u07A6\u078A\u07A6"),
         QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8 \u0790\u07A6\u078A\u07A6")},
        {QStringLiteral(":?:"), QString()},
    };
    for (const auto &[title, name] : cases)
        EXPECT_EQ(TitleToFileName(title), name) << title.toStdString();
}

TEST(TextHelpers, FilterTextCharsAndThaanaDetection)
{
    // Each character that is neither a letter nor a space is dropped without replacement and the
    // spaces stay, so digits in any script, quotes, a fraction, a Roman numeral and punctuation
    // vanish while "q", three spaces and "x" remain.
    EXPECT_EQ(FilterTextChars(QStringLiteral(u"Hello, (world) 42! \u201Cq\u201D \u00BD \u2166 \u0662-x")),
              QStringLiteral("Hello world  q   x"));
    EXPECT_EQ(FilterTextChars(QStringLiteral(u"\u078B\u07A8\u060C \u0788\u07AC.")), QStringLiteral(u"\u078B\u07A8 \u0788\u07AC"));
    // The Thaana block counts from U+0780 through U+07B1; the neighbours U+077F and U+07B2 do not.
    EXPECT_TRUE(ContainsThaana(QStringLiteral(u"abc\u0780")));
    EXPECT_TRUE(ContainsThaana(QStringLiteral(u"\u07B1")));
    EXPECT_FALSE(ContainsThaana(QStringLiteral(u"\u077F\u07B2 abc")));
}

TEST(TextHelpers, AddressesAndConverterTypes)
{
    // An absolute local path becomes a file URL with its spaces percent-encoded, while a path
    // starting with two slashes and a relative path come back unchanged.
    EXPECT_EQ(PathToFileUrl(QStringLiteral("/home/a/My Doc.QWDoc")), QStringLiteral("file:///home/a/My%20Doc.QWDoc"));
    EXPECT_EQ(PathToFileUrl(QStringLiteral("//server/share/a.png")), QStringLiteral("//server/share/a.png"));
    EXPECT_EQ(PathToFileUrl(QStringLiteral("pictures/a.png")), QStringLiteral("pictures/a.png"));
    // The file name is the text after the last slash, or the whole text when there is none.
    EXPECT_EQ(UrlFileName(QStringLiteral("http://x.org/a/b/c.png")), QStringLiteral("c.png"));
    EXPECT_EQ(UrlFileName(QStringLiteral("noslash")), QStringLiteral("noslash"));

    // Matching is case-sensitive and only listed extensions have a type; ".latex" maps to "tex"
    // while ".tex" itself has none.
    const std::pair<const char *, const char *> types[] = {
        {".docx", "docx"}, {".doc", "doc"}, {".odt", "odt"}, {".sxw", "sxw"}, {".latex", "tex"},
        {".wpd", "wpd"},   {".tex", ""},    {".DOCX", ""},   {".txt", ""},
    };
    for (const auto &[ext, type] : types)
        EXPECT_EQ(ConverterTypeOfExt(QString::fromLatin1(ext)), QString::fromLatin1(type)) << ext;
}

TEST(FileHelpers, ShellDeleteFileHonoursMasksAndFolders)
{
    ScratchDir dir;
    writeFile(dir.file(QStringLiteral("a.tmp")), "x");
    writeFile(dir.file(QStringLiteral("noext")), "x");
    writeFile(dir.file(QStringLiteral("keep.txt")), "x");
    writeFile(dir.file(QStringLiteral("sub/inner.tmp")), "x");

    // Without recursion only top-level matches are deleted.
    ShellDeleteFile(dir.path(), QStringLiteral("*.tmp"), false);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("a.tmp"))));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("sub/inner.tmp"))));
    // A mask with a parent-folder part deletes nothing, so keep.txt survives.
    ShellDeleteFile(dir.path(), QStringLiteral("../*"), true);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("keep.txt"))));

    // "*.*" also matches names without a dot; with recursion the subfolder is removed as well, but
    // the folder given stays.
    ShellDeleteFile(dir.path(), QStringLiteral("*.*"), false);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("noext"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("keep.txt"))));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("sub/inner.tmp"))));
    ShellDeleteFile(dir.path(), QStringLiteral("*.*"), true);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("sub"))));
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

TEST(FileHelpers, ExtractDocResourceWritesTheNamedPicture)
{
    ScratchDir dir;
    const QString doc = dir.file(QStringLiteral("d.QWDoc"));
    {
        // The inner block ends the database object's life before ExtractDocResource reads the
        // document.
        SqliteDatabase db(doc, SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("create table resources (rectype integer, data blob);"));
        db.exec(QStringLiteral("insert into resources (rowid, rectype, data) values (3, 1, x'01'), (4, 2, x'02');"));
        db.exec(QStringLiteral("insert into resources (rowid, rectype, data) values (2003, 1, x'03');"));
    }
    const QString base = QStringLiteral("http://mirevo.invalid/resources/");
    struct Case {
        QString address;
        bool written;
        QByteArray content; // "<missing>" when no file is made
    } cases[] = {
        {base + QStringLiteral("3"), true, QByteArray("\x01")},
        {base + QStringLiteral("2004"), true, QByteArray("\x02")},
        // no picture: no file is left behind
        {base + QStringLiteral("2003"), false, QByteArray("<missing>")}, // row 3 has no background picture
        {base + QStringLiteral("9"), false, QByteArray("<missing>")},
        {base + QStringLiteral("3.png"), false, QByteArray("<missing>")},
        {QStringLiteral("http://mirevo.invalid/docstreams/3"), false, QByteArray("<missing>")},
        {QStringLiteral("http://example.org/resources/3"), false, QByteArray("<missing>")},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString target = dir.file(QStringLiteral("out%1.bin").arg(n++));
        EXPECT_EQ(ExtractDocResource(c.address, target, doc), c.written) << c.address.toStdString();
        EXPECT_EQ(readFile(target), c.content) << c.address.toStdString();
    }
    // the empty temporary file a caller made for a missing picture goes; a
    // file with content is never emptied
    const QString made = dir.file(QStringLiteral("made.png"));
    const QString kept = dir.file(QStringLiteral("kept.png"));
    for (const auto &[path, bytes] : {std::pair{made, QByteArray()}, std::pair{kept, QByteArray("keep")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Row 77 does not exist, so nothing is written in either case.
    EXPECT_FALSE(ExtractDocResource(base + QStringLiteral("77"), made, doc));
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_FALSE(ExtractDocResource(base + QStringLiteral("77"), kept, doc));
    EXPECT_EQ(readFile(kept), QByteArray("keep"));
}

TEST(Vocabulary, TablesHoldTheirEntries)
{
    // Each fixed table holds exactly the counted number of entries.
    EXPECT_EQ(ImportExtensions.size(), 11);
    EXPECT_EQ(ArabicListLetters.size(), 28);
    EXPECT_EQ(ArabicListLetters.back(), QChar(0x064A));
    EXPECT_EQ(ArabicIndicDigits.size(), 10);
    for (const QString &p : RtlListPreviews)
        EXPECT_EQ(p.size(), 8);
    EXPECT_EQ(WordSeparators.size(), 13);
    EXPECT_EQ(BulletChars.size(), 8);
    EXPECT_EQ(ListTypeMarkerChars.size(), 7);
    EXPECT_EQ(TranslateLanguages.size(), 56);
    EXPECT_EQ(TranslitLanguages.size(), 21);
    // The translation list contains the code "tl" twice.
    int tl = 0;
    for (const auto &l : TranslateLanguages)
        tl += l.code == QStringLiteral("tl");
    EXPECT_EQ(tl, 2);
    // The sixth entry of the transliteration list is Dhivehi's code.
    EXPECT_EQ(TranslitLanguages.at(5).code, QStringLiteral("dv"));
}

TEST(DesktopAlert, ShowsTheTipAndLeavesItsMarker)
{
    FoundationFolders f;
    ASSERT_TRUE(SetUpAppFolders());
    // The popup takes its position and size, a header, a message, the address to open and a marker
    // file name.
    DesktopAlert *alert = ShowDesktopAlert(0, 0, 300, 75,
                                           QStringLiteral("This is the first time you have visited the File View"),
                                           QStringLiteral("Click this message to view a short tutorial video"),
                                           QStringLiteral("https://example.org/fileview"), QStringLiteral("file.mrk"));
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->geometry(), QRect(0, 0, 300, 75));
    // The address to open is kept in the global AlertTarget.
    EXPECT_EQ(AlertTarget, QStringLiteral("https://example.org/fileview"));
    // The marker file goes into the user data folder and holds its own name followed by a line
    // break.
    EXPECT_EQ(readFile(f.user() + QStringLiteral("file.mrk")), "file.mrk\n");

    // The header fits the caption whole, also in a larger interface font.
    for (qreal pt : {8.0, 11.0, 14.0}) {
        QFont f = alert->font();
        f.setPointSizeF(pt);
        alert->setFont(f);
        EXPECT_LE(QFontMetricsF(alert->headerFont()).horizontalAdvance(alert->header()), 300 - 12) << pt;
        EXPECT_GE(alert->headerFont().pointSizeF(), 7.0);
    }
    alert->close();

    // A marker name never reaches outside the user data folder.
    ShowDesktopAlert(0, 0, 300, 75, QStringLiteral("h"), QStringLiteral("m"), QString(), QStringLiteral("../out.mrk"))
        ->close();
    EXPECT_FALSE(QFileInfo::exists(f.user() + QStringLiteral("../out.mrk")));
}
