#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class QProcess;
class QTimer;

namespace mirevo {

// Outside programs always run from an absolute path with an argument list;
// nothing goes through a shell.

enum class RunStatus { Finished, NotStarted, TimedOut, Cancelled, Crashed, OutputTooLarge };

struct RunOptions {
    int timeLimitMs = 10 * 60 * 1000;
    QString workingFolder;
    // Polled while waiting; set it (for example from a Cancel button) to
    // stop the program.
    const std::atomic_bool *cancel = nullptr;
    // While waiting the window keeps painting; user input is held back
    // unless the caller shows its own Cancel control.
    bool allowUserInput = false;
    // Set in the program's environment on top of ours ("NAME=value").
    QStringList environment;
};

// Starts the program without waiting. 0 when started, -1 when not.
int RunHidden(const QString &program, const QStringList &arguments);

// Starts the program and waits for it, keeping the GUI painting. Returns its
// exit code, or -1 when it could not start, crashed, outlived the time
// limit or was cancelled (status says which). A program that is stopped is
// killed with everything it started.
int RunAndWait(const QString &program, const QStringList &arguments, const RunOptions &options = {},
               RunStatus *status = nullptr);

// One run of an outside program that never blocks the caller: start()
// returns at once and finished() follows from the event loop (always,
// also when the program could not start). The program's standard output
// and error are kept for the caller; a program still running when the
// object goes, is cancelled or outlives its time limit is killed with
// everything it started.
//
//   auto *run = new OutsideProgramRun(this);
//   run->setProgram(converter, {"--to=html", "-o", out, in});
//   run->setTimeLimit(120000);
//   connect(run, &OutsideProgramRun::finished, this, [=](int code, RunStatus s) { ... });
//   run->start();
class OutsideProgramRun : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultOutputLimit = 16 * 1024 * 1024;
    static constexpr qint64 DefaultErrorLimit = 64 * 1024;

    explicit OutsideProgramRun(QObject *parent = nullptr);
    ~OutsideProgramRun() override;

    // An absolute path and the arguments, each reaching the program whole.
    void setProgram(const QString &program, const QStringList &arguments);
    void setWorkingFolder(const QString &folder) { m_folder = folder; }
    // Set in the program's environment on top of ours ("NAME=value").
    void setEnvironment(const QStringList &entries) { m_environment = entries; }
    // 0 or less: no limit.
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    // Written to the program's standard input, which is then closed; without
    // it the program reads nothing.
    void setInput(const QByteArray &bytes);
    // Standard output beyond this many bytes stops the program
    // (OutputTooLarge); standard error beyond its own limit is dropped.
    void setOutputLimit(qint64 bytes) { m_outputLimit = bytes; }
    void setErrorLimit(qint64 bytes) { m_errorLimit = bytes; }
    // The program's output is not wanted: nothing is kept.
    void setOutputDiscarded(bool discard) { m_discard = discard; }
    // Whether stopping the program also stops what it started (the
    // default). A hand-over to a desktop program that may stay open (a
    // mail composer) leaves it running.
    void setStopsChildren(bool stops) { m_stopsChildren = stops; }

    // Starts the program (once). False when it could not start; finished
    // then follows all the same.
    bool start();
    // Stops a running program; finished follows with Cancelled.
    void cancel();

    bool isRunning() const { return m_running; }
    bool isDone() const { return m_done; }
    RunStatus status() const { return m_status; }
    // The program's exit code; -1 unless it finished by itself.
    int exitCode() const { return m_exitCode; }
    QByteArray standardOutput() const { return m_output; }
    QByteArray standardError() const { return m_errors; }
    // What stopped it, in words, for a status other than Finished.
    QString failureText() const;

signals:
    // exitCode is the program's own for Finished, else -1.
    void finished(int exitCode, mirevo::RunStatus status);

private:
    void end(RunStatus status, int code);
    void stopProgram();

    QProcess *m_process = nullptr;
    QTimer *m_limit = nullptr;
    QString m_program;
    QStringList m_arguments;
    QString m_folder;
    QStringList m_environment;
    QByteArray m_input;
    bool m_hasInput = false;
    int m_timeLimitMs = 10 * 60 * 1000;
    qint64 m_outputLimit = DefaultOutputLimit;
    qint64 m_errorLimit = DefaultErrorLimit;
    bool m_discard = false;
    bool m_stopsChildren = true;
    bool m_started = false;
    bool m_running = false;
    bool m_done = false;
    RunStatus m_status = RunStatus::NotStarted;
    int m_exitCode = -1;
    QByteArray m_output;
    QByteArray m_errors;
    QString m_startError;
};

// Absolute path of an outside program: the first executable file named
// name in the given folders, then on PATH. Empty when not found.
QString FindOutsideProgram(const QString &name, const QStringList &folders = {});
// The program the environment variable names (an absolute path, or a name
// looked up on PATH), else the program called name found on PATH.
QString OutsideProgramOrStandIn(const char *variable, const QString &name);

// The document converter that the exports and the import run: abiword, or
// the program the environment variable MIREVO_CONVERTER names (a name is
// looked up on PATH). Found once per run of the program; empty when none.
inline constexpr const char *ConverterVariable = "MIREVO_CONVERTER";
QString DocumentConverterProgram();

} // namespace mirevo
