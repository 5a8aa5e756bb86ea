#include "shell/QWAppInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace mirevo {

static constexpr int ConnectTimeoutMs = 1000;
static constexpr int ReplyTimeoutMs = 5000;
static constexpr quint32 MaxPayload = 1 << 20;

QWAppInstance::QWAppInstance(QObject *parent) : QObject(parent) {}

QWAppInstance::~QWAppInstance() = default;

QString QWAppInstance::serverName()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QByteArray tag =
        QCryptographicHash::hash(program.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QDir(folder).filePath(QStringLiteral("mirevo-%1-%2").arg(::getuid()).arg(QString::fromLatin1(tag)));
}

static bool sameUser(QLocalSocket *socket)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

bool QWAppInstance::handOver(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    // Where the temporary folder holds the socket, another user may have
    // made one under our name: the arguments go to our own instance only.
    if (!sameUser(&socket)) {
        socket.abort();
        return false;
    }

    QStringList lines;
    for (const QString &arg : arguments)
        lines << QFileInfo(arg).absoluteFilePath();
    const QByteArray payload = lines.join(u'\n').toUtf8();
    QByteArray message;
    QDataStream(&message, QIODevice::WriteOnly) << quint32(payload.size());
    message += payload;
    socket.write(message);
    socket.waitForBytesWritten(ReplyTimeoutMs);
    // The running instance answers once it has the whole text.
    socket.waitForReadyRead(ReplyTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool QWAppInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &QWAppInstance::accept);
    }
    const QString name = serverName();
    if (m_server->listen(name))
        return true;
    // Another start may have come first; only a socket nobody answers on is
    // left from a crash and may be replaced.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(ConnectTimeoutMs)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void QWAppInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket)) {
            socket->abort();
            continue;
        }
        QTimer::singleShot(ReplyTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray have = socket->peek(socket->bytesAvailable());
            if (have.size() < 4)
                return;
            quint32 size = 0;
            QDataStream(have) >> size;
            if (size > MaxPayload) {
                socket->abort();
                return;
            }
            if (quint32(have.size()) < 4 + size)
                return;
            socket->read(4);
            const QString text = QString::fromUtf8(socket->read(size));
            socket->write("1");
            socket->flush();
            // Handled after this socket's handler: opening may show a modal
            // prompt, and the socket may be gone by the time it closes.
            QTimer::singleShot(0, this, [this, lines = text.split(u'\n', Qt::SkipEmptyParts)] {
                emit cmdLineReceived(lines);
            });
        });
    }
}

} // namespace mirevo
