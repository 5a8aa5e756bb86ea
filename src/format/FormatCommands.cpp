/*
 * Joins the frame's views to a LayoutFormatter. It registers every table code as a command, keeps
 * the formatter pointed at the current layout, margin and style documents, and wraps each applied
 * command in an engine undo unit. Every entry point first calls syncDocuments: it rebuilds the
 * formatter's documents only when a view loaded a new one or the layout or its sheet changed, and
 * it refreshes direction, geometry and page top every time. changingLayout counts mutations, so
 * the modified state and LayoutFormatApplied follow only a real change. Batches nest by depth; the
 * outermost Begin opens the unit and the matching End closes it.
 */
#include "format/FormatCommands.h"

#include "docframe/TQWDocFrm.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/editing/DomPosition.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "format/FormatCommandTable.h"

namespace mirevo {

namespace {

// Counts the changes a document hears while it lives.
class ChangeWatch : public engine::MutationObserver {
public:
    // With a null document nothing is observed and the count stays 0.
    explicit ChangeWatch(engine::Document *doc) : m_doc(doc)
    {
        if (m_doc)
            m_doc->addObserver(this);
    }
    ~ChangeWatch() override
    {
        if (m_doc)
            m_doc->removeObserver(this);
    }
    // A copy would call removeObserver for an observer address the document never added.
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;
    void documentMutated(const engine::MutationRecord &) override { ++changes; }
    int changes = 0;

private:
    engine::Document *m_doc;
};

engine::StyleSheet *masterSheetOf(engine::Document *doc)
{
    // The master sheet is the sheet of the element with id "masterlayoutsheet"; a null document or
    // no such element gives null.
    engine::Element *e = doc ? doc->getElementById(u"masterlayoutsheet") : nullptr;
    return e ? e->sheet() : nullptr;
}

} // namespace

FormatCommands::FormatCommands(TQWDocFrm &frame)
    : QObject(&frame), FramePart(frame), m_commands(frame.lay_le->commands())
{
    // Another layout document: nothing kept of the old one holds, and the
    // class names in use are read again.
    connect(frame.lay_le, &engine::HtmlView::documentComplete, this, [this] {
        // The old documents are dropped at once; the batch document is cleared so EndLayoutBatch
        // will not close a unit on the new document.
        m_formatter.ForgetDocuments();
        m_documentsStale = true;
        // An open batch's unit went with the old document.
        m_batchDocument = nullptr;
    });
    // A new margin document only marks the set stale; the next syncDocuments reads its master
    // sheet.
    for (engine::HtmlView *margin : {frame.topmarginle, frame.bottommarginle, frame.leftmarginle, frame.rightmarginle})
        connect(margin, &engine::HtmlView::documentComplete, this, [this] { m_documentsStale = true; });
    connect(frame.style_le, &engine::HtmlView::documentComplete, this,
            [this] { m_formatter.SetStylePage(Frame().style_le->document()); });

    // The formatter moves the layout selection through this callback; with no selection object
    // nothing happens.
    m_formatter.SetSelection = [this](const engine::MarkupPointer &start, const engine::MarkupPointer &end) {
        if (engine::Selection *sel = Frame().lay_le->selection())
            sel->setPositions({start.container(), start.offset()}, {end.container(), end.offset()});
    };
    registerCommands();
}

FormatCommands::~FormatCommands() = default;

void FormatCommands::BeforeDestruction()
{
    // Registrations go first, so that no command can reach the formatter while it lets go of its
    // documents.
    m_commands.clear();
    m_formatter.ForgetDocuments();
}

void FormatCommands::registerCommands()
{
    for (const FormatCommandCode &c : FormatCommandCodes()) {
        const QString code = QString::fromLatin1(c.code);
        const FormatCommandKind kind = c.kind;
        // code and kind are captured by value, one pair per registered command.
        m_commands.add(code, {
            .exec =
                [this, code, kind](const QVariant &value) {
                    ttrvstylerec &r = CurrentFormat();
                    r.CommandKind = kind;
                    r.CommandCode = code;
                    // A command run with no value applies the format; an explicit false removes
                    // it.
                    r.ApplyFlag = value.isValid() ? value.toBool() : true;
                    ApplyFormatChange();
                    return true;
                },
            .enabled = [this] { return Frame().LayoutState().LayoutBuilt() || CurrentFormat().StylePageMode; },
        });
    }
}

void FormatCommands::syncDocuments()
{
    TQWDocFrm &f = Frame();
    engine::Document *layout = f.lay_le->document();
    // The frame's layout sheet is preferred; the layout document's master sheet is only the
    // fallback.
    engine::StyleSheet *sheet = f.LayoutState().LayoutStyleSheet();
    if (!sheet)
        sheet = masterSheetOf(layout);
    const FormatDocuments &now = m_formatter.Documents();
    // A rebuild happens only when something is stale or changed; otherwise only the values below
    // are refreshed.
    if (m_documentsStale || now.layout != layout || now.layoutSheet != sheet) {
        FormatDocuments d;
        d.layout = layout;
        d.layoutSheet = sheet;
        d.stylePage = f.style_le->document();
        QList<engine::StyleSheet *> margins;
        for (engine::HtmlView *v : {f.topmarginle, f.bottommarginle, f.leftmarginle, f.rightmarginle})
            if (engine::StyleSheet *s = masterSheetOf(v->document()))
                margins.append(s);
        // Cells highlighted in this document before its first command stay.
        QList<hicell> cells;
        // The highlighted cells are saved across SetDocuments and put back, keeping only cells
        // whose element still exists and belongs to this layout.
        for (const hicell &h : m_formatter.HighlightedCells)
            if (engine::Element *cell = h.Cell.get(); cell && cell->ownerDocument() == layout)
                cells.append(h);
        m_formatter.SetDocuments(d, margins);
        m_formatter.HighlightedCells = cells;
        m_documentsStale = false;
    }
    m_formatter.SetRtl(f.File().IsRtl());
    m_formatter.SetLayoutGeometry(f.lay_le->rendered());
    const QList<LayoutPage> &pages = f.LayoutState().Pages();
    const int current = f.LayoutState().CurrentPage();
    // A current page index out of range, including -1, gives a page top of 0.
    m_formatter.SetPageTop(current >= 0 && current < pages.size() ? pages[current].PageTop : 0);
}

bool FormatCommands::changingLayout(const std::function<void()> &fn)
{
    // Only the layout document is watched, so style-page changes neither mark the file modified
    // nor count as a change.
    ChangeWatch watch(m_formatter.Documents().layout);
    fn();
    // A command that found nothing to change leaves the document unmodified.
    if (watch.changes > 0)
        Frame().Changes().Report(ModifiedState::Change::Layout);
    // Inside a batch, any real change marks the batch, so its end sends LayoutFormatApplied.
    if (m_batchDepth > 0 && watch.changes > 0)
        m_batchChanged = true;
    return watch.changes > 0;
}

void FormatCommands::ApplyFormatChange()
{
    syncDocuments();
    ttrvstylerec &r = CurrentFormat();
    const QString refused = m_formatter.CheckCommandValues();
    // A refused value shows its message and stops here: no undo unit, no signals.
    if (!refused.isEmpty()) {
        Frame().ShowDocMessage(refused);
        return;
    }
    if (r.StylePageMode) {
        // The style page's rules: no step, no new pages.
        try {
            m_formatter.ApplyFormatCommand();
        } catch (const FormatError &e) {
            Frame().ShowDocMessage(e.Message());
        }
        return;
    }
    engine::Document *layout = m_formatter.Documents().layout;
    // With no layout, no layout sheet or an unknown kind the command is dropped silently, again
    // without signals.
    if (!layout || !m_formatter.Documents().layoutSheet || FormatUndoCaption(r.CommandKind).isEmpty())
        return;
    engine::MarkupServices &ms = layout->markupServices();
    QString caption, error;
    const bool changed = changingLayout([&] {
        // One command, one step: what a failing command changed is a step too.
        ms.beginUndoUnit(engine::ChangeOrigin::UserEdit);
        try {
            caption = m_formatter.ApplyFormatCommand();
        } catch (const FormatError &e) {
            error = e.Message();
        } catch (const std::exception &e) {
            error = tr("The layout could not be formatted: %1").arg(QString::fromLocal8Bit(e.what()));
        }
        ms.endUndoUnit();
    });
    // The formatter's own caption wins; otherwise the kind's default caption is used.
    m_layoutUndoCaption = caption.isEmpty() ? FormatUndoCaption(r.CommandKind) : caption;
    if (!error.isEmpty())
        Frame().ShowDocMessage(error);
    // In a batch LayoutFormatApplied waits for EndLayoutBatch, but LayoutFormatDone is sent after
    // every command, failed or not.
    if (m_batchDepth > 0) {
        // The batch's end makes it one step.
        m_batchChanged = m_batchChanged || changed;
    } else {
        emit LayoutFormatApplied();
    }
    emit LayoutFormatDone();
}

void FormatCommands::BeginLayoutBatch()
{
    syncDocuments();
    // The post-increment opens a unit only for the outermost Begin; without a layout document no
    // unit opens and the batch document stays null.
    if (m_batchDepth++ == 0) {
        m_batchChanged = false;
        if (engine::Document *layout = m_formatter.Documents().layout)
            layout->markupServices().beginUndoUnit(engine::ChangeOrigin::UserEdit);
        m_batchDocument = m_formatter.Documents().layout;
    }
}

void FormatCommands::EndLayoutBatch(const QString &caption)
{
    // An End with no open batch is ignored; inner Ends only lower the depth.
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    // The unit goes to the document it was opened on, if it is still there.
    if (m_batchDocument && m_batchDocument == m_formatter.Documents().layout)
        m_batchDocument->markupServices().endUndoUnit();
    m_batchDocument = nullptr;
    const bool changed = m_batchChanged;
    m_batchChanged = false;
    if (changed) {
        // The caption is kept only when the batch changed the layout.
        m_layoutUndoCaption = caption;
        emit LayoutFormatApplied();
    }
}

engine::StyleSheet *FormatCommands::TemplateSheet()
{
    // The style page is read again on each call, so the sheet follows the current style document.
    RefreshTemplateSheet();
    return m_formatter.TemplateSheet;
}

QString FormatCommands::MakeUniqueClassName()
{
    syncDocuments();
    return m_formatter.MakeUniqueClassName();
}

engine::StyleRule *FormatCommands::FindStyleRule(const QString &selector)
{
    syncDocuments();
    return m_formatter.FindStyleRule(selector);
}

engine::StyleRule *FormatCommands::FindStylePageRule(const QString &className)
{
    syncDocuments();
    return m_formatter.FindStylePageRule(className);
}

engine::StyleRule *FormatCommands::FindElementClassRule(const QString &id)
{
    syncDocuments();
    engine::StyleRule *rule = nullptr;
    try {
        // The lookup runs as a layout change, so anything it writes to the layout is reported; on
        // a FormatError the message is shown and null returned.
        changingLayout([&] { rule = m_formatter.FindElementClassRule(id); });
    } catch (const FormatError &e) {
        Frame().ShowDocMessage(e.Message());
    }
    return rule;
}

void FormatCommands::RemoveMarkerElement(const QString &id)
{
    syncDocuments();
    try {
        changingLayout([&] { m_formatter.RemoveMarkerElement(id); });
    } catch (const FormatError &e) {
        Frame().ShowDocMessage(e.Message());
    }
}

void FormatCommands::LoadStylePageFromDocument()
{
    syncDocuments();
    m_formatter.LoadStylePageFromDocument();
}

void FormatCommands::SaveStylePageToDocument()
{
    syncDocuments();
    // Saving writes into the layout document, so it is counted and reported like a command.
    changingLayout([this] { m_formatter.SaveStylePageToDocument(); });
}

void FormatCommands::RefreshTemplateSheet()
{
    m_formatter.SetStylePage(Frame().style_le->document());
}

LayoutFormatter &FormatCommands::Formatter()
{
    // Synced before it is handed out, so callers get the frame's current documents.
    syncDocuments();
    return m_formatter;
}

} // namespace mirevo
