/*
 * Caches one document's page-number fields, page-count fields and contents DIVs, and separately
 * the heading children of one layout body. It observes that document so that mutations clear the
 * caches only when they could change them. fields and contentsDivs go through refresh, which walks
 * the document again only when m_valid is false. headings keeps its own flag and owner. Switching
 * documents in follow moves the observer and clears both caches.
 */
#include "layoutpage/LayoutFieldIndex.h"

#include "engine/dom/Document.h"
#include "layoutpage/TableOfContents.h"

namespace mirevo {

namespace {

// An element the field cache could hold; an inserted subtree containing one makes the cache stale.
bool isIndexed(const engine::Element *e)
{
    return IsPageNumberField(e) || IsPageCountField(e) || IsContentsDiv(e);
}

// Whether e is one of the nodes of a run just taken out, or inside one.
bool inRun(const QList<engine::Node *> &run, const engine::Element *e)
{
    // Climbs to the topmost element. An element still in the document ends at the document element
    // and answers false; one that was taken out ends at the run node it left with.
    const engine::Node *n = e;
    while (const engine::Element *up = n->parentElement())
        n = up;
    return n != n->ownerDocument()->documentElement() && run.contains(n);
}

} // namespace

LayoutFieldIndex::~LayoutFieldIndex()
{
    // Unregisters so that the document no longer calls this object.
    if (m_document)
        m_document->removeObserver(this);
}

const PageFieldSet &LayoutFieldIndex::fields(engine::Document *document)
{
    refresh(document);
    return m_fields;
}

const QList<engine::Element *> &LayoutFieldIndex::contentsDivs(engine::Document *document)
{
    refresh(document);
    return m_divs;
}

const QList<engine::Element *> &LayoutFieldIndex::headings(engine::Element *layoutBody)
{
    // A null body drops the followed document.
    follow(layoutBody ? layoutBody->ownerDocument() : nullptr);
    if (!m_headingsValid || m_headingsOf != layoutBody) {
        m_headings = ContentsHeadings(layoutBody);
        m_headingsOf = layoutBody;
        // With no document followed, nothing can invalidate the list, so it stays invalid and is
        // walked again on every call.
        m_headingsValid = m_document != nullptr;
    }
    return m_headings;
}

void LayoutFieldIndex::follow(engine::Document *document)
{
    if (document == m_document)
        return;
    if (m_document)
        m_document->removeObserver(this);
    m_document = document;
    // The old document's nodes say nothing about the new one's, so both caches start stale.
    m_valid = m_headingsValid = false;
    if (m_document)
        m_document->addObserver(this);
}

void LayoutFieldIndex::refresh(engine::Document *document)
{
    follow(document);
    if (m_valid)
        return;
    m_fields = FindPageFields(document);
    m_divs = ContentsDivs(document);
    m_valid = true;
}

void LayoutFieldIndex::documentMutated(const engine::MutationRecord &r)
{
    // The headings are children of m_headingsOf: only a heading coming or
    // going there, or the body itself moving, changes them.
    if (m_headingsValid && r.node
        && (r.type == engine::MutationRecord::ChildInserted || r.type == engine::MutationRecord::ChildRemoved)) {
        r.forEachNode([&](const engine::Node *node) {
            const engine::Element *e = node->asElement();
            // The contains test catches the body itself, or an ancestor of it, being inserted or
            // removed.
            if ((r.parent == m_headingsOf && e && IsContentsHeading(e)) || node->contains(m_headingsOf))
                m_headingsValid = false;
        });
    }
    if (!m_valid)
        return;
    switch (r.type) {
    case engine::MutationRecord::ChildInserted:
        r.forEachNode([&](const engine::Node *node) {
            // Pre-order walk bounded by the inserted node, stopping at the first indexed element:
            // a pasted paragraph holding a page-count field invalidates the cache, plain text does
            // not.
            for (const engine::Node *n = node; n && m_valid; n = n->nextInPreOrder(node))
                if (const engine::Element *e = n->asElement(); e && isIndexed(e))
                    m_valid = false;
        });
        break;
    case engine::MutationRecord::ChildRemoved: {
        auto inRemoved = [&](const QList<engine::Element *> &list) {
            for (const engine::Element *e : list)
                if (r.run.isEmpty() ? r.node && r.node->contains(e) : inRun(r.run, e))
                    return true;
            return false;
        };
        if (inRemoved(m_fields.pages) || inRemoved(m_fields.counts) || inRemoved(m_divs))
            m_valid = false;
        break;
    }
    case engine::MutationRecord::AttributeChanged:
        // Names are compared case-insensitively; any other attribute change keeps both caches.
        if (r.name.compare(u"id", Qt::CaseInsensitive) == 0 || r.name.compare(u"name", Qt::CaseInsensitive) == 0
            || r.name.compare(u"toc", Qt::CaseInsensitive) == 0)
            m_valid = false;
        break;
    case engine::MutationRecord::TextChanged:
    case engine::MutationRecord::StyleSheetChanged:
        break;
    }
}

void LayoutFieldIndex::documentDestroyed()
{
    // The document is going, so it is forgotten without removeObserver, and the destructor then
    // skips unregistering.
    m_document = nullptr;
    m_valid = m_headingsValid = false;
}

} // namespace mirevo
