/*
 * Turns recognised mouse gestures into document commands. At start-up a recogniser is made under
 * the application object. While the host window is active, each recognised sequence is turned to
 * text and passed to hooks.mouseGestureExecute. That hook finds the document frame on the current
 * tab, never the start page, and runs RunGestureCommand on it. RunGestureCommand either clicks one
 * of the frame's buttons or steps to the neighbouring visible page.
 */
#include "shell/InstallGestureHooks.h"

#include "docframe/TQWDocFrm.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"
#include "shell/gMouseGesture.h"

#include <QApplication>
#include <QTabWidget>
#include <QToolButton>

namespace mirevo {

namespace {

// The next shown page from the one on view, one step in direction (-1, +1);
// -1 when there is none.
int neighbourPage(const TQWDocFrm &frame, int step)
{
    // Hidden pages are skipped: from page 2 with step +1 and page 3 hidden, page 4 is returned;
    // walking off either end gives -1.
    for (int i = frame.PageOnView() + step; i >= 0 && i < frame.QWDocUI->Count(); i += step)
        if (frame.QWDocUI->IsPageVisible(i))
            return i;
    return -1;
}

} // namespace

bool RunGestureCommand(TQWDocFrm &frame, const QString &text)
{
    struct Press {
        const char *text;
        QToolButton *TQWDocFrm::*button;
        const char *message;
    };
    static const Press presses[] = {
        {"d", &TQWDocFrm::ctpaste, "Gesture: Paste"}, {"ul", &TQWDocFrm::ctundo, "Gesture: Undo"},
        {"ur", &TQWDocFrm::ctredo, "Gesture: Redo"},  {"u", &TQWDocFrm::ctcopy, "Gesture: Copy"},
        {"dl", &TQWDocFrm::ctsave, "Gesture: save"},
    };
    for (const Press &p : presses) {
        // Texts are matched whole, so "ul" never falls through to the copy of "u".
        if (text != QLatin1String(p.text))
            continue;
        QToolButton *button = frame.*(p.button);
        // A missing or disabled button makes the gesture fail without a message, just as the
        // button itself would do nothing.
        if (!button || !button->isEnabled())
            return false;
        button->click();
        frame.ShowDocMessage(QString::fromLatin1(p.message));
        return true;
    }
    const bool back = text == QStringLiteral("l");
    if (back || text == QStringLiteral("r")) {
        const int page = neighbourPage(frame, back ? -1 : 1);
        if (page < 0 || !frame.ShowPage(page))
            return false;
        frame.ShowDocMessage(back ? QStringLiteral("Gesture: Previous View") : QStringLiteral("Gesture: Next View"));
        return true;
    }
    return false;
}

void InstallGestureHooks(StartupHooks &hooks)
{
    hooks.mouseGestureExecute = [](const QString &text) {
        if (!QWHost)
            return;
        QWidget *page = QWHost->documentTabs()->currentWidget();
        if (!page || page == QWHost->startPage())
            return;
        // The tab may hold the frame itself or a widget with the frame somewhere inside.
        auto *frame = qobject_cast<TQWDocFrm *>(page);
        if (!frame)
            frame = page->findChild<TQWDocFrm *>();
        if (frame)
            RunGestureCommand(*frame, text);
    };
    hooks.createStartupObjects.push_back([] {
        auto *gestures = new TgMouseGesture(qApp);
        gestures->setObjectName(QStringLiteral("gMouseGesture1"));
        gestures->Margin = 10;
        QObject::connect(gestures, &TgMouseGesture::mouseGestureExecute, gestures,
                         [](const TMouseGestureArray &sequence) {
                             const StartupHooks &h = startupHooks();
                             if (QWHost && QWHost->isActiveWindow() && h.mouseGestureExecute)
                                 h.mouseGestureExecute(GesturesToText(sequence));
                         });
    });
}

} // namespace mirevo
