/*
 * Turns primitive DOM edits into self-contained byte records and plays them back in either
 * direction. A record is a four-byte header (magic, version, kind, origin) followed by fields
 * written as base-128 varints, little-endian UTF-16 strings and paths. A path lists the child
 * indexes that lead down from the root element. apply parses a record, confirms the document still
 * holds the state the record expects (Stale if not, Malformed for damaged bytes), then makes the
 * change through the ordinary DOM and style-sheet calls. NodeCodec writes a subtree in pre-order
 * with child counts and builds it back. PathCache speeds up paths of neighbouring siblings.
 */
#include "engine/editing/ChangeRecord.h"

#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"

#include <QtEndian>

#include <vector>

namespace mirevo::engine {

namespace {

// apply rejects a record whose first two bytes differ from these.
constexpr char Magic = 'C';
constexpr char Version = 1;

// Seven bits per byte, lowest first, with the high bit set while more bytes follow: 300 becomes
// 0xAC 0x02.
void putVarint(QByteArray &out, quint32 v)
{
    while (v >= 0x80) {
        out.append(char((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// The length in UTF-16 code units, then two bytes per unit, low byte first: "hi" is the varint 2
// followed by four bytes.
void putString(QByteArray &out, const QString &s)
{
    putVarint(out, quint32(s.size()));
    const qsizetype at = out.size();
    out.resize(at + 2 * s.size());
    qToLittleEndian<quint16>(s.utf16(), s.size(), out.data() + at);
}

// The element count, then each index.
void putPath(QByteArray &out, const ChangeRecord::Path &path)
{
    putVarint(out, quint32(path.size()));
    for (int i : path)
        putVarint(out, quint32(i));
}

// Four bytes that apply and originOf read at fixed offsets 0 to 3; the body starts at offset 4.
QByteArray header(ChangeRecord::Kind kind, ChangeOrigin origin)
{
    QByteArray out;
    out.reserve(48);
    out.append(Magic);
    out.append(Version);
    out.append(char(kind));
    out.append(char(origin));
    return out;
}

// Reading never runs past the end: a short or bad record sets `bad`.
struct Reader {
    const char *p;
    const char *end;
    bool bad = false;

    // At most five bytes (shifts 0 to 28); running out of bytes, or a fifth byte that still has
    // its high bit set, marks the record bad and yields 0.
    quint32 varint()
    {
        quint32 v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (p >= end) {
                bad = true;
                return 0;
            }
            const quint8 b = quint8(*p++);
            v |= quint32(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        bad = true;
        return 0;
    }
    int count()
    {
        const quint32 v = varint();
        if (v > quint32(end - p) * 8 + 64) { // no count can be larger than the bytes left allow
            bad = true;
            return 0;
        }
        return int(v);
    }
    int index()
    {
        // Values that do not fit a non-negative int mark the record bad.
        const quint32 v = varint();
        if (v > 0x7fffffff) {
            bad = true;
            return 0;
        }
        return int(v);
    }
    quint8 byte()
    {
        if (p >= end) {
            bad = true;
            return 0;
        }
        return quint8(*p++);
    }
    QString string()
    {
        const quint32 n = varint();
        // bad is checked first because a failed varint yields 0. A length above half the bytes
        // left cannot be read and marks the record bad.
        if (bad || n > quint32(end - p) / 2) {
            bad = true;
            return {};
        }
        QString s(qsizetype(n), Qt::Uninitialized);
        for (quint32 i = 0; i < n; ++i)
            s[qsizetype(i)] = QChar(char16_t(quint8(p[2 * i]) | (quint8(p[2 * i + 1]) << 8)));
        p += 2 * n;
        return s;
    }
    ChangeRecord::Path path()
    {
        ChangeRecord::Path out;
        const int n = count();
        // Stops adding indexes once the record has gone bad.
        for (int i = 0; i < n && !bad; ++i)
            out.append(index());
        return out;
    }
};

} // namespace

// ---- nodes ---------------------------------------------------------------

void ChangeRecord::encodeNode(const Node *node, QByteArray &out)
{
    // Pre-order without recursion: each element writes its child count.
    for (const Node *n = node; n; n = n->nextInPreOrder(node)) {
        // Each node starts with its type byte. An element then writes its local name, its
        // attribute pairs and its child count, so decode can tell where the element's children
        // end. nextInPreOrder(node) keeps the walk inside the subtree.
        out.append(char(n->nodeType()));
        if (n->isText()) {
            putString(out, static_cast<const Text *>(n)->data());
        } else if (n->isComment()) {
            putString(out, static_cast<const Comment *>(n)->data());
        } else {
            const Element *e = static_cast<const Element *>(n);
            putString(out, e->localName());
            putVarint(out, quint32(e->attributes().size()));
            for (const engine::Attribute &a : e->attributes()) {
                putString(out, a.name);
                putString(out, a.value);
            }
            putVarint(out, quint32(e->childNodeCount()));
        }
    }
}

Node *NodeCodec::decode(Document *document, const char *&p, const char *end)
{
    // The Reader works on a copy of p; p advances only after a whole subtree is read, and stays
    // put on failure.
    Reader r{p, end};
    Node *root = nullptr;
    // Open elements and the children each still expects.
    std::vector<std::pair<Element *, int>> open;
    // The loop runs at least once, so a lone text or comment root is one pass: open stays empty.
    do {
        const quint8 type = r.byte();
        Node *n = nullptr;
        int children = 0;
        if (type == quint8(NodeType::Text)) {
            n = document->createTextNode(r.string());
        } else if (type == quint8(NodeType::Comment)) {
            n = document->createComment(r.string());
        } else if (type == quint8(NodeType::Element)) {
            const QString tag = r.string();
            // A bad or empty tag name fails the whole decode.
            if (r.bad || tag.isEmpty())
                return nullptr;
            Element *e = document->adopt(new Element(document, tag));
            const int attributes = r.count();
            for (int i = 0; i < attributes && !r.bad; ++i) {
                QString name = r.string();
                QString value = r.string();
                // Attributes go straight into m_attributes, without attributeChanged, while the
                // element is still detached.
                e->m_attributes.push_back({std::move(name), std::move(value)});
            }
            children = r.count();
            n = e;
        }
        if (r.bad || !n)
            return nullptr;
        if (!root)
            root = n;
        else
            open.back().first->linkBefore(n, nullptr);
        if (!open.empty())
            --open.back().second;
        if (children > 0)
            open.emplace_back(n->asElement(), children);
        // Closes each element whose children have all been read. For an element with children "a"
        // and "b": push (e,2), then "a" brings it to 1, and "b" brings it to 0, which pops it and
        // ends the loop.
        while (!open.empty() && open.back().second == 0)
            open.pop_back();
    } while (!open.empty());
    p = r.p;
    return root;
}

void NodeCodec::insertAttribute(Element *element, int index, const QString &name, const QString &value)
{
    // The index is clamped to the list. attributeChanged gets no old value because the attribute
    // is new.
    index = qBound(0, index, int(element->m_attributes.size()));
    element->m_attributes.insert(element->m_attributes.begin() + index, {name, value});
    element->attributeChanged(name, nullptr, index);
}

void NodeCodec::setAttributeValue(Element *element, int index, const QString &value)
{
    // index is not checked here: apply has already matched the attribute at that index.
    Attribute &a = element->m_attributes[size_t(index)];
    const QString old = a.value;
    a.value = value;
    element->attributeChanged(a.name, &old, index);
}

void NodeCodec::removeAttribute(Element *element, int index)
{
    // A copy is taken before erasing, so the name and old value still exist for the notification.
    const Attribute old = element->m_attributes[size_t(index)];
    element->m_attributes.erase(element->m_attributes.begin() + index);
    element->attributeChanged(old.name, &old.value, index);
}

// ---- paths ---------------------------------------------------------------

namespace {

// How many siblings after (positive) or before (negative) `from` node
// stands, when it is one of the next few; 0 when it is none of them.
int siblingDistance(const Node *from, const Node *node)
{
    // Steps forward and backward together, up to 16 siblings each way, and stops early once both
    // ends are passed.
    constexpr int reach = 16;
    const Node *a = from, *b = from;
    for (int k = 1; k <= reach; ++k) {
        a = a ? a->nextSibling() : nullptr;
        b = b ? b->previousSibling() : nullptr;
        if (a == node)
            return k;
        if (b == node)
            return -k;
        if (!a && !b)
            break;
    }
    return 0;
}

} // namespace

// Builds the child-index path from the root element down to node; the root element has the empty
// path. With cache path [1,4] and node two siblings later under the same parent, the result is
// [1,6] and no walk is needed. Otherwise it walks up with indexInParent and reverses the list.
bool ChangeRecord::pathOf(const Node *node, Path &path, PathCache *cache)
{
    if (cache && cache->node == node && node) {
        path = cache->path;
        return true;
    }
    // a sibling near the last node (the items of a long list one by one)
    if (cache && cache->node && node && !cache->path.isEmpty() && node->parentNode()
        && node->parentNode() == cache->node->parentNode()) {
        if (const int d = siblingDistance(cache->node, node)) {
            path = cache->path;
            path.back() += d;
            cache->node = node;
            cache->path = path;
            return true;
        }
    }
    path.clear();
    const Node *n = node;
    for (; n->parentElement(); n = n->parentElement())
        path.append(n->indexInParent());
    // The topmost ancestor is not the document's root element, so the node is outside the tree:
    // false, and the cache is left as it was.
    if (n != node->ownerDocument()->documentElement())
        return false;
    std::reverse(path.begin(), path.end());
    if (cache) {
        cache->node = node;
        cache->path = path;
    }
    return true;
}

// Follows a path from the root element. With cache [0,3] and path [0,5] under the same parent
// path, it takes two nextSibling steps from the cached node. Otherwise it walks down from the
// root, and any index past the last child gives nullptr.
Node *ChangeRecord::nodeAt(const Document *document, const Path &path, PathCache *cache)
{
    if (cache && cache->node && cache->path == path)
        return const_cast<Node *>(cache->node);
    // a sibling near the last node
    if (cache && cache->node && !path.isEmpty() && cache->path.size() == path.size()
        && std::equal(path.begin(), path.end() - 1, cache->path.begin()) && qAbs(path.back() - cache->path.back()) <= 16) {
        const Node *n = cache->node;
        for (int d = path.back() - cache->path.back(); n && d != 0; d += d > 0 ? -1 : 1)
            n = d > 0 ? n->nextSibling() : n->previousSibling();
        if (n) {
            cache->node = n;
            cache->path = path;
            return const_cast<Node *>(n);
        }
    }
    Node *n = document->documentElement();
    for (int i : path) {
        if (!n)
            return nullptr;
        Node *c = n->firstChild();
        // An index past the end leaves c null, and the next step returns nullptr.
        for (int k = 0; c && k < i; ++k)
            c = c->nextSibling();
        n = c;
    }
    if (cache && n) {
        cache->node = n;
        cache->path = path;
    }
    return n;
}

// ---- writing -------------------------------------------------------------

QByteArray ChangeRecord::textSplice(ChangeOrigin origin, const Path &path, int lengthBefore, int offset,
                                    const QString &removed, const QString &inserted)
{
    // The length before the splice lets apply check that the text is still the length the record
    // expects.
    QByteArray out = header(TextSplice, origin);
    putPath(out, path);
    putVarint(out, quint32(lengthBefore));
    putVarint(out, quint32(offset));
    putString(out, removed);
    putString(out, inserted);
    return out;
}

// Used for NodeInsert and NodeRemove. The encoded subtree lets an insert be rebuilt, and lets a
// removal be checked byte for byte.
QByteArray ChangeRecord::nodeChange(Kind kind, ChangeOrigin origin, const Path &parent, int countBefore, int index,
                                    const Node *node)
{
    QByteArray out = header(kind, origin);
    putPath(out, parent);
    putVarint(out, quint32(countBefore));
    putVarint(out, quint32(index));
    encodeNode(node, out);
    return out;
}

// Separate presence bytes let apply tell an absent attribute from one with an empty value.
QByteArray ChangeRecord::attribute(ChangeOrigin origin, const Path &element, int index, const QString &name,
                                   bool hadBefore, const QString &before, bool hasAfter, const QString &after)
{
    QByteArray out = header(Attribute, origin);
    putPath(out, element);
    putVarint(out, quint32(index));
    putString(out, name);
    out.append(char(hadBefore));
    putString(out, before);
    out.append(char(hasAfter));
    putString(out, after);
    return out;
}

// Only the moved node's type and tag are written, not its subtree; apply checks those two alone.
QByteArray ChangeRecord::nodeMove(ChangeOrigin origin, const Path &from, int fromIndex, const Path &to, int toIndex,
                                  const Node *node)
{
    QByteArray out = header(NodeMove, origin);
    putPath(out, from);
    putVarint(out, quint32(fromIndex));
    putPath(out, to);
    putVarint(out, quint32(toIndex));
    out.append(char(node->nodeType()));
    putString(out, node->isElement() ? static_cast<const Element *>(node)->localName() : QString());
    return out;
}

QByteArray ChangeRecord::styleText(ChangeOrigin origin, const Path &element, const QString &before,
                                   const QString &after)
{
    QByteArray out = header(StyleText, origin);
    putPath(out, element);
    putString(out, before);
    putString(out, after);
    return out;
}

QByteArray ChangeRecord::ruleText(ChangeOrigin origin, const Path &element, int index, const QString &selector,
                                  const QString &before, const QString &after)
{
    QByteArray out = header(RuleText, origin);
    putPath(out, element);
    putVarint(out, quint32(index));
    putString(out, selector);
    putString(out, before);
    putString(out, after);
    return out;
}

// added tells whether the forward direction adds the rule or removes it.
QByteArray ChangeRecord::ruleAdd(ChangeOrigin origin, const Path &element, bool added, int index,
                                 const QString &selector, const QString &declarations)
{
    QByteArray out = header(RuleAdd, origin);
    putPath(out, element);
    out.append(char(added ? 1 : 0));
    putVarint(out, quint32(index));
    putString(out, selector);
    putString(out, declarations);
    return out;
}

// A null node, or one outside the tree, writes an empty path; a negative offset is written as 0.
static void putPlace(QByteArray &out, const Node *node, int offset)
{
    ChangeRecord::Path path;
    if (!node || !ChangeRecord::pathOf(node, path))
        path.clear();
    putPath(out, path);
    putVarint(out, quint32(qMax(0, offset)));
}

// The appliesForward byte sits at offset 4, where apply flips it to build the inverse record.
QByteArray ChangeRecord::selection(ChangeOrigin origin, bool appliesForward, const Node *anchor, int anchorOffset,
                                   const Node *focus, int focusOffset)
{
    QByteArray out = header(Selection, origin);
    out.append(char(appliesForward));
    putPlace(out, anchor, anchorOffset);
    putPlace(out, focus, focusOffset);
    return out;
}

// True for the two kinds whose apply fills in `inverse` itself. The version byte is not checked
// here.
bool ChangeRecord::filesItsOwnRecord(QByteArrayView record)
{
    return record.size() > 2 && record[0] == Magic
        && (quint8(record[2]) == StyleText || quint8(record[2]) == Selection);
}

ChangeOrigin ChangeRecord::originOf(QByteArrayView record)
{
    // Records that are too short or that lack the magic byte count as ProgramWrite.
    if (record.size() < 4 || record[0] != Magic)
        return ChangeOrigin::ProgramWrite;
    return ChangeOrigin(quint8(record[3]));
}

// ---- replay --------------------------------------------------------------

static ChangeRecord::Result fail(QString *error, ChangeRecord::Result r, const QString &why)
{
    // error is optional; the result is returned either way.
    if (error)
        *error = why;
    return r;
}

static Node *childAt(Node *parent, int index)
{
    // Gives nullptr when index equals or passes the child count, which makes insertBefore append.
    Node *c = parent->firstChild();
    for (int k = 0; c && k < index; ++k)
        c = c->nextSibling();
    return c;
}

// forward = false plays the record backward. Every kind except NodeInsert and NodeRemove also
// requires its fields to end exactly at the end of the record.
ChangeRecord::Result ChangeRecord::apply(Document *document, QByteArrayView record, bool forward, QString *error,
                                         SelectionToRestore &selection, QByteArray &inverse, PathCache *cache)
{
    using R = Result;
    if (record.size() < 4 || record[0] != Magic || record[1] != Version)
        return fail(error, R::Malformed, QStringLiteral("not a change record"));
    const Kind kind = Kind(quint8(record[2]));
    Reader r{record.data() + 4, record.data() + record.size()};
    const auto stale = [error](const QString &why) { return fail(error, R::Stale, why); };
    const auto malformed = [error]() { return fail(error, R::Malformed, QStringLiteral("damaged change record")); };

    switch (kind) {
    case TextSplice: {
        const Path path = r.path();
        int length = r.index();
        const int offset = r.index();
        QString removed = r.string();
        QString inserted = r.string();
        if (r.bad || r.p != r.end)
            return malformed();
        // Backward, the expected length is the length after the forward change: removing "b" and
        // inserting "xyz" from length 5 means 7 is expected, and then "xyz" is removed and "b"
        // inserted.
        if (!forward) {
            length += int(inserted.size() - removed.size());
            std::swap(removed, inserted);
        }
        Node *n = nodeAt(document, path, cache);
        if (!n || (!n->isText() && !n->isComment()))
            return stale(QStringLiteral("the text of the change is gone"));
        const QString &data = n->isText() ? n->asText()->data() : static_cast<Comment *>(n)->data();
        // Applies only when the length matches, the range fits, and the characters at offset are
        // exactly the ones to remove.
        if (data.size() != length || offset + removed.size() > data.size()
            || QStringView(data).mid(offset, removed.size()) != removed)
            return stale(QStringLiteral("the text of the change has changed"));
        // A Text node goes through replaceData so its record carries this exact splice; a Comment
        // is given the whole new string.
        if (n->isText())
            n->asText()->replaceData(offset, int(removed.size()), inserted);
        else
            static_cast<Comment *>(n)->setData(QString(data).replace(offset, removed.size(), inserted));
        return R::Applied;
    }
    case NodeInsert:
    case NodeRemove: {
        const Path path = r.path();
        const int countBefore = r.index();
        const int index = r.index();
        if (r.bad)
            return malformed();
        // Everything after the index fields is the encoded node.
        const char *nodeStart = r.p;
        const QByteArrayView nodeBytes(nodeStart, r.end - nodeStart);
        Node *parentNode = nodeAt(document, path, cache);
        if (!parentNode || !parentNode->isElement())
            return stale(QStringLiteral("the place of the change is gone"));
        Element *parent = parentNode->asElement();
        // insert is true for a forward insert and for a removal played backward.
        const bool insert = (kind == NodeInsert) == forward;
        // The child count the change starts from, whichever way it goes.
        const int expected = forward ? countBefore : countBefore + (kind == NodeInsert ? 1 : -1);
        if (parent->childNodeCount() != expected)
            return stale(QStringLiteral("the place of the change has changed"));
        if (insert) {
            // A void element takes no children.
            if (index > parent->childNodeCount() || parent->isVoidElement())
                return stale(QStringLiteral("the place of the change has changed"));
            const char *p = nodeStart;
            Node *node = NodeCodec::decode(document, p, r.end);
            // The subtree must use up every remaining byte of the record.
            if (!node || p != r.end)
                return malformed();
            parent->insertBefore(node, childAt(parent, index));
            return R::Applied;
        }
        Node *child = childAt(parent, index);
        if (!child)
            return stale(QStringLiteral("the content of the change is gone"));
        // The child is removed only if its current encoding equals the recorded bytes, so the
        // whole subtree must match.
        QByteArray now;
        encodeNode(child, now);
        if (QByteArrayView(now) != nodeBytes)
            return stale(QStringLiteral("the content of the change has changed"));
        parent->removeChild(child);
        return R::Applied;
    }
    case NodeMove: {
        Path from = r.path();
        int fromIndex = r.index();
        Path to = r.path();
        int toIndex = r.index();
        const quint8 type = r.byte();
        const QString tag = r.string();
        if (r.bad || r.p != r.end)
            return malformed();
        if (!forward) {
            std::swap(from, to);
            std::swap(fromIndex, toIndex);
        }
        Node *source = nodeAt(document, from, cache);
        Node *child = source ? childAt(source, fromIndex) : nullptr;
        if (!child || quint8(child->nodeType()) != type
            || (child->isElement() && child->asElement()->localName() != tag))
            return stale(QStringLiteral("the moved content has changed"));
        // The removal and the insertion, or the put-back, form one compound change.
        Document::CompoundChange compound(document);
        source->removeChild(child);
        // The target path is resolved after the child is out, so it is read against the tree
        // without the child. A target inside the moved node is refused.
        Node *target = nodeAt(document, to, cache);
        if (!target || !target->isElement() || toIndex > target->childNodeCount() || child->contains(target)) {
            source->insertBefore(child, childAt(source, fromIndex)); // put back: nothing changed
            return stale(QStringLiteral("the place the content moved to has changed"));
        }
        target->insertBefore(child, childAt(target, toIndex));
        return R::Applied;
    }
    case Attribute: {
        const Path path = r.path();
        const int index = r.index();
        const QString name = r.string();
        bool hadBefore = r.byte() != 0;
        QString before = r.string();
        bool hasAfter = r.byte() != 0;
        QString after = r.string();
        if (r.bad || r.p != r.end || name.isEmpty())
            return malformed();
        if (!forward) {
            std::swap(hadBefore, hasAfter);
            std::swap(before, after);
        }
        Node *n = nodeAt(document, path, cache);
        if (!n || !n->isElement())
            return stale(QStringLiteral("the element of the change is gone"));
        Element *e = n->asElement();
        // Finds the attribute by name, ignoring case; -1 when it is absent.
        const int at = [&] {
            for (size_t i = 0; i < e->attributes().size(); ++i)
                if (e->attributes()[i].name.compare(name, Qt::CaseInsensitive) == 0)
                    return int(i);
            return -1;
        }();
        // An attribute that existed before must sit at the recorded index with the recorded value;
        // one that did not must still be absent.
        if (hadBefore ? (at != index || e->attributes()[size_t(at)].value != before) : at >= 0)
            return stale(QStringLiteral("the attribute of the change has changed"));
        // A new attribute's index may be at most the current count.
        if (!hadBefore && index > int(e->attributes().size()))
            return stale(QStringLiteral("the attribute of the change has changed"));
        // Change, add or remove, depending on the presence flags; with neither flag set, nothing
        // changes and Applied is still returned.
        if (hadBefore && hasAfter)
            NodeCodec::setAttributeValue(e, index, after);
        else if (hasAfter)
            NodeCodec::insertAttribute(e, index, name, after);
        else if (hadBefore)
            NodeCodec::removeAttribute(e, index);
        return R::Applied;
    }
    case StyleText: {
        const Path path = r.path();
        QString before = r.string();
        QString after = r.string();
        if (r.bad || r.p != r.end)
            return malformed();
        if (!forward)
            std::swap(before, after);
        Node *n = nodeAt(document, path, cache);
        if (!n || !n->isElement())
            return stale(QStringLiteral("the style sheet of the change is gone"));
        Element *e = n->asElement();
        // The element's whole text content must equal the text expected before the change.
        if (e->textContent() != before)
            return stale(QStringLiteral("the style sheet of the change has changed"));
        // A text one rule away is taken rule-wise: only that rule's
        // elements are restyled, as when the rule was first changed.
        StyleSheet *sheet = e->sheet();
        // Fallback: a lone text child gets the new text; otherwise every child is replaced by one
        // text node (none for empty text) in one compound change.
        if (!sheet || !sheet->takeTextAsOneRuleChange(after)) {
            Node *only = e->firstChild();
            if (only && only->isText() && !only->nextSibling()) {
                only->asText()->setData(after);
            } else {
                Document::CompoundChange compound(document);
                while (Node *c = e->firstChild())
                    e->removeChild(c);
                if (!after.isEmpty())
                    e->appendChild(document->createTextNode(after));
            }
        }
        // The record handed back describes the change just made, read forward, with origin Replay.
        inverse = styleText(ChangeOrigin::Replay, path, before, after);
        return R::Applied;
    }
    case RuleText: {
        const Path path = r.path();
        const int index = r.index();
        const QString selector = r.string();
        QString before = r.string();
        QString after = r.string();
        if (r.bad || r.p != r.end)
            return malformed();
        if (!forward)
            std::swap(before, after);
        Node *n = nodeAt(document, path, cache);
        StyleSheet *sheet = n && n->isElement() ? n->asElement()->sheet() : nullptr;
        StyleRule *rule = sheet ? sheet->rule(index) : nullptr;
        // The rule at index must still have the recorded selector and declaration text.
        if (!rule || rule->selectorText() != selector || rule->cssText() != before)
            return stale(QStringLiteral("the style rule of the change has changed"));
        rule->setCssText(after);
        return R::Applied;
    }
    case RuleAdd: {
        const Path path = r.path();
        const bool added = r.byte() != 0;
        const int index = r.index();
        const QString selector = r.string();
        const QString declarations = r.string();
        if (r.bad || r.p != r.end)
            return malformed();
        Node *n = nodeAt(document, path, cache);
        StyleSheet *sheet = n && n->isElement() ? n->asElement()->sheet() : nullptr;
        if (!sheet)
            return stale(QStringLiteral("the style sheet of the change is gone"));
        // A rule is added only when the sheet holds exactly index rules, since the result must
        // land at index; this is checked again after addRule.
        if (added == forward) {
            if (sheet->ruleCount() != index)
                return stale(QStringLiteral("the style sheet of the change has changed"));
            sheet->addRule(selector, declarations);
            StyleRule *rule = sheet->rule(index);
            if (!rule || rule->selectorText() != selector)
                return stale(QStringLiteral("the style rule of the change cannot be made"));
            return R::Applied;
        }
        // Only the last rule can be removed, and only when its selector and declarations match the
        // record.
        StyleRule *rule = sheet->rule(index);
        if (!rule || index != sheet->ruleCount() - 1 || rule->selectorText() != selector
            || rule->cssText() != declarations)
            return stale(QStringLiteral("the style rule of the change has changed"));
        sheet->removeRule(index);
        return R::Applied;
    }
    case Selection: {
        const bool appliesForward = r.byte() != 0;
        const Path anchorPath = r.path();
        const int anchorOffset = r.index();
        const Path focusPath = r.path();
        const int focusOffset = r.index();
        if (r.bad || r.p != r.end)
            return malformed();
        // The inverse applies the other way: same place, flag turned.
        inverse = QByteArray(record.data(), record.size());
        inverse[3] = char(ChangeOrigin::Replay);
        inverse[4] = char(!appliesForward);
        // The selection is set only in the direction the record applies; the other way nothing is
        // restored, yet the result is Applied.
        if (appliesForward == forward) {
            selection.set = true;
            selection.anchor = nodeAt(document, anchorPath);
            selection.anchorOffset = anchorOffset;
            selection.focus = nodeAt(document, focusPath);
            selection.focusOffset = focusOffset;
        }
        return R::Applied;
    }
    }
    // A kind byte that no case handles.
    return malformed();
}

} // namespace mirevo::engine
