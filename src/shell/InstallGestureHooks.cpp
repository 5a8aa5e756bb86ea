#include "shell/InstallGestureHooks.h"

#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"
#include "shell/gMouseGesture.h"

#include <QApplication>

namespace mirevo {

void InstallGestureHooks(StartupHooks &hooks)
{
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
