/*
 * Hosts the mind-map page in a web view with a profile of its own, guarded so that only the loaded
 * page file can be fetched or navigated to. The guard and the page both hold a pointer to
 * m_pageUrl, so LoadPageFile at once sets the page and what they allow; until it runs, every
 * request is blocked. The channel script and the library's script and sheet are injected at
 * document creation. The bridge relays map text and clicked links to the view, which unwraps the
 * XML and opens only web and mail links in other programs.
 */
#include "research/mindmap/MindMapView.h"

#include "research/mindmap/MindMapText.h"
#include "services/AppFolders.h"

#include <QChildEvent>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace mirevo {

namespace {

// The library's files in the shared data folder.
const char *const LibraryScript = "wmp/mind-elixir.js";
const char *const LibraryStyle = "wmp/mind-elixir.css";
// Where Qt WebChannel keeps the page side of the channel.
const char *const ChannelScript = ":/qtwebchannel/qwebchannel.js";

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Only the page file itself is loaded; every other request is refused.
// (Qt 6 asks on the GUI thread.)
class PageOnlyGuard : public QWebEngineUrlRequestInterceptor {
public:
    // Keeps a pointer to the view's URL, not a copy, so a later LoadPageFile changes what gets
    // through.
    PageOnlyGuard(const QUrl *allowed, QObject *parent) : QWebEngineUrlRequestInterceptor(parent), m_allowed(allowed) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // The fragment is ignored, so anchors within the page still match; while the URL is empty,
        // every request is blocked.
        if (!m_allowed->isValid() || info.requestUrl().adjusted(QUrl::RemoveFragment) != *m_allowed)
            info.block(true);
    }

private:
    const QUrl *m_allowed;
};

class MindMapPage : public QWebEnginePage {
public:
    MindMapPage(QWebEngineProfile *profile, QObject *parent, const QUrl *allowed)
        : QWebEnginePage(profile, parent), m_allowed(allowed)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // Only the main frame may navigate, and only to the page file (fragment ignored); any
        // other navigation is refused.
        return isMainFrame && url.adjusted(QUrl::RemoveFragment) == *m_allowed;
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        // Only errors from the page's scripts are logged; other console levels are dropped.
        if (level == ErrorMessageLevel)
            qWarning("mind map page: %s (%s:%d)", qPrintable(message), qPrintable(source), line);
    }

private:
    const QUrl *m_allowed;
};

QWebEngineScript pageScript(const QString &name, const QString &source)
{
    QWebEngineScript s;
    s.setName(name);
    s.setSourceCode(source);
    // These run at document creation, before the page's own scripts, and in the main world, so the
    // page sees what they define.
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(false);
    return s;
}

} // namespace

void MindMapBridge::mapChanged(const QString &text) { emit mapText(text); }

void MindMapBridge::openLink(const QString &address) { emit linkClicked(address); }

MindMapView::MindMapView(bool rtl, QWidget *parent) : QWebEngineView(parent)
{
    setObjectName(QStringLiteral("mindmapbrowser"));
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // No storage name: off the record, nothing kept on disk.
    m_profile = new QWebEngineProfile(this);
    // The guard belongs to the profile and reads m_pageUrl, which stays empty until LoadPageFile
    // runs.
    m_profile->setUrlRequestInterceptor(new PageOnlyGuard(&m_pageUrl, m_profile));
    QWebEngineSettings *s = m_profile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    // The page is a child of the view, but its profile must outlive it, which is why the
    // destructor deletes the page first.
    auto *page = new MindMapPage(m_profile, this, &m_pageUrl);

    // The channel's script, the library and its sheet come before the
    // page's own scripts.
    page->scripts().insert(pageScript(QStringLiteral("qwebchannel"), readText(QString::fromLatin1(ChannelScript))));
    page->scripts().insert(
        pageScript(QStringLiteral("mindmaplibrary"), readText(CommonDataFolder + QString::fromLatin1(LibraryScript))));
    // readText returns an empty string when a file cannot be opened, so a missing file gives an
    // empty script or sheet rather than an error.
    const QString sheet = readText(CommonDataFolder + QString::fromLatin1(LibraryStyle));
    page->scripts().insert(pageScript(
        QStringLiteral("mindmapstyle"),
        QStringLiteral("(function(){var s=new CSSStyleSheet();s.replaceSync(%1);"
                       "document.adoptedStyleSheets=document.adoptedStyleSheets.concat([s]);})();")
            .arg(JavaScriptStringLiteral(sheet))));

    // The bridge is published to the page as planView; its rtl property is constant, and its slots
    // re-emit whatever the page passes to them.
    m_bridge = new MindMapBridge(rtl, this);
    auto *channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("planView"), m_bridge);
    page->setWebChannel(channel);
    connect(m_bridge, &MindMapBridge::mapText, this, &MindMapView::mapText);
    connect(m_bridge, &MindMapBridge::linkClicked, this, &MindMapView::openOutside);
    // Every load start clears m_mapShown, so mapShown reports the first map again after each load.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { m_mapShown = false; });
    setPage(page);
}

MindMapView::~MindMapView()
{
    // The page goes before its profile.
    delete page();
}

QString MindMapView::MissingLibraryFile()
{
    // Files are checked in order, so the script is reported before the sheet when both are
    // missing.
    for (const char *f : {LibraryScript, LibraryStyle}) {
        const QString path = CommonDataFolder + QString::fromLatin1(f);
        if (!QFile::exists(path))
            return path;
    }
    return QString();
}

void MindMapView::LoadPageFile(const QString &path)
{
    m_pageUrl = QUrl::fromLocalFile(path);
    m_mapShown = false;
    load(m_pageUrl);
}

void MindMapView::ClickMindMapElement(const QString &id, int x)
{
    // id goes in as an escaped literal; x becomes the event's clientX, while screenX, screenY and
    // clientY stay 0.
    page()->runJavaScript(
        QStringLiteral("var theEvent = document.createEvent(\"MouseEvent\");theEvent.initMouseEvent(\"click\", true, "
                       "true, window, 0, 0, 0, %1, 0, false, false, false, false, 0, null);"
                       "var element = document.getElementById(%2);element.dispatchEvent(theEvent);")
            .arg(x)
            .arg(JavaScriptStringLiteral(id)));
}

void MindMapView::RunScript(const QString &script, std::function<void(const QVariant &)> done)
{
    if (done)
        page()->runJavaScript(script, done);
    else
        page()->runJavaScript(script);
}

void MindMapView::mapText(const QString &text)
{
    const QString xml = MindMapXmlFromText(text);
    // Text too short to hold XML is ignored and leaves m_mapShown unchanged.
    if (xml.isEmpty())
        return;
    // mapShown fires once per load, before mapXmlChanged for the same map.
    if (!m_mapShown) {
        m_mapShown = true;
        emit mapShown(xml);
    }
    emit mapXmlChanged(xml);
}

void MindMapView::openOutside(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // Only http, https and mailto links, compared without regard to case, go to the desktop's
    // handler; any other scheme is ignored.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

void MindMapView::childEvent(QChildEvent *event)
{
    QWebEngineView::childEvent(event);
    // The widget that takes the keys comes and goes with the page.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

bool MindMapView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return or Enter clicks the mindplot element at x 0; the key still passes on to the base
        // filter and the page.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            ClickMindMapElement(QStringLiteral("mindplot"), 0);
    }
    return QWebEngineView::eventFilter(watched, event);
}

} // namespace mirevo
