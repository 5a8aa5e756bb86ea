#pragma once
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace mirevo {

// One running mirevo per user and program file. A second start hands its
// arguments (made absolute, UTF-8, one per line) to the running one through
// a local socket that only the same user can reach, and ends.
class QWAppInstance : public QObject {
    Q_OBJECT
public:
    explicit QWAppInstance(QObject *parent = nullptr);
    ~QWAppInstance() override;

    // The socket's full path: in XDG_RUNTIME_DIR (else the temporary
    // folder), named after the user and the program file.
    static QString serverName();

    // Sends the arguments to a running instance. True when one took them.
    bool handOver(const QStringList &arguments);
    // Becomes the running instance. False when another instance got there
    // first (hand over to it) or the socket can't be made.
    bool listen();

signals:
    void cmdLineReceived(const QStringList &lines);

private:
    void accept();

    QLocalServer *m_server = nullptr;
};

} // namespace mirevo
