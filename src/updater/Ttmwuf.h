#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTimer;

namespace mirevo::updater {

// The update checker's only window: asks the update server whether a newer
// version exists, downloads and checks the package, hands it to the
// desktop's package installer and ends. Every network step is a
// continuation of the previous reply; nothing waits in a loop.
class Ttmwuf : public QWidget
{
    Q_OBJECT
public:
    // What the checker talks to; tests replace the parts that reach out.
    struct Environment {
        QUrl base;              // empty: no acceptable update server
        QString mainProgram;    // the installed main program; missing: end quietly
        QString version;        // dotted, "4.1.11.29"
        QByteArray publicKey;   // the key packages are signed with
        int queryTimeoutMs = 30000;
        bool keepPackage = true; // leave the package for the installer after we end
        std::function<QDateTime()> now;
        std::function<void(const QString &caption, const QString &text)> showError;
        std::function<bool(const QString &packagePath)> openPackage;
    };
    static Environment defaultEnvironment();

    explicit Ttmwuf(Environment env, QWidget *parent = nullptr);
    ~Ttmwuf() override;

    QLabel *statuslbl = nullptr;
    QLabel *sizelbl = nullptr;
    QLabel *timelbl = nullptr;
    QLabel *elapsedlbl = nullptr;
    QLabel *remsizelbl = nullptr;
    QLabel *totsizelbl = nullptr;
    QLabel *percentlbl = nullptr;
    QProgressBar *sProgressBar1 = nullptr;
    QPushButton *CancelBtn = nullptr;

    // The folder the package was written to (empty before a download).
    QString packageFolder() const;

public slots:
    void CheckForUpdates();
    void CancelBtnClick();

signals:
    // The checker is done; the program ends with this code.
    void finished(int exitCode);

private:
    void FormCreate();
    void tmr1Timer();
    void versionAnswered();
    void fetchSignature();
    void fetchPackage();
    void packageArrived();
    void idProgress(qint64 received, qint64 total);
    void downloadFailed();
    void closeChecker();
    QNetworkReply *get(const QUrl &url, int timeoutMs);

    Environment m_env;
    QNetworkAccessManager *m_net = nullptr;
    QTimer *tmr1 = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_signature;
    QElapsedTimer m_downloadClock;
    std::unique_ptr<QTemporaryDir> m_packageDir;
    bool m_cancelled = false;
    bool m_done = false;
};

} // namespace mirevo::updater
