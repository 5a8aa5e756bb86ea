#pragma once
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

namespace mirevo {

// Whether the last probe reached the probe host. False until a probe
// succeeds.
extern bool IsOnline;

// Tries a TCP connection to the probe host without blocking and sets
// IsOnline from the outcome.
class ConnectivityProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 5000;
    static constexpr const char *DefaultHost = "www.example.com:80";

    explicit ConnectivityProbe(QObject *parent = nullptr);

    // "host" or "host:port" (port 80 when none is given).
    static void setHost(const QString &hostAndPort);
    static QString host();

    // Starts a probe unless one is running; finished() reports its outcome.
    void probe(int timeoutMs = DefaultTimeoutMs);
    bool isProbing() const { return m_socket != nullptr; }

signals:
    void finished(bool online);

private:
    void done(bool online);

    QTcpSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace mirevo
