#include "services/Launchers.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace mirevo {

static bool usableProgram(const QString &program)
{
    const QFileInfo fi(program);
    return fi.isAbsolute() && fi.isFile() && fi.isExecutable();
}

static void prepare(QProcess &p, const QString &program, const QStringList &arguments, const QString &folder)
{
    p.setProgram(program);
    p.setArguments(arguments);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
}

int RunHidden(const QString &program, const QStringList &arguments)
{
    if (!usableProgram(program))
        return -1;
    QProcess p;
    prepare(p, program, arguments, {});
    return p.startDetached() ? 0 : -1;
}

int RunAndWait(const QString &program, const QStringList &arguments, const RunOptions &options, RunStatus *status)
{
    RunStatus result = RunStatus::NotStarted;
    auto finish = [&](RunStatus s, int code) {
        if (status)
            *status = s;
        return code;
    };
    if (!usableProgram(program))
        return finish(result, -1);

    QProcess p;
    prepare(p, program, arguments, options.workingFolder);
    if (!options.environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : options.environment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        p.setProcessEnvironment(env);
    }
    // Its own process group, so that stopping it also stops its children.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });

    QEventLoop loop;
    bool cancelled = false;
    bool failed = false;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            failed = true;
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (options.cancel && options.cancel->load()) {
            cancelled = true;
            loop.quit();
        }
    });

    p.start();
    limit.start(std::max(0, options.timeLimitMs));
    if (options.cancel)
        poll.start(50);
    if (!failed)
        loop.exec(options.allowUserInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);

    if (failed || p.error() == QProcess::FailedToStart)
        return finish(RunStatus::NotStarted, -1);
    if (p.state() != QProcess::NotRunning) {
        const qint64 pid = p.processId();
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        p.kill();
        p.waitForFinished(5000);
        return finish(cancelled ? RunStatus::Cancelled : RunStatus::TimedOut, -1);
    }
    if (p.exitStatus() == QProcess::CrashExit)
        return finish(RunStatus::Crashed, -1);
    return finish(RunStatus::Finished, p.exitCode());
}

QString FindOutsideProgram(const QString &name, const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString candidate = QDir(folder).filePath(name);
        if (usableProgram(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

} // namespace mirevo
