// Writing full screen: the compose view itself moves into a borderless
// window and back, keeping its document and undo history.
#include "ListTestFrame.h"
#include "WritingTestSupport.h"
#include "writing/fullscreen/FullScreenPart.h"

#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

struct ScreenFrame : test::ListFrame {
    FullScreenPart *part = nullptr;
    explicit ScreenFrame(const QString &inner) : ListFrame(inner) { part = &frame.AddPart<FullScreenPart>(); }
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace

TEST(FullScreen, EscBringsTheSameEditorHomeWithItsUndo)
{
    ScreenFrame f(QStringLiteral("<p>ab|</p>"));
    engine::HtmlView *editor = f.frame.com_le;
    ASSERT_TRUE(f.frame.ctfullscreenbtn->isEnabled());
    f.frame.ctfullscreenbtn->click();

    ASSERT_TRUE(f.frame.FullScreen());
    QPointer<QWidget> form = f.frame.FullScreenForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(editor->window(), form.data());
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form->isVisible());

    f.type(QStringLiteral("x"));
    EXPECT_EQ(f.frame.ComposeRoot()->innerText(), QStringLiteral("abx"));
    f.key(Qt::Key_Escape);
    f.settle();

    EXPECT_FALSE(f.frame.FullScreen());
    EXPECT_EQ(f.frame.com_le, editor);
    EXPECT_TRUE(f.frame.ComposerAtHome());
    EXPECT_FALSE(form); // freed
    EXPECT_EQ(f.frame.ComposeRoot()->innerText(), QStringLiteral("abx"));
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.frame.ComposeRoot()->innerText(), QStringLiteral("ab"));
}

TEST(FullScreen, EscOutsideFullScreenAndClosingTheWindow)
{
    ScreenFrame f(QStringLiteral("<p>ab|</p>"));
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.frame.FullScreen());
    EXPECT_TRUE(f.frame.ComposerAtHome());
    EXPECT_EQ(f.frame.ComposeRoot()->innerText(), QStringLiteral("ab"));

    // Closing the full-screen window brings the editor home alive.
    f.frame.ctfullscreenbtn->click();
    QPointer<QWidget> form = f.frame.FullScreenForm();
    ASSERT_TRUE(form);
    form->close();
    f.settle();
    EXPECT_FALSE(form);
    EXPECT_FALSE(f.frame.FullScreen());
    EXPECT_TRUE(f.frame.ComposerAtHome());
    EXPECT_EQ(f.frame.ComposeRoot()->innerText(), QStringLiteral("ab"));

    // A second click while full screen makes no second window.
    f.frame.ctfullscreenbtn->click();
    QWidget *first = f.frame.FullScreenForm();
    f.part->ctfullscreenbtnClick();
    EXPECT_EQ(f.frame.FullScreenForm(), first);
    // The frame can go while full screen.
}
