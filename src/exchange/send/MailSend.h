#pragma once
// Sending a document by e-mail through the desktop's mail hand-over,
// xdg-email (package xdg-utils): a new message with the document's text as
// its body ("mailto:?body=" and the text percent-encoded as UTF-8), or with
// the saved document file attached (--attach). A body too long for a mail
// address goes as the attachment instead. The program runs with an
// argument list; when it stays open (a mail program started by it), it is
// left running.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace mirevo {

namespace engine {
class Document;
}

// The longest mail address the body goes in (characters after encoding).
inline constexpr int MaxMailAddressLength = 2000;
// The environment variable that names another mail hand-over program.
inline constexpr const char *MailProgramVariable = "MIREVO_MAIL_PROGRAM";

// xdg-email, or the program MIREVO_MAIL_PROGRAM names; found once per run
// of the program. Empty when there is none.
QString DefaultMailProgram();

// "mailto:?body=" and the text, every character but the unreserved ones
// percent-encoded from UTF-8 (a line break is %0D%0A).
QString MailBodyAddress(const QString &text);

class MailSender : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const QString &)>;
    MailSender(Sink say, QObject *parent = nullptr);

    void SetMailProgram(const QString &program) { m_program = program; }
    QString MailProgram() const { return m_program; }

    // A message whose body is the text of the document's body; when that
    // is too long, the file at path as an attachment ("Save file first"
    // when there is no file there).
    void SendDocumentByMail(const engine::Document *document, const QString &path);
    // A message with the file at path attached.
    void SendFileToMailRecipient(const QString &path);

signals:
    // The hand-over ended by itself (a mail program it started may still
    // be open); ok false when it failed (said).
    void handOverEnded(bool ok);

private:
    void handOver(const QStringList &arguments);

    Sink m_say;
    QString m_program;
};

} // namespace mirevo
