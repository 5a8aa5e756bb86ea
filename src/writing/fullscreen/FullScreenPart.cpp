/*
 * Gives the frame a full-screen writing mode. The full-screen button builds a frameless top-level
 * window covering the frame's screen, moves the composer into it and sets the frame's full-screen
 * flag. LeaveFullScreen reverses this. It is reached from the compose editor's hook, from a close
 * of that window, from BeforeDestruction and from the destructor. It returns at once when neither
 * the frame flag nor a form is present, so a second call does nothing.
 */
#include "writing/fullscreen/FullScreenPart.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/view/HtmlView.h"
#include "services/DesktopAlert.h"

#include <QCloseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirevo {

FullScreenPart::FullScreenPart(TQWDocFrm &frame) : FramePart(frame)
{
    // The hook lets the editor's own Esc handling leave full screen; the destructor clears it so
    // the editor stops calling into this part.
    if (auto *editor = frame.Part<ComposeEditor>())
        editor->hooks.LeaveFullScreen = [this] { LeaveFullScreen(); };
    if (frame.ctfullscreenbtn) {
        connect(frame.ctfullscreenbtn, &QToolButton::clicked, this, &FullScreenPart::ctfullscreenbtnClick);
        frame.ctfullscreenbtn->setEnabled(true);
        TQWDocFrm::MarkButtonWired(frame.ctfullscreenbtn);
    }
}

FullScreenPart::~FullScreenPart()
{
    if (auto *editor = Frame().Part<ComposeEditor>())
        editor->hooks.LeaveFullScreen = nullptr;
    LeaveFullScreen();
}

void FullScreenPart::BeforeDestruction()
{
    LeaveFullScreen();
}

void FullScreenPart::ctfullscreenbtnClick()
{
    TQWDocFrm &f = Frame();
    // Entering while already full screen, or with no composer line edit, does nothing.
    if (f.FullScreen() || !f.com_le)
        return;
    auto *form = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    form->setObjectName(QStringLiteral("FullScreenForm"));
    form->setWindowTitle(f.window()->windowTitle());
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    form->installEventFilter(this);
    m_form = form;

    QScreen *screen = f.screen();
    // Without a screen, a fixed 1024x768 area is used.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    form->setGeometry(area);
    f.MoveComposerInto(form);
    f.SetFullScreen(true, form);
    form->show();
    form->activateWindow();
    // Then a 250x75 alert is placed 16 pixels in from the right and bottom edges: on a 1920x1080
    // screen at 0,0, its corner is at (1919-250-16, 1079-75-16) = (1653, 988).
    f.com_le->setFocus();
    // Bottom right, clear of the text's start.
    ShowDesktopAlert(area.right() - 250 - 16, area.bottom() - 75 - 16, 250, 75, tr("Full Screen"),
                     tr("Press ESCape to return to normal"), QString(), QString());
}

void FullScreenPart::LeaveFullScreen()
{
    TQWDocFrm &f = Frame();
    if (!f.FullScreen() && !m_form)
        return;
    // Focus is read before the composer is moved home, so it can be given back afterwards.
    const bool focused = f.com_le && f.com_le->hasFocus();
    f.MoveComposerHome();
    f.SetFullScreen(false);
    if (QWidget *form = m_form) {
        // m_form is cleared before the window is hidden, so the guard above stops a nested call
        // from handling the same form again.
        m_form = nullptr;
        form->removeEventFilter(this);
        form->hide();
        // Esc arrives inside the editor's own key handling: free the form
        // once that has returned.
        form->deleteLater();
    }
    if (f.tasuggestbox)
        f.tasuggestbox->raise();
    // Focus returns to the composer if it had it, or if the frame is visible.
    if (f.com_le && (focused || f.isVisible())) {
        f.com_le->activateWindow();
        f.com_le->setFocus();
    }
}

bool FullScreenPart::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window (window manager, Alt+F4) must not take the
    // editor with it.
    if (watched == m_form && event->type() == QEvent::Close) {
        // Ignoring the close keeps the window alive; returning true ends the event here, and
        // LeaveFullScreen hides it and frees it later.
        event->ignore();
        LeaveFullScreen();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mirevo
