#include "exchange/printing/PagePainter.h"

#include "docframe/TQWDocFrm.h"
#include "engine/css/ComputedStyle.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"
#include "engine/view/HtmlView.h"
#include "exchange/printing/PrintPlan.h"
#include "layoutpage/PageFields.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>

// The template is a resource of this static library: it is registered
// before first use.
static void registerPrintTemplate()
{
    static const bool once = [] {
        Q_INIT_RESOURCE(printing);
        return true;
    }();
    (void)once;
}

namespace mirevo {

namespace {

const char *const InUse = "mirevoPagePainter";

QString pxText(double px)
{
    QString s = QString::number(px, 'f', 3);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    return s + QStringLiteral("px");
}

engine::Document *docOf(const engine::HtmlView *v) { return v ? v->document() : nullptr; }

QString sheetText(engine::Document *d, QStringView id)
{
    engine::Element *e = d ? d->getElementById(id) : nullptr;
    engine::StyleSheet *s = e ? e->sheet() : nullptr;
    return s ? s->cssText() : QString();
}

// A box standing for a document's BODY inside the template: its class,
// direction and inline style, and its margins as computed in its own view.
// Not a DIV: the layout's rules for DIVs with a direction (list covers)
// would take its paragraphs for list items.
engine::Element *bodyStandIn(engine::Document *into, engine::Element *body, double viewWidth)
{
    engine::Element *box = into->createElement(QStringLiteral("mirevobody"));
    for (QStringView name : {u"class", u"dir", u"style", u"lang"}) {
        const QString v = body->getAttribute(name);
        if (!v.isEmpty())
            box->setAttribute(name.toString(), v);
    }
    const engine::ComputedStyle &cs = body->computedStyle();
    static const char16_t *const sides[] = {u"margin-top", u"margin-right", u"margin-bottom", u"margin-left"};
    for (int i = 0; i < 4; ++i) {
        // The inline style's own margins stay as written.
        if (!body->style()->getPropertyValue(sides[i]).isEmpty())
            continue;
        box->style()->setProperty(sides[i], pxText(cs.margin[i].resolve(viewWidth)));
    }
    box->style()->setProperty(u"display", QStringLiteral("block"));
    return box;
}

// The top of the first line box inside `e`, relative to `origin` (both in
// one document's client coordinates); NaN without lines.
double firstLineTop(engine::RenderedDocument &r, const engine::Element *e, double origin)
{
    const QList<QRectF> rects = r.getContentClientRects(e);
    if (rects.isEmpty())
        return std::nan("");
    double top = rects.first().top();
    for (const QRectF &rect : rects)
        top = std::min(top, rect.top());
    return top - origin;
}

} // namespace

QString PrintTemplateHtml()
{
    registerPrintTemplate();
    QFile res(QStringLiteral(":/exchange/PFFD.HTM"));
    return res.open(QIODevice::ReadOnly) ? QString::fromLatin1(res.readAll()) : QString();
}

PagePainter::PagePainter(TQWDocFrm &frame) : m_frame(frame) {}

PagePainter::~PagePainter() { release(); }

void PagePainter::release()
{
    if (!m_view)
        return;
    // Empty again: what was printed does not linger in the hidden view.
    m_numberFields.clear();
    m_view->setHtml(QString());
    m_view->setProperty(InUse, false);
    m_view = nullptr;
}

engine::Document *PagePainter::TemplateDocument() const { return docOf(m_view); }

bool PagePainter::Prepare()
{
    TQWDocFrm &f = m_frame;
    m_error.clear();
    release();
    engine::HtmlView *layout = f.lay_le;
    engine::Document *ld = docOf(layout);
    engine::Element *lbody = ld ? ld->body() : nullptr;
    m_pages = f.LayoutState().Pages();
    if (!lbody || !layout->rendered() || m_pages.isEmpty()) {
        m_error = tr("The layout has no pages yet");
        return false;
    }
    if (!f.silentle || f.silentle->property(InUse).toBool()) {
        m_error = tr("Another page operation is running");
        return false;
    }
    const QString page = PrintTemplateHtml();
    if (page.isEmpty()) {
        m_error = tr("The page template is missing");
        return false;
    }
    m_view = f.silentle;
    m_view->setProperty(InUse, true);
    m_notedDivisions.clear();

    m_setup = f.LayoutState().PageTemplate();
    m_paper = PaperPixels(m_setup);
    m_contentHeightPx = (m_setup.HeightCm - (m_setup.TopCm + m_setup.BottomCm)) * 96.0 / 2.54;

    m_view->setResourceProvider(layout->resourceProvider());
    m_view->setHtml(page, layout->url());
    engine::Document *d = m_view->document();
    // The template is never undone: none of its changes is recorded.
    d->markupServices().suspendRecording();
    engine::RenderedDocument *r = m_view->rendered();
    r->setViewportSize(m_paper);

    for (const PrintDivision &div : PrintDivisions(m_setup)) {
        engine::Element *e = d->getElementById(div.id);
        engine::CssStyleDeclaration *s = e->style();
        s->setProperty(u"height", CmText(div.heightCm));
        s->setProperty(u"width", CmText(div.widthCm));
        s->setProperty(u"top", CmText(div.topCm));
        s->setProperty(u"left", CmText(div.leftCm));
    }

    // Style sheets: the layout's defaults, then its StyleRules with the
    // margin editors' after them.
    const std::array<engine::HtmlView *, 4> margins = {f.topmarginle, f.bottommarginle, f.rightmarginle,
                                                       f.leftmarginle};
    QString master;
    if (engine::StyleSheet *sheet = f.LayoutState().LayoutStyleSheet())
        master = sheet->cssText();
    for (engine::HtmlView *m : margins) {
        const QString own = sheetText(docOf(m), u"masterlayoutsheet");
        if (!own.trimmed().isEmpty())
            master += u'\n' + own;
    }
    if (engine::StyleSheet *s = d->getElementById(u"qwdefaults")->sheet())
        s->setCssText(sheetText(ld, u"qwdefaults"));
    if (engine::StyleSheet *s = d->getElementById(u"masterlayoutsheet")->sheet())
        s->setCssText(master);

    // The margin notes, as the margin editors show them when they hold
    // them, each in a box standing for its editor's body.
    const DocumentFile &df = f.File();
    const std::array<QString, 4> stored = {df.TopMarginNote(), df.BottomMarginNote(), df.RightMarginNote(),
                                           df.LeftMarginNote()};
    static const char16_t *const divisions[] = {u"topmarg", u"bottommarg", u"rightmarg", u"leftmarg"};
    for (size_t i = 0; i < margins.size(); ++i) {
        engine::Element *div = d->getElementById(divisions[i]);
        engine::Document *md = docOf(margins[i]);
        engine::Element *cover = md ? md->getElementById(u"margincover") : nullptr;
        const QString note = cover ? cover->innerHTML() : stored[i];
        if (note.isEmpty())
            continue;
        m_notedDivisions.append(QString::fromUtf16(divisions[i]));
        engine::Element *mbody = md ? md->body() : nullptr;
        engine::Element *box = mbody ? bodyStandIn(d, mbody, margins[i]->rendered()->viewportSize().width())
                                     : d->createElement(QStringLiteral("div"));
        div->setInnerHTML(QString());
        div->appendChild(box);
        box->setInnerHTML(note);
    }

    // The content: at the layout editor's width, in a box standing for the
    // layout body, with the spacer that lets the last page scroll to its
    // top.
    engine::RenderedDocument *lr = layout->rendered();
    const double editorWidth = lr->viewportSize().width();
    engine::Element *content = d->getElementById(u"pagecontent");
    engine::Element *flow = d->createElement(QStringLiteral("div"));
    flow->setId(QStringLiteral("pageflow"));
    flow->style()->setProperty(u"width", pxText(editorWidth));
    flow->style()->setProperty(u"overflow", QStringLiteral("hidden"));
    flow->style()->setProperty(u"word-wrap", QStringLiteral("normal"));
    engine::Element *box = bodyStandIn(d, lbody, editorWidth);
    box->setId(QStringLiteral("pagebody"));
    flow->appendChild(box);
    content->appendChild(flow);
    box->setInnerHTML(lbody->innerHTML());
    engine::Element *spacer = d->createElement(QStringLiteral("div"));
    const QString bottom = lbody->style()->getPropertyValue(u"margin-bottom");
    spacer->style()->setProperty(u"height", bottom.isEmpty() ? QStringLiteral("0px") : bottom);
    spacer->style()->setProperty(u"width", QStringLiteral("2px"));
    content->appendChild(spacer);

    // The fields: the page count now, the page number on each page.
    m_numberFields.clear();
    for (engine::Element *e : d->getElementsByName(PageNumberField))
        m_numberFields.append(engine::ElementHandle(e));
    for (engine::Element *e : d->getElementsByName(PageCountField))
        WriteFieldText(e, QString::number(m_pages.size()));

    // The first line stands where it stands in the layout (the layout body
    // may drop a first child's top margin where a box would not): the flow
    // moves by the difference, so every PageTop names the same line.
    const double layTop = firstLineTop(*lr, lbody, -lr->scrollPosition().y());
    const double tmplTop = firstLineTop(*r, box, r->getBoundingClientRect(content).top());
    if (std::isfinite(layTop) && std::isfinite(tmplTop) && std::abs(layTop - tmplTop) > 0.01)
        flow->style()->setProperty(u"margin-top", pxText(layTop - tmplTop));
    return true;
}

void PagePainter::PaintPage(QPainter &painter, int index, const QTransform &toDevice)
{
    if (!m_view || index < 0 || index >= m_pages.size())
        return;
    engine::Document *d = m_view->document();
    engine::RenderedDocument *r = m_view->rendered();
    engine::Element *content = d->getElementById(u"pagecontent");
    const LayoutPage &page = m_pages.at(index);
    r->setViewportSize(m_paper);
    r->setScrollTop(content, page.PageTop);
    // Page-number fields, found once in Prepare().
    const QString number = QString::number(index + 1);
    for (const engine::ElementHandle &field : std::as_const(m_numberFields))
        if (engine::Element *e = field.get())
            WriteFieldText(e, number);
    r->layout().ensureLayout();

    // The page's own lines: up to its used height, never past the bottom
    // margin; the last page the whole content height. The content
    // division keeps its height and only this part of it is painted, so
    // no line of the next page is drawn (nor reaches a PDF's text), and
    // no page restyles the whole content.
    const bool last = index == m_pages.size() - 1;
    const double shown = last || page.UsedHeight <= 0 ? m_contentHeightPx
                                                      : std::min<double>(page.UsedHeight, m_contentHeightPx);
    const double perCm = 96.0 / 2.54;
    QList<QRectF> areas;
    for (const PrintDivision &div : PrintDivisions(m_setup)) {
        QRectF area(div.leftCm * perCm, div.topCm * perCm, div.widthCm * perCm, div.heightCm * perCm);
        // A margin stops a hair short of the content: rounding must not let
        // the content's boxes at its edge meet a margin and be painted
        // there (clipped away, but their text would be in a PDF).
        constexpr double hair = 0.01;
        if (div.id != u"pagecontent" && !m_notedDivisions.contains(div.id))
            continue; // an empty margin paints nothing
        if (div.id == u"pagecontent")
            area.setHeight(shown);
        else if (div.id == u"topmarg")
            area.setBottom(area.bottom() - hair);
        else if (div.id == u"bottommarg")
            area.setTop(area.top() + hair);
        else if (div.id == u"leftmarg")
            area.setRight(area.right() - hair);
        else if (div.id == u"rightmarg")
            area.setLeft(area.left() + hair);
        areas.append(area);
    }
    painter.save();
    painter.setTransform(toDevice, true);
    engine::PaintOptions options;
    options.printAspect = true;
    // The paper takes the page's background once (the root's, else the
    // body's, else white); the divisions are painted over it without a
    // canvas of their own, which a PDF would get five times a page.
    QColor paper = Qt::white;
    for (engine::Element *e : {d->documentElement(), d->body()})
        if (e && e->computedStyle().backgroundColor.alpha() > 0) {
            paper = e->computedStyle().backgroundColor;
            break;
        }
    painter.fillRect(QRectF(QPointF(0, 0), m_paper), paper);
    options.paintCanvas = false;
    for (const QRectF &area : std::as_const(areas)) {
        if (area.isEmpty())
            continue;
        painter.save();
        painter.translate(area.topLeft());
        engine::DocumentPainter(r->layout()).paint(&painter, area, options);
        painter.restore();
    }
    painter.restore();
}

} // namespace mirevo
