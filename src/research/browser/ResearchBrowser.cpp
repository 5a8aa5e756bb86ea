/*
 * Sets up the Research view's browser tabs on one shared web profile, created with the first
 * browser and deleted when the last one is destroyed. Each browser's page and every request made
 * through the profile pass WebPageMayLoad. Downloads go through a save dialog, and new windows
 * become loads in the opening tab. The browser turns page signals into addressChanged,
 * navigationFailed and historyChanged, each carrying its tab number. readHistory emits a history
 * change only when the back or forward state differs from the last one sent.
 */
#include "research/browser/ResearchBrowser.h"

#include "services/AppFolders.h"
#include "services/WebPageRules.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace mirevo {

namespace {

class WebPagesOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // Runs for every request made through the profile, sub-resources included, not only for
        // navigations.
        if (!WebPageMayLoad(info.requestUrl()))
            info.block(true);
    }
};

class ResearchPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Refuses the navigation itself; the interceptor still covers requests the page makes without
    // navigating.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override { return WebPageMayLoad(url); }
    // A new window opens in this tab: the page made for it only takes the
    // address it is sent to.
    QWebEnginePage *createWindow(WebWindowType) override
    {
        auto *window = new QWebEnginePage(profile(), this);
        // The temporary page sees the target as its first non-empty address. That address is
        // loaded into this page when allowed, and the temporary page is deleted either way.
        connect(window, &QWebEnginePage::urlChanged, this, [this, window](const QUrl &url) {
            if (url.isEmpty())
                return;
            if (WebPageMayLoad(url))
                load(url);
            window->deleteLater();
        });
        return window;
    }
};

// The shared profile and how many browsers use it.
QPointer<QWebEngineProfile> sharedProfile;
int profileUsers = 0;

// Asks where a download goes; nothing is saved without an answer.
void askForDownload(QWebEngineDownloadRequest *download)
{
    // The dialog starts in the documents folder, or in the home folder when that is empty, with
    // the file name the download suggests.
    const QString suggested = (DocumentsFolder.isEmpty() ? QDir::homePath() : DocumentsFolder) + u'/'
                              + download->suggestedFileName();
    const QString target = QFileDialog::getSaveFileName(QApplication::activeWindow(),
                                                        QObject::tr("Save the downloaded file as"), suggested);
    if (target.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo fi(target);
    // The chosen path is split into a directory and a file name, the two parts the request takes.
    download->setDownloadDirectory(fi.absolutePath());
    download->setDownloadFileName(fi.fileName());
    download->accept();
}

QWebEngineProfile *acquireProfile()
{
    if (!sharedProfile) {
        // A named profile, so its cookies and cache are kept on disk under the paths set below.
        auto *p = new QWebEngineProfile(QStringLiteral("research"));
        p->setPersistentStoragePath(UserDataFolder + QStringLiteral("research/web"));
        p->setCachePath(UserDataFolder + QStringLiteral("research/cache"));
        p->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        // The interceptor is parented to the profile and is deleted with it.
        p->setUrlRequestInterceptor(new WebPagesOnly(p));
        QWebEngineSettings *s = p->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        // Connected once per profile, so each download asks once, whichever browser started it.
        QObject::connect(p, &QWebEngineProfile::downloadRequested, p, askForDownload);
        sharedProfile = p;
    }
    ++profileUsers;
    return sharedProfile;
}

void releaseProfile()
{
    // Deleting the profile nulls sharedProfile. The next acquireProfile then builds a new profile,
    // and SharedProfile returns null until it does.
    if (--profileUsers == 0)
        delete sharedProfile.data();
}

} // namespace

QWebEngineProfile *ResearchBrowser::SharedProfile()
{
    return sharedProfile;
}

ResearchBrowser::ResearchBrowser(int tab, QWidget *parent) : QWebEngineView(parent), m_tab(tab)
{
    setAcceptDrops(false);
    // The page is parented to the browser and takes a counted share of the profile, which the
    // destructor releases.
    setPage(new ResearchPage(acquireProfile(), this));
    connect(page(), &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        // Empty and about: addresses are not reported, but history is read on every change.
        if (!url.isEmpty() && url.scheme() != QLatin1String("about"))
            emit addressChanged(m_tab, url.toString(QUrl::FullyEncoded));
        readHistory();
    });
    connect(page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // A load stopped by the next one (ERR_ABORTED) is no failure; a
        // page with an error status came from its server.
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() != -3
            && info.errorDomain() != QWebEngineLoadingInfo::HttpErrorDomain)
            emit navigationFailed(m_tab, info.url().toString(), info.errorString());
        readHistory();
    });
    connect(page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // Set on the first successful load and never cleared, even if a later load fails.
        if (ok)
            m_holdsDocument = true;
        readHistory();
    });
    // A change to the Back or Forward action also rereads the history.
    for (QWebEnginePage::WebAction a : {QWebEnginePage::Back, QWebEnginePage::Forward})
        connect(pageAction(a), &QAction::changed, this, &ResearchBrowser::readHistory);
}

ResearchBrowser::~ResearchBrowser()
{
    // The page goes before the profile it uses.
    delete page();
    releaseProfile();
}

bool ResearchBrowser::Navigate(const QString &address)
{
    const QUrl url(address);
    // An empty, invalid or disallowed address loads nothing and returns false.
    if (address.isEmpty() || !url.isValid() || !WebPageMayLoad(url))
        return false;
    load(url);
    return true;
}

QString ResearchBrowser::Address() const
{
    const QUrl u = url();
    return u.isEmpty() ? QString() : u.toString(QUrl::FullyEncoded);
}

bool ResearchBrowser::CanGoBack() const
{
    return history()->canGoBack();
}

bool ResearchBrowser::CanGoForward() const
{
    return history()->canGoForward();
}

void ResearchBrowser::PageText(const std::function<void(const QString &)> &done)
{
    // toPlainText answers later; the guard drops the answer if this browser has been destroyed by
    // then.
    QPointer<ResearchBrowser> self(this);
    page()->toPlainText([self, done](const QString &text) {
        if (self)
            done(text);
    });
}

void ResearchBrowser::readHistory()
{
    const bool back = CanGoBack(), forward = CanGoForward();
    // Both flags start false, so nothing is emitted until back or forward first becomes possible.
    if (back == m_back && forward == m_forward)
        return;
    m_back = back;
    m_forward = forward;
    emit historyChanged(m_tab, back, forward);
}

} // namespace mirevo
