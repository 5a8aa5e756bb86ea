#pragma once
#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <cstdlib>
#include <functional>

// Writers killed at a stage of the crash-safe file replace: the test program
// is started again as a child that runs one writer and dies at the stage
// (MIREVO_TEST_KILL_AT, services/FileReplacement.h) by SIGKILL, as in a
// crash. A test file names its writers in a child hook:
//
//   const bool childHook = mirevo::test::killPointChild("MIREVO_X_CHILD",
//       [](const QString &writer, const QString &target) { ...; return 0; });
namespace mirevo::test {

inline constexpr const char *KillStages[] = {"created", "written", "synced", "renamed"};

// Before main: in the child, runs the writer named by the variable
// ("writer|target") and leaves; elsewhere does nothing.
inline bool killPointChild(const char *variable, const std::function<int(const QString &, const QString &)> &run)
{
    const QByteArray request = qgetenv(variable);
    if (request.isEmpty())
        return false;
    const QList<QByteArray> parts = request.split('|');
    std::_Exit(run(QString::fromUtf8(parts.value(0)), QString::fromUtf8(parts.value(1))));
}

struct KilledWriter {
    bool killed = false;   // died by a signal, not by finishing
    QString output;        // what it said on stderr
};

// Runs writer on target in a child that dies at stage.
inline KilledWriter runKilledWriter(const char *variable, const QString &writer, const QString &target,
                                    const char *stage)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), writer + u'|' + target);
    env.insert(QStringLiteral("MIREVO_TEST_KILL_AT"), QString::fromLatin1(stage));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {});
    KilledWriter r;
    if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.output = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace mirevo::test
