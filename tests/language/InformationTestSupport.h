/*
 * Runs a small HTTP server on the loopback address that records each request and answers it
 * through a handler the test supplies. It also builds a full document frame whose connectivity
 * probe, language service and analysis service point at local ports. InfoFrame changes several
 * process-wide settings in its constructor and puts back the saved values in its destructor. A
 * test builds the frame, fills the document with setText, selects a paragraph or places a caret,
 * then drives the Information pane. It then reads the stub's requests and the messages, boxes and
 * looked-up addresses the frame kept.
 */
#pragma once
// A whole document frame with the Information pane open, and a stub on
// 127.0.0.1 standing for the translation and text-analysis services.
#include "common/TestSupport.h"
#include "docframe/FrameTestSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "language/info/Tqwcomtool_info.h"
#include "services/AppFolders.h"
#include "services/ConnectivityProbe.h"
#include "services/LanguageService.h"
#include "services/Launchers.h"
#include "services/PhpBridge.h"
#include "services/Tqwresoshare.h"
#include "shell/FrameParts.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace mirevo::test {

// Answers GET and POST requests with what the handler returns for them.
// Keeps every request (method, target, body).
class ServiceStub : public QObject {
public:
    // One parsed request: method and target are the first two words of the request line, and body
    // is the bytes after the blank line, cut to Content-Length.
    struct Request {
        QByteArray method, target, body;
    };
    // A status of 0 makes read send nothing, so the client keeps waiting; a delayMs above 0 sends
    // the reply that many milliseconds later from a timer.
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
    };
    using Handler = std::function<Reply(const Request &)>;

    // Listens on a free loopback port the system picks; each accepted socket is read whenever data
    // arrives, because a request may come in several pieces.
    explicit ServiceStub(Handler handler) : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    // Every complete request in arrival order, including those the handler chose not to answer.
    QList<Request> requests;

    // Keeps only the POST requests, in arrival order.
    QList<Request> posts() const
    {
        QList<Request> out;
        for (const Request &r : requests)
            if (r.method == "POST")
                out << r;
        return out;
    }
    // The language pairs of the translation requests, in order.
    QStringList pairs() const
    {
        QStringList out;
        for (const Request &r : requests)
            if (r.method == "GET")
                out << QUrlQuery(QUrl::fromEncoded(r.target).query()).queryItemValue(QStringLiteral("langpair"),
                                                                                   QUrl::FullyDecoded);
        return out;
    }
    static QString queryText(const Request &r)
    {
        // The q item of the target's query, fully decoded; empty if it is absent.
        return QUrlQuery(QUrl::fromEncoded(r.target).query()).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    }
    // A form field of a POST body.
    static QString field(const Request &r, const QString &name)
    {
        QByteArray body = r.body;
        // Form encoding writes a space as '+', which QUrlQuery keeps as a literal plus; turning it
        // back first makes a+b read as "a b", while a real plus arrives as %2B and survives
        // decoding.
        body.replace('+', ' ');
        return QUrlQuery(QString::fromLatin1(body)).queryItemValue(name, QUrl::FullyDecoded);
    }
    static QByteArray translation(const QString &text)
    {
        QString escaped = text;
        // Backslashes are doubled before quotes are escaped; the other order would double the
        // backslash added for each quote. Example: a"b ends up as a\"b inside the JSON string.
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return QStringLiteral(R"({"responseData": {"translatedText": "%1"}, "responseDetails": null, "responseStatus": 200})")
            .arg(escaped)
            .toUtf8();
    }

private:
    // Gathers bytes per socket until both the header block and the Content-Length body have
    // arrived. Example: with the blank line found at index 100 and Content-Length 12, nothing
    // happens until the buffer holds 100 + 4 + 12 = 116 bytes.
    void read(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        // The header name is matched without regard to case, and mid(15) skips the 15 characters
        // of "content-length:", so " 12" trims to 12; with no such header the body length stays 0.
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        // The request line is the first header line; its first and second space-separated words
        // become method and target, or empty if missing.
        const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
        Request r{first.value(0), first.value(1), buffer.mid(end + 4, length)};
        // The buffer is dropped once the request is complete, so the next bytes on that socket
        // start a new request.
        m_buffers.remove(s);
        requests << r;
        const Reply reply = m_handler(r);
        // The request is recorded before this check, so an unanswered request still shows up in
        // requests.
        if (reply.status == 0)
            return;
        // The guarded pointer lets a delayed answer see that the socket was deleted in the
        // meantime, and then send nothing.
        QPointer<QTcpSocket> socket = s;
        auto answer = [socket, reply] {
            if (!socket)
                return;
            // Content-Length matches the body, and Connection: close is followed by a disconnect,
            // so each connection carries one request and one reply.
            const QByteArray h = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: text/plain\r\n"
                                 "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
            socket->write(h + reply.body);
            socket->disconnectFromHost();
        };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, s, answer);
        else
            answer();
    }

    Handler m_handler;
    QTcpServer m_server;
    // Partial request bytes for each socket, kept between readyRead calls.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Lets the system pick a free loopback port and returns its number; s is destroyed at return, so
// this server no longer listens there.
inline quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

// A small reply of the analysis service: one topic and one location.
inline QByteArray smallAnalysis()
{
    // Minimal XML in the shape of an analysis reply: one topic result with polarity and guidance,
    // and one location result.
    return "<AmplifyResponse><AmplifyReturn><Topics>"
           "<TopTopics><TopicResult><Topic>Tea 0.8</Topic><Polarity><Mean>Positive 0.5</Mean></Polarity>"
           "<OfferingGuidance>Neutral</OfferingGuidance><RequestingGuidance>l'eau</RequestingGuidance>"
           "</TopicResult></TopTopics>"
           "<Locations><Result>Male 1.0</Result></Locations>"
           "</Topics></AmplifyReturn></AmplifyResponse>";
}

// The whole frame over a blank document, the Information pane open, the
// services pointed at the stub. Messages are kept.
struct InfoFrame {
    // Scratch folder that holds the copied template opened as the test document.
    ScratchDir docs;
    std::unique_ptr<TQWDocFrm> frame;
    DocumentLifecycle *life = nullptr;
    ComposeEditor *ed = nullptr;
    Tqwcomtool_info *pane = nullptr;
    // messages holds the frame's message lines without their first two characters, boxes holds the
    // texts given to the pane bridge's message sink, and lookedUp holds each address passed to the
    // lookup view.
    QStringList messages, boxes, lookedUp;
    // Values of the process-wide settings from before the constructor changes them; the destructor
    // writes them back.
    QString oldCommon = CommonDataFolder, oldDocs = CommonDocsFolder;
    QString oldProbe = ConnectivityProbe::host(), oldService = LanguageService::defaultBaseAddress();
    InformationServices oldInfo = InformationServiceSettings();
    bool loadedOk = false;

    // language picks the template and the document language; servicePort serves translation and
    // analysis, and probePort the connectivity probe.
    explicit InfoFrame(const QString &language, quint16 servicePort, quint16 probePort)
    {
        CommonDataFolder = shareDir();
        CommonDocsFolder = shareDir() + QStringLiteral("Templates/");
        PhpBridge::SetInterpreter(FindOutsideProgram(QStringLiteral("php8.2")));
        ConnectivityProbe::setHost(QStringLiteral("127.0.0.1:%1").arg(probePort));
        LanguageService::setDefaultBaseAddress(QStringLiteral("http://127.0.0.1:%1").arg(servicePort));
        // InformationServiceSettings returns a reference to shared settings, so these assignments
        // and the restore in the destructor change the one object.
        InformationServiceSettings().analysisAddress = QStringLiteral("http://127.0.0.1:%1").arg(servicePort);
        InformationServiceSettings().apiKey = QStringLiteral("k3y");

        frame.reset(BuildDocFrame());
        life = frame->Part<DocumentLifecycle>();
        ed = frame->Part<ComposeEditor>();
        QObject::connect(frame.get(), &TQWDocFrm::DocMessageShown, frame.get(),
                         [this](const QString &line) { messages << line.mid(2); });
        frame->resize(1000, 700);
        frame->show();
        // Only "dv" opens the right-to-left template; every other code gets the left-to-right one.
        const bool rtl = language == QLatin1String("dv");
        const QString doc = docs.file(QStringLiteral("doc.QWPlate"));
        QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/") +
                        (rtl ? QStringLiteral("Right to Left.QWPlate") : QStringLiteral("Left to Right.QWPlate")),
                    doc);
        // The copy gets owner read and write so the opened document can be saved, whatever
        // permissions the template carries.
        QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QSignalSpy loaded(life, &DocumentLifecycle::loadFinished);
        // The spy exists before OpenDocument, so a loadFinished emitted during the call is
        // counted; otherwise the wait allows up to 10 seconds.
        loadedOk = life->OpenDocument(doc, 'f', false) && (loaded.count() > 0 || loaded.wait(10000));
        QCoreApplication::processEvents();
        DocumentLanguage lang;
        lang.code = language;
        // Only "fr" gets a full name; other codes use the code itself as the name.
        lang.name = language == QLatin1String("fr") ? QStringLiteral("french") : language;
        FrameStateTestAccess::setLanguage(*frame, lang);
        frame->ShowPage(TQWDocFrm::PageCompose);
        // Lookup shows a stand-in for the web view.
        frame->compal->SetFactory(ComposePaneBar::Information, [this](TQWDocFrm &fr, QWidget *parent) {
            InformationHooks hooks = InformationPaneHooks(fr);
            hooks.makeLookupView = [this](QWidget *parent, const QString &address) -> QWidget * {
                lookedUp << address;
                auto *page = new QLabel(address, parent);
                page->setObjectName(QStringLiteral("webb"));
                return page;
            };
            return MakeInformationPane(fr, parent, hooks);
        });
        frame->compal->OpenItem(ComposePaneBar::Information);
        // pane stays null if the opened pane is not a Tqwcomtool_info, and then no message sink is
        // set.
        pane = qobject_cast<Tqwcomtool_info *>(frame->compal->Pane(ComposePaneBar::Information));
        if (pane)
            pane->Bridge().setMessageSink([this](const QString &m) { boxes << m; });
        // Drops the messages from loading and opening, so tests see only those their own steps
        // cause.
        messages.clear();
    }
    ~InfoFrame()
    {
        // The frame is destroyed first, while the settings still point at the stubs, and then each
        // saved value is put back.
        frame.reset();
        CommonDataFolder = oldCommon;
        CommonDocsFolder = oldDocs;
        ConnectivityProbe::setHost(oldProbe);
        LanguageService::setDefaultBaseAddress(oldService);
        InformationServiceSettings() = oldInfo;
    }

    // The text as paragraphs of the compose document.
    void setText(const QStringList &paragraphs)
    {
        // Each paragraph is HTML-escaped, so "a<b" is stored as <P>a&lt;b</P>, as text rather than
        // markup; the whole compose root is replaced.
        QString html;
        for (const QString &p : paragraphs)
            html += QStringLiteral("<P>") + p.toHtmlEscaped() + QStringLiteral("</P>");
        frame->ComposeRoot()->setInnerHTML(html);
    }
    // Selects the text of the first paragraph.
    void selectFirstParagraph()
    {
        // Needs at least one element under the compose root; the range covers that element's text
        // and becomes the editor selection.
        engine::Document *doc = frame->ComposeDocument();
        engine::Element *p = frame->ComposeRoot()->firstElementChild();
        engine::TextRange r(doc, doc->body(), frame->com_le);
        r.moveToElementText(p);
        r.select();
    }
    // A caret at the start of the first paragraph, nothing selected.
    void placeCaret()
    {
        engine::Document *doc = frame->ComposeDocument();
        engine::TextRange r(doc, doc->body(), frame->com_le);
        r.moveToElementText(frame->ComposeRoot()->firstElementChild());
        // Collapsing to the start (true) leaves an empty range, which is a bare caret.
        r.collapse(true);
        r.select();
    }
    // Presses Analyze and waits until the analysis stops.
    bool analyze(int timeoutMs = 30000)
    {
        // The spy is set up before the click, so an analysis that ends at once is still seen;
        // returns false if nothing ends within the timeout.
        QSignalSpy ended(pane, &Tqwcomtool_info::analysisEnded);
        pane->analyzebtn->click();
        return ended.count() > 0 || ended.wait(timeoutMs);
    }
    bool reportShown() const
    {
        // isHidden checks only each widget's own flag, so the report counts as shown when the grid
        // exists and neither the top area nor its splitter was hidden, whatever their parents do.
        return pane->AnalysisGrid() && !frame->comletop->isHidden() && !frame->comletopsplit->isHidden();
    }
};

} // namespace mirevo::test
