/*
 * Tests small path and file helpers: turning file URLs into local paths, making empty temporary
 * files in a private folder, listing a folder by pattern, converting Windows-1252 text, building
 * and parsing internal resource and document addresses, and deciding which local pictures may be
 * embedded. The temporary-file helpers also feed the picture test, since files the program made
 * there count as embeddable without registration.
 */
#include "services/FileUrlToPath.h"
#include "services/InternalHost.h"
#include "services/ListFolderFiles.h"
#include "services/LocalPictureRegistry.h"
#include "services/TempFileWithExt.h"
#include "services/Windows1252.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace mirevo;

// Percent escapes decode as UTF-8, two escaped bytes per letter in the second case, and case is
// kept; a raw space is accepted, while other schemes, bare paths and empty input give an empty
// result.
TEST(FileUrlToPath, DecodesAndKeepsCase)
{
    const struct {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"file:///home/Ali/My%20Pics/A.JPG", u"/home/Ali/My Pics/A.JPG"},
        {u"file:///tmp/%DE%8B%DE%A8.png", u"/tmp/\u078B\u07A8.png"},
        {u"file:///tmp/a b.png", u"/tmp/a b.png"},
        {u"http://example.com/a.png", u""},
        {u"/tmp/a.png", u""},
        {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileUrlToPath(QString::fromUtf16(c.in)), QString::fromUtf16(c.out)) << QString::fromUtf16(c.in).toStdString();
}

// Names start with '~' and keep the extension, and the folder has mode 0700 so only its owner can
// list or open it.
TEST(TempFileWithExt, MakesDistinctEmptyFilesInAPrivateFolder)
{
    const QString a = TempFileWithExt(QStringLiteral(".png"));
    const QString b = TempFileWithExt(QStringLiteral(".png"));
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    for (const QString &f : {a, b}) {
        const QFileInfo fi(f);
        EXPECT_TRUE(fi.isFile());
        EXPECT_EQ(fi.size(), 0);
        EXPECT_TRUE(fi.fileName().startsWith(u'~'));
        EXPECT_TRUE(fi.fileName().endsWith(QLatin1String(".png")));
        // PrivateTempFolder ends with a slash, hence the slash appended before comparing.
        EXPECT_EQ(fi.absolutePath() + u'/', PrivateTempFolder());
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(PrivateTempFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(TempFileWithExt, AnExtensionCannotLeaveTheFolder)
{
    // Slashes and ".." in the extension must not move the file; it still lands directly in the
    // private folder.
    const QString f = TempFileWithExt(QStringLiteral("/../../x.jpg"));
    ASSERT_FALSE(f.isEmpty());
    EXPECT_EQ(QFileInfo(f).absolutePath() + u'/', PrivateTempFolder());
}

TEST(ListFolderFiles, ListsMatchingFilesOnly)
{
    test::ScratchDir dir;
    for (const char *name : {"b.qwss", "A.QWSS", "notes.txt"}) {
        QFile f(dir.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.qwss")));

    // ListFolderFiles appends, so the entry already present stays first; the pattern matches
    // regardless of case, and a folder whose name matches is left out.
    QStringList list{QStringLiteral("kept")};
    ListFolderFiles(dir.path(), QStringLiteral("*.qwss"), list);
    // "A.QWSS" precedes "b.qwss" because upper-case letters come first in code-point order.
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("A.QWSS"), QStringLiteral("b.qwss")}));

    QStringList none;
    // A missing folder and a pattern with no match both leave the list untouched.
    ListFolderFiles(dir.file(QStringLiteral("missing")), QStringLiteral("*"), none);
    ListFolderFiles(dir.path(), QStringLiteral("*.doc"), none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(Windows1252, DecodesAndEncodesTheWholeCodePage)
{
    QByteArray all;
    // Every byte value 0 to 255 in order.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = FromWindows1252(all);
    // Byte 0x80 is the euro sign and 0x92 a right single quote, while 0xE9 maps to the same code
    // point as in Latin-1.
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0x92), QChar(0x2019));
    EXPECT_EQ(text.at(0xE9), QChar(0xE9));
    bool lossless = false;
    // Getting all 256 bytes back with lossless set shows that even the five byte values
    // Windows-1252 leaves undefined survive the round trip.
    EXPECT_EQ(ToWindows1252(text, &lossless), all);
    EXPECT_TRUE(lossless);

    // A character the code page lacks becomes '?' and clears lossless.
    EXPECT_EQ(ToWindows1252(QString::fromUtf16(u"a\u078Bb"), &lossless), QByteArray("a?b"));
    EXPECT_FALSE(lossless);
}

// Row numbers below 2000 are type 1 as written; 2000 and above subtract 2000 and are type 2, so
// 2003 gives row 3 type 2 and 2000 gives row 0; the host ignores case and the extension is
// optional.
TEST(InternalHost, ResourceAddressesSplitAsTheHandlerSplitsThem)
{
    const struct {
        const char *address;
        qint64 row; // -1: not a picture address
        int rectype;
    } cases[] = {
        {"http://mirevo.invalid/resources/3.png", 3, 1},
        {"http://mirevo.invalid/resources/3.jpg", 3, 1},
        {"http://MIREVO.INVALID/resources/3", 3, 1},
        {"http://mirevo.invalid/resources/1999.gif", 1999, 1},
        {"http://mirevo.invalid/resources/2000.gif", 0, 2},
        {"http://mirevo.invalid/resources/2003.jpg", 3, 2},
        {"http://mirevo.invalid/docstreams/1", -1, 0},
        {"http://mirevo.invalid/resources/x.jpg", -1, 0},
        {"http://example.com/resources/3.jpg", -1, 0},
        {"https://mirevo.invalid/resources/3.jpg", -1, 0},
    };
    for (const auto &c : cases) {
        const auto ref = ParseResourceAddress(QString::fromLatin1(c.address));
        if (c.row < 0) {
            EXPECT_FALSE(ref.has_value()) << c.address;
            continue;
        }
        ASSERT_TRUE(ref.has_value()) << c.address;
        EXPECT_EQ(ref->rowId, c.row) << c.address;
        EXPECT_EQ(ref->rectype, c.rectype) << c.address;
    }
    // Building reverses parsing: row 3 of type 2 becomes 2003, while type 1 keeps the row number.
    EXPECT_EQ(ResourceAddress(3, 2, QStringLiteral(".jpg")), QStringLiteral("http://mirevo.invalid/resources/2003.jpg"));
    EXPECT_EQ(ResourceAddress(12, 1, QStringLiteral(".jpg")), QStringLiteral("http://mirevo.invalid/resources/12.jpg"));
    EXPECT_EQ(DocStreamAddress(2), QStringLiteral("http://mirevo.invalid/docstreams/2"));
}

TEST(LocalPictureRegistry, OnlyChosenOrProgramMadeFilesAreEmbeddable)
{
    test::ScratchDir dir;
    const QString chosen = dir.file(QStringLiteral("chosen.png"));
    const QString other = dir.file(QStringLiteral("other.png"));
    for (const QString &f : {chosen, other}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    RegisterLocalPicture(chosen);
    EXPECT_TRUE(IsEmbeddableLocalPicture(chosen));
    // The registered path still matches when written with "./", so paths are compared in a
    // normalised form.
    EXPECT_TRUE(IsEmbeddableLocalPicture(dir.path() + QStringLiteral("/./chosen.png")));
    EXPECT_FALSE(IsEmbeddableLocalPicture(other));
    EXPECT_FALSE(IsEmbeddableLocalPicture(QStringLiteral("/etc/hostname")));

    const QString temp = TempFileWithExt(QStringLiteral(".png"));
    // A file the program made in its private folder is embeddable without being registered.
    EXPECT_TRUE(IsEmbeddableLocalPicture(temp));
    // A link placed in the temporary folder does not make its target ours.
    const QString link = PrivateTempFolder() + QStringLiteral("~link.png");
    // A link in the private folder that points at an unregistered file is refused, so the check
    // goes by the file the link names.
    ASSERT_TRUE(QFile::link(other, link));
    EXPECT_FALSE(IsEmbeddableLocalPicture(link));
    QFile::remove(link);
}
