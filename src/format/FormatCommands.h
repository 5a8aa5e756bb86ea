#pragma once
// The format commands of a document frame. The palettes and the highlight
// panel never touch the layout's HTML: a sender fills the values its
// command reads and the command fields of CurrentFormat(), then calls
// ApplyFormatChange(). The command becomes StyleRules and named spans of
// the layout document (LayoutFormatter), as one step of the layout
// document's history (one undo unit), and LayoutFormatApplied() follows
// at once: the layout view repaginates on it.
//
//   FormatCommands *fc = frame.Part<FormatCommands>();
//   fc->CurrentFormat().CommandKind = KindText;
//   fc->CurrentFormat().CommandCode = QStringLiteral("xilsob");
//   fc->CurrentFormat().ApplyFlag = true;
//   fc->ApplyFormatChange();
//
// Every command code is also a command of lay_le's command table by its
// code: exec with a boolean value sets (true, the default) or removes the
// format; the values come from CurrentFormat() as the palette left them.
//
// A refused value or an engine failure is reported in the frame's message
// list; what a failing command changed is still one step. While the Style
// Page button is down (CurrentFormat().StylePageMode) commands change the
// style page's rules instead, with no step and no repagination.
#include "docframe/FramePart.h"
#include "engine/editing/CommandTable.h"
#include "format/LayoutFormatter.h"

#include <QObject>

#include <functional>

namespace mirevo {

class FormatCommands : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit FormatCommands(TQWDocFrm &frame);
    ~FormatCommands() override;

    // The current-format record: its command fields and values are written
    // by the senders (palettes, the highlight panel) and by the selection
    // reading, as the command protocol has it.
    ttrvstylerec &CurrentFormat() { return m_formatter.CurrentFormat; }
    // The last font command's range and span (the font preview reads it).
    const tqstylecommand &LastTextCommand() const { return m_formatter.LastTextCommand; }
    // The highlighted table cells (the cell selection fills the list).
    QList<hicell> &HighlightedCells() { return m_formatter.HighlightedCells; }
    // Caption of the last step a command made ("Text Format", ...).
    const QString &LayoutUndoCaption() const { return m_layoutUndoCaption; }
    // The style page's "templatesheet" (null without a style page).
    engine::StyleSheet *TemplateSheet();

    // Applies the pending command: the applier, then LayoutFormatApplied
    // (the layout undo step, the new pages and navigator), and last
    // LayoutFormatDone (the highlight panel is placed again).
    void ApplyFormatChange();

    // A batch: every command and change from BeginLayoutBatch to
    // EndLayoutBatch is one engine undo unit and one layout undo step (a
    // drag of the highlight panel). LayoutFormatApplied waits for the end,
    // which sends it once, captioned `caption`, when the layout changed.
    void BeginLayoutBatch();
    void EndLayoutBatch(const QString &caption);
    bool LayoutBatchOpen() const { return m_batchDepth > 0; }
    // Runs fn as a change of the layout document (the modified state hears
    // of it); true when the document changed.
    bool ChangeLayout(const std::function<void()> &fn) { return changingLayout(fn); }

    // The operations the other layout parts call.
    QString MakeUniqueClassName();
    engine::StyleRule *FindStyleRule(const QString &selector);
    engine::StyleRule *FindStylePageRule(const QString &className);
    engine::StyleRule *FindElementClassRule(const QString &id);
    void RemoveMarkerElement(const QString &id);
    void LoadStylePageFromDocument();
    void SaveStylePageToDocument();
    void RefreshTemplateSheet();
    // The command engine itself, pointed at the frame's documents.
    LayoutFormatter &Formatter();

    // FramePart
    void BeforeDestruction() override;

signals:
    // A command was applied to the layout document (also when it failed
    // midway): repaginate, rebuild the navigator, close the undo step.
    void LayoutFormatApplied();
    // After the pages, the navigator and the undo step of a command.
    void LayoutFormatDone();

private:
    void syncDocuments();
    void registerCommands();
    // Runs fn as a change of the layout document that may mark the document
    // modified; true when the document changed.
    bool changingLayout(const std::function<void()> &fn);

    LayoutFormatter m_formatter;
    QString m_layoutUndoCaption;
    int m_batchDepth = 0;
    bool m_batchChanged = false;
    engine::Document *m_batchDocument = nullptr; // only compared, never used after it went
    bool m_documentsStale = true;
    engine::CommandTable::Registrations m_commands;
};

} // namespace mirevo
