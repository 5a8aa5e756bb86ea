#pragma once
// A document frame with the language tools over a loaded blank document,
// and a stub of the translation service on 127.0.0.1.
#include "common/TestSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Element.h"
#include "engine/view/HtmlView.h"
#include "language/tools/LanguageTools.h"
#include "services/AppFolders.h"
#include "services/ConnectivityProbe.h"
#include "services/LanguageService.h"
#include "services/keyboard/KeyboardLayouts.h"

#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace mirevo::test {

// Answers each GET with what the handler returns for its path and query
// (HTTP status, body); a handler answer with status 0 leaves the request
// unanswered. Keeps every request line it saw and the headers of the last.
class StubService : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
    };
    using Handler = std::function<Reply(const QByteArray &target)>;

    explicit StubService(Handler handler) : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    QList<QByteArray> targets;
    QByteArray lastHeaders;

    // {"responseData": {"translatedText": text}, "responseStatus": 200}
    static QByteArray translation(const QString &text)
    {
        QString escaped = text;
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return QStringLiteral(R"({"responseData": {"translatedText": "%1"}, "responseDetails": null, "responseStatus": 200})")
            .arg(escaped)
            .toUtf8();
    }
    static QByteArray transliteration(const QStringList &candidates)
    {
        return QStringLiteral(R"({"responseData": {"transliterations": [{"transliteratedWords": ["%1"]}]}, "responseStatus": 200})")
            .arg(candidates.join(QStringLiteral("\", \"")))
            .toUtf8();
    }

private:
    void read(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
        lastHeaders = buffer.left(buffer.indexOf("\r\n\r\n"));
        m_buffers.remove(s);
        const QByteArray target = requestLine.split(' ').value(1);
        targets << target;
        const Reply r = m_handler(target);
        if (r.status == 0)
            return;
        auto answer = [s, r] {
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: application/json\r\n"
                                    "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
            s->write(head + r.body);
            s->disconnectFromHost();
        };
        if (r.delayMs > 0)
            QTimer::singleShot(r.delayMs, s, answer);
        else
            answer();
    }

    Handler m_handler;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// A port nothing listens on.
inline quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

// The language tools on a blank document (left to right unless rtl) of the
// shared data folder, loaded through the lifecycle. Messages are kept.
struct ToolsFrame {
    ScratchDir docs;
    std::unique_ptr<KeyboardLayouts> keyboards;
    std::unique_ptr<TQWDocFrm> frame;
    DocumentLifecycle *life = nullptr;
    ComposeEditor *ed = nullptr;
    LanguageTools *tools = nullptr;
    QStringList messages;
    QString oldCommon = CommonDataFolder, oldDocs = CommonDocsFolder, oldTypeAssist = UserTypeAssistFolder;

    explicit ToolsFrame(bool rtl = false, std::unique_ptr<KeyboardBackend> backend = nullptr)
    {
        CommonDataFolder = shareDir();
        CommonDocsFolder = shareDir() + QStringLiteral("Templates/");
        UserTypeAssistFolder = docs.path() + QStringLiteral("/typeassist/");
        keyboards = std::make_unique<KeyboardLayouts>(std::move(backend));
        frame = std::make_unique<TQWDocFrm>();
        life = &frame->AddPart<DocumentLifecycle>();
        ed = &frame->AddPart<ComposeEditor>();
        tools = &frame->AddPart<LanguageTools>(*keyboards);
        QObject::connect(frame.get(), &TQWDocFrm::DocMessageShown, frame.get(),
                         [this](const QString &line) { messages << line.mid(2); });
        frame->resize(1000, 700);
        frame->show();
        const QString doc = docs.file(rtl ? QStringLiteral("rtl.QWPlate") : QStringLiteral("ltr.QWPlate"));
        QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/") +
                        (rtl ? QStringLiteral("Right to Left.QWPlate") : QStringLiteral("Left to Right.QWPlate")),
                    doc);
        QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QSignalSpy loaded(life, &DocumentLifecycle::loadFinished);
        loadedOk = life->OpenDocument(doc, 'f', false) && (loaded.count() > 0 || loaded.wait(10000));
        messages.clear();
    }
    ~ToolsFrame()
    {
        frame.reset();
        CommonDataFolder = oldCommon;
        CommonDocsFolder = oldDocs;
        UserTypeAssistFolder = oldTypeAssist;
    }
    bool loadedOk = false;

    // The document's text as stored (paragraphs run together, no-break
    // spaces read as blanks).
    QString text() const
    {
        return frame->ComposeRoot() ? frame->ComposeRoot()->textContent().replace(QChar(0xA0), u' ') : QString();
    }
    int paragraphs() const;

    // Opens the tools bar as the "Tools" button does.
    void openTools()
    {
        frame->ctlangtools->setChecked(true);
        tools->ctlangtoolsClick();
    }
    // Types into the tools box as the keyboard does (\r: Enter).
    void type(const QString &keys)
    {
        for (const QChar c : keys) {
            if (c == u'\r')
                QTest::keyClick(tools->LangToolInput, Qt::Key_Return);
            else
                QTest::keyClicks(tools->LangToolInput, QString(c));
        }
    }
};

inline int ToolsFrame::paragraphs() const
{
    int n = 0;
    if (engine::Element *root = frame->ComposeRoot())
        for (engine::Element *e = root->firstElementChild(); e; e = e->nextElementSibling())
            n += e->tagName().compare(QLatin1String("P"), Qt::CaseInsensitive) == 0;
    return n;
}

} // namespace mirevo::test
