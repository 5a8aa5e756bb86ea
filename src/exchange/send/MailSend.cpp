/*
 * Hands a document to the system's mail program: a short text goes as the body of a mailto
 * address, a longer one as the saved file attached. Both paths meet in handOver, which starts the
 * program without waiting for it and reports through the sink and handOverEnded(ok).
 */
#include "exchange/send/MailSend.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "services/Launchers.h"

#include <QFileInfo>
#include <QUrl>

namespace mirevo {

namespace {

// xdg-email's exit code when it found no way to reach a mail program.
constexpr int NoMailMethod = 3;

QString noMailProgram()
{
    return QStringLiteral("No mail program is set up on this computer");
}

} // namespace

QString DefaultMailProgram()
{
    // The static keeps the program found on the first call for the rest of the process.
    static const QString found = OutsideProgramOrStandIn(MailProgramVariable, QStringLiteral("xdg-email"));
    return found;
}

QString MailBodyAddress(const QString &text)
{
    // Every character outside the unreserved set is percent-encoded from UTF-8, so "a b" becomes
    // mailto:?body=a%20b.
    return QStringLiteral("mailto:?body=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

MailSender::MailSender(Sink say, QObject *parent) : QObject(parent), m_say(std::move(say)), m_program(DefaultMailProgram())
{
}

void MailSender::SendDocumentByMail(const engine::Document *document, const QString &path)
{
    // A null document, or one without a body, sends an empty body.
    const engine::Element *body = document ? document->body() : nullptr;
    const QString address = MailBodyAddress(body ? body->innerText() : QString());
    // The limit applies to the encoded address, so non-ASCII text reaches it sooner than its
    // length suggests.
    if (address.size() <= MaxMailAddressLength) {
        handOver({address});
        return;
    }
    // Too long for an address: the saved file goes instead.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // This message ends the call without handOverEnded, which only handOver emits.
        m_say(QStringLiteral("Save file first"));
        return;
    }
    SendFileToMailRecipient(path);
}

void MailSender::SendFileToMailRecipient(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_say(QStringLiteral("Save file first"));
        return;
    }
    handOver({QStringLiteral("--attach"), QFileInfo(path).absoluteFilePath()});
}

void MailSender::handOver(const QStringList &arguments)
{
    // A missing or non-executable program fails at once, with handOverEnded(false) emitted before
    // the call returns.
    if (m_program.isEmpty() || !QFileInfo(m_program).isExecutable()) {
        m_say(noMailProgram());
        emit handOverEnded(false);
        return;
    }
    auto *run = new OutsideProgramRun(this);
    run->setProgram(m_program, arguments);
    run->setTimeLimit(0);
    run->setOutputDiscarded(true);
    run->setStopsChildren(false);
    connect(run, &OutsideProgramRun::finished, this, [this, run](int code, RunStatus status) {
        // deleteLater frees the run only after this handler, so failureText can still be read
        // below.
        run->deleteLater();
        bool ok = status == RunStatus::Finished && code == 0;
        // A run that never started or exit code 3 means no mail program; any other non-zero exit
        // or abnormal end quotes the run's failure text.
        if (status == RunStatus::NotStarted || (status == RunStatus::Finished && code == NoMailMethod))
            m_say(noMailProgram());
        else if (!ok)
            m_say(QStringLiteral("The mail program could not take the message: %1").arg(run->failureText()));
        emit handOverEnded(ok);
    });
    run->start();
}

} // namespace mirevo
