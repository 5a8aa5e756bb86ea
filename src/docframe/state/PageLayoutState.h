#pragma once
#include "docframe/docdb/PageTemplateCodec.h"
#include "engine/dom/NodeHandle.h"

#include <QList>
#include <QObject>

namespace mirevo {

namespace engine {
class StyleSheet;
}

// Page and layout state of the document: the page template (page set-up),
// the pages of the layout, the page on view, whether the layout has been
// built and is in step with the compose document, and the layout's
// master style sheet, read through TQWDocFrm::LayoutState(). The page
// template is written by DocumentLifecycle (it loads and saves it; its
// SetPageTemplate is a page set-up change); the rest by the layout view
// (LayoutView, src/layoutpage), which builds and cuts the layout into pages.
class PageLayoutState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const LayoutPage &PageTemplate() const { return m_pageTemplate; }
    const QList<LayoutPage> &Pages() const { return m_pages; }
    int CurrentPage() const { return m_currentPage; }
    bool LayoutBuilt() const { return m_layoutBuilt; }
    bool LayoutCurrent() const { return m_layoutCurrent; }
    // The sheet of the layout's STYLE element "masterlayoutsheet"; null
    // until the layout names it or once that element left its document.
    engine::StyleSheet *LayoutStyleSheet() const;

signals:
    void changed();

private:
    friend class DocumentLifecycle; // the template
    friend class LayoutView;        // the pages, the page on view, built and current, the sheet
    friend struct FrameStateTestAccess;
    template <class T> void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }
    void SetPageTemplate(const LayoutPage &v) { set(m_pageTemplate, v); }
    void SetPages(const QList<LayoutPage> &v) { set(m_pages, v); }
    void SetCurrentPage(int v) { set(m_currentPage, v); }
    void SetLayoutBuilt(bool v) { set(m_layoutBuilt, v); }
    void SetLayoutCurrent(bool v) { set(m_layoutCurrent, v); }
    void SetLayoutStyleElement(engine::Element *style)
    {
        m_layoutStyleElement = style;
        emit changed();
    }

    LayoutPage m_pageTemplate = DefaultLayoutPage();
    QList<LayoutPage> m_pages;
    int m_currentPage = 0;
    bool m_layoutBuilt = false;
    bool m_layoutCurrent = false;
    engine::ElementHandle m_layoutStyleElement;
};

} // namespace mirevo
