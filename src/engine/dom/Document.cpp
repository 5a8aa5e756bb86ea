/*
 * Owns every node of one HTML tree and keeps the indexes and caches built around it. Each node
 * lives in m_nodes, with m_slot as its index there; adopt registers new nodes, gives elements
 * 1-based unique numbers and lists STYLE and LINK elements, and takeSubtree moves all of this to
 * another document. The hooks childListChanged, classAttributeChanged and styleSheetChanged raise
 * m_treeVersion or m_styleGeneration, clear style stamps and tell the observers. The sheet list
 * and the class index are rebuilt lazily once their stamp lags m_treeVersion. Nodes leave memory
 * only in releaseDetachedNodes or with the document.
 */
#include "engine/dom/Document.h"

#include "engine/Verify.h"

#include "engine/css/StyleRule.h"

#include "engine/css/StyleResolver.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/HtmlParser.h"
#include "engine/dom/HtmlSerializer.h"
#include "engine/editing/MarkupServices.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <unordered_set>

namespace mirevo::engine {

Document::Document() { load(QString()); }

Document::~Document()
{
    // Observers hear documentDestroyed while every node is still alive; the list is then dropped,
    // so nothing later in teardown reaches them.
    for (MutationObserver *o : observersNow())
        o->documentDestroyed();
    m_observers.clear();
    m_editing.reset(); // it observes and points into the tree
    m_resolver.reset();
    // Handles may outlive the document: their shared anchors are cut to null first, so they see no
    // node rather than a freed one.
    for (auto &[node, anchor] : m_anchors)
        anchor->node = nullptr;
    m_anchors.clear();
    m_nodes.clear(); // flat: no recursion however deep the tree
}

// Cuts the anchor of a node that is going away, so handles made for it read null; a node without
// handles has no entry, and nothing happens.
void Document::nodeFreed(const Node *node)
{
    const auto it = m_anchors.find(node);
    if (it == m_anchors.end())
        return;
    it->second->node = nullptr;
    m_anchors.erase(it);
}

std::unique_ptr<Document> Document::fromHtml(const QString &html, const QUrl &url)
{
    // The address is set before load, so resolveUrl answers against it as soon as the tree exists.
    auto doc = std::make_unique<Document>();
    doc->setUrl(url);
    doc->load(html);
    return doc;
}

namespace {

// Whether an element's tag name upper-cases to STYLE or LINK.
bool namesStyleOrLink(const QString &localName)
{
    for (const QChar c : localName)
        if (c.unicode() >= 0x80) {
            // a letter beyond ASCII may upper-case to one in it
            const QString upper = localName.toUpper();
            return upper == u"STYLE" || upper == u"LINK";
        }
    // Only ASCII is left here, so a case-insensitive compare gives the same answer as upper-casing
    // without building a string; e.g. "Style" and "LINK" match, "styles" does not.
    return localName.compare(u"style", Qt::CaseInsensitive) == 0 || localName.compare(u"link", Qt::CaseInsensitive) == 0;
}

// Whether a comes before b in the tree's order (both in one tree, a != b).
bool precedes(const Node *a, const Node *b)
{
    // Both chains run from the node up to its root, so their last entries are the root and the
    // shared ancestors; up to 32 levels stay off the heap.
    QVarLengthArray<const Node *, 32> up, down;
    for (const Node *n = a; n; n = n->parentNode())
        up.append(n);
    for (const Node *n = b; n; n = n->parentNode())
        down.append(n);
    qsizetype i = up.size() - 1, j = down.size() - 1;
    // Strips the shared top of the two chains; afterwards up[i] and down[j] are the children of
    // the lowest common ancestor that lead to a and to b.
    while (i >= 0 && j >= 0 && up[i] == down[j])
        --i, --j;
    // With a == b both chains would empty here and the answer would be true, so callers pass
    // distinct nodes, as the sort in styleSheets does.
    if (i < 0)
        return true; // a holds b
    if (j < 0)
        return false; // b holds a
    // The two branches are siblings, and a comes first when b's branch is met after a's; e.g. with
    // a under the 2nd child and b under the 4th, stepping through the 3rd reaches the 4th.
    for (const Node *s = up[i]->nextSibling(); s; s = s->nextSibling())
        if (s == down[j])
            return true;
    return false;
}

} // namespace

template <typename T> T *Document::adopt(T *node)
{
    // m_slot is the node's index in m_nodes; releaseDetachedNodes and takeSubtree use it to find
    // and move the owning entry.
    node->m_slot = int(m_nodes.size());
    m_nodes.emplace_back(node);
    if constexpr (std::is_same_v<T, Element>) {
        // The unique number is the element's place in m_byUniqueNumber plus one; freed or moved
        // elements leave a null there, so a number never names a second element of this document.
        m_byUniqueNumber.push_back(node);
        node->m_uniqueNumber = int(m_byUniqueNumber.size());
        // Listed at creation, whether or not they ever enter the tree; styleSheets and
        // holdsStyleElement filter this list instead of walking the tree.
        if (namesStyleOrLink(node->localName()))
            m_styleAndLink.push_back(node);
    }
    return node;
}

Element *Document::createElement(const QString &tagName)
{
    QString name = tagName.trimmed();
    // The markup form takes the element from a parse of the string, so its attributes come along.
    if (name.startsWith(QLatin1Char('<'))) {
        // createElement("<p dir=rtl>") as old engines allowed: the tag with
        // its attributes, no content.
        const QString tag = name.mid(1).section(QRegularExpression(QStringLiteral("[\\s>/]")), 0, 0).toLower();
        // The string is parsed as BODY content and the first top-level element with that tag is
        // kept; the other parsed nodes stay allocated and detached.
        for (Node *n : parseFragment(name, QStringLiteral("body"))) {
            if (n->isElement() && static_cast<Element *>(n)->localName() == tag) {
                Element *e = static_cast<Element *>(n);
                // Any content the string carried is dropped, so only the tag and its attributes
                // remain.
                while (Node *c = e->firstChild())
                    c->unlink();
                return e;
            }
        }
        // No such element came out of the parse, so the extracted tag goes on through the plain
        // path below.
        name = tag;
    }
    name = name.toLower();
    // Only characters a tag name can hold; anything else would not write back.
    name.removeIf([](QChar c) { return !(c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':'); });
    // A name left empty or not starting with a letter becomes SPAN; e.g. "my tag!" becomes
    // "mytag", while "2x" becomes "span".
    if (name.isEmpty() || !name[0].isLetter())
        name = QStringLiteral("span");
    return adopt(new Element(this, name));
}

Text *Document::createTextNode(const QString &data) { return adopt(new Text(this, data)); }

Comment *Document::createComment(const QString &data) { return adopt(new Comment(this, data)); }

void Document::load(const QString &html)
{
    // The old tree is let go of but not freed: its nodes stay in m_nodes, detached, until
    // releaseDetachedNodes runs or the document ends.
    m_root = nullptr;
    HtmlParser::parseDocument(this, html);
    // Both counters rise, so caches stamped with the tree version are rebuilt and style users see
    // that the sheets may differ.
    ++m_treeVersion;
    ++m_styleGeneration;
    for (MutationObserver *o : observersNow())
        o->documentReloaded();
}

QString Document::toHtml() const
{
    QString out;
    // Reserves about 24 characters per allocated node, detached ones included; this is only a size
    // hint against regrowth.
    out.reserve(int(m_nodes.size()) * 24);
    if (!m_doctype.isEmpty())
        out += m_doctype;
    if (m_root)
        HtmlSerializer::appendNode(m_root, out);
    return out;
}

QString Document::resolveUrl(const QString &relative) const
{
    // An empty value stays empty instead of resolving to the base address itself.
    if (relative.isEmpty())
        return relative;
    const QUrl rel(relative);
    if (!m_url.isValid() || m_url.isEmpty())
        return rel.toString();
    return m_url.resolved(rel).toString();
}

Element *Document::head() const
{
    if (!m_root)
        return nullptr;
    // Only the root's own children are searched, so a HEAD nested deeper is not found.
    for (Element *c : m_root->children())
        if (c->hasTagName(QLatin1StringView("head")))
            return c;
    return nullptr;
}

Element *Document::body() const
{
    if (!m_root)
        return nullptr;
    // The first child in child order that is BODY or FRAMESET counts as the body.
    for (Element *c : m_root->children())
        if (c->hasTagName(QLatin1StringView("body")) || c->hasTagName(QLatin1StringView("frameset")))
            return c;
    return nullptr;
}

NodeList Document::parseFragment(const QString &html, const QString &contextTag)
{
    return HtmlParser::parseFragment(this, html, contextTag.toLower());
}

Element *Document::getElementById(QStringView id) const
{
    // Walks the whole tree in pre-order on each call, so the first element in document order with
    // that id wins; the value must match exactly, case included, while the attribute name is found
    // in any case.
    if (!m_root || id.isEmpty())
        return nullptr;
    for (Node *n = m_root; n; n = n->nextInPreOrder())
        if (n->isElement()) {
            const QString *v = static_cast<Element *>(n)->attributeValue(u"id");
            if (v && *v == id)
                return static_cast<Element *>(n);
        }
    return nullptr;
}

ElementList Document::getElementsByTagName(QStringView tag) const
{
    if (!m_root)
        return {};
    ElementList out;
    // Element::getElementsByTagName looks at descendants only, so the root is added here when it
    // matches; e.g. "HTML" finds the root, and "*" lists every element.
    const QString lower = tag.toString().toLower();
    if (lower == u"*" || m_root->localName() == lower)
        out.append(m_root);
    out += m_root->getElementsByTagName(lower);
    return out;
}

ElementList Document::getElementsByName(QStringView name) const
{
    ElementList out;
    if (!m_root || name.isEmpty())
        return out;
    // An element is listed once in document order, even when both its name and its id match.
    for (Node *n = m_root; n; n = n->nextInPreOrder())
        if (n->isElement()) {
            Element *e = static_cast<Element *>(n);
            const QString *nm = e->attributeValue(u"name");
            const QString *id = e->attributeValue(u"id");
            if ((nm && *nm == name) || (id && *id == name))
                out.append(e);
        }
    return out;
}

ElementList Document::all() const { return getElementsByTagName(u"*"); }

Element *Document::elementByUniqueNumber(int number) const
{
    // Numbers outside 1..count give null, and so do numbers of elements that were freed or moved
    // to another document.
    if (number < 1 || number > int(m_byUniqueNumber.size()))
        return nullptr;
    return m_byUniqueNumber[size_t(number - 1)];
}

QList<StyleSheet *> Document::styleSheets() const
{
    // The list is rebuilt only after the tree changed; m_sheetsVersion starts at the largest
    // value, so the first call builds it.
    if (m_sheetsVersion != m_treeVersion) {
        // the STYLE elements listed that are in the tree, in its order
        std::vector<Element *> inTree;
        // Starts from the STYLE and LINK list instead of a tree walk, and skips LINK elements and
        // STYLE elements whose topmost ancestor is not the root.
        for (Element *e : m_styleAndLink) {
            if (!m_root || !e->hasTagName(QLatin1StringView("style")))
                continue;
            const Node *top = e;
            while (top->parentNode())
                top = top->parentNode();
            if (top == m_root)
                inTree.push_back(e);
        }
        // Sorted into tree order with precedes; equal pointers compare false, as a strict ordering
        // needs.
        std::sort(inTree.begin(), inTree.end(), [](const Element *a, const Element *b) { return a != b && precedes(a, b); });
        m_sheets.clear();
        for (Element *e : inTree)
            m_sheets.append(e->sheet());
        // A checking build walks the tree to confirm the list holds exactly the sheets of the
        // STYLE elements met in pre-order.
        if (MIREVO_VERIFYING()) {
            qsizetype i = 0;
            bool same = true;
            for (Node *n = m_root; n; n = n->nextInPreOrder())
                if (n->isElement() && static_cast<Element *>(n)->hasTagName(QLatin1StringView("style")))
                    same = same && i < m_sheets.size() && m_sheets[i++] == static_cast<Element *>(n)->sheet();
            MIREVO_VERIFY(same && i == m_sheets.size(), "a document's style sheets are those of its STYLE elements "
                          "in tree order", QStringLiteral("%1 listed").arg(m_sheets.size()));
        }
        m_sheetsVersion = m_treeVersion;
    }
    return m_sheets;
}

void Document::addObserver(MutationObserver *observer)
{
    // Null and an observer already listed are ignored, so each observer hears a change once.
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void Document::removeObserver(MutationObserver *observer) { m_observers.removeAll(observer); }

StyleResolver &Document::styleResolver()
{
    // The resolver is made on first use; restyleAroundChild assumes it exists, which
    // childListChanged checks before calling it.
    if (!m_resolver)
        m_resolver = std::make_unique<StyleResolver>(this);
    return *m_resolver;
}

qsizetype Document::releaseDetachedNodes()
{
    // Refused inside a compound change, and without a root, where every node would count as
    // detached.
    if (m_compoundDepth > 0 || !m_root)
        return 0;
    std::unordered_set<const Node *> live;
    live.reserve(m_nodes.size());
    // A node is live when it is reachable from the root in pre-order; anything else, removed or
    // never inserted, is freed.
    for (const Node *n = m_root; n; n = n->nextInPreOrder())
        live.insert(n);
    // Equal counts mean no node is detached, so observers hear nothing and nothing moves.
    if (live.size() == m_nodes.size())
        return 0;
    // Observers hear nodesReleased before any node is destroyed.
    for (MutationObserver *o : observersNow())
        o->nodesReleased();
    const size_t before = m_nodes.size();
    // The STYLE/LINK list holds plain pointers, so the dying ones leave it first.
    std::erase_if(m_styleAndLink, [&](const Element *e) { return !live.count(e); });
    std::erase_if(m_nodes, [&](const std::unique_ptr<Node> &n) {
        if (live.count(n.get()))
            return false;
        // The freed element's number keeps its place as null, so the other numbers still index the
        // right entries.
        if (n->isElement())
            m_byUniqueNumber[size_t(static_cast<Element *>(n.get())->uniqueNumber() - 1)] = nullptr;
        return true;
    });
    // erase_if packed the survivors together, so each one's slot is set again to its new index.
    for (size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i]->m_slot = int(i);
    return qsizetype(before - m_nodes.size());
}

Node *Document::adoptNode(Node *node)
{
    // Null gives null; the root of its own document is never moved, and this covers this
    // document's root too.
    if (!node)
        return nullptr;
    Document *from = node->m_document;
    if (node == from->m_root)
        return nullptr;
    // Taking the node from its parent first makes the old document report a removal as it would
    // for any other.
    if (Element *parent = node->m_parent)
        parent->removeChild(node);
    // Within one document, adopting only detaches the node.
    if (from == this)
        return node;
    takeSubtree(node);
    return node;
}

void Document::takeSubtree(Node *node)
{
    Document *from = node->m_document;
    // The old document's observers hear both notices before anything moves, while the nodes still
    // belong there.
    for (MutationObserver *o : from->observersNow()) {
        o->nodesLeaving(node);
        o->nodesLeavingFor(node, this);
    }
    // Walks the subtree in pre-order; moving ownership leaves untouched the tree links this walk
    // follows.
    for (Node *n = node; n; n = n->nextInPreOrder(node)) {
        // The last of the old document's nodes takes the freed place.
        const size_t slot = size_t(n->m_slot);
        std::unique_ptr<Node> owned = std::move(from->m_nodes[slot]);
        if (slot + 1 != from->m_nodes.size()) {
            from->m_nodes[slot] = std::move(from->m_nodes.back());
            from->m_nodes[slot]->m_slot = int(slot);
        }
        from->m_nodes.pop_back();
        // Appended here, so its new slot is this document's old node count.
        n->m_slot = int(m_nodes.size());
        m_nodes.push_back(std::move(owned));
        n->m_document = this;
        // Handles follow the node: its anchor entry moves between the maps, keeping the same
        // shared anchor.
        if (n->m_anchored) {
            if (auto it = from->m_anchors.find(n); it != from->m_anchors.end()) {
                m_anchors.emplace(n, std::move(it->second));
                from->m_anchors.erase(it);
            }
        }
        if (n->isElement()) {
            auto *e = static_cast<Element *>(n);
            // The old document keeps a null at the old number, and the element takes the next
            // number here.
            from->m_byUniqueNumber[size_t(e->m_uniqueNumber - 1)] = nullptr;
            m_byUniqueNumber.push_back(e);
            e->m_uniqueNumber = int(m_byUniqueNumber.size());
            e->m_styleStamp = 0; // styled by the other document's sheets
        }
    }
    // the subtree's ones are this document's now
    if (from != this)
        std::erase_if(from->m_styleAndLink, [&](Element *e) {
            // Every node of the subtree now names this document, which is how its STYLE and LINK
            // elements are picked out of the old list and added to this one.
            if (e->m_document != this)
                return false;
            m_styleAndLink.push_back(e);
            return true;
        });
}

MarkupServices &Document::markupServices()
{
    if (!m_editing)
        m_editing = std::make_unique<MarkupServices>(this);
    return *m_editing;
}

Document::CompoundChange::CompoundChange(Document *document) : m_document(document)
{
    // Only the outermost of nested compound changes tells the observers: with two nested, begin
    // goes out once as depth goes from 0 to 1, and end once as it returns to 0.
    if (m_document->m_compoundDepth++ == 0)
        for (MutationObserver *o : m_document->observersNow())
            o->compoundChangeBegin();
}

Document::CompoundChange::~CompoundChange()
{
    if (--m_document->m_compoundDepth == 0)
        for (MutationObserver *o : m_document->observersNow())
            o->compoundChangeEnd();
}

void Document::notify(const MutationRecord &record)
{
    // With no observers nothing is copied or called.
    if (m_observers.isEmpty())
        return;
    for (MutationObserver *o : observersNow())
        o->documentMutated(record);
}

void Document::styleSheetChanged(MutationRecord &record, bool selectorChanged)
{
    // The style generation rises unless a non-selector change could be restyled narrowly through
    // its class rule; a selector change always takes the wide path.
    if (selectorChanged || !restyleClassRule(record))
        ++m_styleGeneration;
    // Observers are told after restyling, with restyled and narrowRestyle filled in when the
    // narrow path was taken.
    notify(record);
}

bool Document::restyleClassRule(MutationRecord &record)
{
    // The rule whose declarations changed comes first, then an appended rule, then a removed one.
    const StyleRule *rule = record.rule ? record.rule : record.appendedRule ? record.appendedRule : record.removedRule;
    if (!rule || !m_root)
        return false;
    const Selector &selector = rule->selector();
    // One compound keyed by a class: the rule reaches the elements of that
    // class and nothing else.
    if (!selector.isValid() || selector.compounds().size() != 1 || selector.keyKind() != Selector::KeyKind::Class)
        return false;
    // The resolver must take the appended or removed rule in place; when it cannot, false sends
    // the caller to raising the style generation.
    if (record.appendedRule && !styleResolver().ruleAppended(record.appendedRule))
        return false;
    if (record.removedRule && !styleResolver().ruleRemoved(record.removedRule))
        return false;
    // The resolver's shared styles are dropped before the class's elements are marked.
    styleResolver().forgetSharedStyles();
    for (Element *e : elementsWithClass(selector.key())) {
        // Each element of the class is unstyled together with its subtree and listed in the record
        // for the observers.
        e->invalidateStyle();
        record.restyled.append(e);
    }
    // narrowRestyle tells observers that only the listed elements need their styles again.
    record.narrowRestyle = true;
    return true;
}

const std::vector<Element *> &Document::elementsWithClass(const QString &lowerClass)
{
    // Rebuilt from scratch when never built, dropped by a class change that could not be followed,
    // or older than the tree.
    if (!m_classIndexValid || m_classIndexVersion != m_treeVersion) {
        m_classIndex.clear();
        // elements mostly repeat a few class values: each is split once
        QHash<QString, QStringList> split;
        for (Node *n = m_root; n; n = n->nextInPreOrder()) {
            if (!n->isElement())
                continue;
            auto *e = static_cast<Element *>(n);
            // An element whose list is cached keeps it; any other reuses the split of an equal
            // attribute value met earlier, or splits its own value and records it.
            if (!e->m_classesValid) {
                const QString *value = e->attributeValue(u"class");
                if (value && !value->isEmpty()) {
                    if (const auto known = split.constFind(*value); known != split.cend()) {
                        e->m_lowerClasses = *known;
                        e->m_classesValid = true;
                    } else {
                        // lowerClasses splits and caches on the element itself; the result is
                        // stored for later elements with the same value.
                        split.insert(*value, e->lowerClasses());
                    }
                }
            }
            // The pre-order walk leaves each class's list in document order; an element without
            // classes adds nothing.
            for (const QString &c : e->lowerClasses())
                m_classIndex[c].push_back(e);
        }
        m_classIndexVersion = m_treeVersion;
        m_classIndexValid = true;
    }
    // An unknown class gets a shared empty list; a returned reference lasts until the index is
    // next rebuilt or changed.
    static const std::vector<Element *> none;
    const auto it = m_classIndex.constFind(lowerClass);
    return it == m_classIndex.cend() ? none : *it;
}

void Document::classAttributeChanged(Element *element, const QStringList *oldClasses)
{
    // Only a current index is kept up to date; a stale one is rebuilt on next use anyway, and a
    // detached element is not in it.
    if (!m_classIndexValid || m_classIndexVersion != m_treeVersion || !element->isConnected())
        return;
    if (!oldClasses) {
        // Without the old classes the element's entries cannot be found, so the index is marked
        // for a rebuild.
        m_classIndexValid = false;
        return;
    }
    // The attribute change cleared the element's cache, so this splits the new value.
    const QStringList &now = element->lowerClasses();
    // For each class dropped, the element leaves that class's list, and a list left empty leaves
    // the index.
    for (const QString &c : *oldClasses) {
        if (now.contains(c))
            continue;
        const auto it = m_classIndex.find(c);
        if (it == m_classIndex.end())
            continue;
        std::erase(*it, element);
        if (it->empty())
            m_classIndex.erase(it);
    }
    for (const QString &c : now) {
        if (oldClasses->contains(c))
            continue;
        std::vector<Element *> &v = m_classIndex[c];
        // For each class gained, the element is appended when it follows the list's last element,
        // and otherwise placed by binary search; e.g. [A, C] gains B between them, keeping
        // document order.
        if (v.empty() || precedes(v.back(), element))
            v.push_back(element);
        else
            v.insert(std::lower_bound(v.begin(), v.end(), element, precedes), element);
    }
}

// Rules looking at siblings or child counts restyle the siblings in their
// reach around the child's place, or the whole parent when it becomes empty
// or stops being so (:empty).
void Document::restyleAroundChild(Element *parent, Node *child, Node *previous, Node *next)
{
    // Needs the resolver; the caller checks that it exists and holds structural rules.
    const SiblingReach &reach = m_resolver->siblingReach();
    const Node *first = parent->firstChild();
    // With rules on the parent's child count, a parent left without children by a removal, or
    // holding this child alone after an insertion, is restyled whole.
    if (reach.parent && (!first || (first == child && !child->nextSibling()))) {
        parent->invalidateStyle();
        return;
    }
    // After an insertion the neighbours are read from the child's place; after a removal the
    // caller's previous and next stand.
    if (child->parentNode() == parent) {
        previous = child->previousSibling();
        next = child->nextSibling();
    }
    // Marks up to count element siblings starting at from, not counting text or comments; a
    // negative count never reaches zero and so reaches every sibling in that direction.
    auto restyle = [](Node *from, int count, bool forward) {
        for (Node *s = from; s && count != 0; s = forward ? s->nextSibling() : s->previousSibling()) {
            if (!s->isElement())
                continue;
            static_cast<Element *>(s)->invalidateStyle();
            --count;
        }
    };
    // E.g. reach.before 1 and reach.after 2 restyle the nearest element before the place and the
    // two after it, each with its subtree.
    restyle(previous, reach.before, false);
    restyle(next, reach.after, true);
}

bool Document::holdsStyleElement(const Node *subtree) const
{
    // Looks through the known STYLE and LINK elements instead of walking the subtree.
    bool holds = false;
    for (const Element *e : m_styleAndLink)
        if (subtree->contains(e) && e->hasTagName(QLatin1StringView("style"))) {
            holds = true;
            break;
        }
    // A checking build walks the subtree to confirm the list gave the same answer and that the
    // subtree belongs to this document.
    if (MIREVO_VERIFYING()) {
        bool found = false;
        for (const Node *n = subtree; n && !found; n = n->nextInPreOrder(subtree))
            found = n->isElement() && static_cast<const Element *>(n)->hasTagName(QLatin1StringView("style"));
        MIREVO_VERIFY(subtree->ownerDocument() == this && holds == found,
                      "the STYLE elements a document knows of are those its subtrees hold",
                      QStringLiteral("listed %1, walked %2").arg(holds).arg(found));
    }
    return holds;
}

void Document::childListChanged(Element *parent, Node *child, Node *previous, Node *next, bool unstyled)
{
    // Every insertion or removal raises the version, which makes the sheet list and the class
    // index stale.
    ++m_treeVersion;
    // Neighbours are restyled only for element children, and only when sibling or child-count
    // rules exist.
    if (parent && child && child->isElement() && m_resolver && m_resolver->hasStructuralRules())
        restyleAroundChild(parent, child, previous, next);
    if (child && child->isElement()) {
        Element *e = static_cast<Element *>(child);
        // The child and its subtree lose their styles unless the caller vouches that they have
        // none; a checking build confirms that claim.
        if (!unstyled) {
            e->invalidateStyle();
        } else if (MIREVO_VERIFYING()) {
            for (const Node *n = e; n; n = n->nextInPreOrder(e))
                MIREVO_VERIFY(!n->isElement() || !static_cast<const Element *>(n)->m_styleStamp,
                              "a subtree taken in unstyled has no element styled", QString());
        }
        // An element subtree carrying a STYLE changes the sheet list, so the generation rises.
        if (holdsStyleElement(e))
            ++m_styleGeneration; // the list of sheets changed
    }
    // The change happened inside a STYLE whose sheet already exists, so the sheet's text is read
    // again from the element's content.
    if (parent && parent->hasTagName(QLatin1StringView("style")) && parent->m_sheet) {
        StyleSheet *sheet = parent->m_sheet.get();
        // Whatever text child held the sheet's text before, the new text is
        // the element's text content now.
        for (Node *c = parent->firstChild(); c; c = c->nextSibling())
            if (c->isText()) {
                (void)static_cast<Text *>(c)->data(); // brings in changes made through the sheet
                // Each text child is cut from the sheet before reparsing, after handing over any
                // pending changes.
                static_cast<Text *>(c)->m_sheetSource = nullptr;
            }
        // A removed text child is no longer among the children, so it is cut here.
        if (child && child->isText())
            static_cast<Text *>(child)->m_sheetSource = nullptr;
        // The sheet is marked clean before it takes the new text.
        sheet->m_textDirty = false;
        sheet->sourceTextChanged(parent->textContent());
        // A single text child is tied to the sheet again; with several text children, none is.
        if (Node *t = parent->firstChild(); t && t->isText() && !t->nextSibling())
            static_cast<Text *>(t)->m_sheetSource = sheet;
        ++m_styleGeneration;
    }
}

} // namespace mirevo::engine
