// The X11 keyboard backend against an Xvfb of its own given two groups,
// US English and Dhivehi: the groups are listed with their identifiers,
// the group in use is read, and locking a group changes what a key types.
#include "XSession.h"
#include "services/keyboard/KeyboardLayouts.h"
#include "services/keyboard/X11Keyboard.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

// After Qt: Xlib's macros clash with Qt names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace mirevo {
namespace {

using test::ScratchDir;
using test::XSession;

// What the D key (keycode 40) types on the display now: its key symbol in
// the locked group, as a key press would be read.
unsigned long keyDTypes(const QString &display)
{
    Display *d = XOpenDisplay(display.toLocal8Bit().constData());
    if (!d)
        return 0;
    XkbStateRec state;
    unsigned long sym = 0;
    if (XkbGetState(d, XkbUseCoreKbd, &state) == Success)
        sym = XkbKeycodeToKeysym(d, 40, state.group, 0);
    XCloseDisplay(d);
    return sym;
}

TEST(KeyboardLayouts, X11GroupsAreListedReadAndSwitched)
{
    for (const char *tool : {"Xvfb", "setxkbmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    ScratchDir scratch;
    XSession x(scratch.path() + QStringLiteral("/fb"), 640, 480);
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    ASSERT_FALSE(x.run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us,mv")}).isNull());

    auto backend = X11Keyboard::open(x.display.toLocal8Bit(), XkbLayoutCatalog::load(XkbLayoutCatalog::defaultRulesFile()), &why);
    ASSERT_TRUE(backend) << why.toStdString();
    EXPECT_EQ(backend->layoutNames(), (QStringList{QStringLiteral("us"), QStringLiteral("mv")}));
    const QList<KeyboardLayout> groups = backend->groups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(0).name, QStringLiteral("English (US)"));
    EXPECT_EQ(groups.at(0).id, QStringLiteral("00000409"));
    EXPECT_EQ(groups.at(0).language, QStringLiteral("English"));
    EXPECT_EQ(groups.at(1).name, QStringLiteral("Dhivehi"));
    EXPECT_EQ(groups.at(1).id, QStringLiteral("00000465"));
    EXPECT_EQ(groups.at(1).language, QStringLiteral("Divehi"));
    EXPECT_EQ(groups.at(1).group, 1);
    EXPECT_EQ(backend->currentGroup(), 0);
    EXPECT_EQ(keyDTypes(x.display), 0x64ul); // d

    // Through the program's layouts: the server has Dhivehi, nothing is added.
    KeyboardLayouts layouts(std::move(backend));
    ASSERT_EQ(layouts.layouts().size(), 2);
    EXPECT_EQ(layouts.activeId(), QStringLiteral("00000409"));
    ASSERT_TRUE(layouts.activateId(QStringLiteral("00000465")));
    EXPECT_FALSE(layouts.phoneticActive());
    EXPECT_EQ(layouts.system()->currentGroup(), 1);
    EXPECT_EQ(layouts.activeId(), QStringLiteral("00000465"));
    const unsigned long thaana = keyDTypes(x.display);
    EXPECT_GE(thaana, 0x1000780ul);
    EXPECT_LE(thaana, 0x10007BFul);
    EXPECT_EQ(layouts.TypedText(QStringLiteral("d")), QStringLiteral("d")); // the server maps, not the program

    // Back to English: the D key types d again.
    ASSERT_TRUE(layouts.activate(layouts.layouts().at(0)));
    EXPECT_EQ(layouts.activeId(), QStringLiteral("00000409"));
    EXPECT_EQ(keyDTypes(x.display), 0x64ul);
    EXPECT_FALSE(layouts.system()->lockGroup(7));
}

} // namespace
} // namespace mirevo
