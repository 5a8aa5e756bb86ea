// Shortcuts with a Dhivehi keyboard and no Latin layout beside it, in the
// real program on a real X server: Ctrl on the physical keys of Z and S
// undoes and saves, and asks where to save a new document.

#include "services/FoundationFixture.h"
#include "shell/XSession.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// X key codes of a pc105 keyboard (evdev); Escape by its name (xdotool
// reads a bare number as a key code only when no key is named so).
const QString Escape = QStringLiteral("Escape"), KeyA = QStringLiteral("38"), KeyS = QStringLiteral("39"),
              KeyD = QStringLiteral("40"), KeyZ = QStringLiteral("52"), ControlL = QStringLiteral("37");

} // namespace

TEST(DhivehiKeyboard, CtrlShortcutsWorkOnTheDhivehiLayoutAloneInTheRealProgram)
{
    for (const char *tool : {"Xvfb", "xdotool", "setxkbmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    // No welcome centre over the window.
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    const QString doc = home + QStringLiteral("/Notes.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString plate = shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate");
    const QString openLog = scratch.file(QStringLiteral("opened.log"));

    XSession x(scratch.path() + QStringLiteral("/fb"), 1280, 800);
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    // Dhivehi alone: no group of the key map has Latin letters.
    ASSERT_FALSE(x.run(QStringLiteral("setxkbmap"), {QStringLiteral("mv")}).isNull());
    ASSERT_TRUE(x.run(QStringLiteral("setxkbmap"), {QStringLiteral("-query")})
                    .contains(QRegularExpression(QStringLiteral("layout:\\s+mv\\n"))));

    const QProcessEnvironment env = x.programEnvironment(home, openLog);
    const QString started = x.startMirevo(env, home, {doc}, [&] { return readFile(openLog).count('\n') == 1; });
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };
    ASSERT_TRUE(started.isEmpty()) << started.toStdString() << "\n" << programOutput();

    auto keys = [&](const QStringList &codes) {
        return !x.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150")} + codes)
                    .isNull();
    };
    // Modifiers held down around one key, as fingers do.
    auto chord = [&](const QStringList &held, const QString &code) {
        QStringList args;
        for (const QString &h : held)
            args << QStringLiteral("keydown") << h;
        args << QStringLiteral("key") << code;
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            args << QStringLiteral("keyup") << *it;
        return !x.xdotool(args).isNull();
    };
    auto saved = [&](const QString &expected) {
        pollUntil(60000, [&] { return composeParagraph(doc) == expected; });
        return composeParagraph(doc);
    };

    // The keys of A, S and D type Thaana letters.
    ASSERT_TRUE(keys({KeyA, KeyS, KeyD}));
    x.settledScreenshot();
    const QString typed = QStringLiteral(u"\u07A6\u0790\u078B");
    // Ctrl on the key of S saves them; on the key of Z takes them back.
    ASSERT_TRUE(chord({ControlL}, KeyS));
    EXPECT_EQ(saved(typed), typed) << programOutput();
    ASSERT_TRUE(chord({ControlL}, KeyZ));
    x.settledScreenshot();
    ASSERT_TRUE(chord({ControlL}, KeyS));
    EXPECT_EQ(saved(QString()), QString()) << programOutput();

    // A new document from a template, handed over by a second start: Ctrl
    // on the key of S asks where to save it; Escape closes the dialog.
    QProcess second;
    second.setProcessEnvironment(env);
    dieWithParent(second);
    second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mirevo"), {plate});
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_TRUE(pollUntil(60000, [&] { return readFile(openLog).count('\n') == 2; }));
    x.settledScreenshot();
    ASSERT_TRUE(chord({ControlL}, KeyS));
    QString dialog;
    auto saveDialog = [&] {
        dialog = x.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                            QStringLiteral("^Save")})
                     .section(u'\n', 0, 0);
        return !dialog.isEmpty();
    };
    ASSERT_TRUE(pollUntil(60000, saveDialog)) << "no save dialog\n" << programOutput();
    // No window manager hands the dialog the keyboard: the test does.
    ASSERT_FALSE(x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog}).isNull());
    ASSERT_TRUE(keys({Escape}));
    EXPECT_TRUE(pollUntil(60000, [&] { return !saveDialog(); }));
}
