/*
 * Builds the Information pane's online dictionary view. Each view gets a profile of its own with
 * an interceptor that every request of that profile passes through. Local file access, remote
 * access from local content and local storage are switched off in that profile's settings.
 */
#include "language/lookup/LookupView.h"

#include "services/WebPageRules.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace mirevo {

bool LookupAllows(const QUrl &url)
{
    return WebPageMayLoad(url);
}

namespace {

class LookupGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // A refused address is blocked outright, not redirected. This holds for pages the user
        // follows as well as the first address.
        if (!LookupAllows(info.requestUrl()))
            info.block(true);
    }
};

class LookupBrowser : public QWebEngineView {
public:
    explicit LookupBrowser(QWidget *parent) : QWebEngineView(parent)
    {
        setObjectName(QStringLiteral("webb"));
        setAcceptDrops(false);
        // No storage name: off the record, nothing kept on disk.
        m_profile = new QWebEngineProfile(this);
        m_profile->setUrlRequestInterceptor(new LookupGuard(m_profile));
        QWebEngineSettings *s = m_profile->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        // The page is parented to the view and built on the private profile, so all of its loads
        // go through LookupGuard.
        setPage(new QWebEnginePage(m_profile, this));
    }
    ~LookupBrowser() override
    {
        // The page goes before its profile.
        delete page();
    }

private:
    QWebEngineProfile *m_profile = nullptr;
};

} // namespace

QWidget *MakeLookupView(QWidget *parent, const QString &address)
{
    // The load starts at once; the caller owns the view through parent.
    auto *view = new LookupBrowser(parent);
    view->load(QUrl(address));
    return view;
}

} // namespace mirevo
