#pragma once
#include <QWebEngineView>

#include <functional>

class QWebEngineProfile;

namespace mirevo {

// One search tab's browser of the Research view. All of them share one
// profile of the program's own, which keeps cookies and the cache under
// the user data folder ("research/web/", "research/cache/") while any of
// them lives. They load web pages only (WebPageMayLoad): no local files,
// no program resources, not the internal document host. A page that opens
// a window opens it in the same tab, a download is saved only where the
// writer chooses, and nothing is dropped on them.
class ResearchBrowser : public QWebEngineView {
    Q_OBJECT
public:
    ResearchBrowser(int tab, QWidget *parent = nullptr);
    ~ResearchBrowser() override;

    int Tab() const { return m_tab; }
    // Loads an address; false (nothing loaded) when it is no web address.
    bool Navigate(const QString &address);
    // The address shown; empty while none.
    QString Address() const;
    // True once a page came in (the text of its body can be taken).
    bool HoldsDocument() const { return m_holdsDocument; }
    bool CanGoBack() const;
    bool CanGoForward() const;
    // The plain text of the page's body, handed over when the page gives it.
    void PageText(const std::function<void(const QString &)> &done);

    // The profile the browsers share, while any of them lives.
    static QWebEngineProfile *SharedProfile();

signals:
    // The page's address changed (a navigation came in).
    void addressChanged(int tab, const QString &address);
    // Back or forward became possible or impossible.
    void historyChanged(int tab, bool canGoBack, bool canGoForward);
    // A page could not be reached (the tab shows why).
    void navigationFailed(int tab, const QString &address, const QString &error);

private:
    void readHistory();

    int m_tab;
    bool m_holdsDocument = false;
    bool m_back = false, m_forward = false;
};

} // namespace mirevo
