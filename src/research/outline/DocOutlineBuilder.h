#pragma once
#include "docframe/state/DocOutline.h"
#include "engine/dom/MutationObserver.h"
#include "engine/dom/NodeHandle.h"

#include <QString>

#include <vector>

namespace mirevo {

namespace engine {
class Document;
class Element;
} // namespace engine

// Builds the document outline of the Plan and Research views from the
// compose document: one entry per heading, picture, list cover, table and
// paragraph in document order, with where each sits in the outline tree.
class DocOutlineBuilder {
public:
    struct Result {
        std::vector<docstructure> entries;
        // Per entry: the entry whose tree node holds it (-1: the root),
        // the text the tree shows and the entry's kind.
        std::vector<int> treeParent;
        std::vector<QString> nodeCaption;
    };

    // The outline kind of an element, -1 for none.
    static int KindOf(const engine::Element *e);
    // "Document Title", "Chapter", ... as the outline names a kind.
    static QString KindCaption(int kind);
    // What the tree shows for an element of that kind: a heading's text,
    // a paragraph's first 10 characters and "...", the kind's name else.
    static QString NodeCaption(const engine::Element *e, int kind);
    // The nearest element at or above e that has an outline entry.
    static engine::Element *OutlineElementAt(engine::Element *e);

    // Walks root's elements in document order.
    static Result Build(const engine::Element *root);
    // Hands entries to the frame's outline (its one writer).
    static void Publish(DocumentOutline &outline, std::vector<docstructure> entries);
};

// Tells from a document's changes whether its outline must be built again
// (a heading, picture, list, table or paragraph came, went or changed
// kind) or only some captions changed (text typed into a heading or
// paragraph). Costs a walk up the changed node's parents per change.
class OutlineChangeWatcher : public engine::MutationObserver {
public:
    OutlineChangeWatcher() = default;
    ~OutlineChangeWatcher() override;
    OutlineChangeWatcher(const OutlineChangeWatcher &) = delete;
    OutlineChangeWatcher &operator=(const OutlineChangeWatcher &) = delete;

    // Watches doc (null: none); a new document needs a whole build.
    void Watch(engine::Document *doc);
    engine::Document *Watched() const { return m_doc; }

    bool StructureChanged() const { return m_structure; }
    // Elements whose caption may have changed since the last Clear().
    const std::vector<engine::ElementHandle> &CaptionsChanged() const { return m_captions; }
    void Clear();
    void MarkStructureChanged() { m_structure = true; }

    void documentMutated(const engine::MutationRecord &record) override;
    void documentReloaded() override { m_structure = true; }
    void nodesReleased() override;
    void documentDestroyed() override;

private:
    void captionsAbove(engine::Element *e);
    static bool holdsOutlineElement(const engine::Node *n);

    engine::Document *m_doc = nullptr;
    bool m_structure = true;
    std::vector<engine::ElementHandle> m_captions;
    const engine::Element *m_lastCaption = nullptr;
};

} // namespace mirevo
