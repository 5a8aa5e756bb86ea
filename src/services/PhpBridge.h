#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;

namespace mirevo {

// Runs PHP scripts for the text analysis and the blog features. Each
// request is a child process of Debian's command-line interpreter, so a
// fatal error, exit() or a hung script can't take the program with it:
//
//   id = InitRequest();                 // 0: no interpreter (said once)
//   RegisterVariable(id, "title", t);   // a global of the script
//   ExecuteCode(id, source);            // returns at once
//   ... requestFinished(id, status, error) ...
//   n = GetResultText(id, nullptr, 0);  // then GetResultText(id, buf, n)
//   DoneRequest(id);
//
// The script goes into a 0600 file of the bridge's private folder; the
// variables go as JSON on standard input to a fixed prelude that makes
// them globals, so no value is ever part of a script's source. The child
// runs without php.ini (-n), is killed after the time limit, and its
// standard output is the request's result (at most MaxOutputBytes).
class PhpBridge : public QObject {
    Q_OBJECT
public:
    enum class Status { Running, Finished, Failed, TimedOut, TooLarge, NotStarted };
    Q_ENUM(Status)

    static constexpr int DefaultTimeLimitMs = 60000;
    static constexpr qint64 MaxOutputBytes = 16 * 1024 * 1024;

    // The interpreter's absolute path, found on PATH (php8.2) on first use
    // unless set; empty when there is none.
    static QString Interpreter();
    static void SetInterpreter(const QString &path);
    // Texts of the missing-interpreter message.
    static QString NotFoundText() { return QStringLiteral("php4app.dll library not found"); }
    static QString NotFoundDetail();

    explicit PhpBridge(QObject *parent = nullptr);
    ~PhpBridge() override;

    // How a message reaches the user (a message box unless set).
    void setMessageSink(std::function<void(const QString &)> sink) { m_sink = std::move(sink); }
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    int timeLimit() const { return m_timeLimitMs; }

    int InitRequest();
    void RegisterVariable(int id, const QString &name, const QString &value);
    // Both return 1 when the script started; requestFinished follows.
    int ExecuteCode(int id, const QString &source);
    // Runs a script file of the shared data folder or of the temporary folder.
    int ExecutePHP(int id, const QString &path);
    // The output's length in bytes; with a buffer, also copies
    // min(size, length) bytes into it (no terminator). 0 while running.
    qint64 GetResultText(int id, char *buffer, qint64 size) const;
    // Ends the request, killing its child if it still runs.
    void DoneRequest(int id);

    Status status(int id) const;
    QString errorText(int id) const;
    // The output as text (UTF-8), for callers that need no buffer.
    QString resultText(int id) const;

signals:
    void requestFinished(int id, mirevo::PhpBridge::Status status, const QString &error);

private:
    struct Request;
    Request *find(int id) const;
    int start(int id, const QString &scriptPath);
    bool ensureFolder();
    void finish(Request &r, Status status, const QString &error);
    void say(const QString &text);

    QHash<int, std::shared_ptr<Request>> m_requests;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_prelude;
    std::function<void(const QString &)> m_sink;
    int m_timeLimitMs = DefaultTimeLimitMs;
    int m_last = 0;
};

} // namespace mirevo
