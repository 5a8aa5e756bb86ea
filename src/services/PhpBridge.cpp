/*
 * Runs each PHP request as its own interpreter child through OutsideProgramRun and keeps it in a
 * table of requests keyed by a rising id. A caller makes a request with InitRequest, adds
 * variables, then starts it once with ExecuteCode or ExecutePHP. Both go through start, and every
 * ending goes through finish, which posts requestFinished from the event loop: a run that ended,
 * one that could not start, or a request that could not be prepared. The variables travel as JSON
 * on standard input to a prelude file that sits in a private temporary folder shared by all
 * requests. Output and error texts stay readable until DoneRequest removes the request.
 */
#include "services/PhpBridge.h"

#include "services/AppFolders.h"
#include "services/Launchers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

namespace mirevo {

namespace {

// Standard error is kept only up to this size; it becomes the error text of a failed request.
constexpr qint64 MaxErrorBytes = 64 * 1024;

// The optional tells "not looked up yet" apart from "looked up and not found". Once set, even an
// empty path is kept, so the search on PATH happens at most once unless SetInterpreter replaces
// it.
std::optional<QString> &interpreterPath()
{
    static std::optional<QString> path;
    return path;
}

// Makes the variables on standard input globals of the script, before it runs.
constexpr const char *PreludeSource = R"(<?php
(function () {
    $vars = json_decode((string) stream_get_contents(STDIN), true);
    if (is_array($vars)) {
        foreach ($vars as $name => $value) {
            $GLOBALS[$name] = $value;
        }
    }
})();
)";

// Succeeds only when every byte was written and flushed. The owner-only permissions are applied
// right after the file opens, before any content goes in.
bool writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(bytes) == bytes.size() && f.flush();
}

bool isInside(const QString &file, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && file.startsWith(root + u'/');
}

} // namespace

// One request's state, shared through the table. The started flag makes each request run at most
// once, and the done flag makes finish take effect only once.
struct PhpBridge::Request {
    int id = 0;
    QJsonObject variables;
    QPointer<OutsideProgramRun> run;
    QString script; // our own copy of the code, removed when done
    Status status = Status::NotStarted;
    bool started = false;
    bool done = false;
    QByteArray output;
    QString error;
};

// Looked up on the first call only; later calls return the kept result.
QString PhpBridge::Interpreter()
{
    if (!interpreterPath())
        interpreterPath() = FindOutsideProgram(QStringLiteral("php8.2"));
    return *interpreterPath();
}

void PhpBridge::SetInterpreter(const QString &path)
{
    interpreterPath() = path;
}

QString PhpBridge::NotFoundDetail()
{
    return QStringLiteral("The PHP interpreter php8.2 was not found; install the package php8.2-cli.");
}

PhpBridge::PhpBridge(QObject *parent) : QObject(parent) {}

// The ids are copied first because DoneRequest erases entries from the table being walked.
PhpBridge::~PhpBridge()
{
    const QList<int> ids = m_requests.keys();
    for (int id : ids)
        DoneRequest(id);
}

// Without a sink the warning box has no parent window.
void PhpBridge::say(const QString &text)
{
    if (m_sink)
        m_sink(text);
    else
        QMessageBox::warning(nullptr, QStringLiteral("Mirevo"), text);
}

PhpBridge::Request *PhpBridge::find(int id) const
{
    auto it = m_requests.constFind(id);
    return it == m_requests.constEnd() ? nullptr : it->get();
}

bool PhpBridge::ensureFolder()
{
    // The folder and its prelude are made once and reused by every later request while the folder
    // stays valid.
    if (m_folder && m_folder->isValid())
        return true;
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mirevo-php-XXXXXX"));
    if (!m_folder->isValid())
        return false;
    // The folder is limited to its owner (0700), so other users can neither read the scripts nor
    // swap the prelude.
    QFile::setPermissions(m_folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_prelude = m_folder->filePath(QStringLiteral("prelude.php"));
    return writePrivateFile(m_prelude, PreludeSource);
}

int PhpBridge::InitRequest()
{
    // No request exists without an interpreter. Ids start at 1, so 0 always means failure.
    if (Interpreter().isEmpty()) {
        say(NotFoundText() + u'\n' + NotFoundDetail());
        return 0;
    }
    auto r = std::make_shared<Request>();
    r->id = ++m_last;
    m_requests.insert(r->id, r);
    return r->id;
}

void PhpBridge::RegisterVariable(int id, const QString &name, const QString &value)
{
    Request *r = find(id);
    // Variables added after the start, or with an empty name, are ignored. A repeated name
    // replaces the earlier value.
    if (!r || r->started || name.isEmpty())
        return;
    r->variables.insert(name, value);
}

int PhpBridge::ExecuteCode(int id, const QString &source)
{
    Request *r = find(id);
    if (!r || r->started)
        return 0;
    if (!ensureFolder()) {
        // The request is marked started and ended here, so it can't be retried, and
        // requestFinished still follows with NotStarted.
        r->started = true;
        finish(*r, Status::NotStarted, QStringLiteral("No private folder for the script"));
        return 0;
    }
    // The file name carries the id, so the requests of one bridge never share a script file.
    // finish and DoneRequest delete it.
    r->script = m_folder->filePath(QStringLiteral("request%1.php").arg(id));
    if (!writePrivateFile(r->script, source.toUtf8())) {
        r->started = true;
        finish(*r, Status::NotStarted, QStringLiteral("The script could not be written"));
        return 0;
    }
    return start(id, r->script);
}

int PhpBridge::ExecutePHP(int id, const QString &path)
{
    Request *r = find(id);
    if (!r || r->started)
        return 0;
    // The path is resolved before the check, so ".." segments or symbolic links can't lead outside
    // the two allowed folders. r->script stays empty here, so the caller's file is never deleted.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty() || !(isInside(file, CommonDataFolder) || isInside(file, TempFolder))) {
        r->started = true;
        finish(*r, Status::NotStarted, QStringLiteral("Not a script of this program: %1").arg(path));
        return 0;
    }
    // The prelude that sets the variables lives in the private folder, so a file script also needs
    // that folder.
    if (!ensureFolder()) {
        r->started = true;
        finish(*r, Status::NotStarted, QStringLiteral("No private folder for the script"));
        return 0;
    }
    return start(id, file);
}

int PhpBridge::start(int id, const QString &scriptPath)
{
    // Callers have already checked the id, so the request exists here.
    Request &r = *find(id);
    r.started = true;
    r.status = Status::Running;
    const QString program = Interpreter();
    if (program.isEmpty()) {
        say(NotFoundText() + u'\n' + NotFoundDetail());
        finish(r, Status::NotStarted, NotFoundDetail());
        return 0;
    }
    auto *run = new OutsideProgramRun(this);
    r.run = run;
    // Rounds up to whole seconds with at least 1, as the interpreter's own limits take seconds.
    // For example, 1500 ms gives 2 and 0 gives 1. This limit sits beside the timer of the run.
    const int seconds = std::max(1, (m_timeLimitMs + 999) / 1000);
    // -n skips php.ini. Errors go to standard error so they never mix with the result on standard
    // output. The prelude is prepended so the variables exist as globals before the script's first
    // line.
    run->setProgram(program, {QStringLiteral("-n"),
                              QStringLiteral("-d"), QStringLiteral("display_errors=stderr"),
                              QStringLiteral("-d"), QStringLiteral("log_errors=0"),
                              QStringLiteral("-d"), QStringLiteral("html_errors=0"),
                              QStringLiteral("-d"), QStringLiteral("error_reporting=E_ALL"),
                              QStringLiteral("-d"), QStringLiteral("max_execution_time=%1").arg(seconds),
                              QStringLiteral("-d"), QStringLiteral("default_socket_timeout=%1").arg(seconds),
                              QStringLiteral("-d"), QStringLiteral("auto_prepend_file=") + m_prelude,
                              QStringLiteral("-f"), scriptPath});
    run->setWorkingFolder(QDir::currentPath());
    run->setTimeLimit(m_timeLimitMs);
    run->setOutputLimit(MaxOutputBytes);
    run->setErrorLimit(MaxErrorBytes);
    // With no variables the prelude reads the empty object {} and sets nothing.
    run->setInput(QJsonDocument(r.variables).toJson(QJsonDocument::Compact));
    // A signal from a request that is gone, or from a run that is no longer the request's own, is
    // ignored.
    connect(run, &OutsideProgramRun::finished, this, [this, id, run](int code, RunStatus how) {
        Request *q = find(id);
        if (!q || q->run != run)
            return;
        q->output = run->standardOutput();
        const QString errors = QString::fromUtf8(run->standardError()).trimmed();
        switch (how) {
        case RunStatus::Finished:
            // A nonzero exit fails the request. Its error text is the interpreter's standard
            // error, or the exit code when that is empty.
            if (code != 0)
                finish(*q, Status::Failed,
                       errors.isEmpty() ? QStringLiteral("The script ended with exit code %1").arg(code) : errors);
            else
                finish(*q, Status::Finished, errors);
            break;
        case RunStatus::TimedOut:
            // The limit is shown in seconds with fractions, so 1500 ms reads as 1.5.
            finish(*q, Status::TimedOut,
                   QStringLiteral("The script did not finish within %1 seconds").arg(m_timeLimitMs / 1000.0));
            break;
        case RunStatus::OutputTooLarge:
            finish(*q, Status::TooLarge,
                   QStringLiteral("The script printed more than %1 MiB").arg(MaxOutputBytes / (1024 * 1024)));
            break;
        case RunStatus::NotStarted:
            finish(*q, Status::NotStarted, QStringLiteral("The PHP interpreter could not start: %1").arg(run->failureText()));
            break;
        case RunStatus::Crashed:
        case RunStatus::Cancelled:
            finish(*q, Status::Failed, QStringLiteral("The PHP interpreter stopped unexpectedly"));
            break;
        }
    });
    run->start();
    // 1 while the run is under way; 0 when the request already ended by the time start returned.
    return r.done ? 0 : 1;
}

void PhpBridge::finish(Request &r, Status status, const QString &error)
{
    if (r.done)
        return;
    r.done = true;
    r.status = status;
    r.error = error;
    // Only a finished request keeps output, so a partial result is never handed out.
    if (status != Status::Finished)
        r.output.clear();
    if (!r.script.isEmpty())
        QFile::remove(r.script);
    const int id = r.id;
    const Status reported = r.status;
    // Always from the event loop: Execute* returns before the signal.
    QTimer::singleShot(0, this, [this, id, reported, error] {
        if (find(id))
            emit requestFinished(id, reported, error);
    });
}

qint64 PhpBridge::GetResultText(int id, char *buffer, qint64 size) const
{
    const Request *r = find(id);
    if (!r || r->status != Status::Finished)
        return 0;
    const qint64 length = r->output.size();
    // The full length comes back even when the buffer is smaller. With 10 bytes of output and size
    // 4, four bytes are copied and 10 is returned, so the caller can size a second call.
    if (buffer && size > 0)
        memcpy(buffer, r->output.constData(), size_t(std::min(size, length)));
    return length;
}

QString PhpBridge::resultText(int id) const
{
    const Request *r = find(id);
    return r && r->status == Status::Finished ? QString::fromUtf8(r->output) : QString();
}

PhpBridge::Status PhpBridge::status(int id) const
{
    const Request *r = find(id);
    // An unknown id reports NotStarted.
    return r ? r->status : Status::NotStarted;
}

QString PhpBridge::errorText(int id) const
{
    const Request *r = find(id);
    return r ? r->error : QString();
}

void PhpBridge::DoneRequest(int id)
{
    auto it = m_requests.find(id);
    if (it == m_requests.end())
        return;
    // The shared pointer keeps the request alive past its erasure. Erasing first means a finished
    // signal from the run being deleted finds no request and is ignored.
    std::shared_ptr<Request> r = *it;
    m_requests.erase(it);
    // Deleting the run stops a program that still runs.
    delete r->run.data();
    if (!r->script.isEmpty())
        QFile::remove(r->script);
}

} // namespace mirevo
