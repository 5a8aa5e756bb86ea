// The margin editors of the Layout page: a margin's text is edited in the
// layout editor with all the layout tools, while the page content, dimmed
// under the margin document's white cover, stays in the content area.
#include "layoutpage/LayoutView.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/docdb/DocumentPictures.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/dom/Document.h"
#include "engine/dom/NodeHandle.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "format/selection/SelectionFormat.h"
#include "layoutpage/LayoutDesk.h"
#include "layoutpage/LayoutProgramWrite.h"
#include "layoutpage/LayoutUndo.h"

#include <QBoxLayout>

#include <utility>

namespace mirevo {

namespace {

engine::Document *docOf(const engine::HtmlView *v) { return v ? v->document() : nullptr; }

// The document's STYLE element "masterlayoutsheet"; a document without one
// gets an empty one in its head.
engine::Element *masterSheetElement(engine::Document *doc)
{
    if (engine::Element *e = doc->getElementById(u"masterlayoutsheet"))
        return e;
    engine::Element *head = doc->head();
    if (!head) {
        head = doc->createElement(QStringLiteral("head"));
        doc->documentElement()->insertBefore(head, doc->documentElement()->firstChild());
    }
    engine::Element *style = doc->createElement(QStringLiteral("style"));
    style->setId(QStringLiteral("masterlayoutsheet"));
    head->appendChild(style);
    return style;
}

// The FONT element holding the margin text; put back at the body's end when
// a damaged document lost it.
engine::Element *marginCover(engine::Document *doc)
{
    if (engine::Element *e = doc->getElementById(u"margincover"))
        return e;
    engine::Element *cover = doc->createElement(QStringLiteral("font"));
    cover->setId(QStringLiteral("margincover"));
    doc->body()->appendChild(cover);
    return cover;
}

// The layout's sheets other than its StyleRules (its defaults), as one text.
QString defaultRulesOf(engine::Document *layout)
{
    QString rules;
    engine::Element *head = layout ? layout->head() : nullptr;
    for (engine::Node *n = head ? head->firstChild() : nullptr; n; n = n->nextSibling())
        if (engine::Element *e = n->asElement();
            e && e->hasTagName(QLatin1StringView("style")) && e->id() != u"masterlayoutsheet")
            rules += e->textContent();
    return rules;
}

// Hiding a focused widget, as a change of parent does, hands the focus on
// and the desk scrolls to wherever it went: the editors that change places
// let go of it first. True when one of them had it.
bool releaseFocus(std::initializer_list<QWidget *> moving)
{
    bool had = false;
    for (QWidget *w : moving)
        if (w && w->hasFocus()) {
            w->clearFocus();
            had = true;
        }
    return had;
}

// Moves the siblings first..last to the end of `to`: the whole run at
// once, else (one of them may not go there) node by node.
void moveAllToEnd(engine::Node *first, engine::Node *last, engine::Element *to)
{
    if (!first || !last || to->appendRun(first, last))
        return;
    engine::NodeList nodes;
    for (engine::Node *n = first; n; n = n == last ? nullptr : n->nextSibling())
        nodes.append(n);
    for (engine::Node *n : nodes)
        to->appendChild(n);
}

} // namespace

engine::HtmlView *LayoutView::MarginEditor(int k) const
{
    const TQWDocFrm &f = Frame();
    switch (k) {
    case 1: return f.topmarginle;
    case 2: return f.bottommarginle;
    case 3: return f.leftmarginle;
    case 4: return f.rightmarginle;
    default: return nullptr;
    }
}

QWidget *LayoutView::MarginPanel(int k) const
{
    switch (k) {
    case 1: return m_desk->headp;
    case 2: return m_desk->footp;
    case 3: return m_desk->leftp;
    case 4: return m_desk->rightp;
    default: return nullptr;
    }
}

QWidget *LayoutView::MarginDragBar(int k) const { return k >= 1 && k <= 4 ? m_dragBars[size_t(k - 1)] : nullptr; }

// The panel's block leaves the editor when the margin text comes in or
// goes out.
void LayoutView::hideHighlightPanel()
{
    if (auto *selection = Frame().Part<SelectionFormat>())
        selection->HideHighlightPanel();
}

void LayoutView::ToggleMarginEditor(int k)
{
    if (k < 1 || k > 4)
        return;
    const int a = m_openMargin;
    auto pairOf = [](int m) { return (m - 1) / 2; }; // 0 top and bottom, 1 left and right
    if (a == 0) {
        openMargin(k);
    } else if (a == k) {
        closeMargin(k);
    } else if (pairOf(a) == pairOf(k)) {
        closeMargin(a);
        openMargin(k);
    } else {
        return;
    }
    emit marginEditorToggled(m_openMargin);
}

void LayoutView::SizeAlphaCover(engine::Document *doc)
{
    engine::Element *cover = doc ? doc->getElementById(u"alphacover") : nullptr;
    engine::Element *body = doc ? doc->body() : nullptr;
    engine::HtmlView *view = nullptr;
    for (int k = 1; k <= 4 && !view; ++k)
        if (docOf(MarginEditor(k)) == doc)
            view = MarginEditor(k);
    if (!cover || !body || !view || !view->rendered())
        return;
    const QString height = QString::number(view->rendered()->scrollHeight(body)) + QStringLiteral("px");
    if (cover->style()->getPropertyValue(u"height") == height)
        return;
    ProgramWrite pw({doc});
    cover->style()->setProperty(u"height", height);
}

// Exchanges the layout's content and rules with margin k's text and rules,
// byte for byte: done twice, both documents are as they were.
void LayoutView::swapMarginContent(int k)
{
    TQWDocFrm &f = Frame();
    engine::Document *ld = docOf(f.lay_le);
    engine::Document *md = docOf(MarginEditor(k));
    engine::Element *body = layoutBody();
    ProgramWrite pw({ld, md});
    ensureLayoutSheets();
    engine::Element *layoutSheet = masterSheetElement(ld);
    engine::Element *marginSheet = masterSheetElement(md);
    const QString rules = layoutSheet->textContent();
    layoutSheet->setInnerText(marginSheet->textContent());
    marginSheet->setInnerText(rules);
    // The nodes themselves change documents: nothing is written out and
    // parsed again, and what comes back is what went.
    engine::Element *cover = marginCover(md);
    engine::Node *lastText = cover->lastChild();
    moveAllToEnd(body->firstChild(), body->lastChild(), cover);
    moveAllToEnd(cover->firstChild(), lastText, body);
}

// The layout stream and the open margin's stream as closing the margin
// editor would leave them, written without touching either document.
void LayoutView::writeStreamsAsClosed(std::array<QString, 6> &streams) const
{
    const int k = m_openMargin;
    const engine::Document *ld = docOf(Frame().lay_le);
    const engine::Document *md = docOf(MarginEditor(k));
    if (k == 0 || !ld || !md || !ld->body() || !md->body())
        return;
    const engine::Element *layoutSheet = ld->getElementById(u"masterlayoutsheet");
    const engine::Element *marginSheet = md->getElementById(u"masterlayoutsheet");
    const engine::Element *cover = md->getElementById(u"margincover");
    if (!layoutSheet || !marginSheet || !cover)
        return;
    streams[1] = EditorStreamHtmlWith(
        ld, {{layoutSheet, InnerMarkup(marginSheet), false, {}}, {ld->body(), InnerMarkup(cover), false, {}}});
    QList<StreamElementAs> as = {{marginSheet, InnerMarkup(layoutSheet), false, {}},
                                 {cover, InnerMarkup(ld->body()), false, {}},
                                 {md->body(), std::nullopt, true, m_marginStyles[0]}};
    if (const engine::Element *alpha = md->getElementById(u"alphacover"))
        as.append({alpha, std::nullopt, true, m_marginStyles[1]});
    QList<const engine::Element *> leaveOut;
    const std::shared_ptr<engine::NodeAnchor> &anchor = m_contentSheets[size_t(k - 1)];
    if (const engine::Node *sheet = anchor ? anchor->node : nullptr; sheet && sheet->parentNode() && sheet->isElement())
        leaveOut.append(sheet->asElement());
    streams[size_t(k) + 1] = EditorStreamHtmlWith(md, as, leaveOut);
}

// Where the open margin's document holds the page content, and the
// layout's rules sheet written with the rules it holds meanwhile.
DocumentLifecycle::PageShown LayoutView::pageAsShown() const
{
    const engine::Document *ld = docOf(Frame().lay_le);
    const engine::Document *md = docOf(MarginEditor(m_openMargin));
    if (!ld || !md)
        return {};
    const engine::Element *layoutSheet = ld->getElementById(u"masterlayoutsheet");
    const engine::Element *marginSheet = md->getElementById(u"masterlayoutsheet");
    const engine::Element *cover = md->getElementById(u"margincover");
    if (!layoutSheet || !marginSheet || !cover)
        return {};
    return {cover, {{layoutSheet, InnerMarkup(marginSheet), false, {}}}, MarginEditor(m_openMargin)->size()};
}

// A margin document shows its text, and the page content while its editor
// is open, in the layout's default rules, as the layout editor and the
// printed page do: a sheet of them before its StyleRules, kept there (the
// same node, so that a kept layout still matches) and never stored.
void LayoutView::showContentSheet(int k)
{
    engine::Document *md = docOf(MarginEditor(k));
    if (!md || !md->documentElement())
        return;
    engine::Element *master = masterSheetElement(md);
    std::shared_ptr<engine::NodeAnchor> &anchor = m_contentSheets[size_t(k - 1)];
    engine::Node *kept = anchor ? anchor->node : nullptr;
    engine::Element *sheet = kept && kept->ownerDocument() == md ? kept->asElement() : nullptr;
    if (!sheet) {
        sheet = md->createElement(QStringLiteral("style"));
        anchor = engine::AnchorOf(sheet);
    }
    const QString rules = defaultRulesOf(docOf(Frame().lay_le));
    if (sheet->textContent() != rules)
        sheet->setInnerText(rules);
    if (sheet->parentNode() != master->parentNode() || sheet->nextSibling() != master)
        master->parentNode()->insertBefore(sheet, master);
}

void LayoutView::showDefaultsInMargins()
{
    for (int k = 1; k <= 4; ++k)
        if (engine::Document *md = docOf(MarginEditor(k)); md && md->documentElement()) {
            ProgramWrite pw({md});
            showContentSheet(k);
        }
}

void LayoutView::writeStreamsAsStored(std::array<QString, 6> &streams) const
{
    if (m_openMargin != 0)
        writeStreamsAsClosed(streams);
    for (int k = 1; k <= 4; ++k) {
        const engine::Document *md = docOf(MarginEditor(k));
        const std::shared_ptr<engine::NodeAnchor> &anchor = m_contentSheets[size_t(k - 1)];
        const engine::Node *sheet = anchor ? anchor->node : nullptr;
        if (k == m_openMargin || !md || !sheet || sheet->ownerDocument() != md || !sheet->parentNode()
            || !sheet->isElement())
            continue;
        // Named so that the walk goes into the head, where it is left out.
        streams[size_t(k) + 1] = EditorStreamHtmlWith(md, {{sheet->asElement(), std::nullopt, false, {}}},
                                                      {sheet->asElement()});
    }
}

// The program's own change of the selections: the page on view stays.
void LayoutView::emptySelections(std::initializer_list<engine::HtmlView *> views)
{
    const bool placing = std::exchange(m_placingCaret, true);
    for (engine::HtmlView *v : views)
        if (engine::Selection *sel = v->selection())
            sel->empty();
    m_placingCaret = placing;
}

void LayoutView::openMargin(int k)
{
    TQWDocFrm &f = Frame();
    engine::HtmlView *m = MarginEditor(k);
    QWidget *panel = MarginPanel(k);
    engine::Document *md = docOf(m);
    engine::Element *body = layoutBody();
    if (!f.LayoutState().LayoutBuilt() || !body || !md || !md->body())
        return;
    m_openMargin = k;
    emptySelections({f.lay_le, m});
    hideHighlightPanel();
    // The pages' layout waits aside for the content to come back, with the
    // sheets the swap needs made first, so that it finds them on return.
    {
        ProgramWrite pw({docOf(f.lay_le)});
        ensureLayoutSheets();
        masterSheetElement(docOf(f.lay_le));
    }
    f.lay_le->keepLayout(body);
    {
        // The page content keeps the room below its last page. What the
        // margin document's styles were comes back on closing. Set before
        // the content comes in, they restyle the margin text alone.
        ProgramWrite pw({md});
        engine::Element *alpha = md->getElementById(u"alphacover");
        const QString *bodyStyle = md->body()->attributeValue(u"style");
        const QString *alphaStyle = alpha ? alpha->attributeValue(u"style") : nullptr;
        m_marginStyles = {bodyStyle ? std::optional<QString>(*bodyStyle) : std::nullopt,
                          alphaStyle ? std::optional<QString>(*alphaStyle) : std::nullopt};
        md->body()->style()->setProperty(u"margin-bottom", body->style()->getPropertyValue(u"margin-bottom"));
        showContentSheet(k);
        // As it was when this editor last closed, the content's layout kept
        // then comes back unless something changed.
        if (alpha && m_keptAlphaStyles[size_t(k - 1)])
            alpha->setAttribute(QStringLiteral("style"), *m_keptAlphaStyles[size_t(k - 1)]);
    }
    swapMarginContent(k);
    // Else the content takes its boxes from the pages' layout set aside,
    // or failing that is laid out there as that layout has it: its
    // paragraphs are taken over rather than broken again.
    if (!m->restoreLayout() && !m->adoptLayout(f.lay_le, body, md->getElementById(u"margincover")))
        m->setLayoutDonor(f.lay_le);
    // An autosave meanwhile stores each text where it belongs, its
    // thumbnail the page.
    if (DocumentLifecycle *life = Lifecycle(f))
        life->SetPageAsShown([this] { return pageAsShown(); });

    // The two editors change places; neither reloads.
    const QRect content = f.lay_le->geometry();
    releaseFocus({m, f.lay_le});
    if (auto *fill = qobject_cast<QBoxLayout *>(panel->layout())) {
        fill->removeWidget(m);
        m->setParent(m_desk->renderview);
        m->setGeometry(content);
        m->show();
        f.lay_le->setParent(panel);
        fill->addWidget(f.lay_le);
        f.lay_le->show();
    }
    SizeAlphaCover(md);
    m->setLayoutDonor(nullptr);
    if (QWidget *bar = MarginDragBar(k)) {
        // Along the margin's edge next to the text.
        const int w = panel->width(), h = panel->height();
        bar->setGeometry(k == 1 ? QRect(0, h - 3, w, 3)
                         : k == 2 ? QRect(0, 0, w, 3)
                         : k == 3 ? QRect(w - 3, 0, 3, h)
                                  : QRect(0, 0, 3, h));
        bar->show();
        bar->raise();
    }
    f.pageview->setUpdatesEnabled(false);
    m_pinnedScrollTop = -1;
    f.lay_le->scrollTo(0, 0);
    m_pinnedScrollTop = 0;
    const QList<LayoutPage> &pages = f.LayoutState().Pages();
    const int current = f.LayoutState().CurrentPage();
    m->scrollTo(0, current >= 0 && current < pages.size() ? pages.at(current).PageTop : 0);
    f.pageview->setUpdatesEnabled(true);
    m_desk->spacer->raise();
    f.lay_le->setFocus();
    ResetLayoutUndo();
}

void LayoutView::closeMargin(int k)
{
    TQWDocFrm &f = Frame();
    engine::HtmlView *m = MarginEditor(k);
    QWidget *panel = MarginPanel(k);
    engine::Document *md = docOf(m);
    m_openMargin = 0;
    emptySelections({f.lay_le, m});
    if (DocumentLifecycle *life = Lifecycle(f))
        life->SetPageAsShown(nullptr);
    hideHighlightPanel();
    if (QWidget *bar = MarginDragBar(k))
        bar->hide();
    if (md && md->body() && layoutBody()) {
        // The dimmed content's layout is set aside: the pages take its
        // boxes back, else it waits for the next opening.
        const engine::Element *alpha = md->getElementById(u"alphacover");
        const QString *alphaStyle = alpha ? alpha->attributeValue(u"style") : nullptr;
        m_keptAlphaStyles[size_t(k - 1)] = alphaStyle ? std::optional<QString>(*alphaStyle) : std::nullopt;
        m->keepLayout(md->getElementById(u"margincover"));
        swapMarginContent(k);
        // The content is back as it went: so is its layout, or else the
        // boxes it had here, taken while all above them is as it was.
        if (!f.lay_le->restoreLayout())
            f.lay_le->adoptLayout(m, md->getElementById(u"margincover"), layoutBody());
        ProgramWrite pw({md});
        auto restore = [](engine::Element *e, const std::optional<QString> &style) {
            if (!e)
                return;
            if (style)
                e->setAttribute(QStringLiteral("style"), *style);
            else
                e->removeAttribute(u"style");
        };
        restore(md->body(), m_marginStyles[0]);
        restore(md->getElementById(u"alphacover"), m_marginStyles[1]);
    } else {
        f.lay_le->restoreLayout();
    }
    // The editor gets its size before it shows, so it is laid out at no
    // other.
    const bool focused = releaseFocus({m, f.lay_le});
    if (auto *fill = qobject_cast<QBoxLayout *>(panel->layout())) {
        fill->removeWidget(f.lay_le);
        f.lay_le->setParent(m_desk->renderview);
        placeEditors(BuildTemplate());
        f.lay_le->show();
        m->setParent(panel);
        fill->addWidget(m);
        m->show();
        m->scrollTo(0, 0);
    }
    placeEditors(BuildTemplate());
    GoToPage(f.LayoutState().CurrentPage());
    m_desk->spacer->raise();
    // The caret on the first line of the page on view, so that the page
    // stays: the point nearest the top may fall in a gap that is nearer the
    // last line of the page before.
    if (engine::Selection *sel = f.lay_le->selection(); sel && f.lay_le->rendered()) {
        const bool placing = std::exchange(m_placingCaret, true);
        std::optional<engine::DomPosition> first;
        for (int y = 2; y < f.lay_le->viewport()->height(); y += 8) {
            engine::Node *node = nullptr;
            int offset = 0;
            if (!f.lay_le->rendered()->textPositionFromPoint(QPointF(2, y), node, offset))
                break;
            first = engine::DomPosition{node, offset};
            const QRectF caret = f.lay_le->caretRectAt(*first);
            if (caret.isNull() || caret.center().y() >= 0)
                break;
        }
        if (first)
            sel->setCaret(*first);
        m_placingCaret = placing;
    }
    if (focused)
        f.lay_le->setFocus();
    ResetLayoutUndo();
}

} // namespace mirevo
