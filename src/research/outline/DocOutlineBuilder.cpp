/*
 * Sorts compose-document elements into outline kinds, gives them captions and turns a walk of a
 * root element into outline entries, each with a data parent and a tree parent. KindOf decides
 * what counts; Build, NodeCaption and OutlineChangeWatcher all rely on it. The watcher observes
 * one document. A change that adds, removes or re-ids an outlined element sets a whole-rebuild
 * flag. Other text or child changes collect the heading and paragraph elements whose captions may
 * differ. The consumer reads StructureChanged or CaptionsChanged, acts, then calls Clear.
 */
#include "research/outline/DocOutlineBuilder.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"

#include <QCoreApplication>

namespace mirevo {

using engine::Element;
using engine::Node;

namespace {

// The margin-notes block is shown with the text but is no part of it.
bool isShownOnly(const Element *e)
{
    // Build skips this element's whole subtree, so nothing inside the margin notes gets an entry.
    return e->hasTagName(QLatin1StringView("div")) && e->id() == QLatin1String("qwdmarginblockcover");
}

// Appends n's text with runs of white space made one blank, up to `limit`
// characters (-1: all); true when the limit was reached.
bool collectText(const Node *root, QString &out, bool &pendingSpace, int limit)
{
    // nextInPreOrder(root) bounds the walk to root's descendants. pendingSpace carries across text
    // nodes, so white space between two nodes still yields one blank.
    for (const Node *n = root->firstChild(); n; n = n->nextInPreOrder(root)) {
        if (!n->isText())
            continue;
        for (QChar c : n->asText()->data()) {
            if (c.isSpace()) {
                // A blank is only written before a following character, so leading and trailing
                // white space vanish: "  a \n b " gives "a b".
                pendingSpace = !out.isEmpty();
                continue;
            }
            if (pendingSpace) {
                out += QLatin1Char(' ');
                pendingSpace = false;
                // The blank counts toward the limit. With limit 10 and nine characters already
                // out, the blank is the tenth character and ends the caption.
                if (limit >= 0 && out.size() >= limit)
                    return true;
            }
            out += c;
            if (limit >= 0 && out.size() >= limit)
                return true;
        }
    }
    return false;
}

} // namespace

int DocOutlineBuilder::KindOf(const Element *e)
{
    const QString &tag = e->localName();
    // Switching on the length first limits string comparisons to the one or two tags of that
    // length. Local names are compared case-sensitively.
    switch (tag.size()) {
    case 1:
        return tag.at(0) == QLatin1Char('p') ? docstructure::Text : -1;
    case 2:
        if (tag.at(0) != QLatin1Char('h'))
            return -1;
        switch (tag.at(1).unicode()) {
        case '1': return docstructure::Title;
        case '2': return docstructure::Chapter;
        case '3': return docstructure::SubHeading1;
        case '4': return docstructure::SubHeading2;
        // "h5" and "h6" have no outline kind.
        default: return -1;
        }
    case 3:
        if (tag == QLatin1String("img"))
            return docstructure::Image;
        // A div is a list only when its id is "listcover"; any other div is not outlined.
        if (tag == QLatin1String("div") && e->id() == QLatin1String("listcover"))
            return docstructure::List;
        return -1;
    case 5:
        return tag == QLatin1String("table") ? docstructure::Table : -1;
    default:
        return -1;
    }
}

QString DocOutlineBuilder::KindCaption(int kind)
{
    switch (kind) {
    case docstructure::Title: return QCoreApplication::translate("DocOutline", "Document Title");
    case docstructure::Chapter: return QCoreApplication::translate("DocOutline", "Chapter");
    case docstructure::SubHeading1: return QCoreApplication::translate("DocOutline", "Sub heading 1");
    case docstructure::SubHeading2: return QCoreApplication::translate("DocOutline", "Sub heading 2");
    case docstructure::Image: return QCoreApplication::translate("DocOutline", "Image");
    case docstructure::List: return QCoreApplication::translate("DocOutline", "List");
    case docstructure::Table: return QCoreApplication::translate("DocOutline", "Table");
    // Text and any unknown kind both read "Text".
    default: return QCoreApplication::translate("DocOutline", "Text");
    }
}

QString DocOutlineBuilder::NodeCaption(const Element *e, int kind)
{
    QString text;
    bool space = false;
    switch (kind) {
    case docstructure::Title:
    case docstructure::Chapter:
    case docstructure::SubHeading1:
    case docstructure::SubHeading2:
        collectText(e, text, space, -1);
        return text;
    case docstructure::Text:
        // A paragraph gets at most 10 characters. "..." is always appended, so an empty paragraph
        // shows just "...".
        collectText(e, text, space, 10);
        return text + QStringLiteral("...");
    default:
        return KindCaption(kind);
    }
}

Element *DocOutlineBuilder::OutlineElementAt(Element *e)
{
    // Returns e itself when it has a kind. Returns null for a null e or when no ancestor has one.
    for (; e; e = e->parentElement())
        if (KindOf(e) >= 0)
            return e;
    return nullptr;
}

DocOutlineBuilder::Result DocOutlineBuilder::Build(const Element *root)
{
    Result r;
    if (!root)
        return r;
    int lastTitleEntry = -1;   // for the chapters' parent index
    int lastTitleNode = -1;    // tree node of the last H1
    int lastHeadingNode = -1;  // tree node of the last heading of any level
    // The walk starts at root itself, so root can be an entry too.
    for (const Node *n = root; n;) {
        if (!n->isElement()) {
            n = n->nextInPreOrder(root);
            continue;
        }
        const Element *e = n->asElement();
        if (isShownOnly(e)) {
            n = n->nextSkippingChildren(root);
            continue;
        }
        const int kind = KindOf(e);
        if (kind >= 0) {
            const int index = int(r.entries.size());
            docstructure s;
            s.kind = kind;
            s.element = const_cast<Element *>(e);
            s.caption = KindCaption(kind);
            // By default an entry nests under the last heading of any level, or at the tree root
            // before any heading. For h1, h2, p, h3, p the tree parents are -1, 0, 1, 1, 3.
            int treeParent = lastHeadingNode;
            switch (kind) {
            case docstructure::Title:
                s.parent = -1;
                treeParent = -1;
                lastTitleEntry = index;
                lastTitleNode = index;
                lastHeadingNode = index;
                break;
            case docstructure::Chapter:
                // With no title yet, s.parent falls back to 0. The tree parent is the last title,
                // not the last heading, so a chapter never nests under a sub heading.
                s.parent = lastTitleEntry < 0 ? 0 : lastTitleEntry;
                treeParent = lastTitleNode;
                lastHeadingNode = index;
                break;
            case docstructure::SubHeading1:
            case docstructure::SubHeading2:
                s.parent = 0;
                lastHeadingNode = index;
                break;
            default:
                s.parent = 0;
                break;
            }
            r.entries.push_back(std::move(s));
            // The three vectors grow together and stay indexed by entry.
            r.treeParent.push_back(treeParent);
            r.nodeCaption.push_back(NodeCaption(e, kind));
        }
        n = n->nextInPreOrder(root);
    }
    return r;
}

void DocOutlineBuilder::Publish(DocumentOutline &outline, std::vector<docstructure> entries)
{
    outline.Set(std::move(entries));
}

// ---- OutlineChangeWatcher ----

OutlineChangeWatcher::~OutlineChangeWatcher() { Watch(nullptr); }

void OutlineChangeWatcher::Watch(engine::Document *doc)
{
    // Watching the same document again keeps the changes gathered so far.
    if (doc == m_doc)
        return;
    if (m_doc)
        m_doc->removeObserver(this);
    m_doc = doc;
    if (m_doc)
        m_doc->addObserver(this);
    m_structure = true;
    m_captions.clear();
    m_lastCaption = nullptr;
}

void OutlineChangeWatcher::Clear()
{
    // Forgetting m_lastCaption lets the next typing in the same paragraph be recorded again.
    m_structure = false;
    m_captions.clear();
    m_lastCaption = nullptr;
}

// m_lastCaption is only compared by address, so dropping it just makes the next change be
// recorded.
void OutlineChangeWatcher::nodesReleased() { m_lastCaption = nullptr; }

void OutlineChangeWatcher::documentDestroyed()
{
    // m_doc is nulled without removeObserver, so neither Watch nor the destructor calls into the
    // dying document.
    m_doc = nullptr;
    m_structure = true;
    m_captions.clear();
    m_lastCaption = nullptr;
}

bool OutlineChangeWatcher::holdsOutlineElement(const Node *n)
{
    // Checks n itself and then every descendant.
    for (const Node *d = n; d; d = d->nextInPreOrder(n))
        if (d->isElement() && DocOutlineBuilder::KindOf(d->asElement()) >= 0)
            return true;
    return false;
}

void OutlineChangeWatcher::captionsAbove(Element *e)
{
    bool first = true;
    for (; e; e = e->parentElement()) {
        const int kind = DocOutlineBuilder::KindOf(e);
        // Pictures, lists and tables show only their kind name, so text changes inside them leave
        // their captions alone.
        if (kind < 0 || kind == docstructure::Image || kind == docstructure::List || kind == docstructure::Table)
            continue;
        // Every heading or paragraph ancestor is recorded, since each one's caption includes the
        // nested text. Only the nearest one is checked against the last change; a repeat returns
        // before recording anything, because its ancestors were already recorded.
        if (first) {
            // Typing goes on in one paragraph: it is noted once.
            if (e == m_lastCaption)
                return;
            m_lastCaption = e;
            first = false;
        }
        m_captions.emplace_back(e);
    }
}

void OutlineChangeWatcher::documentMutated(const engine::MutationRecord &record)
{
    // Once a whole rebuild is due, later records add nothing.
    if (m_structure)
        return;
    switch (record.type) {
    case engine::MutationRecord::ChildInserted:
    case engine::MutationRecord::ChildRemoved: {
        bool structural = false;
        // An inserted or removed element counts as structural when it or any descendant is
        // outlined. Inserting text or a plain inline element only touches the captions above
        // record.parent.
        record.forEachNode([&](Node *n) {
            if (!structural && n->isElement() && holdsOutlineElement(n))
                structural = true;
        });
        if (structural)
            m_structure = true;
        else
            captionsAbove(record.parent);
        break;
    }
    case engine::MutationRecord::TextChanged:
        captionsAbove(record.node ? record.node->parentElement() : nullptr);
        break;
    // Any other attribute change leaves the outline as it is.
    case engine::MutationRecord::AttributeChanged:
        // A list cover and the margin-notes block are known by their ids.
        if (record.element && record.element->hasTagName(QLatin1StringView("div"))
            && record.name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            m_structure = true;
        break;
    case engine::MutationRecord::StyleSheetChanged:
        break;
    }
}

} // namespace mirevo
