#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include <functional>

class QWebEngineProfile;

namespace mirevo {

// What the mind-map page sees of the view (Qt WebChannel object
// "planView"): the page hands every changed map over at once, so the view
// always holds the latest map and reading it never waits on the page.
class MindMapBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool rtl READ rtl CONSTANT)
public:
    explicit MindMapBridge(bool rtl, QObject *parent = nullptr) : QObject(parent), m_rtl(rtl) {}
    bool rtl() const { return m_rtl; }

public slots:
    // The text of the page's "magic" element: the map XML escaped and
    // wrapped (MindMapXmlFromText).
    void mapChanged(const QString &text);
    // A topic's link was clicked.
    void openLink(const QString &address);

signals:
    void mapText(const QString &text);
    void linkClicked(const QString &address);

private:
    bool m_rtl;
};

// The mind map: our page from the script store in Qt WebEngine, with a
// profile of its own that keeps nothing on disk. The page may load itself
// and nothing else; the mind-map library and the channel's script come
// from the shared data folder and Qt, put into the page by the view. No
// other address is opened in it, and it opens no windows.
class MindMapView : public QWebEngineView {
    Q_OBJECT
public:
    MindMapView(bool rtl, QWidget *parent = nullptr);
    ~MindMapView() override;

    // The library files in the shared data folder; empty when they are all
    // there, else the first one missing.
    static QString MissingLibraryFile();

    // Loads the page file (the only address the view then opens).
    void LoadPageFile(const QString &path);
    QUrl PageUrl() const { return m_pageUrl; }
    // Clicks the page element `id` as at x (pickers open there).
    void ClickMindMapElement(const QString &id, int x);
    // Runs script in the page; the result comes to done (may be never).
    void RunScript(const QString &script, std::function<void(const QVariant &)> done = {});
    // The page has drawn its map and handed it over since it was loaded.
    bool MapShown() const { return m_mapShown; }

signals:
    // The page handed its map over: after it was drawn, and after every
    // change.
    void mapXmlChanged(const QString &xml);
    // The first map the page handed over after a load.
    void mapShown(const QString &xml);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void mapText(const QString &text);
    void openOutside(const QString &address);

    QWebEngineProfile *m_profile;
    MindMapBridge *m_bridge;
    QUrl m_pageUrl;
    bool m_mapShown = false;
};

} // namespace mirevo
