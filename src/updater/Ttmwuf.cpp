/*
 * Runs a one-shot web update in a small window that stays on top. One second after construction it
 * asks the server whether a newer version exists. If the answer is yes, it downloads a signature
 * and then the package, showing speed, time and size as the package arrives. Each step starts from
 * the previous reply's finished signal, and m_reply holds the current request so Cancel or
 * destruction can abort it. The package is written to a fresh temporary folder and opened only if
 * its length matches the declared size and its signature verifies. Every path that ends the run
 * goes through closeChecker.
 */
#include "updater/Ttmwuf.h"

#include "services/AppFolders.h"
#include "updater/UpdateCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace mirevo::updater {

namespace {

const QString CheckCaption = QStringLiteral("Tarvol Mirevo 2011 Web Check");
const QString DownloadCaption = QStringLiteral("Tarvol Mirevo 2011 Web Update");
const QString ExecuteCaption = QStringLiteral("Tarvol Mirevo Web Update");
const QString DownloadError = QStringLiteral(
    "Updates are available but there was an error downloading them. Please check your internet connection");

// Minutes and zero-padded seconds, for example 125 gives "2:05".
QString clockText(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Switches to MB at 1048576 bytes and above, with two decimals; smaller sizes are in KB with one
// decimal. For example, 1572864 gives "1.50 MB" and 512 gives "0.5 KB".
QString sizeText(qint64 bytes)
{
    if (bytes >= 1048576)
        return QString::number(double(bytes) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

} // namespace

// Fills the environment the window uses at run time. The server base comes from UpdateBaseUrl
// applied to the settings file in the user data folder; if that base is empty, CheckForUpdates
// reports the server as unreachable.
Ttmwuf::Environment Ttmwuf::defaultEnvironment()
{
    Environment env;
    env.base = UpdateBaseUrl(UserDataFolderPath() + QString::fromLatin1(SettingsFileName));
    env.mainProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/mirevo");
    env.version = GetFileVersionDigits();
    env.publicKey = BuiltInUpdateKey();
    env.now = [] { return QDateTime::currentDateTime(); };
    env.showError = [](const QString &caption, const QString &text) {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
        box.exec();
    };
    // The desktop's own opener hands a package to the package installer.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // If xdg-open was not found, opening fails and packageArrived shows the manual-download
    // message.
    env.openPackage = [opener](const QString &path) {
        return !opener.isEmpty() && QProcess::startDetached(opener, {path});
    };
    return env;
}

// The constructor builds the fixed-size window. FormCreate then starts a single-shot timer, so the
// window can appear before any network request is made.
Ttmwuf::Ttmwuf(Environment env, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_env(std::move(env))
{
    setWindowTitle(QStringLiteral("Tarvol Mirevo 2011"));
    setFixedSize(415, 230);

    auto *layout = new QVBoxLayout(this);
    auto *sLabel1 = new QLabel(QStringLiteral("Web Update"), this);
    QFont title = sLabel1->font();
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    sLabel1->setFont(title);
    layout->addWidget(sLabel1);

    auto *grid = new QGridLayout;
    statuslbl = new QLabel(this);
    sizelbl = new QLabel(this);
    timelbl = new QLabel(this);
    elapsedlbl = new QLabel(this);
    remsizelbl = new QLabel(this);
    totsizelbl = new QLabel(this);
    percentlbl = new QLabel(this);
    grid->addWidget(statuslbl, 0, 0, 1, 2);
    grid->addWidget(timelbl, 1, 0);
    grid->addWidget(elapsedlbl, 1, 1);
    grid->addWidget(remsizelbl, 2, 0);
    grid->addWidget(totsizelbl, 2, 1);
    grid->addWidget(sizelbl, 3, 0);
    grid->addWidget(percentlbl, 3, 1, Qt::AlignRight);
    layout->addLayout(grid);

    sProgressBar1 = new QProgressBar(this);
    sProgressBar1->setTextVisible(false);
    layout->addWidget(sProgressBar1);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(CancelBtn, 0, Qt::AlignRight);
    connect(CancelBtn, &QPushButton::clicked, this, &Ttmwuf::CancelBtnClick);

    m_net = new QNetworkAccessManager(this);
    tmr1 = new QTimer(this);
    tmr1->setSingleShot(true);
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, &Ttmwuf::tmr1Timer);
    FormCreate();
}

Ttmwuf::~Ttmwuf()
{
    // Aborts any request still running, so no reply handler runs once the window is gone.
    if (m_reply)
        m_reply->abort();
}

QString Ttmwuf::packageFolder() const
{
    return m_packageDir ? m_packageDir->path() : QString();
}

void Ttmwuf::FormCreate()
{
    m_cancelled = false;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Places the window 100 px in from the bottom-right corner of the primary screen's
        // available area.
        move(area.right() - width() - 100, area.bottom() - height() - 100);
    }
    tmr1->start();
}

void Ttmwuf::tmr1Timer()
{
    tmr1->stop();
    CheckForUpdates();
}

// NoLessSafeRedirectPolicy refuses redirects from HTTPS to HTTP. A timeout of 0 sets no transfer
// timeout. Every request is kept in m_reply so Cancel can abort whichever one is current.
QNetworkReply *Ttmwuf::get(const QUrl &url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    m_reply = m_net->get(request);
    return m_reply;
}

void Ttmwuf::CheckForUpdates()
{
    tmr1->stop();
    statuslbl->setText(QStringLiteral("Connecting..."));
    // If the main program is missing, the check ends quietly, with no message.
    if (!QFileInfo(m_env.mainProgram).isFile()) {
        closeChecker();
        return;
    }
    if (m_env.base.isEmpty()) {
        m_env.showError(CheckCaption, QStringLiteral("Could not reach the update server"));
        closeChecker();
        return;
    }
    // The time comes from the environment's clock when one is set, and it goes into the version
    // query.
    const QDateTime now = m_env.now ? m_env.now() : QDateTime::currentDateTime();
    QNetworkReply *reply = get(VersionQueryUrl(m_env.base, now, m_env.version), m_env.queryTimeoutMs);
    statuslbl->setText(QStringLiteral("Server is processing..."));
    connect(reply, &QNetworkReply::finished, this, &Ttmwuf::versionAnswered);
}

// The answer word decides what happens next. "upok" starts the download. "eqok" reports that no
// updates are available. Any other word ends the check without a message. An HTTP status other
// than 200 counts as unreachable.
void Ttmwuf::versionAnswered()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || m_cancelled)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        m_env.showError(CheckCaption, QStringLiteral("Could not reach the update server"));
        closeChecker();
        return;
    }
    const QString answer = AnswerWord(reply->readAll());
    statuslbl->setText(QStringLiteral("Process complete."));
    if (answer == QStringLiteral("upok")) {
        statuslbl->setText(QStringLiteral("Downloading updates..."));
        fetchSignature();
    } else {
        if (answer == QStringLiteral("eqok"))
            m_env.showError(CheckCaption, QStringLiteral("No updates are available"));
        closeChecker();
    }
}

void Ttmwuf::fetchSignature()
{
    QNetworkReply *reply = get(SignatureUrl(m_env.base), m_env.queryTimeoutMs);
    // The signature must arrive with status 200 before the package is requested; otherwise the
    // download failure path runs.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (m_cancelled)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_signature = reply->readAll();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            downloadFailed();
            return;
        }
        fetchPackage();
    });
}

void Ttmwuf::fetchPackage()
{
    // The clock starts here, so speed and elapsed time cover only the package download. No timeout
    // is set, so a slow but steady download is not cut off.
    m_downloadClock.start();
    QNetworkReply *reply = get(PackageUrl(m_env.base), 0);
    connect(reply, &QNetworkReply::downloadProgress, this, &Ttmwuf::idProgress);
    connect(reply, &QNetworkReply::finished, this, &Ttmwuf::packageArrived);
}

void Ttmwuf::idProgress(qint64 received, qint64 total)
{
    // Elapsed time is held at 1 ms or more so the speed division never divides by zero. For
    // example, 2097152 bytes after 4000 ms gives 524288 B/s, shown as "512.0 KB/s". With a total
    // of 6291456 bytes, that leaves 8 s ("0:08") at 33%.
    const qint64 elapsedMs = qMax<qint64>(1, m_downloadClock.elapsed());
    const double speed = double(received) * 1000.0 / double(elapsedMs);
    statuslbl->setText(QStringLiteral("Downloading updates..."));
    sizelbl->setText(sizeText(qint64(speed)) + QStringLiteral("/s"));
    if (total > 0 && speed > 0)
        timelbl->setText(QStringLiteral("Time remaining: ") + clockText(qint64(double(total - received) / speed)));
    else
        timelbl->setText(QStringLiteral("Time remaining: "));
    elapsedlbl->setText(QStringLiteral("Elapsed time: ") + clockText(elapsedMs / 1000));
    percentlbl->setText(total > 0 ? QString::number(received * 100 / total) + u'%' : QString());
    // An unknown total sets the maximum to 0, which makes the bar a busy indicator. Both values
    // are capped at INT_MAX for the bar's int range.
    sProgressBar1->setMaximum(total > 0 ? int(qMin<qint64>(total, INT_MAX)) : 0);
    sProgressBar1->setValue(int(qMin<qint64>(received, INT_MAX)));
    remsizelbl->setText(QStringLiteral("Downloaded: ") + sizeText(received));
    // The total is shown in whole MB, rounded down, and is 0 while the size is unknown.
    totsizelbl->setText(QStringLiteral("File size: ") + QString::number(qMax<qint64>(total, 0) / 1048576)
                        + QStringLiteral(" MB"));
}

void Ttmwuf::packageArrived()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || m_cancelled)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray package = reply->readAll();
    // Only a whole, signed package is ever handed on.
    if (reply->error() != QNetworkReply::NoError || status != 200 || !declared.isValid()
        || declared.toLongLong() != package.size() || !VerifyPackageSignature(package, m_signature, m_env.publicKey)) {
        downloadFailed();
        return;
    }
    // A fresh private folder: nothing planted beforehand can be the file
    // that runs.
    m_packageDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mirevo-update-XXXXXX"));
    m_packageDir->setAutoRemove(!m_env.keepPackage);
    const QString path = m_packageDir->isValid() ? m_packageDir->filePath(QString::fromLatin1(PackageFileName))
                                                 : QString();
    QFile out(path);
    // NewOnly makes the open fail if the file already exists. A short write or a failed flush also
    // ends the update as a download failure.
    if (path.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || out.write(package) != package.size() || !out.flush()) {
        downloadFailed();
        return;
    }
    out.close();
    statuslbl->setText(QStringLiteral("Executing updates"));
    const bool started = m_env.openPackage && m_env.openPackage(path);
    // Brings the window back to the front after the opener starts.
    raise();
    activateWindow();
    if (!started) {
        // The manual-download link is the base path plus "/download", with the query removed.
        QUrl page = m_env.base;
        page.setPath(m_env.base.path() + QStringLiteral("/download"));
        page.setQuery(QString());
        m_env.showError(ExecuteCaption,
                        QStringLiteral("Updates were downloaded but there was an error executing them. Please run "
                                       "update again or download from ")
                            + page.toString());
    }
    closeChecker();
}

void Ttmwuf::downloadFailed()
{
    // After Cancel, no error box is shown; the window only closes.
    if (!m_cancelled)
        m_env.showError(DownloadCaption, DownloadError);
    closeChecker();
}

void Ttmwuf::CancelBtnClick()
{
    // The flag is set before the abort, so the finished handlers the abort triggers return early.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
    closeChecker();
}

void Ttmwuf::closeChecker()
{
    // m_done makes finished(0) go out once, even when cancel and a reply handler both reach here.
    if (m_done)
        return;
    m_done = true;
    tmr1->stop();
    statuslbl->setText(QStringLiteral("Closing"));
    emit finished(0);
}

} // namespace mirevo::updater
