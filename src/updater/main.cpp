// tmwu: the web update checker.
#include "services/CommandLine.h"
#include "services/LatinShortcutKeys.h"
#include "updater/Ttmwuf.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // Help, version and wrong arguments are answered without a window.
    QStringList arguments;
    // Arguments are read and answered before QApplication exists, so help and version work with no
    // display at all.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    mirevo::CommandLineUsage usage;
    usage.program = QStringLiteral("tmwu");
    usage.usage = QStringLiteral("Usage: tmwu [options]");
    usage.description = QStringLiteral(
        "Tarvol Mirevo 2011 Web Check: asks the update server whether a newer version of\n"
        "Mirevo exists, and downloads and opens the update when there is one.\n\n"
        "Options:\n"
        "  -h, --help     Show this help and end.\n"
        "  -v, --version  Show the version and end.\n");
    // MIREVO_VERSION comes from the build, and QStringLiteral needs it to expand to a string
    // literal.
    usage.version = QStringLiteral("Tarvol Mirevo 2011 Web Check (tmwu %1)").arg(QStringLiteral(MIREVO_VERSION));
    const mirevo::CommandLineAnswer commandLine = mirevo::ParseCommandLine(arguments, usage);
    if (!commandLine.run)
        return mirevo::AnswerOnTerminal(commandLine);

    QApplication app(argc, argv);
    mirevo::InstallLatinShortcutKeys(app);
    QApplication::setApplicationName(QStringLiteral("tmwu"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvol Mirevo 2011 Web Check"));
    mirevo::updater::Ttmwuf form(mirevo::updater::Ttmwuf::defaultEnvironment());
    // Queued, so exit reaches the running event loop even if finished is emitted before app.exec
    // starts, where a direct exit call would be lost; the form's own code also returns before the
    // loop ends.
    QObject::connect(&form, &mirevo::updater::Ttmwuf::finished, &app, &QApplication::exit, Qt::QueuedConnection);
    form.show();
    return app.exec();
}
