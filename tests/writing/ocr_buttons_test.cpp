// The File page's OCR toggle and buttons, driving a recording OCR page.
#include "ListTestFrame.h"
#include "WritingTestSupport.h"
#include "docframe/OcrPage.h"
#include "writing/ocrbuttons/OcrButtonsPart.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// An OcrPage that only appends a word for each overridden call to a list it does not own, so a
// test can see which page method a button reached; the list must outlive the page.
struct RecordingPage : OcrPage {
    QStringList *calls;
    RecordingPage(QStringList *log, QWidget *parent) : OcrPage(parent), calls(log) {}
    void ScanOcrImage() override { *calls << QStringLiteral("scan"); }
    void OpenOcrImage() override { *calls << QStringLiteral("open"); }
    void DeskewOcrImage() override { *calls << QStringLiteral("deskew"); }
    void SetPanMode() override { *calls << QStringLiteral("pan"); }
    void StartRegionMode() override { *calls << QStringLiteral("region"); }
    void SetSelectMode() override { *calls << QStringLiteral("select"); }
    void SelectAllRegions() override { *calls << QStringLiteral("selectall"); }
    void ClearOcrRegions() override { *calls << QStringLiteral("clear"); }
    void ProcessOcr() override { *calls << QStringLiteral("process"); }
    // Logs the path it was given and then always fails with a fixed message, so the test can check
    // both the path the chooser returned and that the frame reports the failure.
    bool LoadRegionFile(const QString &path, QString &error) override
    {
        *calls << QStringLiteral("load ") + path;
        error = QStringLiteral("The region file is damaged.");
        return false;
    }
    // Always succeeds and never sets the error, so no message is expected for a save.
    bool SaveRegionFile(const QString &path, QString &) override
    {
        *calls << QStringLiteral("save ") + path;
        return true;
    }
};

// Finds the toolbar action holding the widget and reports that action's visibility, since a widget
// on a QToolBar is shown or hidden through its action; a widget not on sToolBar2 at all counts as
// hidden.
bool shownOnBar(TQWDocFrm &f, QWidget *w)
{
    for (QAction *a : f.sToolBar2->actions())
        if (f.sToolBar2->widgetForAction(a) == w)
            return a->isVisible();
    return false;
}

// A list frame with the OCR part added and its own temporary user data folder; the chooser passed
// to the part records whether it was asked to save and returns "/tmp/out.QWRgn" for a save and
// "/tmp/in.QWRgn" for an open.
struct OcrFrame : test::ListFrame {
    QStringList calls;
    bool askedSave = false;
    OcrButtonsPart *part = nullptr;
    QTemporaryDir userData;
    OcrFrame() : ListFrame(QStringLiteral("<p>x|</p>"))
    {
        // The folder is set before AddPart so the part sees it, and the destructor clears it so
        // the global does not keep naming the temporary folder after it is removed.
        UserDataFolder = userData.path() + u'/';
        QFile marker(UserDataFolder + QStringLiteral("ocr.mrk"));
        marker.open(QIODevice::WriteOnly); // no tip window in the tests
        part = &frame.AddPart<OcrButtonsPart>([this](bool save) {
            askedSave = save;
            return save ? QStringLiteral("/tmp/out.QWRgn") : QStringLiteral("/tmp/in.QWRgn");
        });
    }
    ~OcrFrame() { UserDataFolder.clear(); }
    // Until this is called the frame has no OCR page factory, which the hidden-button test depends
    // on; each page made logs into this frame's calls.
    void giveFactory()
    {
        frame.SetOcrPageFactory([this](TQWDocFrm &, QWidget *parent) { return new RecordingPage(&calls, parent); });
    }
};

} // namespace

// With no factory the OCR toggle is hidden and unwired, the page buttons stay off the bar, and
// even a direct OcrbtnClick(true) makes no page.
TEST(OcrButtons, HiddenWithoutAFactory)
{
    OcrFrame f;
    EXPECT_FALSE(shownOnBar(f.frame, f.frame.Ocrbtn));
    EXPECT_FALSE(TQWDocFrm::ButtonWired(f.frame.Ocrbtn));
    EXPECT_FALSE(shownOnBar(f.frame, f.part->Button(QStringLiteral("scanbtn"))));
    f.part->OcrbtnClick(true);
    EXPECT_FALSE(f.part->Page());
}

// Turning OCR on makes a page and hides sPanel3, and each of the nine buttons is shown and makes
// exactly one page call; turning it off deletes the page, shows sPanel3 again and hides the
// buttons.
TEST(OcrButtons, EachButtonCallsThePageAndReleaseFreesIt)
{
    OcrFrame f;
    f.giveFactory();
    ASSERT_TRUE(shownOnBar(f.frame, f.frame.Ocrbtn));
    ASSERT_TRUE(f.frame.Ocrbtn->isEnabled());

    f.frame.Ocrbtn->click();
    // A QPointer goes null when the page is deleted, so the later check proves the page was freed
    // and not just dropped by the part.
    QPointer<OcrPage> page = f.part->Page();
    ASSERT_TRUE(page);
    EXPECT_TRUE(f.frame.sPanel3->isHidden());
    struct Case {
        const char *button;
        const char *call;
    } cases[] = {{"scanbtn", "scan"},          {"openpicbtn", "open"},          {"orientbtn", "deskew"},
                 {"panbtn", "pan"},            {"regionbtn", "region"},         {"selectobjectbtn", "select"},
                 {"selectallbtn", "selectall"}, {"clearregionbtn", "clear"},     {"processocrbtn", "process"}};
    for (const Case &c : cases) {
        QToolButton *b = f.part->Button(QString::fromLatin1(c.button));
        ASSERT_TRUE(b) << c.button;
        EXPECT_TRUE(shownOnBar(f.frame, b)) << c.button;
        // Cleared before each click so the comparison shows this button caused one call and
        // nothing else.
        f.calls.clear();
        b->click();
        EXPECT_EQ(f.calls, QStringList{QString::fromLatin1(c.call)}) << c.button;
    }

    // The region files: a failed load is said, a save goes through.
    QSignalSpy shown(&f.frame, &TQWDocFrm::DocMessageShown);
    f.calls.clear();
    // Open runs before save, so the log order is load then save; only the failed load sends a
    // message, hence exactly one.
    f.part->OpenRegionAction()->trigger();
    f.part->SaveRegionAction()->trigger();
    EXPECT_EQ(f.calls, (QStringList{QStringLiteral("load /tmp/in.QWRgn"), QStringLiteral("save /tmp/out.QWRgn")}));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last().at(0).toString(), TQWDocFrm::MessageLine(QStringLiteral("The region file is damaged.")));
    EXPECT_EQ(OcrButtonsPart::RegionFilter(), QStringLiteral("Tarvol Mirevo OCR Regions (*.QWRgn)"));

    f.frame.Ocrbtn->click();
    EXPECT_FALSE(page);
    EXPECT_FALSE(f.part->Page());
    EXPECT_FALSE(f.frame.sPanel3->isHidden());
    EXPECT_FALSE(shownOnBar(f.frame, f.part->Button(QStringLiteral("scanbtn"))));
}

TEST(OcrButtons, ReportFollowsTheOcrDataFolder)
{
    QTemporaryDir data;
    // isNull tells an unset variable from one set to empty, so the end restores exactly the
    // earlier state.
    const QByteArray old = qgetenv("TESSDATA_PREFIX");
    qputenv("TESSDATA_PREFIX", data.path().toUtf8());
    struct Case {
        bool present;
        QString line;
    } cases[] = {{false, QStringLiteral("English OCR data files missing")},
                 {true, QStringLiteral("OCR using English")}};
    for (const Case &c : cases) {
        if (c.present) {
            // An empty file is enough: the expected line depends only on the file being there.
            QFile file(data.path() + QStringLiteral("/eng.traineddata"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        OcrFrame f;
        f.giveFactory();
        QSignalSpy shown(&f.frame, &TQWDocFrm::DocMessageShown);
        f.frame.Ocrbtn->click();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().at(0).toString(), TQWDocFrm::MessageLine(c.line));
    }
    if (old.isNull())
        qunsetenv("TESSDATA_PREFIX");
    else
        qputenv("TESSDATA_PREFIX", old);
}
