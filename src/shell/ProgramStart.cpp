/*
 * Start-up checks and reports for the program's entry point. It parses the command line and
 * answers help and version requests. It checks that the shared data folder holds its required
 * files, that the needed folders are writable and that there is a display. A failure is reported
 * on stderr and, when a screen exists, in a message box. A message filter goes in before the
 * application object is made and is told when it has been made, so display failures during
 * creation end in one line.
 */
#include "shell/ProgramStart.h"

#include "shell/TQWHost.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>

namespace mirevo {

namespace {

const char Usage[] = "Usage: mirevo [options] [file ...]";

QString helpText()
{
    // %1 is filled with HostCaption, as is the version line in ParseProgramCommandLine.
    return QStringLiteral("%1, a writing environment for Dhivehi and English.\n\n"
                          "Opens each document (.QWDoc) and template (.QWPlate) named; when Mirevo is\n"
                          "already running, they open in its window.\n\n"
                          "Options:\n"
                          "  -h, --help     Show this help and end.\n"
                          "  -v, --version  Show the version and end.\n"
                          "  --             Every argument after this one is a file.\n")
        .arg(QString::fromLatin1(HostCaption));
}

bool screenless()
{
    const QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms have no screen to show a message box on.
    return platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");
}

void printLine(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    // A newline is added only when the text lacks one, so no blank line follows, and the flush
    // writes the line out at once.
    if (!text.endsWith(u'\n'))
        std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

ProgramCommandLine ParseProgramCommandLine(const QStringList &arguments)
{
    CommandLineUsage usage;
    usage.program = QStringLiteral("mirevo");
    usage.usage = QString::fromLatin1(Usage);
    usage.description = helpText();
    usage.version = QStringLiteral("%1 (mirevo %2)").arg(QString::fromLatin1(HostCaption), QStringLiteral(MIREVO_VERSION));
    usage.takesFiles = true;
    return ParseCommandLine(arguments, usage);
}

QStringList MissingSharedData(const QString &folder)
{
    // A missing folder is returned alone; MissingSharedDataMessage spots this case by comparing
    // the list with {folder}.
    if (!QFileInfo(folder).isDir())
        return {folder};
    static const struct {
        const char *name;
        const char *what;
    } needed[] = {
        {"fonts/MirevoThaana-Regular.ttf", "the Thaana font"},
        {"fonts/MirevoThaana-Bold.ttf", "the bold Thaana font"},
        {"qwdefault.set", "the default settings"},
        {"qwd.configbak", "the spare copy of the default settings"},
    };
    const QDir dir(folder);
    QStringList missing;
    for (const auto &n : needed)
        if (!QFileInfo(dir.filePath(QString::fromLatin1(n.name))).isFile())
            missing << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(n.name), QString::fromLatin1(n.what));
    return missing;
}

QString MissingSharedDataMessage(const QString &folder, const QStringList &missing)
{
    const QString where = qEnvironmentVariableIsSet("MIREVO_SHARE_DIR")
                              ? QStringLiteral(" (set by MIREVO_SHARE_DIR)")
                              : QString();
    if (missing == QStringList{folder})
        return QStringLiteral("The shared data folder %1%2 does not exist.").arg(folder, where);
    return QStringLiteral("The shared data folder %1%2 lacks:\n  ").arg(folder, where)
           + missing.join(QStringLiteral("\n  "));
}

QString FirstUnwritableFolder(const QStringList &folders)
{
    for (const QString &folder : folders) {
        // Empty entries are skipped rather than reported as unwritable.
        if (folder.isEmpty())
            continue;
        // The result of mkpath is not checked. The folder passes only if it exists and a temporary
        // file can be opened in it, and the probe file is removed when it goes out of scope.
        QDir().mkpath(folder);
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".mirevo-write-XXXXXX")));
        if (QFileInfo(folder).isDir() && probe.open())
            continue;
        // Name the folder that refuses: the nearest one that exists.
        QFileInfo at(QDir::cleanPath(folder));
        // For /a/b/c where only /a exists, the loop walks up to /a and returns it; at the root the
        // path equals its parent, which ends the loop.
        while (!at.exists() && at.absoluteFilePath() != at.absolutePath())
            at = QFileInfo(at.absolutePath());
        return at.absoluteFilePath();
    }
    return {};
}

QString UnwritableFolderMessage(const QString &folder, const QString &what)
{
    return QStringLiteral("Mirevo can't write to the folder %1, so it can't keep %2. Make the folder writable "
                          "(or free some space on its disk) and start Mirevo again.")
        .arg(folder, what);
}

QString NoDisplayMessage()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // An unset QT_QPA_PLATFORM counts as needing a display, as do xcb and wayland; any other
    // platform never gets this message.
    const bool needsDisplay = platform.isEmpty() || platform.startsWith(QStringLiteral("xcb"))
                              || platform.startsWith(QStringLiteral("wayland"));
    if (!needsDisplay || !qEnvironmentVariable("DISPLAY").isEmpty()
        || !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty())
        return {};
    return QStringLiteral("mirevo: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                          "start Mirevo from a desktop session.");
}

void ReportStartupFailure(const QString &message, const QString &details)
{
    // The details, when given, go on their own line after the message.
    printLine(stderr, QStringLiteral("mirevo: ") + message + (details.isEmpty() ? QString() : u'\n' + details));
    if (screenless())
        return;
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(HostCaption), message, QMessageBox::Ok);
    box.setInformativeText(details);
    box.exec();
}

namespace {

QtMessageHandler previousHandler = nullptr;
bool creatingApplication = false;

void programMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // These font lines are dropped at all times, not only while the application is being made.
    if (text.trimmed().startsWith(QStringLiteral("OpenType support missing for")))
        return;
    if (creatingApplication) {
        // Qt's own lines about the display end in an abort; one line instead.
        if (type == QtFatalMsg) {
            // The Wayland display name is named when it is set, else DISPLAY.
            const QString display = qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty()
                                        ? qEnvironmentVariable("DISPLAY")
                                        : qEnvironmentVariable("WAYLAND_DISPLAY");
            printLine(stderr, QStringLiteral("mirevo: the display %1 could not be opened.").arg(display));
            // _Exit ends the process at once, without exit handlers and before Qt can abort.
            std::_Exit(1);
        }
        // Other qt.qpa. lines are silenced only while the application object is being made.
        if (context.category && QByteArray(context.category).startsWith("qt.qpa."))
            return;
    }
    if (previousHandler)
        previousHandler(type, context, text);
    else
        printLine(stderr, qFormatLogMessage(type, context, text));
}

} // namespace

void InstallProgramMessageFilter()
{
    creatingApplication = true;
    QtMessageHandler previous = qInstallMessageHandler(programMessageHandler);
    // If the filter is installed twice, it is not kept as its own previous handler, which would
    // make it call itself without end.
    if (previous != programMessageHandler)
        previousHandler = previous;
}

void ProgramApplicationCreated()
{
    // From here on, fatal messages and qt.qpa. lines pass to the previous handler like any others.
    creatingApplication = false;
}

} // namespace mirevo
