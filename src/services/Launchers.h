#pragma once
#include <QString>
#include <QStringList>

#include <atomic>

namespace mirevo {

// Outside programs always run from an absolute path with an argument list;
// nothing goes through a shell.

enum class RunStatus { Finished, NotStarted, TimedOut, Cancelled, Crashed };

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

// Absolute path of an outside program: the first executable file named
// name in the given folders, then on PATH. Empty when not found.
QString FindOutsideProgram(const QString &name, const QStringList &folders = {});

} // namespace mirevo
