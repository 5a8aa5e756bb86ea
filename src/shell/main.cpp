#include "services/LatinShortcutKeys.h"
#include "services/ShareDir.h"
#include "services/Tqwresoshare.h"
#include "shell/ProgramStart.h"
#include "shell/ProgramWorkers.h"
#include "shell/QWAppInstance.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"
#include "shell/Tqwsplashfrm.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv)
{
    // Help, version and wrong options are answered without a window.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const mirevo::ProgramCommandLine commandLine = mirevo::ParseProgramCommandLine(arguments);
    if (!commandLine.run)
        return mirevo::AnswerOnTerminal(commandLine);
    if (const QString noDisplay = mirevo::NoDisplayMessage(); !noDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", noDisplay.toLocal8Bit().constData());
        return 1;
    }

    mirevo::InstallProgramMessageFilter();
    // No GL context at start: the web views module's library makes the
    // shared one its views need when it is loaded, so that a start which
    // shows no web page maps no GL library.
    QApplication app(argc, argv);
    mirevo::ProgramApplicationCreated();
    mirevo::InstallLatinShortcutKeys(app);
    QApplication::setApplicationName(QStringLiteral("Mirevo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvol"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(mirevo::HostCaption));

    // A second start only hands its files over; nothing of it is shown.
    mirevo::QWAppInstance instance;
    if (instance.handOver(commandLine.files) || (!instance.listen() && instance.handOver(commandLine.files)))
        return 0;

    const QString share = mirevo::sharedDataFolder();
    if (const QStringList missing = mirevo::MissingSharedData(share); !missing.isEmpty()) {
        mirevo::ReportStartupFailure(QStringLiteral("Important data files are missing from the installation. "
                                                    "Please reinstall Tarvol Mirevo."),
                                     mirevo::MissingSharedDataMessage(share, missing));
        return 1;
    }

    mirevo::registerThaanaFonts();
    mirevo::InstallStartupHooks(mirevo::startupHooks());

    // Made before the host and gone after it: closed documents are still
    // learnt whole before the program ends.
    mirevo::ProgramWorkers workers;

    auto *splash = new mirevo::Tqwsplashfrm;
    splash->FadeIn();

    mirevo::TQWHost host(mirevo::startupHooks());
    host.commandLineFiles = commandLine.files;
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
