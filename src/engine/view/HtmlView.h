#pragma once
#include "engine/view/ResourceProvider.h"

#include <QAbstractScrollArea>
#include <QUrl>

#include <memory>

namespace mirevo::engine {

class Document;
class Element;
class RenderedDocument;

// Shows a document of the engine, read-only in this stage. Loads through
// its own resource provider (a URL), from a string, or "about:blank";
// loading is synchronous, so the ready state is complete when the call
// returns. Reparenting the widget keeps its document.
class HtmlView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum ReadyState { Uninitialized = 0, Loading = 1, Loaded = 2, Interactive = 3, Complete = 4 };

    explicit HtmlView(QWidget *parent = nullptr);
    ~HtmlView() override;

    void setResourceProvider(std::shared_ptr<ResourceProvider> provider);
    std::shared_ptr<ResourceProvider> resourceProvider() const { return m_provider; }

    // Loads the page at url through the provider; "about:blank" gives an
    // empty page. False when the provider has no such page (the view then
    // shows an empty page).
    bool navigate(const QUrl &url);
    // Loads a page from text (or bytes in the page's own encoding).
    void setHtml(const QString &html, const QUrl &baseUrl = QUrl());
    void loadFromData(const QByteArray &data, const QUrl &baseUrl = QUrl());
    // Loads again from the same address.
    // Loads again from the same address, unless a refreshRequested
    // handler cancels it (F5 asks the same).
    void refresh();

    QUrl url() const { return m_url; }
    ReadyState readyState() const { return m_readyState; }
    bool isBusy() const { return false; }

    Document *document() const { return m_document.get(); }
    RenderedDocument *rendered() const { return m_rendered.get(); }

    // The document's scroll position, in CSS pixels.
    void scrollTo(int x, int y);
    QPoint scrollPosition() const;
    void setScrollBarsShown(bool shown);

    // Elements whose size changes are reported through elementResized.
    void watchResize(Element *element);
    void unwatchResize(Element *element);

    // The print aspect leaves out what is drawn over the content (caret, selection, highlights).
    void render(QPainter *painter, const QRectF &documentRect, bool printAspect);
    // One element (thumbnails): its border box's top-left at the painter's origin.
    void renderElement(QPainter *painter, Element *element, bool printAspect);

signals:
    void documentComplete(const QUrl &url);
    void readyStateChanged(int state);
    void clicked(mirevo::engine::Element *element);
    void doubleClicked(mirevo::engine::Element *element);
    void contextMenuRequested(mirevo::engine::Element *element, const QPoint &screenPos);
    void scrolled(const QPoint &position);
    void mouseDown(mirevo::engine::Element *element, const QPointF &documentPos, Qt::MouseButton button);
    void mouseMoved(mirevo::engine::Element *element, const QPointF &documentPos);
    void mouseUp(mirevo::engine::Element *element, const QPointF &documentPos, Qt::MouseButton button);
    void elementResized(mirevo::engine::Element *element);
    // Set *cancel to true to keep the page as it is.
    void refreshRequested(bool *cancel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void install(std::unique_ptr<Document> doc, const QUrl &url);
    void setReadyState(ReadyState s);
    void updateScrollBars();
    void scheduleUpdate();
    void checkResized();
    QImage loadImage(const QString &url);
    Element *elementAt(const QPoint &widgetPos);
    void updateCursor(Element *element);

    std::shared_ptr<ResourceProvider> m_provider;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<RenderedDocument> m_rendered;
    QUrl m_url;
    ReadyState m_readyState = Uninitialized;
    bool m_updatePending = false;
    bool m_syncingBars = false;
    Element *m_pressed = nullptr;
    QList<QPair<Element *, QSizeF>> m_watched;
};

} // namespace mirevo::engine

Q_DECLARE_OPAQUE_POINTER(mirevo::engine::Element *)
Q_DECLARE_METATYPE(mirevo::engine::Element *)
