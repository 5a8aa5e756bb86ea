/*
 * Starts outside programs, either detached with every stream on the null device (RunHidden) or
 * tracked by OutsideProgramRun, which enforces a time limit, an output cap and cancellation, and
 * then reports a single finished() from the event loop. RunAndWait drives an OutsideProgramRun
 * inside a local event loop and polls an atomic cancel flag. end() is the one place where a run's
 * outcome is fixed: start failure, exit, crash, timeout, cancellation and oversized output all
 * pass through it, and later calls are ignored. The lookup helpers find a program through listed
 * folders, PATH or an environment variable.
 */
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

// Only an absolute path to an executable regular file counts, so a bare name is never run here
// through a PATH search.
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
    // 0 means only that the program started; its exit code is never seen.
    return p.startDetached() ? 0 : -1;
}

int RunAndWait(const QString &program, const QStringList &arguments, const RunOptions &options, RunStatus *status)
{
    OutsideProgramRun run;
    run.setProgram(program, arguments);
    run.setWorkingFolder(options.workingFolder);
    run.setEnvironment(options.environment);
    // start() arms the timer only for a positive limit, so raising a limit of 0 or less to 1 ms
    // keeps the wait below bounded.
    run.setTimeLimit(std::max(1, options.timeLimitMs));
    run.setOutputDiscarded(true);

    QEventLoop loop;
    QObject::connect(&run, &OutsideProgramRun::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    // The flag is checked every 50 ms, so a cancel takes effect within about that time plus the
    // kill.
    QObject::connect(&poll, &QTimer::timeout, &run, [&] {
        if (options.cancel && options.cancel->load())
            run.cancel();
    });
    run.start();
    if (options.cancel)
        poll.start(50);
    // finished always comes from the event loop, also after a failed start.
    loop.exec(options.allowUserInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);

    if (status)
        *status = run.status();
    // Every ending except Finished gives -1; a caller that needs the reason passes status.
    return run.status() == RunStatus::Finished ? run.exitCode() : -1;
}

// ---- OutsideProgramRun ----

OutsideProgramRun::OutsideProgramRun(QObject *parent) : QObject(parent) {}

OutsideProgramRun::~OutsideProgramRun()
{
    // A run destroyed while its program is still going kills the program first.
    if (m_running)
        stopProgram();
}

void OutsideProgramRun::setProgram(const QString &program, const QStringList &arguments)
{
    m_program = program;
    m_arguments = arguments;
}

void OutsideProgramRun::setInput(const QByteArray &bytes)
{
    m_input = bytes;
    m_hasInput = true;
}

bool OutsideProgramRun::start()
{
    // A run starts at most once; a second call returns false and changes nothing.
    if (m_started)
        return false;
    m_started = true;
    if (!usableProgram(m_program)) {
        // The start error here is the program path; after a failed QProcess start it is Qt's error
        // text.
        m_startError = m_program;
        end(RunStatus::NotStarted, -1);
        return false;
    }
    auto *p = new QProcess(this);
    m_process = p;
    p->setProgram(m_program);
    p->setArguments(m_arguments);
    if (!m_folder.isEmpty())
        p->setWorkingDirectory(m_folder);
    if (!m_environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each entry is split at its first '=', so "A=b=c" sets A to "b=c"; entries override the
        // inherited environment.
        for (const QString &entry : m_environment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        p->setProcessEnvironment(env);
    }
    // Without input, the child reads the null device and sees end of file at once.
    if (!m_hasInput)
        p->setStandardInputFile(QProcess::nullDevice());
    if (m_discard) {
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
    }
    // Its own process group, so that stopping it also stops its children.
    if (m_stopsChildren)
        p->setChildProcessModifier([] { ::setpgid(0, 0); });

    // Output is gathered as it arrives, so the cap stops a program that writes without end before
    // it exits: the first read that takes the total past m_outputLimit truncates it and kills the
    // program.
    connect(p, &QProcess::readyReadStandardOutput, this, [this, p] {
        if (m_done)
            return;
        m_output += p->readAllStandardOutput();
        if (m_output.size() > m_outputLimit) {
            m_output.truncate(m_outputLimit);
            stopProgram();
            end(RunStatus::OutputTooLarge, -1);
        }
    });
    // stderr is read off every time so it does not pile up in QProcess; bytes past m_errorLimit
    // are thrown away.
    connect(p, &QProcess::readyReadStandardError, this, [this, p] {
        const QByteArray more = p->readAllStandardError();
        if (!m_done && m_errors.size() < m_errorLimit)
            m_errors += more.left(m_errorLimit - m_errors.size());
    });
    connect(p, &QProcess::finished, this, [this, p](int code, QProcess::ExitStatus how) {
        if (m_done)
            return;
        // When output is kept, bytes still buffered at exit are collected here; the cap applies to
        // them too, and then the exit code is lost.
        if (!m_discard) {
            m_output += p->readAllStandardOutput();
            const QByteArray more = p->readAllStandardError();
            if (m_errors.size() < m_errorLimit)
                m_errors += more.left(m_errorLimit - m_errors.size());
            if (m_output.size() > m_outputLimit) {
                m_output.truncate(m_outputLimit);
                end(RunStatus::OutputTooLarge, -1);
                return;
            }
        }
        if (how == QProcess::CrashExit)
            end(RunStatus::Crashed, -1);
        else
            end(RunStatus::Finished, code);
    });
    // Only a failed start ends the run here; a crash arrives through finished, and other errors
    // are left to finished or the time limit.
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart || m_done)
            return;
        m_startError = p->errorString();
        end(RunStatus::NotStarted, -1);
    });

    if (m_timeLimitMs > 0) {
        m_limit = new QTimer(this);
        m_limit->setSingleShot(true);
        connect(m_limit, &QTimer::timeout, this, [this] {
            if (m_done)
                return;
            stopProgram();
            end(RunStatus::TimedOut, -1);
        });
        m_limit->start(m_timeLimitMs);
    }

    // m_running is set before start() because a failed start may call end() during start() through
    // errorOccurred, which the m_done check then catches.
    m_running = true;
    p->start(m_hasInput ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (m_done)
        return false;
    // Input is written all at once, then the write channel is closed so the program sees the end
    // of its input.
    if (m_hasInput && p->state() != QProcess::NotRunning) {
        p->write(m_input);
        p->closeWriteChannel();
    }
    return true;
}

void OutsideProgramRun::cancel()
{
    // Does nothing for a run that is not going or has already ended.
    if (!m_running)
        return;
    stopProgram();
    end(RunStatus::Cancelled, -1);
}

void OutsideProgramRun::stopProgram()
{
    QProcess *p = m_process;
    m_running = false;
    if (!p)
        return;
    // Disconnecting first keeps the killed process's signals from recording Crashed or Finished
    // over the status the caller sets next.
    p->disconnect(this);
    if (p->state() != QProcess::NotRunning) {
        const qint64 pid = p->processId();
        // The negative pid signals the whole process group that setpgid made in start(), children
        // included.
        if (pid > 0 && m_stopsChildren)
            ::kill(-pid_t(pid), SIGKILL);
        p->kill();
        // Waits up to five seconds for the killed process to end.
        p->waitForFinished(5000);
    }
}

void OutsideProgramRun::end(RunStatus status, int code)
{
    // The first outcome wins: a timeout after a cancel, or an exit after oversized output, is
    // ignored.
    if (m_done)
        return;
    m_done = true;
    m_running = false;
    m_status = status;
    // An exit code is kept only for Finished; every other status reports -1.
    m_exitCode = status == RunStatus::Finished ? code : -1;
    if (m_limit)
        m_limit->stop();
    // Always from the event loop: start() and cancel() return first, and a
    // receiver may delete this object.
    QTimer::singleShot(0, this, [this] { emit finished(m_exitCode, m_status); });
}

QString OutsideProgramRun::failureText() const
{
    const QString name = QFileInfo(m_program).fileName();
    switch (m_status) {
    case RunStatus::Finished:
        // Exit code 0 gives empty text, meaning success; exit code 2 gives "name ended with exit
        // code 2".
        return m_exitCode == 0 ? QString() : QStringLiteral("%1 ended with exit code %2").arg(name).arg(m_exitCode);
    case RunStatus::NotStarted:
        return m_program.isEmpty() ? QStringLiteral("No program to run")
                                   : QStringLiteral("%1 could not be started").arg(m_program);
    case RunStatus::TimedOut:
        // The limit is shown in seconds, so 1500 ms gives 1.5.
        return QStringLiteral("%1 did not finish within %2 seconds").arg(name).arg(m_timeLimitMs / 1000.0);
    case RunStatus::Cancelled:
        return QStringLiteral("%1 was stopped").arg(name);
    case RunStatus::Crashed:
        return QStringLiteral("%1 stopped unexpectedly").arg(name);
    case RunStatus::OutputTooLarge:
        return QStringLiteral("%1 wrote more than %2 MiB").arg(name).arg(m_outputLimit / (1024.0 * 1024.0));
    }
    return {};
}

QString FindOutsideProgram(const QString &name, const QStringList &folders)
{
    for (const QString &folder : folders) {
        // Listed folders are tried in order before PATH, and the first usable file is returned as
        // an absolute path.
        const QString candidate = QDir(folder).filePath(name);
        if (usableProgram(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    }
    // findExecutable searches PATH and gives empty when nothing matches.
    return QStandardPaths::findExecutable(name);
}

QString OutsideProgramOrStandIn(const char *variable, const QString &name)
{
    const QString named = qEnvironmentVariable(variable);
    // A bare or relative name from the variable is looked up like a default name; an absolute one
    // is returned as given.
    if (!named.isEmpty())
        return QFileInfo(named).isAbsolute() ? named : FindOutsideProgram(named);
    return FindOutsideProgram(name);
}

QString DocumentConverterProgram()
{
    // Looked up once per process, so later changes to the variable or to PATH are not seen.
    static const QString found = OutsideProgramOrStandIn(ConverterVariable, QStringLiteral("abiword"));
    return found;
}

} // namespace mirevo
