#include "services/CommandLine.h"
#include "services/ShareDir.h"
#include "services/Tqwresoshare.h"
#include "shell/QWAppInstance.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"
#include "shell/Tqwsplashfrm.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirevo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvol"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(mirevo::HostCaption));

    // A second start only hands its arguments over; nothing of it is shown.
    mirevo::QWAppInstance instance;
    {
        QStringList args;
        for (int i = 1; i <= mirevo::CommandLineArgCount(); ++i)
            args << mirevo::GetCommandLineArg(i);
        if (instance.handOver(args) || (!instance.listen() && instance.handOver(args)))
            return 0;
    }

    mirevo::registerThaanaFonts();
    mirevo::InstallStartupHooks(mirevo::startupHooks());

    auto *splash = new mirevo::Tqwsplashfrm;
    splash->FadeIn();

    mirevo::TQWHost host(mirevo::startupHooks());
    QObject::connect(&instance, &mirevo::QWAppInstance::cmdLineReceived, &host,
                     &mirevo::TQWHost::QWAppInstanceCmdLineReceived);
    QObject::connect(&host, &mirevo::TQWHost::terminateRequested, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    mirevo::Tqwresoshare resoshare;
    for (const auto &create : mirevo::startupHooks().createStartupObjects)
        create();

    // Without a window manager (or one that ignores the request) the window
    // would keep its small default size: start from the whole work area.
    if (QScreen *screen = host.screen())
        host.setGeometry(screen->availableGeometry());
    host.showMaximized();
    return app.exec();
}
