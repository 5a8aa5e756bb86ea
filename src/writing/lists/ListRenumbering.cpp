/*
 * Follows one document as a mutation observer and as the sink of its change log. documentMutated
 * records in m_dirty the covers an edit touched; when the log reports a closed batch,
 * changesRecorded renumbers each noted cover inside an undo unit of its own. m_renumbering keeps
 * those renumbering writes from being noted again, and Pause switches noting off while list
 * operations run.
 */
#include "writing/lists/ListRenumbering.h"

#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "writing/lists/ListModel.h"
#include "writing/lists/ListStructure.h"

namespace mirevo {

using engine::Element;

ListRenumbering::~ListRenumbering() { detach(); }

void ListRenumbering::detach()
{
    // The change log goes first so no further batches arrive during teardown.
    m_log.reset();
    // Only a live document is asked to drop the observer.
    if (m_document && m_documentElement.get())
        m_document->removeObserver(this);
    m_document = nullptr;
    m_documentElement.reset();
    m_dirty.clear();
}

void ListRenumbering::attach(engine::Document *document)
{
    // Attaching again first drops the previous document, so the observer is never registered
    // twice.
    detach();
    if (!document)
        return;
    m_document = document;
    m_documentElement = document->documentElement();
    document->addObserver(this);
    m_log = document->markupServices().createChangeLog(this);
}

void ListRenumbering::documentReloaded()
{
    // Handles noted in the old tree are dropped with it.
    m_documentElement = m_document->documentElement();
    m_dirty.clear();
}

void ListRenumbering::note(Element *cover)
{
    // The linear scan keeps each cover noted once per batch.
    for (const engine::ElementHandle &h : m_dirty)
        if (h.get() == cover)
            return;
    m_dirty.append(cover);
}

void ListRenumbering::noteSubtree(engine::Node *node)
{
    // A leaf needs only itself checked; otherwise the pre-order walk, bounded by node, finds
    // covers nested anywhere in the inserted content.
    if (!node->isElement() || !node->hasChildNodes()) {
        if (IsListCover(node->asElement()))
            note(node->asElement());
        return;
    }
    for (engine::Node *n = node; n; n = n->nextInPreOrder(node))
        if (IsListCover(n->asElement()))
            note(n->asElement());
}

void ListRenumbering::documentMutated(const engine::MutationRecord &r)
{
    // Renumbering writes bval attributes; those writes must not note the covers again.
    if (m_paused || m_renumbering)
        return;
    switch (r.type) {
    case engine::MutationRecord::ChildInserted:
        if (IsListCover(r.parent))
            note(r.parent);
        // Inserted content can hold whole lists of its own.
        r.forEachNode([this](engine::Node *n) { noteSubtree(n); });
        break;
    case engine::MutationRecord::ChildRemoved:
        // Removed covers are no longer in the document, so only the parent is noted.
        if (IsListCover(r.parent))
            note(r.parent);
        break;
    case engine::MutationRecord::AttributeChanged:
        // An item gaining or losing listitem changes its parent cover's numbering.
        if (r.name == ListAttr::Item) {
            if (IsListCover(r.element->parentElement()))
                note(r.element->parentElement());
        } else if (r.name == ListAttr::Ordered || r.name == ListAttr::Type || r.name == ListAttr::Start
                   || r.name == ListAttr::Bullet || r.name == ListAttr::Separator || r.name == QLatin1String("id")
                   || r.name == ListAttr::Toc) {
            if (IsListCover(r.element))
                note(r.element);
        }
        break;
    default:
        break;
    }
}

void ListRenumbering::changesRecorded(engine::ChangeLog *log)
{
    // Drains the log; only the fact that a batch closed matters here.
    while (!log->takeNextChange().isEmpty()) {
    }
    if (m_renumbering)
        return;
    QList<engine::ElementHandle> dirty;
    // Swapping empties m_dirty even when the batch is then ignored.
    dirty.swap(m_dirty);
    // Batches played back by undo and redo already restore the markers they recorded.
    if (m_paused || dirty.isEmpty() || log->lastBatchOrigin() == engine::ChangeOrigin::Replay)
        return;
    engine::MarkupServices &ms = m_document->markupServices();
    m_renumbering = true;
    ms.beginUndoUnit(engine::ChangeOrigin::UserEdit);
    for (const engine::ElementHandle &h : dirty) {
        // A noted cover may since have been removed or have lost its cover id.
        if (Element *cover = h.get(); cover && IsListCover(cover)) {
            ListStructure::Renumber(cover);
            ++m_renumbered;
        }
    }
    ms.endUndoUnit();
    m_renumbering = false;
}

int ListRenumbering::takeRenumberedCount()
{
    const int n = m_renumbered;
    m_renumbered = 0;
    return n;
}

} // namespace mirevo
