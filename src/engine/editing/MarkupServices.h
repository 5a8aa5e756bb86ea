#pragma once

// Editing services of one Document (Document::markupServices()):
//
//   MarkupServices &ms = doc->markupServices();
//   MarkupPointer at(doc.get());
//   at.moveAdjacentToElement(p, Adjacency::AfterBegin);
//   ms.beginUndoUnit();                       // one batch for the sinks
//   ms.insertText(QStringLiteral("Hello"), at);
//   ms.endUndoUnit();
//
// Change log: createChangeLog(sink) gives a queue of self-contained byte
// records, one per primitive edit (text splice, node inserted or removed,
// attribute, style sheet text), each with what is needed both ways. The
// sink hears once per batch, after it closed. execChange(record, false)
// plays a record backwards (undo) and produces records of its own (the
// caller files those as redo); playing those backwards redoes. A record
// whose target no longer matches the document is refused (Stale).
//
// Batches: an undo unit (nestable) makes one batch of everything done while
// it is open; outside units each compound DOM operation (innerHTML write,
// node move, ...) or single DOM call is a batch of its own.
//
// Highlight segments draw text between two pointers in a render style and
// never touch the tree; the view hands highlights() to the painter.

#include "engine/editing/ChangeLog.h"
#include "engine/editing/DomPosition.h"
#include "engine/editing/MarkupPointer.h"
#include "engine/editing/RenderStyle.h"
#include "engine/dom/MutationObserver.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace mirevo::engine {

class Document;
class Element;
class Node;
class Text;
class ChangeRecorder;

// A highlight between two pointers; owned by MarkupServices.
class HighlightSegment {
public:
    const MarkupPointer &start() const { return m_start; }
    const MarkupPointer &end() const { return m_end; }
    const RenderStyle &style() const { return m_style; }
    // Its text was removed (the ends met).
    bool isEmpty() const { return !m_start.isLeftOf(m_end); }

private:
    friend class MarkupServices;
    HighlightSegment(Document *doc, MarkupServices *services, const RenderStyle &style)
        : m_start(doc, services), m_end(doc, services), m_style(style)
    {
    }
    MarkupPointer m_start;
    MarkupPointer m_end;
    RenderStyle m_style;
};

class MarkupServices : public MutationObserver {
public:
    explicit MarkupServices(Document *document);
    ~MarkupServices() override;

    Document *document() const { return m_document; }

    // ---- markup ---------------------------------------------------------
    // New detached element; `tag` may also be the old "<P dir=rtl>" form.
    // `attributes` is attribute text (" dir=rtl name=parablock").
    Element *createElement(const QString &tag, const QString &attributes = {});
    // Puts `element` (detached, empty) around the content between the
    // pointers, splitting text and elements at the ends as needed; with
    // equal pointers it is inserted empty there. Content over several
    // blocks is wrapped block by block: each paragraph's, list item's or
    // cell's run gets its own copy (same attributes), so no block ends up
    // inside the element. `inserted` receives the element and its copies
    // in document order.
    bool insertElement(Element *element, const MarkupPointer &start, const MarkupPointer &end,
                       QList<Element *> *inserted = nullptr);
    // Takes the element out, its content staying where it was.
    bool removeElement(Element *element);
    // Inserts text at the pointer (insertTextAt). A pointer with right
    // gravity ends after the text.
    bool insertText(const QString &text, const MarkupPointer &at);
    // Inserts detached nodes of the caller's own at the pointer, splitting
    // paragraphs and inline elements that cannot hold a block being
    // inserted. Nothing is joined or cleaned.
    bool insertNodes(const QList<Node *> &nodes, const MarkupPointer &at);
    // Pastes outside HTML at the pointer (pasteHtmlAt).
    bool insertHtml(const QString &html, const MarkupPointer &at);
    // Removes the content between the pointers (removeBetween). Both
    // pointers end where the caret goes, at the join.
    bool remove(MarkupPointer &start, MarkupPointer &end);
    // Splits the block at the pointer (splitBlockAt); the pointer ends at
    // the start of the new block.
    bool splitBlock(MarkupPointer &at);
    // Copies / moves the content between the pointers to `target` (elements
    // cut by an end are copied with their part only). A target inside the
    // moved content is refused.
    bool copy(const MarkupPointer &start, const MarkupPointer &end, const MarkupPointer &target);
    bool move(const MarkupPointer &start, const MarkupPointer &end, const MarkupPointer &target);
    // Puts the pointers around the body's content.
    void selectAll(MarkupPointer &start, MarkupPointer &end);
    // Splits the text node at a pointer inside it; the pointers there keep
    // their side by gravity. Returns the boundary (element, child index) in
    // `at` form. No-op when the pointer is not inside a text.
    void splitTextAt(const MarkupPointer &at);

    // ---- the word processor's edits ----------------------------------
    // The one implementation of typing, deleting, Enter and pasting, for
    // the views, text ranges and the host's parts (the pointer forms above
    // call these). `scope` is the element an edit stays inside (an editing
    // host; null: the body); places outside it are brought into it. Each
    // returns where the caret goes; pointers elsewhere stay with the
    // content they stand by. Each is one batch of changes.
    //
    // Text at a place; line breaks ("\r\n", "\r", "\n") become BR
    // elements. Text typed into an empty paragraph replaces the BR that
    // held it open.
    DomPosition insertTextAt(const DomPosition &at, const QString &text, Element *scope = nullptr);
    // Removes what lies between a and b. When they are in different blocks
    // the rest of the second block joins the first and the emptied block
    // goes; table cells keep their place (only their content goes); inline
    // elements left empty go, and a paragraph left empty keeps a BR so that
    // it keeps its line.
    DomPosition removeBetween(const DomPosition &a, const DomPosition &b, Element *scope = nullptr);
    // Splits the block holding the place (Enter): what follows moves into
    // a copy of the block (same tag and attributes but id) after it. Text
    // lying straight in the scope or in a cell gets a paragraph first.
    DomPosition splitBlockAt(const DomPosition &at, Element *scope = nullptr);
    // Pastes an HTML fragment from outside: parsed where it lands, made
    // safe (HtmlSanitizer), an inline element around blocks given out one
    // copy per block, and pasted blocks joined with the paragraph they land
    // in. Returns the place after the pasted content.
    DomPosition pasteHtmlAt(const DomPosition &at, const QString &html, Element *scope = nullptr);

    // Document commands: "undo" (a change other than a replay was recorded
    // since load), "delete", "selectall".
    bool queryCommandEnabled(QStringView command) const;

    // The caret and selection anchor the view keeps here, so that they
    // follow edits like any pointer.
    MarkupPointer &caret() { return *m_caret; }
    MarkupPointer &selectionAnchor() { return *m_anchor; }

    // ---- undo units and change logs -----------------------------------
    void beginUndoUnit(ChangeOrigin origin = ChangeOrigin::UserEdit);
    void endUndoUnit();
    int undoUnitDepth() const;
    // Selection to restore when the open batch is undone (call before its
    // first change) and when it is redone (call before it closes).
    void setSelectionBefore(const MarkupPointer &anchor, const MarkupPointer &focus);
    void setSelectionAfter(const MarkupPointer &anchor, const MarkupPointer &focus);
    // After execChange restored a selection: moves the pointers there and
    // clears it. False when no selection was restored since the last call.
    bool takeRestoredSelection(MarkupPointer &anchor, MarkupPointer &focus);

    // The caller owns the log; it must not outlive the document.
    std::unique_ptr<ChangeLog> createChangeLog(ChangeSink *sink);

    enum class ExecResult { Applied, Malformed, Stale };
    ExecResult execChange(QByteArrayView record, bool forward, QString *error = nullptr);
    static ChangeOrigin recordOrigin(QByteArrayView record);

    // Changes made while suspended are recorded nowhere (program writes
    // that undo must not see). Counted: resume as often as suspended.
    void suspendRecording();
    void resumeRecording();
    bool isRecording() const;

    // ---- highlight segments -------------------------------------------
    HighlightSegment *addSegment(const MarkupPointer &start, const MarkupPointer &end, const RenderStyle &style);
    void removeSegment(HighlightSegment *segment);
    // Removes many at once (one pass over the segments and pointers).
    void removeSegments(const QList<HighlightSegment *> &segments);
    void clearSegments();
    QList<HighlightSegment *> segments() const;
    // Non-empty segments in priority order (lowest first) for the painter.
    QList<TextHighlight> highlights() const;

    // Frees removed nodes once control is back in the event loop, when
    // they have grown past the nodes in the tree. Off by default: turn it
    // on only when no caller keeps a raw pointer to a removed node across
    // events (keep a MarkupPointer or an element's uniqueNumber instead).
    void setReleaseRemovedNodes(bool on) { m_releaseRemoved = on; }
    // Frees the removed nodes now (nothing open, no batch pending).
    qsizetype releaseRemovedNodes();
    // When removed nodes are released: frees them now and counts the nodes
    // in the tree afresh (after a big new content, before it is laid out:
    // a release queued by the next removals would throw that layout away).
    void releaseNow();

    // Checks the pointer and batch rules; false (and a reason) when broken.
    bool checkInvariants(QString *why = nullptr) const;

    // MutationObserver
    void documentMutated(const MutationRecord &record) override;
    void documentReloaded() override;
    void nodesLeaving(Node *root) override;
    void compoundChangeBegin() override;
    void compoundChangeEnd() override;

private:
    friend class MarkupPointer;
    friend class ChangeLog;
    void attach(MarkupPointer *p);
    void detach(MarkupPointer *p);
    void adjustPointers(const MutationRecord &record);
    // Moves `node` before `reference` under `parent`; pointers inside it go
    // with it (a plain DOM move would leave them where it was).
    void carryNode(Node *node, Element *parent, Node *reference);
    // Wraps start..end, which lies in one block, in `element`.
    void wrapRun(Element *element, const MarkupPointer &start, const MarkupPointer &end);
    // Moves the children of `element` from `index` on into a shallow copy
    // (without id) placed after it; pointers keep their side by gravity.
    Element *splitOff(Element *element, int index);
    // splitOff when index falls between two children; returns the child
    // index in the parent after the first part.
    int splitElement(Element *element, int index);
    // Splits a text; returns the second part (null at either end).
    Text *splitText(Text *text, int offset);
    // Splits what lies between p and `top` (an ancestor of p's node) so
    // that p falls between two children of top; returns that child index.
    int splitDownTo(const DomPosition &p, Element *top);
    // Makes one text of two neighbouring texts.
    void joinTexts(Text *first, Text *second);
    // Makes one text of the two texts meeting at the pointer.
    void joinTextsAt(const MarkupPointer &at);
    // Inserts detached nodes at a place inside `holder`, splitting what
    // lies between.
    void placeNodes(const QList<Node *> &nodes, const DomPosition &at, Element *holder);
    Element *scopeFor(const DomPosition &p, Element *scope) const;
    DomPosition insertPlainText(const DomPosition &p, const QString &text);
    // After a removal: emptied inlines go, an empty paragraph keeps a line.
    DomPosition settle(DomPosition p, Element *root);
    Element *wrapInlineRun(Element *parent, int k, int *runStart);
    // Outside HTML parsed in the context of an element, made safe, inline
    // wrappers around blocks given out.
    QList<Node *> parseOutsideHtml(const QString &html, const Element *context);

    Document *m_document;
    std::vector<MarkupPointer *> m_pointers;
    // The node inserted by the last mutation and its index: the next node
    // appended after it has the next index (a long run of appends stays
    // linear). Any other mutation forgets it.
    const Node *m_lastInserted = nullptr;
    int m_lastInsertedIndex = 0;
    std::unique_ptr<ChangeRecorder> m_recorder;
    // a compound change whose beginning this object saw (one made before
    // it was there ends without one)
    bool m_compoundOpen = false;
    std::vector<std::unique_ptr<HighlightSegment>> m_segments;
    std::unique_ptr<MarkupPointer> m_caret;
    std::unique_ptr<MarkupPointer> m_anchor;
    std::unique_ptr<MarkupPointer> m_restoredAnchor;
    std::unique_ptr<MarkupPointer> m_restoredFocus;
    bool m_hasRestoredSelection = false;
    bool m_releaseRemoved = false;
    bool m_releaseQueued = false;
    qsizetype m_liveNodes = 0;
    std::shared_ptr<MarkupServices *> m_self;
    void maybeQueueRelease();
};

} // namespace mirevo::engine
