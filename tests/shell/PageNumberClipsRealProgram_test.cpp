// Page numbers a newcomer can find, in the real program on a real X server
// (Xvfb): on a fresh installation the Quick Clips pane lists the header
// fields under plain names, and a shortcut typed in the margin notes and F5
// insert the page number (English keyboard) and the number of pages (F5
// with the Dhivehi keyboard on). Saved: the header holds both fields.

#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileReader.h"

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {
constexpr int ScreenW = 1600; // XSession's screen
} // namespace

TEST(PageNumberClipsEndToEnd, TheQuickClipsListTheFieldsAndF5InsertsThemInTheHeader)
{
    if (const QString tool = RealProgram::missingTool({"setxkbmap"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("page-number-clips");
    run.typeDelayMs = 80;
    const QString doc = run.home + QStringLiteral("/Newsletter.QWDoc");
    writeTestDocument(doc, QStringLiteral("Newsletter"), QStringLiteral("<P dir=ltr>Issue one</P>"));
    const QString display = run.startDisplay();
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    ASSERT_FALSE(run.x.run(QStringLiteral("setxkbmap"), {QStringLiteral("us,mv")}).isNull());
    ASSERT_TRUE(run.start({doc}).isEmpty()) << run.output().toStdString();

    // The Quick Clips item of the side bar lists the fields by name.
    const QRect side(ScreenW - 260, 60, 260, 760);
    QImage shot = run.x.settledScreenshot();
    const QRect item = findWord(shot, side, QStringLiteral("Quick Clips"), run.uiFont);
    ASSERT_FALSE(item.isNull()) << run.failure(shot, "side-bar");
    ASSERT_TRUE(run.click(item.center()));
    shot = run.shot("quick-clips");
    for (const char *name : {"Page number", "Number of pages", "Author", "Title", "Company"})
        EXPECT_FALSE(findWord(shot, side, QString::fromLatin1(name), run.uiFont).isNull())
            << name << ": " << run.failure(shot, "quick-clips");

    // The Margins button shows the margin notes; the caret is in the header.
    const QRect margin = findWord(shot, QRect(0, 25, 1000, 80), QStringLiteral("Margins"), run.uiFont);
    ASSERT_FALSE(margin.isNull()) << run.failure(shot, "toolbar");
    ASSERT_TRUE(run.click(margin.center()));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.type(QStringLiteral("Page page")));
    ASSERT_TRUE(run.keys({QStringLiteral("F5")}));
    // The Dhivehi keyboard on: F5 works the same. (The shortcut is typed
    // before: Latin letters typed through a Thaana layout are remapped key
    // by key and may be lost under load.)
    ASSERT_TRUE(run.type(QStringLiteral(" pages")));
    ASSERT_FALSE(run.x.run(QStringLiteral("setxkbmap"), {QStringLiteral("mv")}).isNull());
    run.x.settledScreenshot();
    ASSERT_TRUE(run.keys({QStringLiteral("F5")}));
    ASSERT_FALSE(run.x.run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}).isNull());
    shot = run.shot("fields");
    // The Margins button again puts the notes away; then the save.
    ASSERT_TRUE(run.click(margin.center()));
    ASSERT_TRUE(run.save([&] {
        try {
            const QString top = ReadDocStreamText(doc, DocStream::TopMarginNote).toLower();
            return top.contains(QStringLiteral("qwpno")) && top.contains(QStringLiteral("qwtotpages"));
        } catch (...) {
            return false;
        }
    })) << run.failure(run.x.screenshot(), "saved");
    const QString top = ReadDocStreamText(doc, DocStream::TopMarginNote);
    EXPECT_TRUE(top.contains(QStringLiteral("[pageno]"))) << top.toStdString();
    EXPECT_TRUE(top.contains(QStringLiteral("[totpages]"))) << top.toStdString();
    EXPECT_FALSE(top.contains(QStringLiteral("page page"), Qt::CaseInsensitive)) << top.toStdString();
    run.quit();
}
