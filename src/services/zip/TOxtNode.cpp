#include "services/zip/TOxtNode.h"

#include "services/zip/TOxtParser.h"

namespace mirevo {

TOxtNode::TOxtNode(TOxtParser *owner, TOxtNode *parent)
    : m_owner(owner), m_parent(parent), m_level(parent ? parent->m_level + 1 : -1)
{
}

TOxtNode *TOxtNode::AddChild()
{
    m_children.push_back(std::make_unique<TOxtNode>(m_owner, this));
    return m_children.back().get();
}

QString TOxtNode::NodeName() const
{
    return m_owner->Decode(RawName);
}

QString TOxtNode::NodeText() const
{
    return m_owner->Decode(RawText);
}

QString TOxtNode::AttributeValue(const QString &name) const
{
    for (const QByteArray &line : RawAttributes.split('\n')) {
        QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        const qsizetype eq = l.indexOf('=');
        if (eq < 0)
            continue;
        if (m_owner->Decode(l.left(eq)).compare(name, Qt::CaseInsensitive) == 0)
            return m_owner->Decode(l.mid(eq + 1));
    }
    return {};
}

namespace {

// Visits the descendants of root in pre-order until visit returns false.
// An explicit stack: a hostile file may nest elements very deeply.
template <class Visit>
void walkDescendants(const TOxtNode *root, Visit visit)
{
    std::vector<TOxtNode *> stack;
    auto pushChildren = [&stack](const TOxtNode *n) {
        for (int i = n->ChildCount() - 1; i >= 0; --i)
            stack.push_back(n->Child(i));
    };
    pushChildren(root);
    while (!stack.empty()) {
        TOxtNode *n = stack.back();
        stack.pop_back();
        if (!visit(n))
            return;
        pushChildren(n);
    }
}

} // namespace

// Element names are compared as raw bytes in the file's own charset, so a
// search never decodes the whole tree.
TOxtNode *TOxtNode::findNode(const QByteArray &name) const
{
    TOxtNode *found = nullptr;
    walkDescendants(this, [&](TOxtNode *n) {
        if (n->RawName == name)
            found = n;
        return !found;
    });
    return found;
}

void TOxtNode::findNodes(const QByteArray &name, QList<TOxtNode *> &list) const
{
    walkDescendants(this, [&](TOxtNode *n) {
        if (n->RawName == name)
            list.append(n);
        return true;
    });
}

TOxtNode::~TOxtNode()
{
    // Frees the subtree without recursion.
    std::vector<std::unique_ptr<TOxtNode>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<TOxtNode> n = std::move(pending.back());
        pending.pop_back();
        for (auto &c : n->m_children)
            pending.push_back(std::move(c));
        n->m_children.clear();
    }
}

TOxtNode *TOxtNode::FindNode(const QString &name) const
{
    return findNode(name.toUtf8());
}

void TOxtNode::FindNodes(const QString &name, QList<TOxtNode *> &list) const
{
    findNodes(name.toUtf8(), list);
}

} // namespace mirevo
