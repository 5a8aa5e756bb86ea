#pragma once

#include <QList>
#include <QString>

namespace mirevo::engine {

class Document;
class Node;
class Element;
class StyleSheet;
class StyleRule;

// One change of a document, reported after it happened.
struct MutationRecord {
    enum Type {
        // `node` was inserted into `parent` between `previousSibling` and
        // `nextSibling` (its whole subtree came with it).
        ChildInserted,
        // `node` (with its subtree) was taken out of `parent`, where it stood
        // between `previousSibling` and `nextSibling`.
        ChildRemoved,
        // Attribute `name` of `element` changed; `oldValue` is its former
        // value, `hadOldValue` false when it did not exist before. The new
        // value is on the element (absent when removed).
        AttributeChanged,
        // Data of the text or comment node `node` changed from `oldValue`.
        TextChanged,
        // A style sheet changed through its object model (rule added or
        // removed, a declaration set, the sheet's text replaced). `element`
        // is the sheet's STYLE element, `rule` the rule when one rule
        // changed, `oldValue` that rule's former declaration text, or the
        // sheet's former text when `rule` is null.
        StyleSheetChanged,
    };
    Type type;
    Element *parent = nullptr;
    Node *node = nullptr;
    Node *previousSibling = nullptr;
    Node *nextSibling = nullptr;
    Element *element = nullptr;
    QString name{};
    QString oldValue{};
    bool hadOldValue = false;
    StyleSheet *sheet = nullptr;
    StyleRule *rule = nullptr;
    // TextChanged: the edit as one splice of the old data (removedCount
    // units at spliceOffset replaced by insertedCount units).
    int spliceOffset = 0;
    int removedCount = 0;
    int insertedCount = 0;
    // AttributeChanged: the attribute's place in the element's list (where
    // it was, for a removal).
    int attributeIndex = -1;
    // AttributeChanged: only attr() in the element's ::before and ::after
    // reads the attribute; no computed style changed.
    bool generatedContentOnly = false;
    // StyleSheetChanged: the STYLE element's text as it was before.
    QString oldSheetSource{};
    // StyleSheetChanged: a rule appended at the end of the sheet, or the
    // last rule taken out (`rule` is null then).
    StyleRule *appendedRule = nullptr;
    StyleRule *removedRule = nullptr;
    // StyleSheetChanged: the index in the sheet of the rule whose
    // declarations changed, was appended or was taken out; -1 when the
    // change is no change of one rule (`oldSheetSource` then holds the
    // element's former text; for one rule it is empty).
    int ruleIndex = -1;
    // StyleSheetChanged: the change reached only the styles of `restyled`
    // (and of what they hold); false: any style may have changed.
    bool narrowRestyle = false;
    QList<Element *> restyled{};
    // ChildInserted/ChildRemoved of several siblings at once (Node::appendRun):
    // all of them, in order (`node` is the first; inserted, they stand
    // together in `parent` between `previousSibling` and `nextSibling`).
    // Empty when the record is about `node` alone.
    QList<Node *> run{};

    // Calls f with each node the record inserts or removes.
    template <typename F> void forEachNode(F &&f) const
    {
        if (run.isEmpty()) {
            if (node)
                f(node);
            return;
        }
        for (Node *n : run)
            f(n);
    }
};

// Receives every change of a document (Document::addObserver). Called
// synchronously on the thread that made the change; an observer must not
// change the document from inside the call.
class MutationObserver {
public:
    virtual ~MutationObserver() = default;
    virtual void documentMutated(const MutationRecord &record) = 0;
    // The whole content was replaced (Document::load); every earlier node is
    // detached and no ChildRemoved/ChildInserted records are sent for it.
    virtual void documentReloaded() {}
    // Brackets around one compound change (innerHTML write, node move,
    // text split ...); nested brackets may come, only the outermost counts.
    virtual void compoundChangeBegin() {}
    virtual void compoundChangeEnd() {}
    // `root`, out of the tree, passes with its subtree to another document
    // (Document::adoptNode): forget any pointer into it. Its removal from
    // the tree, when it was in it, was reported just before.
    virtual void nodesLeaving(Node *root) { (void)root; }
    // Told right after nodesLeaving: `to` is the document `root` goes to
    // (for an observer that follows nodes wherever they go).
    virtual void nodesLeavingFor(Node *root, Document *to)
    {
        (void)root;
        (void)to;
    }
    // Nodes outside the tree are about to be freed
    // (Document::releaseDetachedNodes): forget any pointer to them.
    virtual void nodesReleased() {}
    // The document is being destroyed: forget it (no need to stop observing).
    virtual void documentDestroyed() {}
};

} // namespace mirevo::engine
