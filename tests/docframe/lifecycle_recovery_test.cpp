/*
 * Tests the recovery list file, its lookup rules, the naming of recovery files, and the rule for
 * offering a recovery copy at open. The list is stored as UTF-16LE with a byte-order mark, one
 * "document=recovery" line per entry ending in CRLF. RecoveryFileName claims each name it hands
 * out through RecoveryFileClaims, and claims persist across calls. Each test that takes names
 * therefore releases them at its end, and the tests release names mid-way to show how a freed name
 * and an existing file on disk are treated.
 */
#include "DocdbTestSupport.h"

#include "docframe/lifecycle/RecoveryFiles.h"
#include "docframe/lifecycle/RecoveryList.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Low byte then high byte of each UTF-16 code unit, e.g. 'A' (0x41) gives 41 00, matching the list
// file's encoding.
QByteArray utf16le(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// The recovery functions here are given the folder with a trailing slash; the name check below
// compares against this form.
QString folderOf(const ScratchDir &dir) { return dir.path() + u'/'; }

} // namespace

TEST(RecoveryList, FileBytesAreUtf16LeWithMarkAndCrLfLines)
{
    ScratchDir dir;
    // Thaana letters lie outside Latin-1, so they prove that non-ASCII paths round-trip as two
    // bytes per character.
    const QString thaana = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
    const QString doc1 = QStringLiteral("/home/u/Documents/Report.QWDoc");
    const QString rec1 = QStringLiteral("/home/u/Documents/Mirevo Recovered Documents/Auto saved version of Report.QWDoc");
    const QString doc2 = QStringLiteral("/home/u/") + thaana + QStringLiteral(".QWDoc");
    const QString rec2 = QStringLiteral("/r/") + thaana + QStringLiteral("=x.QWDoc"); // '=' after the first one is data

    ASSERT_TRUE(AddToRecoveryList(folderOf(dir), doc1, rec1));
    ASSERT_TRUE(AddToRecoveryList(folderOf(dir), doc2, rec2));
    // Adding a pair that is already listed still reports success and leaves the file as it was.
    ASSERT_TRUE(AddToRecoveryList(folderOf(dir), doc1, rec1)); // already listed: no second line

    // Expected file: the mark FF FE, then each entry in insertion order as "doc=rec" followed by
    // CRLF.
    const QByteArray expected = QByteArray("\xFF\xFE", 2)
                                + utf16le(doc1 + u'=' + rec1 + QStringLiteral("\r\n") + doc2 + u'=' + rec2
                                          + QStringLiteral("\r\n"));
    EXPECT_EQ(fileBytes(RecoveryListPath(folderOf(dir))), expected);

    const RecoveryList back = RecoveryList::load(RecoveryListPath(folderOf(dir)));
    ASSERT_EQ(back.entries().size(), 2);
    // The recovery path reads back with its later '=' intact, so lines split at the first '='
    // only.
    EXPECT_EQ(back.entries().at(1), (RecoveryEntry{doc2, rec2}));

    ASSERT_TRUE(RemoveFromRecoveryList(folderOf(dir), doc1, rec1));
    ASSERT_TRUE(RemoveFromRecoveryList(folderOf(dir), doc2, rec2));
    // An emptied list is the byte-order mark alone.
    EXPECT_EQ(fileBytes(RecoveryListPath(folderOf(dir))), QByteArray("\xFF\xFE", 2));
    EXPECT_TRUE(RecoveryList::load(RecoveryListPath(folderOf(dir))).entries().isEmpty());
    // No temporary files are left beside the list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ADRList.tmd")});
}

TEST(RecoveryList, LookupByDocumentPrefersTheExactPathAndFallsBackToCase)
{
    // Parses bytes directly, without a file.
    RecoveryList list = RecoveryList::parse(QByteArray("\xFF\xFE", 2)
                                            + utf16le(QStringLiteral("/d/report.QWDoc=/r/a.QWDoc\r\n"
                                                                     "/d/Report.QWDoc=/r/b.QWDoc\r\n"
                                                                     "garbage line\r\n"
                                                                     "/d/Other.qwdoc=/R/C.QWDoc\r\n")));
    ASSERT_EQ(list.entries().size(), 3); // the line without '=' is dropped
    // An exact match wins: "/d/Report.QWDoc" is entry 1 even though entry 0 matches it ignoring
    // case; "/d/OTHER.QWDOC" has no exact match, so the case-insensitive match at index 2 is used;
    // no match gives -1.
    EXPECT_EQ(list.find(QStringLiteral("/d/Report.QWDoc")), 1);
    EXPECT_EQ(list.find(QStringLiteral("/d/report.QWDoc")), 0);
    EXPECT_EQ(list.find(QStringLiteral("/d/OTHER.QWDOC")), 2);
    EXPECT_EQ(list.find(QStringLiteral("/d/none.QWDoc")), -1);
    // Lookup by recovery path also falls back to ignoring case.
    EXPECT_EQ(list.findByRecovery(QStringLiteral("/r/c.qwdoc")), 2);

    // One document in two frames: a line per recovery file, removed one by one.
    EXPECT_TRUE(list.add(QStringLiteral("/d/Report.QWDoc"), QStringLiteral("/r/b2.QWDoc")));
    EXPECT_TRUE(list.remove(QStringLiteral("/d/Report.QWDoc"), QStringLiteral("/r/b.QWDoc")));
    EXPECT_EQ(list.entries().at(list.find(QStringLiteral("/d/Report.QWDoc"))).recoveryPath,
              QStringLiteral("/r/b2.QWDoc"));

    // A mark alone or no bytes at all both give an empty list.
    EXPECT_TRUE(RecoveryList::parse(QByteArray("\xFF\xFE", 2)).entries().isEmpty());
    EXPECT_TRUE(RecoveryList::parse(QByteArray()).entries().isEmpty());
}

TEST(RecoveryFileName, NamesAreUniquePerPathAndNeverTakeAnotherFile)
{
    ScratchDir dir;
    const QString folder = folderOf(dir);
    const QString a = QStringLiteral("/home/u/one/Report.QWDoc");
    const QString b = QStringLiteral("/home/u/two/Report.QWDoc");

    const QString ra = RecoveryFileName(a, folder);
    const QString rb = RecoveryFileName(b, folder);
    EXPECT_NE(ra, rb);
    // The name holds the document's base name plus a parenthesised part that differs for
    // same-named documents in different folders.
    EXPECT_TRUE(QFileInfo(ra).fileName().startsWith(QStringLiteral("Auto saved version of Report (")));
    EXPECT_TRUE(ra.endsWith(QStringLiteral(").QWDoc")));
    EXPECT_EQ(QFileInfo(ra).absolutePath() + u'/', folder);

    // The same document in a second frame, and a copy left by a crash, each
    // make the next name take a number.
    const QString ra2 = RecoveryFileName(a, folder);
    // The first name is still claimed, so the next one gets " 2" before the extension: chopped(6)
    // drops ".QWDoc", e.g. "... (X).QWDoc" becomes "... (X) 2.QWDoc".
    EXPECT_EQ(ra2, ra.chopped(6) + QStringLiteral(" 2.QWDoc"));
    RecoveryFileClaims::release(ra);
    RecoveryFileClaims::release(ra2);
    ASSERT_TRUE(writeFile(ra, "crash copy"));
    // Both claims are released, yet a file already on disk at the first name keeps it from being
    // reused, and that file's bytes are left alone.
    const QString ra3 = RecoveryFileName(a, folder);
    EXPECT_NE(ra3, ra);
    EXPECT_EQ(fileBytes(ra), QByteArray("crash copy"));

    // Templates keep their extension.
    EXPECT_TRUE(RecoveryFileName(QStringLiteral("/t/Letter.QWPlate"), folder).endsWith(QStringLiteral(").QWPlate")));

    for (const QString &p : {ra3, rb})
        RecoveryFileClaims::release(p);
}

TEST(RecoveryFileName, UntitledDocumentsOfOneDayAreNumberedFromOne)
{
    ScratchDir dir;
    const QString folder = folderOf(dir);
    const QDate day(2026, 3, 5);
    // The month name comes from the system locale, so the expectation matches on any locale.
    const QString month = QLocale::system().monthName(3, QLocale::ShortFormat);
    EXPECT_EQ(UnsavedFileName(12, day), QStringLiteral("Unsaved file 12 from 5 %1 2026.QWDoc").arg(month));

    // An empty path means an untitled document, named by day and number.
    const QString first = RecoveryFileName(QString(), folder, day);
    const QString second = RecoveryFileName(QString(), folder, day);
    EXPECT_EQ(first, folder + UnsavedFileName(1, day));
    EXPECT_EQ(second, folder + UnsavedFileName(2, day));
    // Number 1 given back and its file gone: the next untitled file may take it.
    RecoveryFileClaims::release(first);
    // Released and with no file on disk, number 1 is free again.
    EXPECT_EQ(RecoveryFileName(QString(), folder, day), first);
    // A file of an earlier session keeps its number.
    RecoveryFileClaims::release(first);
    ASSERT_TRUE(writeFile(first, "old"));
    // Number 1 is taken by a file on disk and number 2 is still claimed, so the next name is
    // number 3.
    const QString third = RecoveryFileName(QString(), folder, day);
    EXPECT_EQ(third, folder + UnsavedFileName(3, day));
    for (const QString &p : {second, third})
        RecoveryFileClaims::release(p);
}

TEST(NewerRecoveryCopy, OffersOnlyAnUnownedCopyNewerThanTheDocument)
{
    ScratchDir docs;
    ScratchDir rec;
    const QString folder = folderOf(rec);
    const QString doc = docs.file(QStringLiteral("Report.QWDoc"));
    const QString copy = rec.file(QStringLiteral("copy.QWDoc"));
    ASSERT_TRUE(writeFile(doc, "saved"));
    ASSERT_TRUE(writeFile(copy, "older"));
    const QDateTime docTime = QFileInfo(doc).lastModified();
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The modification time is set through an open handle; the block closes it before the
        // checks.
        ASSERT_TRUE(f.setFileTime(docTime.addSecs(-60), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(AddToRecoveryList(folder, doc, copy));
    EXPECT_TRUE(NewerRecoveryCopy(doc, folder).isEmpty()); // older than the document
    // ... so it holds no unsaved work and may be taken over, once.
    EXPECT_EQ(ClaimStaleRecoveryCopy(doc, folder), copy);
    // The first call holds the claim, so a second call returns nothing.
    EXPECT_TRUE(ClaimStaleRecoveryCopy(doc, folder).isEmpty());
    // Released so the later checks see the copy as unowned.
    RecoveryFileClaims::release(copy);

    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(docTime.addSecs(60), QFileDevice::FileModificationTime));
    }
    // Now a minute newer than the document, the copy is offered.
    EXPECT_EQ(NewerRecoveryCopy(doc, folder), copy);
    EXPECT_TRUE(ClaimStaleRecoveryCopy(doc, folder).isEmpty()); // newer work is never taken over
    // A path that differs only in case is not offered this copy.
    EXPECT_TRUE(NewerRecoveryCopy(docs.file(QStringLiteral("report.QWDoc")), folder).isEmpty()); // another file

    ASSERT_TRUE(RecoveryFileClaims::claim(copy)); // a frame of this process has it open
    EXPECT_TRUE(NewerRecoveryCopy(doc, folder).isEmpty());
    RecoveryFileClaims::release(copy);

    QFile::remove(copy);
    // A listed copy that no longer exists on disk is not offered.
    EXPECT_TRUE(NewerRecoveryCopy(doc, folder).isEmpty());
}
