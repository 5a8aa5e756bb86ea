// mirevowelcome: the welcome centre.
#include "services/CommandLine.h"
#include "services/LatinShortcutKeys.h"
#include "welcome/Twelcomefrm.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // Help, version and wrong arguments are answered without a window.
    QStringList arguments;
    // Arguments are parsed before QApplication is built, so help, version and errors are printed
    // without opening a display.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    mirevo::CommandLineUsage usage;
    usage.program = QStringLiteral("mirevowelcome");
    usage.usage = QStringLiteral("Usage: mirevowelcome [options]");
    usage.description = QStringLiteral(
        "Tarvol Mirevo 2011 Welcome Center: links to Mirevo's help topics and tutorials,\n"
        "and the switch that shows the Welcome Center when Mirevo starts.\n\n"
        "Options:\n"
        "  -h, --help     Show this help and end.\n"
        "  -v, --version  Show the version and end.\n");
    usage.version =
        QStringLiteral("Tarvol Mirevo 2011 Welcome Center (mirevowelcome %1)").arg(QStringLiteral(MIREVO_VERSION));
    const mirevo::CommandLineAnswer commandLine = mirevo::ParseCommandLine(arguments, usage);
    if (!commandLine.run)
        return mirevo::AnswerOnTerminal(commandLine);

    QApplication app(argc, argv);
    mirevo::InstallLatinShortcutKeys(app);
    QApplication::setApplicationName(QStringLiteral("mirevowelcome"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvol Mirevo 2011 Welcome Center"));
    mirevo::welcome::Twelcomefrm form(mirevo::welcome::Twelcomefrm::defaultEnvironment());
    // A direct connection is enough: closeRequested comes only from the close button's click,
    // which happens while the event loop runs. Closing the window itself ends the program through
    // QApplication's default quit when the last window closes.
    QObject::connect(&form, &mirevo::welcome::Twelcomefrm::closeRequested, &app, &QApplication::quit);
    form.show();
    // raise and activateWindow ask the window system to put the window in front with focus; the
    // window system may still refuse focus.
    form.raise();
    form.activateWindow();
    return app.exec();
}
