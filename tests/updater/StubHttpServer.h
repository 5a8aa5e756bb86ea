/*
 * Serves canned HTTP/1.1 replies on a loopback port so the updater tests need no network. set()
 * maps a URL path to an Answer. When an accepted socket signals readyRead, its bytes are added to
 * that socket's entry in m_buffers until the blank line that ends the headers arrives. serve()
 * then records the request line, looks up the path and writes one reply before closing. A path
 * with no Answer gets a 404, and a silent Answer leaves the client to hit its own timeout.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for client tests: one canned answer
// per path; a path marked silent never answers.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace mirevo::test {

class StubHttpServer : public QObject
{
public:
    // With wrongLength set, Content-Length is one more than the body, so a client that checks the
    // length sees a short transfer when the connection closes.
    struct Answer {
        int status = 200;
        QByteArray body;
        bool silent = false;        // accept, read, never answer
        bool wrongLength = false;   // declare one byte more than sent
    };

    StubHttpServer()
    {
        // Port 0 lets the system pick a free port, and base() reads the chosen port back from
        // serverPort().
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // The loop takes every pending connection, because one newConnection signal can stand
            // for several.
            while (QTcpSocket *s = m_server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
        });
    }

    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    void set(const QString &path, const Answer &answer) { m_answers[path] = answer; }
    // Request lines seen ("GET /path?query"), in order.
    QList<QByteArray> requests;

private:
    void serve(QTcpSocket *s)
    {
        // A request may arrive in several chunks, so bytes build up per socket until the header
        // end is present.
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        // Only the request line is used. Clearing the buffer means a later request on the same
        // socket starts from nothing.
        const QByteArray line = buf.left(buf.indexOf("\r\n"));
        buf.clear();
        const QList<QByteArray> parts = line.split(' ');
        const QByteArray target = parts.value(1);
        requests << parts.value(0) + ' ' + target;
        // Lookup uses the path alone, so the query string never selects a different Answer.
        const QString path = QUrl::fromEncoded(target).path();
        const Answer a = m_answers.value(path, Answer{404, "not here"});
        if (a.silent)
            return;
        // The reason phrase is always "X", because only the status number matters to the client.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: text/html\r\n"
                           "Connection: close\r\nContent-Length: "
            + QByteArray::number(a.body.size() + (a.wrongLength ? 1 : 0)) + "\r\n\r\n" + a.body;
        s->write(reply);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace mirevo::test
