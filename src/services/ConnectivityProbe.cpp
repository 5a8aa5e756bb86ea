/*
 * Tests whether the network reaches a host by opening a TCP connection to it and stores the
 * outcome in the global IsOnline. probe runs one attempt at a time: the socket's connected or
 * error signal or the single-shot timer, whichever comes first, calls done. done records the
 * result, tears down the socket and timer and emits finished once per attempt.
 */
#include "services/ConnectivityProbe.h"

#include <QTcpSocket>
#include <QTimer>

namespace mirevo {

bool IsOnline = false;

static QString &probeHost()
{
    static QString host = QString::fromLatin1(ConnectivityProbe::DefaultHost);
    return host;
}

void ConnectivityProbe::setHost(const QString &hostAndPort)
{
    // Blank or whitespace-only input restores the default host.
    probeHost() = hostAndPort.trimmed().isEmpty() ? QString::fromLatin1(DefaultHost) : hostAndPort.trimmed();
}

QString ConnectivityProbe::host()
{
    return probeHost();
}

ConnectivityProbe::ConnectivityProbe(QObject *parent) : QObject(parent) {}

void ConnectivityProbe::probe(int timeoutMs)
{
    // A second call while an attempt runs is ignored; its result comes with the running attempt's
    // finished signal.
    if (m_socket)
        return;
    QString name = probeHost();
    quint16 port = 80;
    // "example.org:8080" splits into host "example.org" and port 8080. A name with ']' or with a
    // port outside 1..65535 is passed whole with port 80.
    const int colon = name.lastIndexOf(u':');
    if (colon > 0 && !name.contains(u']')) {
        bool ok = false;
        const uint p = name.mid(colon + 1).toUInt(&ok);
        if (ok && p > 0 && p < 65536) {
            port = quint16(p);
            name.truncate(colon);
        }
    }
    m_socket = new QTcpSocket(this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_socket, &QTcpSocket::connected, this, [this] { done(true); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { done(false); });
    connect(m_timer, &QTimer::timeout, this, [this] { done(false); });
    m_timer->start(timeoutMs);
    m_socket->connectToHost(name, port);
}

void ConnectivityProbe::done(bool online)
{
    // Only the first of the three triggers gets through; later calls find the socket already null.
    if (!m_socket)
        return;
    IsOnline = online;
    // Disconnecting before abort keeps signals raised by the abort from reaching done again.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
    m_timer->stop();
    m_timer->deleteLater();
    m_timer = nullptr;
    emit finished(online);
}

} // namespace mirevo
