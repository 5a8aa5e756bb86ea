/*
 * Tests publishing a copy of a saved document with its research addresses and plan optionally
 * removed, the refusal to publish onto the source file, file-size text, and the autosave timing
 * rule. SavedDoc writes a fresh scratch document for each case and keeps a snapshot of its bytes,
 * so each test can prove the source is untouched. containsText checks the published bytes for a
 * marker in 8-bit and in UTF-16LE form, so the check holds whichever encoding the writer stores.
 */
#include "DocdbTestSupport.h"

#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/AutosaveClock.h"
#include "docframe/lifecycle/FileSizeText.h"
#include "docframe/lifecycle/PublishCopy.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// A saved document whose research addresses and plan are easy to find in
// its bytes, with plenty of text around them.
struct SavedDoc {
    ScratchDir dir;
    QString path = dir.file(QStringLiteral("Report.QWDoc"));
    QByteArray bytes;
    SavedDoc()
    {
        DocumentWriteData data;
        data.content = richContent();
        // Eleven copies of one address: the removal check passes only if every copy is gone from
        // the bytes.
        data.content.researchAddresses = QStringList(11, QStringLiteral("http://research.example/secret-trail"));
        data.content.planData = QStringLiteral("<map>PLAN-NOTE-%1</map>").arg(QString(5000, u'p'));
        data.content.editorHtml[0] = QStringLiteral("<HTML><BODY>%1</BODY></HTML>").arg(QString(20000, u'c'));
        data.resources = {DocResource{1, pictureBytes("png", 1)}};
        WriteDocumentDatabase(path, data);
        // Snapshot taken straight after writing; the tests compare the source file against it
        // after publishing.
        bytes = fileBytes(path);
    }
};

// The text in the file's bytes, as 8-bit or as UTF-16LE text.
bool containsText(const QByteArray &bytes, const char *text)
{
    QByteArray wide;
    // Builds the UTF-16LE form by following each character with a zero byte, e.g. "ab" becomes
    // 'a',0,'b',0; this holds only for ASCII markers.
    for (const char *p = text; *p; ++p)
        wide.append(*p).append('\0');
    return bytes.contains(text) || bytes.contains(wide);
}

} // namespace

TEST(PublishDocumentCopy, RemovesWhatItPromisesFromTheBytesAndLeavesTheDocumentAlone)
{
    const struct {
        bool research, planning;
        int researchHits, planHits;
    } cases[] = {{true, true, 0, 0}, {true, false, 0, 1}, {false, true, 1, 0}, {false, false, 1, 1}};
    for (const auto &c : cases) {
        SavedDoc doc;
        const QString target = doc.dir.file(QStringLiteral("Published.QWDoc"));
        const PublishResult r = PublishDocumentCopy(doc.path, target, PublishOptions{c.research, c.planning});
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(fileBytes(doc.path), doc.bytes);

        const QByteArray published = fileBytes(target);
        EXPECT_EQ(containsText(published, "research.example"), c.researchHits > 0) << c.research << c.planning;
        EXPECT_EQ(containsText(published, "PLAN-NOTE"), c.planHits > 0) << c.research << c.planning;
        // The rest of the document is there and reads back.
        const DocumentReadResult back = ReadDocumentFile(target);
        EXPECT_EQ(back.content.editorHtml, ReadDocumentFile(doc.path).content.editorHtml);
        // SavedDoc always fills both fields, so an empty field on read-back means exactly that the
        // option removed it.
        EXPECT_EQ(back.content.researchAddresses.isEmpty(), c.research);
        EXPECT_EQ(back.content.planData.isEmpty(), c.planning);
    }
}

TEST(PublishDocumentCopy, RefusesTheDocumentsOwnFileAndReportsAMissingOne)
{
    SavedDoc doc;
    const QString link = doc.dir.file(QStringLiteral("link.QWDoc"));
    ASSERT_TRUE(QFile::link(doc.path, link));
    // Three spellings of the source file: the path itself, a symbolic link to it, and a path
    // through "/./". All must be refused, so the comparison has to be by resolved file rather than
    // by string.
    for (const QString &target : {doc.path, link, doc.dir.path() + QStringLiteral("/./Report.QWDoc")}) {
        const PublishResult r = PublishDocumentCopy(doc.path, target, PublishOptions{true, true});
        EXPECT_FALSE(r.ok) << target.toStdString();
        EXPECT_FALSE(r.message.isEmpty());
    }
    EXPECT_EQ(fileBytes(doc.path), doc.bytes);

    const QString target = doc.dir.file(QStringLiteral("out.QWDoc"));
    // A missing source with default options fails and must not create the target.
    EXPECT_FALSE(PublishDocumentCopy(doc.dir.file(QStringLiteral("missing.QWDoc")), target, {}).ok);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(FileSizeText, BytesKilobytesAndMegabytesWithTwoDecimals)
{
    const struct {
        qint64 size;
        const char *text;
    } cases[] = {
        {0, "0 Bytes"},          {1023, "1023 Bytes"},       {1024, "1.00 KB"},
        {1536, "1.50 KB"},       {1048575, "1024.00 KB"},    {1048576, "1.00 MB"},
        {5 * 1048576 + 524288, "5.50 MB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileSizeText(c.size), QString::fromLatin1(c.text)) << c.size;
}

TEST(AutosaveClock, DueOnlyWhenChangedIdleNotBusyAndTheIntervalHasPassed)
{
    const QDateTime opened(QDate(2026, 1, 1), QTime(10, 0));
    const auto at = [&](int seconds) { return opened.addSecs(seconds); };
    const struct {
        const char *name;
        AutosaveState state;
        int secondsLater;
        bool due;
    } cases[] = {
        {"changed, idle, 8 minutes", {true, opened, 8, false}, 480, true},
        {"just under 8 minutes", {true, opened, 8, false}, 479, false},
        {"unchanged", {false, opened, 8, false}, 3600, false},
        {"typing", {true, opened, 7, false}, 3600, false},
        {"inside a save, close or load", {true, opened, 100, true}, 3600, false},
        {"never opened", {true, QDateTime(), 100, false}, 3600, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AutosaveDue(c.state, at(c.secondsLater), 480), c.due) << c.name;

    // The environment variable overrides the interval; text that is not a number, or no variable
    // at all, gives the 480-second default.
    qputenv(AutosaveSecondsVariable, "2");
    EXPECT_EQ(AutosaveIntervalSeconds(), 2);
    qputenv(AutosaveSecondsVariable, "nonsense");
    EXPECT_EQ(AutosaveIntervalSeconds(), 480);
    // Unset so later tests see the default again.
    qunsetenv(AutosaveSecondsVariable);
    EXPECT_EQ(AutosaveIntervalSeconds(), 480);
}
