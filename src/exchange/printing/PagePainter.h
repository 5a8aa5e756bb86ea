#pragma once
// Paints the Layout view's pages onto any QPainter (a printer, a PDF
// writer, an image): the one page painter of printing and export.
//
// Prepare() loads the page template PFFD.HTM (a resource of this folder)
// into the frame's hidden view `silentle`, with the frame's resource
// provider so the document's pictures show, and fills it from the frame:
//  - the five divisions placed in centimetres from the page set-up
//    (PrintDivisions): the four margin notes and the page content;
//  - the layout's style sheets (qwdefaults, then masterlayoutsheet with the
//    margin editors' sheets after it);
//  - the layout body's content inside a box that reproduces the layout
//    body (class, direction, inline style, margins) at the layout editor's
//    width, so a page's PageTop names the same line as in the Layout view.
// PaintPage(i) then scrolls the content division to page i's PageTop,
// writes the page-number fields ("qwpno" = i + 1, "qwtotpages" = page
// count) and paints the template in the print aspect: the four margin
// divisions and the content division down to the page's used height (the
// last page the full content height), so nothing of the next page is
// drawn. No style changes from page to page: a page costs a scroll, the
// fields and the paint.
//
// Nothing is written into the layout or margin documents: number the
// contents and paginate (LayoutView::SyncLayoutView) before Prepare().
// `silentle` serves one painter at a time; the painter empties it when it
// goes. Everything runs on the GUI thread.
//
//   PagePainter pages(frame);
//   if (!pages.Prepare()) { report(pages.Error()); return; }
//   QPainter p(&writer);
//   for (int i = 0; i < pages.PageCount(); ++i) {
//       if (i > 0) writer.newPage();
//       pages.PaintPage(p, i, PageTransform(QPointF(0, 0), writer.resolution(), writer.resolution()));
//   }
#include "docframe/docdb/PageTemplateCodec.h"
#include "engine/dom/NodeHandle.h"

#include <QCoreApplication>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>

class QPainter;

namespace mirevo {

class TQWDocFrm;

namespace engine {
class Document;
class HtmlView;
} // namespace engine

// The page template's text (the resource PFFD.HTM).
QString PrintTemplateHtml();

class PagePainter {
    Q_DECLARE_TR_FUNCTIONS(PagePainter)
public:
    explicit PagePainter(TQWDocFrm &frame);
    ~PagePainter();
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;

    // Fills the template from the frame's layout. False, with Error(), when
    // the layout has no pages or `silentle` serves another painter.
    bool Prepare();
    QString Error() const { return m_error; }

    int PageCount() const { return int(m_pages.size()); }
    // The paper in CSS pixels.
    QSizeF PaperSize() const { return m_paper; }
    const LayoutPage &PageSetup() const { return m_setup; }

    // Paints page index (0-based) with the page's CSS pixels mapped by
    // toDevice (PageTransform for a device's resolution). The painter's
    // state is left as it was.
    void PaintPage(QPainter &painter, int index, const QTransform &toDevice);

    // The template document while prepared (tests read its fields).
    engine::Document *TemplateDocument() const;

private:
    void release();

    TQWDocFrm &m_frame;
    engine::HtmlView *m_view = nullptr; // silentle, while this painter holds it
    LayoutPage m_setup{};
    QList<LayoutPage> m_pages;
    QSizeF m_paper;
    double m_contentHeightPx = 0;
    QList<engine::ElementHandle> m_numberFields;
    QStringList m_notedDivisions; // margin divisions holding a note
    QString m_error;
};

} // namespace mirevo
