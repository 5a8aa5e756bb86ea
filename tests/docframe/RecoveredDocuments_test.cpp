// What a writer gets back after a crash: the recovered document as it was,
// and one recovery copy per document, never a pile of them.
#include "FrameTestSupport.h"
#include "LifecycleTestSupport.h"

#include "docframe/compose/ComposerSheet.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/lifecycle/RecoveryFiles.h"
#include "docframe/lifecycle/RecoveryList.h"
#include "services/settings/OndrelSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <utime.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// The settings' composer defaults for the test's life.
struct ComposerDefaults {
    TOndrelSettings old = HostSettings();
    ComposerDefaults()
    {
        TOndrelSettings &s = HostSettings();
        s.LtrFontName = QStringLiteral("DejaVu Sans");
        s.LtrFontSize = 9;
        s.ComposerTextColor = QStringLiteral("336699");
        s.ComposerArea = 40;
    }
    ~ComposerDefaults() { HostSettings() = old; }
};

QString writeStyled(const QString &path)
{
    DocumentWriteData data;
    data.content = BlankDocumentContent(false);
    data.content.editorHtml[0] = QStringLiteral(
        "<HTML><HEAD><STYLE id=mastercomposersheet>*[dir=ltr] {font-family: Gentium; font-size: 15pt; "
        "color: #800000}</STYLE></HEAD><BODY style=\"width: 70%\">"
        "<DIV id=qwd_comtmplt dir=ltr><P dir=ltr>Newsletter</P></DIV></BODY></HTML>");
    WriteDocumentDatabase(path, data);
    return path;
}

} // namespace

// A recovered copy holds the document as it was written, its composer sheet
// included; only a new document from a template takes the settings' defaults.
TEST(RecoveredDocument, KeepsItsComposerSheetWhereANewDocumentTakesTheDefaults)
{
    Folders folders;
    ComposerDefaults defaults;
    const QString copy = writeStyled(folders.rec.file(QStringLiteral("Unsaved file 1 from 1 Jan 2024.QWDoc")));
    const QString plate = writeStyled(folders.doc(QStringLiteral("Styled.QWPlate")));

    const struct {
        const char *what;
        QString path;
        bool recovered;
        const char *font, *size, *color, *area;
    } cases[] = {
        {"recovered copy", copy, true, "Gentium", "15", "800000", "70"},
        {"new from a template", plate, false, "DejaVu Sans", "9", "336699", "40"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Frame fr;
        ASSERT_TRUE(fr.open(c.path, 'f', c.recovered));
        engine::Document *doc = fr.frame.ComposeDocument();
        EXPECT_EQ(ComposerSheet::get(doc, false, ComposerSheet::FontName), QLatin1String(c.font));
        EXPECT_EQ(ComposerSheet::get(doc, false, ComposerSheet::FontSize), QLatin1String(c.size));
        EXPECT_EQ(ComposerSheet::get(doc, false, ComposerSheet::TextColor), QLatin1String(c.color));
        EXPECT_EQ(ComposerSheet::get(doc, false, ComposerSheet::AreaWidth), QLatin1String(c.area));
    }
}

namespace {

void setWritten(const QString &path, qint64 secondsFromNow)
{
    const qint64 t = QDateTime::currentSecsSinceEpoch() + secondsFromNow;
    struct utimbuf times{time_t(t), time_t(t)};
    ::utime(QFile::encodeName(path).constData(), &times);
}

// A recovery copy of document listed in the folder, last written then.
QString listedCopy(const Folders &folders, const QString &name, const QString &document, const QString &text,
                   qint64 secondsFromNow)
{
    const QString path = writeDocument(folders.rec.file(name), text);
    setWritten(path, secondsFromNow);
    EXPECT_TRUE(AddToRecoveryList(RecoveredDocsFolder, document, path));
    return path;
}

QStringList listedFor(const QString &document)
{
    QStringList out;
    const RecoveryList list = RecoveryList::load(RecoveryListPath(RecoveredDocsFolder));
    for (const RecoveryEntry &e : list.entries())
        if (e.documentPath == document)
            out << QFileInfo(e.recoveryPath).fileName();
    return out;
}

} // namespace

// After repeated kills a document had five copies, four older than itself.
// At start-up only its newest whole copy stays, and none that is the saved
// document itself.
TEST(RecoveryCopies, AtStartOnlyTheNewestWholeCopyOfADocumentStays)
{
    Folders folders;
    const QString news = writeDocument(folders.doc(QStringLiteral("News.QWDoc")), QStringLiteral("Saved issue"));
    setWritten(news, -600);
    listedCopy(folders, QStringLiteral("Auto saved version of News (1).QWDoc"), news, QStringLiteral("one"), -3000);
    listedCopy(folders, QStringLiteral("Auto saved version of News (2).QWDoc"), news, QStringLiteral("two"), -2000);
    listedCopy(folders, QStringLiteral("Auto saved version of News (3).QWDoc"), news, QStringLiteral("three"), -1000);
    listedCopy(folders, QStringLiteral("Auto saved version of News (4).QWDoc"), news, QStringLiteral("newest"), -60);
    // A torn copy newer than every whole one is kept for the writer to judge.
    const QString torn = folders.rec.file(QStringLiteral("Auto saved version of News (5).QWDoc"));
    {
        QFile f(torn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    setWritten(torn, -30);
    ASSERT_TRUE(AddToRecoveryList(RecoveredDocsFolder, news, torn));

    // A copy that is the saved document byte for byte goes, newer or not.
    const QString letter = writeDocument(folders.doc(QStringLiteral("Letter.QWDoc")), QStringLiteral("Dear"));
    const QString same = folders.rec.file(QStringLiteral("Auto saved version of Letter.QWDoc"));
    ASSERT_TRUE(QFile::copy(letter, same));
    setWritten(same, 100);
    ASSERT_TRUE(AddToRecoveryList(RecoveredDocsFolder, letter, same));
    // A single stale copy that differs stays: nothing newer replaces it.
    const QString report = writeDocument(folders.doc(QStringLiteral("Report.QWDoc")), QStringLiteral("Final"));
    listedCopy(folders, QStringLiteral("Auto saved version of Report.QWDoc"), report, QStringLiteral("Draft"), -5000);

    const QStringList removed = TidyRecoveryCopies(RecoveredDocsFolder);
    EXPECT_EQ(removed.size(), 4) << removed.join(u'\n').toStdString();
    EXPECT_EQ(listedFor(news), (QStringList{QStringLiteral("Auto saved version of News (4).QWDoc"),
                                            QStringLiteral("Auto saved version of News (5).QWDoc")}));
    EXPECT_EQ(listedFor(letter), QStringList());
    EXPECT_EQ(listedFor(report), QStringList{QStringLiteral("Auto saved version of Report.QWDoc")});
    EXPECT_EQ(folders.recoveryFiles(),
              (QStringList{QStringLiteral("Auto saved version of News (4).QWDoc"),
                           QStringLiteral("Auto saved version of News (5).QWDoc"),
                           QStringLiteral("Auto saved version of Report.QWDoc")}));
    // The saved documents are untouched.
    EXPECT_TRUE(QFileInfo::exists(news) && QFileInfo::exists(letter) && QFileInfo::exists(report));
}

// Once a frame has written a whole copy of its own, older copies of the
// document that no frame owns go; one another frame owns stays.
TEST(RecoveryCopies, AFramesNewCopyReplacesOlderOnes)
{
    Folders folders;
    const QString news = writeDocument(folders.doc(QStringLiteral("News.QWDoc")), QStringLiteral("Saved issue"));
    listedCopy(folders, QStringLiteral("Left by a crash.QWDoc"), news, QStringLiteral("old"), -7200);
    listedCopy(folders, QStringLiteral("Left by another crash.QWDoc"), news, QStringLiteral("older"), -7300);
    const QString owned = listedCopy(folders, QStringLiteral("Owned by another frame.QWDoc"), news,
                                     QStringLiteral("other"), -7000);
    setWritten(news, -60); // the document is newer: the frame opens it, not a copy
    ASSERT_TRUE(RecoveryFileClaims::claim(owned));

    Frame fr;
    ASSERT_TRUE(fr.open(news, 'e'));
    fr.frame.ComposeRoot()->insertAdjacentHTML(u"beforeEnd", QStringLiteral("<P dir=ltr>more</P>"));
    ASSERT_TRUE(fr.life.Autosave(true));
    const QString mine = QFileInfo(fr.frame.File().RecoveryPath()).fileName();
    QStringList expected{QFileInfo(owned).fileName(), mine};
    expected.sort();
    QStringList listed = listedFor(news);
    listed.sort();
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(folders.recoveryFiles(), expected);
    RecoveryFileClaims::release(owned);
    fr.life.RemoveFromRecoveryList();
}
