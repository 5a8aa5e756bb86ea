#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace mirevo {

class TOxtParser;

// One element of a package XML file. Name, text and attributes are kept as
// read (8-bit, undecoded); the accessors decode them.
class TOxtNode {
public:
    TOxtNode(TOxtParser *owner, TOxtNode *parent);
    ~TOxtNode();
    TOxtNode(const TOxtNode &) = delete;
    TOxtNode &operator=(const TOxtNode &) = delete;

    TOxtParser *Owner() const { return m_owner; }
    TOxtNode *Parent() const { return m_parent; }
    int Level() const { return m_level; }
    int ChildCount() const { return int(m_children.size()); }
    TOxtNode *Child(int i) const { return m_children[size_t(i)].get(); }

    // First descendant with that element name, depth-first pre-order
    // (the node itself is not tested); nullptr when absent.
    TOxtNode *FindNode(const QString &name) const;
    // Appends every descendant with that element name, in pre-order.
    void FindNodes(const QString &name, QList<TOxtNode *> &list) const;

    QString NodeName() const;
    QString NodeText() const;
    // Decoded value of the first attribute with that name (ignoring case);
    // empty when absent.
    QString AttributeValue(const QString &name) const;

    // Raw 8-bit fields as the parser filled them; attributes are
    // name=value lines separated by CR LF.
    QByteArray RawName, RawText, RawAttributes;

private:
    friend class TOxtParser;
    TOxtNode *AddChild();
    TOxtNode *findNode(const QByteArray &name) const;
    void findNodes(const QByteArray &name, QList<TOxtNode *> &list) const;

    TOxtParser *m_owner;
    TOxtNode *m_parent;
    int m_level;
    std::vector<std::unique_ptr<TOxtNode>> m_children;
};

} // namespace mirevo
