#pragma once
#include "engine/dom/NodeHandle.h"
#include "engine/editing/Caret.h"
#include "engine/editing/EditorEvent.h"
#include "engine/view/ResourceProvider.h"

#include <QAbstractScrollArea>
#include <QUrl>

#include <memory>

namespace mirevo::engine {

class CommandTable;
class Document;
class Editor;
class Element;
class RenderedDocument;
class Selection;

// Shows a document of the engine, read-only or in edit mode. Loads through
// its own resource provider (a URL), from a string, or "about:blank";
// loading is synchronous, so the ready state is complete when the call
// returns. Reparenting the widget keeps its document, selection, caret and
// hooks. Editing (caret, selection, typing, commands) lives in editor().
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
    // Frees nodes that edits removed once they pile up (this document and
    // every one loaded later; see MarkupServices::setReleaseRemovedNodes).
    // Only for a view whose users keep nodes through NodeHandles.
    void setReleaseRemovedNodes(bool on);
    RenderedDocument *rendered() const { return m_rendered.get(); }
    // Sets the layout aside while the document holds other content for a
    // while; the view lays that out afresh meanwhile. restoreLayout() takes
    // the layout back when the tree is again exactly as it was (the same
    // nodes, in the same places, with the same attributes and texts), else
    // drops it and keeps the fresh one. Either way the view is up to date.
    // content: an element whose children may go to another view that
    // takes the layout over (adoptLayout); what they inherit is noted.
    void keepLayout(const Element *content = nullptr);
    bool restoreLayout();
    // While the nodes another view keeps a layout of (keepLayout) are
    // shown here in the same styles, this view's layout passes take over
    // that layout's paragraphs laid out at the same width (see
    // layout::DocumentLayout::setDonor). Null ends it; set it only around
    // synchronous layout, while neither document changes.
    void setLayoutDonor(const HtmlView *donor);
    // The content of oldContainer, from's document, as from set its layout
    // aside (keepLayout(oldContainer)), now makes up the children of newContainer here:
    // this view takes over that layout's boxes for it, lines and geometry
    // with them, instead of building and breaking them again. Only when
    // the content is as it was kept and comes out in the same styles here
    // (the same sheets, mode and resources, no rule that looks above the
    // containers, the containers passing on the same styles; any block
    // that fails the last is built afresh). True when taken over: from's
    // kept layout is then gone. False: nothing changed.
    bool adoptLayout(HtmlView *from, const Element *oldContainer, const Element *newContainer);

    // The document's scroll position, in CSS pixels.
    void scrollTo(int x, int y);
    QPoint scrollPosition() const;
    void setScrollBarsShown(bool shown);

    // Elements whose size changes are reported through elementResized.
    void watchResize(Element *element);
    void unwatchResize(Element *element);

    // ---- editing
    Editor *editor() const { return m_editor; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Edit mode of the whole document (designMode).
    void setEditable(bool on);
    bool isEditable() const;
    Selection *selection() const;
    Caret *caret() const;
    void setEditorHooks(EditorHooks *hooks);
    EditorHooks *editorHooks() const;
    // Commands by name, through the view's command table (where the
    // host's parts register theirs; see CommandTable).
    CommandTable *commands() const;
    bool execCommand(const QString &command, const QVariant &value = {});
    bool queryCommandEnabled(const QString &command) const;
    bool queryCommandState(const QString &command) const;
    QVariant queryCommandValue(const QString &command) const;
    // Caret rectangle at a position, viewport coordinates.
    QRectF caretRectAt(const DomPosition &p) const;
    // Deletes the selection as one user edit.
    void deleteSelection();
    // Scrolls as little as needed to show a viewport rectangle (or puts it at the top).
    void scrollRectIntoView(const QRectF &viewportRect, bool alignToTop);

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
    void selectionChanged();
    // A user edit of the editor changed the document.
    void documentEdited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void install(std::unique_ptr<Document> doc, const QUrl &url);
    void makeRendered();
    void setReadyState(ReadyState s);
    void updateScrollBars();
    void scheduleUpdate();
    void checkResized();
    // The viewport size the layout is made for (see m_barExpected).
    QSizeF layoutSize();
    QImage loadImage(const QString &url);
    Element *elementAt(const QPoint &widgetPos);
    void updateCursor(Element *element);
    bool editingEvents() const;
    // The element a press on m_pressed and a release on `released` click.
    Element *clickTarget(Element *released, Qt::MouseButton button) const;

    std::shared_ptr<ResourceProvider> m_provider;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<RenderedDocument> m_rendered;
    struct KeptLayout;
    std::unique_ptr<KeptLayout> m_kept;
    QUrl m_url;
    ReadyState m_readyState = Uninitialized;
    bool m_updatePending = false;
    bool m_syncingBars = false;
    // A document just installed and not laid out yet: a long one is laid
    // out at the width its vertical bar will leave, so that the bar coming
    // does not lay it all out again.
    bool m_barExpected = false;
    // Elements kept across events are handles: the editing services may
    // free removed nodes meanwhile.
    ElementHandle m_pressed;
    QList<QPair<ElementHandle, QSizeF>> m_watched;
    bool m_releaseRemoved = false;
    Editor *m_editor = nullptr;
};

} // namespace mirevo::engine

Q_DECLARE_OPAQUE_POINTER(mirevo::engine::Element *)
Q_DECLARE_METATYPE(mirevo::engine::Element *)
