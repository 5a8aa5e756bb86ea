/*
 * Keeps the Layout page's current-format record in step with what the writer clicks, and turns
 * drags and resizes of the highlight panel into style edits. Clicks in lay_le set the cover or
 * cell element, and ReadSelectionFormat then widens an empty caret by the chosen mode and hands
 * the range to SelectionReader before refilling the palettes. PlaceHighlightPanel picks a block
 * and lays the panel around its margin-extended box. A mouse press or resize opens one layout
 * batch (openGesture), and the block's own style rule gets top, left, width and height in cm. A
 * mouse release, or a new layout document, closes that batch.
 */
#include "format/selection/SelectionFormat.h"

#include "docframe/TQWDocFrm.h"
#include "engine/css/ComputedStyle.h"
#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Element.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "format/CssValueText.h"
#include "format/FormatCommands.h"
#include "format/LayoutEditDesigner.h"
#include "format/palettes/FormatPalettes.h"
#include "format/palettes/PaletteControls.h"
#include "format/selection/SelectionReader.h"
#include "format/selection/SelectionValues.h"
#include "panels/hilite/TQWHilitePanel.h"

#include <QEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

namespace mirevo {

using engine::Element;

namespace {

// 96 pixels per inch divided by 2.54 cm per inch, about 37.8 px per cm.
constexpr double PxPerCm = 96 / 2.54;

// A length of a rule in cm ("1.5cm", "20px"); nothing when it is no number.
std::optional<double> ruleCm(engine::StyleRule *rule, const char *property)
{
    if (!rule)
        return std::nullopt;
    QString v = rule->style()->getPropertyValue(QString::fromLatin1(property)).trimmed().toLower();
    double per = 1;
    if (v.endsWith(u"px")) {
        per = 1 / PxPerCm;
        v.chop(2);
    } else if (v.endsWith(u"cm")) {
        v.chop(2);
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d * per) : std::nullopt;
}

// A length that is not fixed counts as 0 px, so offsets and margins add nothing.
double fixedPx(const engine::CssLength &l) { return l.isFixed() ? l.value : 0; }

// Clamped at zero for widths and heights: 75.6 px gives about "2.0cm" and -10 px gives "0cm".
// signedCmText keeps the sign, because top and left may be negative.
QString cmText(double px) { return CssNumberOneDecimal(std::max(0.0, px) / PxPerCm) + QStringLiteral("cm"); }

QString signedCmText(double px) { return CssNumberOneDecimal(px / PxPerCm) + QStringLiteral("cm"); }

bool isBlockTag(const Element *e)
{
    // Only these six tags count as blocks when PlaceHighlightPanel walks up from the last click.
    for (const char *t : {"p", "div", "h1", "h2", "h3", "h4"})
        if (e->hasTagName(QLatin1StringView(t)))
            return true;
    return false;
}

} // namespace

// The style page's listener: its clicks mark and read a sample, and
// nothing else happens there on a click or a right click.
class SelectionFormat::StylePageEvents : public engine::EditorHooks {
public:
    explicit StylePageEvents(SelectionFormat &owner) : m_owner(owner) {}
    bool preHandle(engine::EditorEvent &event) override
    {
        // Returning false for a click or a context menu keeps the style page from acting on them
        // further; every other event type goes on with true.
        if (event.type == engine::EditorEvent::Click) {
            m_owner.styleeventsHandlersOnClickHandle(event.srcElement);
            return false;
        }
        if (event.type == engine::EditorEvent::ContextMenu) {
            m_owner.styleeventsHandlersOncontextmenuHandle();
            return false;
        }
        return true;
    }

private:
    SelectionFormat &m_owner;
};

SelectionFormat::SelectionFormat(TQWDocFrm &frame) : QObject(&frame), FramePart(frame)
{
    // Without a LayoutEditDesigner, clicks in lay_le are never read here.
    if (auto *designer = frame.Part<LayoutEditDesigner>())
        designer->AddPostNotify([this](const engine::EditorEvent &ev) { lay_le_emPostEditorNotify(ev); });

    m_styleEvents = std::make_unique<StylePageEvents>(*this);
    // Hooks are only installed when the style page has none, and BeforeDestruction removes them
    // only if they are still these, so another part's hooks are never replaced or torn down.
    if (!frame.style_le->editorHooks())
        frame.style_le->setEditorHooks(m_styleEvents.get());

    // Selection modes: one group of four, Block a toggle of its own.
    GroupButtons({frame.ltselnormal, frame.ltselcharacter, frame.ltselword, frame.ltselsentence});
    for (QToolButton *b : {frame.ltselnormal, frame.ltselcharacter, frame.ltselword, frame.ltselsentence,
                           frame.ltselblock, frame.clearform}) {
        TQWDocFrm::MarkButtonWired(b);
        b->setEnabled(true);
    }
    connect(frame.clearform, &QToolButton::clicked, this, &SelectionFormat::clearformClick);

    if (FormatCommands *fc = commands())
        connect(fc, &FormatCommands::LayoutFormatDone, this, [this] {
            // During a gesture the panel's place belongs to the user, so a layout change does not
            // move it back onto the block.
            if (m_hilitep && m_hilitep->isVisible() && !m_gestureOpen)
                PlaceHighlightPanel();
        });
    // Another layout document: the panel's block is gone.
    connect(frame.lay_le, &engine::HtmlView::documentComplete, this, [this] {
        closeGesture();
        HideHighlightPanel();
    });
}

SelectionFormat::~SelectionFormat() = default;

void SelectionFormat::BeforeDestruction()
{
    if (Frame().style_le && Frame().style_le->editorHooks() == m_styleEvents.get())
        Frame().style_le->setEditorHooks(nullptr);
    closeGesture();
}

FormatCommands *SelectionFormat::commands() const { return Frame().Part<FormatCommands>(); }

TQWHilitePanel *SelectionFormat::panel()
{
    if (m_hilitep)
        return m_hilitep;
    // The panel is made on first use as a child of the page view's widget (the desk); without a
    // desk there is no panel and callers skip placing it. m_hilitep is a QPointer, so a destroyed
    // panel is made again here.
    QWidget *desk = Frame().pageview->widget();
    if (!desk)
        return nullptr;
    auto *p = new TQWHilitePanel(desk);
    p->setObjectName(QStringLiteral("Hilitep"));
    p->setDragBar(DragBar);
    p->setDragBorder(DragBorder);
    p->resize(200, 129);
    p->setOverControl(Frame().lay_le);
    p->hide();
    connect(p, &TQWHilitePanel::OnMouseDown, this, [this] { HilitepMouseDown(); });
    connect(p, &TQWHilitePanel::OnMouseMove, this, [this] { HilitepMouseMove(); });
    connect(p, &TQWHilitePanel::OnMouseUp, this, [this] { HilitepMouseUp(); });
    connect(p, &TQWHilitePanel::Userresizing, this, &SelectionFormat::HilitepUserresizing);
    // The end of a resize closes its undo step.
    for (QWidget *handle : {p->hilitepW(), p->hilitepE(), p->hilitepS(), p->hilitepSW(), p->hilitepSE()})
        handle->installEventFilter(this);
    m_hilitep = p;
    return p;
}

bool SelectionFormat::eventFilter(QObject *watched, QEvent *event)
{
    // Releasing a resize handle ends the resize's batch; a drag is closed by HilitepMouseUp
    // instead, which is why m_dragging excludes it. The event is never consumed.
    if (event->type() == QEvent::MouseButtonRelease && m_gestureOpen && !m_dragging)
        closeGesture();
    return QObject::eventFilter(watched, event);
}

// ---- reading ----

int SelectionFormat::lay_le_emPostEditorNotify(const engine::EditorEvent &event)
{
    if (event.type != engine::EditorEvent::Click && event.type != engine::EditorEvent::DoubleClick)
        return 1;
    FormatCommands *fc = commands();
    Element *s = event.srcElement;
    if (!fc || !s)
        return 1;
    ttrvstylerec &r = fc->CurrentFormat();
    // A div or img becomes the cover; any other element clears the cover and sets the cell to
    // itself only if it is a td. After a div or img click the cell element keeps its earlier
    // value.
    if (s->hasTagName(QLatin1StringView("div")) || s->hasTagName(QLatin1StringView("img"))) {
        r.CoverElement = s;
    } else {
        r.CoverElement = nullptr;
        r.CellElement = s->hasTagName(QLatin1StringView("td")) ? s : nullptr;
    }
    // Remembered for PlaceHighlightPanel, which walks up from it when there is no cover.
    m_lastClicked = s;
    ReadSelectionFormat();
    // Always 1, so the designer's handling goes on after every event.
    return 1;
}

void SelectionFormat::ReadSelectionFormat()
{
    FormatCommands *fc = commands();
    if (!fc)
        return;
    TQWDocFrm &f = Frame();
    LayoutFormatter &formatter = fc->Formatter();
    ttrvstylerec &r = formatter.CurrentFormat;
    QString text;
    Element *parent = nullptr;
    if (!r.StylePageMode) {
        engine::Selection *sel = f.lay_le->selection();
        // Placed before the range is read, so PlaceHighlightPanel sets SelectedElement, which
        // SelectionReader needs for block formats.
        if (!m_gestureOpen)
            PlaceHighlightPanel();
        if (sel && f.lay_le->document()) {
            engine::TextRange range = sel->createRange();
            // Highlighted cells are the selection: the caret is not widened.
            if (range.text().isEmpty() && sel->kind() != engine::Selection::Control && !f.ltselnormal->isChecked()
                && !f.ltselblock->isChecked() && formatter.HighlightedCells.isEmpty()) {
                // "word" is only the default; the range is widened only when Character, Word or
                // Sentence is checked, and not at all in Normal or Block mode, for a control
                // selection, or when cells are highlighted.
                const char *unit = f.ltselcharacter->isChecked() ? "character"
                                   : f.ltselsentence->isChecked() ? "sentence"
                                                                  : "word";
                if (f.ltselcharacter->isChecked() || f.ltselword->isChecked() || f.ltselsentence->isChecked()) {
                    range.expand(QString::fromLatin1(unit));
                    range.select();
                }
            }
            text = range.text();
            parent = range.parentElement();
        }
    } else if (m_hilitep) {
        // On the style page, text stays empty and the parent null; SelectionReader reads the
        // sample through SelectedElement instead.
        m_hilitep->hide();
    }
    SelectionReader(formatter).Read(text, parent);
    if (auto *palettes = f.Part<FormatPalettes>())
        palettes->UpdateFormatPalettes();
}

void SelectionFormat::ReadCaretFormat()
{
    FormatCommands *fc = commands();
    if (!fc || fc->CurrentFormat().StylePageMode)
        return;
    TQWDocFrm &f = Frame();
    engine::Selection *sel = f.lay_le->selection();
    if (!sel || !f.lay_le->document() || sel->kind() == engine::Selection::Control)
        return;
    // Only the text format is read; the selection kind ends as text and the block fields keep
    // their values.
    SelectionReader(fc->Formatter()).ReadCaret(sel->createRange().parentElement());
    if (auto *palettes = f.Part<FormatPalettes>())
        palettes->UpdateFormatPalettes();
}

// ---- the panel ----

QRect SelectionFormat::blockBoxOnDesk(Element *block) const
{
    TQWDocFrm &f = Frame();
    // The desk is the panel's parent once the panel exists, so the rectangle is in the same
    // coordinates as the panel's geometry.
    QWidget *desk = m_hilitep ? m_hilitep->parentWidget() : f.pageview->widget();
    engine::RenderedDocument *rendered = f.lay_le->rendered();
    if (!desk || !rendered || !desk->isAncestorOf(f.lay_le))
        return {};
    const QRectF box = rendered->getBoundingClientRect(block);
    // An empty box at the origin is taken as a block with no rendering, and the null rectangle
    // tells callers to skip.
    if (box.isEmpty() && box.topLeft().isNull())
        return {};
    const engine::ComputedStyle &s = block->computedStyle();
    const double mt = fixedPx(s.margin[0]), mb = fixedPx(s.margin[2]);
    const QPointF topLeft(box.left(), box.top() - mt);
    const QPoint onDesk = f.lay_le->viewport()->mapTo(desk, topLeft.toPoint());
    // Grown by the vertical margins: a box at top 100 with height 50, and both margins 10, gives a
    // rectangle at top 90 with height 70.
    return QRect(onDesk, QSize(int(std::lround(box.width())), int(std::lround(box.height() + mt + mb))));
}

void SelectionFormat::PlaceHighlightPanel()
{
    FormatCommands *fc = commands();
    if (!fc)
        return;
    ttrvstylerec &r = fc->CurrentFormat();
    Element *block = r.CoverElement.get();
    if (!block)
        for (Element *e = m_lastClicked.get(); e; e = e->parentElement())
            if (isBlockTag(e)) {
                block = e;
                break;
            }
    if (!block)
        return;
    // SelectedElement is set even when the panel cannot be shown, so the palettes still read this
    // block.
    r.SelectedElement = block;
    TQWHilitePanel *p = panel();
    if (!p)
        return;
    const QRect inside = blockBoxOnDesk(block);
    if (inside.isNull())
        return;
    // The inside is ringed by DragBorder on three sides and DragBar on top: inside (100, 90,
    // 200×70) gives a panel at (99, 85) sized 202×76.
    p->setGeometry(inside.left() - DragBorder, inside.top() - DragBar, inside.width() + 2 * DragBorder,
                   inside.height() + DragBar + DragBorder);
    p->show();
    p->raise();
}

void SelectionFormat::HideHighlightPanel()
{
    // During a gesture the panel stays visible, so a desk click cannot hide it in the middle of a
    // drag or resize.
    if (m_hilitep && !m_gestureOpen)
        m_hilitep->hide();
}

engine::StyleRule *SelectionFormat::ownRule(Element *element)
{
    FormatCommands *fc = commands();
    if (!fc || !element)
        return nullptr;
    LayoutFormatter &f = fc->Formatter();
    static const QRegularExpression single(QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*$"));
    const QString cls = element->className();
    // The whole className must be one identifier; several classes separated by spaces, or none,
    // fail the match.
    if (!single.match(cls).hasMatch()) {
        // No class, or several: a class and rule of its own.
        engine::StyleRule *rule = nullptr;
        fc->ChangeLayout([&] {
            try {
                rule = f.GiveClass(element);
            } catch (const FormatError &e) {
                // A FormatError from GiveClass is shown to the writer and the result is null, so
                // callers drop the edit.
                Frame().ShowDocMessage(e.Message());
            }
        });
        return rule;
    }
    if (engine::StyleRule *rule = f.FindStyleRule(QLatin1Char('.') + cls))
        return rule;
    // Pasted or imported HTML: a rule under the element's own class name.
    engine::StyleSheet *sheet = f.Documents().layoutSheet;
    if (!sheet)
        return nullptr;
    // The rule is created under ChangeLayout and then looked up again, since addRule gives no
    // handle; without a layout sheet nothing is made and the result is null.
    fc->ChangeLayout([&] { sheet->addRule(QLatin1Char('.') + cls, QStringLiteral("color:")); });
    return f.FindStyleRule(QLatin1Char('.') + cls);
}

void SelectionFormat::openGesture()
{
    if (m_gestureOpen)
        return;
    // The gesture counts as open only when a batch was really begun, so closeGesture never ends a
    // batch it did not start.
    if (FormatCommands *fc = commands()) {
        fc->BeginLayoutBatch();
        m_gestureOpen = true;
    }
}

void SelectionFormat::closeGesture()
{
    if (!m_gestureOpen)
        return;
    m_gestureOpen = false;
    // Clearing m_dragging here also covers a gesture closed by documentComplete in the middle of a
    // drag.
    m_dragging = false;
    // The end of the batch is the step, and the block's new size or place
    // cuts the pages again.
    if (FormatCommands *fc = commands())
        fc->EndLayoutBatch(QStringLiteral("Layout Change"));
}

void SelectionFormat::makeRelative()
{
    // Callers check commands() first, since fc is used without a test.
    FormatCommands *fc = commands();
    ttrvstylerec &r = fc->CurrentFormat();
    Element *block = r.SelectedElement.get();
    if (!block)
        return;
    const bool unclassed = block->className().isEmpty();
    const bool isStatic = block->computedStyle().position == engine::Position::Static;
    // Returns early when the block already has a class and is positioned other than static;
    // otherwise it gets its own rule and position relative, so top and left can move it.
    if (!unclassed && !isStatic)
        return;
    ownRule(block);
    r.Position = QStringLiteral("relative");
    r.CommandKind = KindBlock;
    r.CommandCode = QStringLiteral("xosrelative");
    r.ApplyFlag = true;
    fc->ApplyFormatChange();
    // Rereads at once, so the following followPanel sees the relative position in the computed
    // style.
    ReadSelectionFormat();
}

void SelectionFormat::followPanel(bool moveTop, bool moveLeft)
{
    FormatCommands *fc = commands();
    ttrvstylerec &r = fc->CurrentFormat();
    Element *block = r.SelectedElement.get();
    engine::StyleRule *rule = block ? ownRule(block) : nullptr;
    if (!rule || !m_hilitep)
        return;
    const QRect box = blockBoxOnDesk(block);
    if (box.isNull())
        return;
    const QRect p = m_hilitep->geometry();
    const engine::ComputedStyle &s = block->computedStyle();
    fc->ChangeLayout([&] {
        if (moveTop) {
            // The inside's top is the panel's top plus DragBar; its distance from the block's box
            // is added to the current fixed top. Example: box top 90, panel moved to 105, so dy is
            // 20; with top 0 the rule gets "0.5cm".
            const int dy = (p.top() + DragBar) - box.top();
            const QString top = signedCmText(fixedPx(s.top) + dy);
            // A property is set only when the edge really moved and the text differs, so a still
            // mouse adds no layout change.
            if (dy != 0 && rule->style()->getPropertyValue(u"top") != top)
                rule->style()->setProperty(u"top", top);
        }
        if (moveLeft) {
            const int dx = (p.left() + DragBorder) - box.left();
            const QString left = signedCmText(fixedPx(s.left) + dx);
            if (dx != 0 && rule->style()->getPropertyValue(u"left") != left)
                rule->style()->setProperty(u"left", left);
        }
    });
}

void SelectionFormat::HilitepMouseDown()
{
    // Set before openGesture, so that the eventFilter's release test sees a drag and leaves the
    // close to HilitepMouseUp.
    m_dragging = true;
    openGesture();
}

void SelectionFormat::HilitepMouseMove()
{
    FormatCommands *fc = commands();
    if (!m_dragging || !fc || !fc->CurrentFormat().SelectedElement.get())
        return;
    // Runs on every move; once the block has a class and is not static it does nothing.
    makeRelative();
    followPanel(true, true);
    ttrvstylerec &r = fc->CurrentFormat();
    engine::StyleRule *rule = ownRule(r.SelectedElement.get());
    // Top and left are read back from the rule in cm, so the palettes show what was written, not
    // the rounded pixel move.
    if (auto v = ruleCm(rule, "top"))
        r.BoxTop = *v;
    if (auto v = ruleCm(rule, "left"))
        r.BoxLeft = *v;
    if (auto *palettes = Frame().Part<FormatPalettes>())
        palettes->UpdateFormatPalettes();
}

void SelectionFormat::HilitepMouseUp()
{
    m_dragging = false;
    closeGesture();
}

void SelectionFormat::HilitepUserresizing(TQWHilitePanel *sender, int zone)
{
    FormatCommands *fc = commands();
    // Only zones 3 to 7 are handled: 3 changes width, 4 width and height, 5 height, 6 width and
    // height with the left edge following, 7 width with the left edge following.
    if (!fc || !sender || zone < 3 || zone > 7)
        return;
    ttrvstylerec &r = fc->CurrentFormat();
    Element *block = r.SelectedElement.get();
    if (!block)
        return;
    openGesture();
    // Only the zones that move the left edge need a relative block.
    if (zone == 6 || zone == 7)
        makeRelative();
    engine::StyleRule *rule = ownRule(block);
    if (!rule)
        return;
    const engine::ComputedStyle &s = block->computedStyle();
    const QRect p = sender->geometry();
    const double mt = fixedPx(s.margin[0]), mb = fixedPx(s.margin[2]);
    // Widths and heights are of the content box: the panel's inside is the
    // border box.
    const double frameX = fixedPx(s.padding[1]) + fixedPx(s.padding[3]) + s.usedBorder(1) + s.usedBorder(3);
    const double frameY = fixedPx(s.padding[0]) + fixedPx(s.padding[2]) + s.usedBorder(0) + s.usedBorder(2);
    const bool width = zone == 3 || zone == 4 || zone == 6 || zone == 7;
    const bool height = zone == 4 || zone == 5 || zone == 6;
    if (zone == 6 || zone == 7)
        followPanel(false, true);
    fc->ChangeLayout([&] {
        if (width)
            rule->style()->setProperty(u"width", cmText(p.width() - 2 * DragBorder - frameX));
        if (height)
            rule->style()->setProperty(u"height", cmText(p.height() - mt - DragBorder - DragBar - mb - frameY));
    });
    // A property that is missing or not in px or cm reads back as 0.
    r.BoxHeight = ruleCm(rule, "height").value_or(0);
    r.BoxWidth = ruleCm(rule, "width").value_or(0);
    r.BoxLeft = ruleCm(rule, "left").value_or(0);
    if (auto *palettes = Frame().Part<FormatPalettes>())
        palettes->UpdateFormatPalettes();
}

// ---- style page and Clear Format ----

void SelectionFormat::styleeventsHandlersOnClickHandle(Element *clicked)
{
    FormatCommands *fc = commands();
    // Samples without a class are ignored, since there is no rule to read from them.
    if (!fc || !clicked || clicked->className().isEmpty())
        return;
    ttrvstylerec &r = fc->CurrentFormat();
    if (Element *previous = r.StylePageElement.get()) {
        // The earlier sample's whole inline style is emptied, so its outline and FP marker go.
        previous->style()->removeProperty(u"FP");
        previous->style()->setCssText(QString());
    }
    r.StylePageElement = clicked;
    r.SelectedElement = clicked;
    fc->Formatter().LastTextCommand.Code.clear();
    // The sample is read before it is marked, so the outline and FP inline values are not read
    // into the format.
    ReadSelectionFormat();
    clicked->style()->setCssText(QStringLiteral("outline:3px solid #D0DAFD"));
    clicked->style()->setProperty(u"FP", QStringLiteral("yes"));
}

void SelectionFormat::clearformClick()
{
    FormatCommands *fc = commands();
    Element *selected = fc ? fc->CurrentFormat().SelectedElement.get() : nullptr;
    if (!selected || selected->className().isEmpty())
        return;
    // The rule stays in the sheet; only the element lets go of it.
    fc->BeginLayoutBatch();
    // The removal is one layout step of its own, and the reread shows the block without its class.
    fc->ChangeLayout([&] { selected->removeAttribute(u"class"); });
    fc->EndLayoutBatch(QStringLiteral("Layout Change"));
    ReadSelectionFormat();
}

} // namespace mirevo
