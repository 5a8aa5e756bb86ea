#include "services/LatinShortcutKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QSpontaneKeyEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon.h>

#include <memory>

using namespace mirevo;

namespace {

// X key codes of a pc105 keyboard (evdev): the keys Z, S and 1.
constexpr quint32 KeyZ = 52, KeyS = 39, Key1 = 10;

struct Keymaps {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       &xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> us{make("us"), &xkb_keymap_unref};

    xkb_keymap *make(const char *layouts) const
    {
        const xkb_rule_names names{"evdev", "pc105", layouts, "", ""};
        return xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
};

} // namespace

TEST(LatinShortcutKeys, AKeyMeansItsFirstLatinGroupOrElseThePhysicalUsKey)
{
    Keymaps maps;
    ASSERT_TRUE(maps.us) << "the keyboard data (xkb-data) is missing";
    const struct {
        const char *layouts; // null: no key map of the display, only the key code
        quint32 keycode;
        Qt::KeyboardModifiers mods;
        int key;
        QString text;
    } rows[] = {
        // Dhivehi alone: the physical key of a US keyboard.
        {"mv", KeyZ, Qt::ControlModifier, Qt::Key_Z, QStringLiteral("\x1a")},
        {"mv", KeyS, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S, QStringLiteral("\x13")},
        {"mv", KeyS, Qt::AltModifier, Qt::Key_S, QStringLiteral("s")},
        // A key that is Latin in Dhivehi too keeps its meaning.
        {"mv", Key1, Qt::ControlModifier, Qt::Key_1, QStringLiteral("1")},
        // A Latin group anywhere in the list wins over the physical key:
        // French puts W where US has Z.
        {"mv,fr", KeyZ, Qt::ControlModifier, Qt::Key_W, QStringLiteral("\x17")},
        {"mv,us", KeyZ, Qt::AltModifier, Qt::Key_Z, QStringLiteral("z")},
        // Without the display's key map: the key code is a US key's.
        {nullptr, KeyZ, Qt::ControlModifier, Qt::Key_Z, QStringLiteral("\x1a")},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.layouts ? r.layouts : "no key map");
        std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(r.layouts ? maps.make(r.layouts) : nullptr,
                                                                         &xkb_keymap_unref);
        if (r.layouts) {
            ASSERT_TRUE(keymap);
        }
        const LatinKey latin = LatinMeaningOfKey(keymap.get(), maps.us.get(), r.keycode, r.mods);
        EXPECT_EQ(latin.key, r.key);
        EXPECT_EQ(latin.text, r.text);
    }
    // A key code that no keyboard has means nothing.
    EXPECT_EQ(LatinMeaningOfKey(nullptr, maps.us.get(), 3, Qt::ControlModifier).key, 0);
}

TEST(LatinShortcutKeys, CtrlOnADhivehiKeyReachesShortcutsAndEditorsAsItsLatinKey)
{
    LatinShortcutKeys filter;
    qApp->installEventFilter(&filter);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit;
    layout->addWidget(edit);
    int saves = 0;
    auto *save = new QShortcut(QKeySequence::Save, &window);
    QObject::connect(save, &QShortcut::activated, [&] { ++saves; });
    window.show();
    QApplication::setActiveWindow(&window); // window shortcuts need their window active
    edit->setFocus();
    ASSERT_TRUE(window.windowHandle());
    edit->insert(QStringLiteral(u"\u0790\u07A6"));

    // What the window system sends for Ctrl and a Dhivehi key: the letter
    // of the key, with Ctrl.
    auto press = [&](char16_t thaana, quint32 keycode) {
        QKeyEvent e(QEvent::KeyPress, thaana, Qt::ControlModifier, keycode, 0x1000000u | thaana, 0x4,
                    QString(QChar(thaana)));
        // As the window system delivers it: spontaneous, to the window.
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(window.windowHandle(), &e);
    };
    press(u'\u0790', KeyS); // the S key: Ctrl+S saves
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(edit->text(), QStringLiteral(u"\u0790\u07A6"));
    press(u'\u0792', KeyZ); // the Z key: Ctrl+Z undoes the typing
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(saves, 1);

    // Plain typing goes through untouched.
    QKeyEvent typed(QEvent::KeyPress, 0x792, Qt::NoModifier, KeyZ, 0x1000792, 0, QStringLiteral(u"\u0792"));
    QSpontaneKeyEvent::setSpontaneous(&typed);
    qApp->notify(window.windowHandle(), &typed);
    EXPECT_EQ(edit->text(), QStringLiteral(u"\u0792"));
}
