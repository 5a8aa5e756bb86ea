#pragma once
// A web service of a real-program test on 127.0.0.1, on a thread of its
// own (the test thread waits by sleeping while the program talks to it):
// each whole request (headers and a Content-Length body) gets the reply the
// test's handler makes, and the requests are kept as "METHOD target".

#include "shell/XSession.h"

#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <functional>

namespace mirevo::test {

struct HttpRequest {
    QByteArray method, target, body;
};

struct HttpReply {
    QByteArray contentType, body;
};

class LocalHttpService : public QThread {
public:
    using Handler = std::function<HttpReply(const HttpRequest &)>;
    explicit LocalHttpService(Handler handler) : m_handler(std::move(handler)) {}
    ~LocalHttpService() override
    {
        quit();
        wait();
    }

    // Starts listening; false when no port was open in time.
    bool listen()
    {
        start();
        return pollUntil(10000, [&] { return port != 0; });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port.load()); }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(port.load()); }

    QList<QByteArray> targets() const
    {
        QMutexLocker lock(&m_mutex);
        return m_targets;
    }

    std::atomic<quint16> port{0};

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *s = server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { answer(s); });
        });
        port = server.serverPort();
        exec();
    }

private:
    void answer(QTcpSocket *s)
    {
        QByteArray request = s->property("request").toByteArray() + s->readAll();
        s->setProperty("request", request);
        const int end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : request.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (request.size() < end + 4 + length)
            return;
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        const HttpRequest r{first.value(0), first.value(1), request.mid(end + 4, length)};
        {
            QMutexLocker lock(&m_mutex);
            m_targets << r.method + ' ' + r.target;
        }
        const HttpReply reply = m_handler(r);
        s->write("HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: "
                 + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
        s->disconnectFromHost();
    }

    Handler m_handler;
    mutable QMutex m_mutex;
    QList<QByteArray> m_targets;
};

} // namespace mirevo::test
