#pragma once

#include "engine/editing/ChangeLog.h"

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

namespace mirevo::engine {

class Document;
class Element;
class Node;

// Byte form of change records. Every record is self-contained: the place is
// a path of child indices from the root element, never a node address.
//
//   byte 0 'C', byte 1 version (1), byte 2 kind, byte 3 origin, then fields
//   (unsigned varints; strings as a varint length in UTF-16 units and the
//   units little-endian; paths as a count and the indices):
//   TextSplice  path, length before, offset, removed text, inserted text
//   NodeInsert  parent path, child count before, index, node (backward: take it out)
//   NodeRemove  parent path, child count before, index, node (backward: put it back)
//   Attribute   element path, index, name, had-before, before, has-after, after
//   StyleText   element path, text before, text after (a STYLE element's text)
//   NodeMove    from parent path, from index, to parent path, to index, node
//               type, tag (the node taken out of one place and put into
//               another; the to path is read with the node taken out)
//   Selection   applies-forward, anchor path, anchor offset, focus path, focus offset
//   RuleText    element path, rule index, selector, declarations before, after
//               (one rule of a STYLE element's sheet)
//   RuleAdd     element path, added (1) or taken out (0), rule index, selector,
//               declarations (the last rule of a STYLE element's sheet)
//   A node is: type (1 element, 3 text, 8 comment); element: tag, attribute
//   count, names and values, child count, children; text and comment: data.
namespace ChangeRecord {

enum Kind : quint8 {
    TextSplice = 1,
    NodeInsert = 2,
    NodeRemove = 3,
    Attribute = 4,
    StyleText = 5,
    Selection = 6,
    NodeMove = 7,
    RuleText = 8,
    RuleAdd = 9
};

using Path = QVarLengthArray<int, 16>;

// The last node whose path was worked out, while no child list above it
// changed: edits of one paragraph walk the tree once.
struct PathCache {
    const Node *node = nullptr;
    Path path;
    void forget() { node = nullptr; }
    // Children of `parent` came or went: paths outside `parent` may move.
    void childrenChanged(const Node *parent)
    {
        if (parent != node)
            node = nullptr;
    }
};

// Path of a node from the root element; false when it is not in the tree.
bool pathOf(const Node *node, Path &path, PathCache *cache = nullptr);
Node *nodeAt(const Document *document, const Path &path, PathCache *cache = nullptr);

QByteArray textSplice(ChangeOrigin origin, const Path &path, int lengthBefore, int offset, const QString &removed,
                      const QString &inserted);
QByteArray nodeChange(Kind kind, ChangeOrigin origin, const Path &parent, int countBefore, int index, const Node *node);
QByteArray attribute(ChangeOrigin origin, const Path &element, int index, const QString &name, bool hadBefore,
                     const QString &before, bool hasAfter, const QString &after);
QByteArray nodeMove(ChangeOrigin origin, const Path &from, int fromIndex, const Path &to, int toIndex, const Node *node);
QByteArray styleText(ChangeOrigin origin, const Path &element, const QString &before, const QString &after);
QByteArray ruleText(ChangeOrigin origin, const Path &element, int index, const QString &selector, const QString &before,
                    const QString &after);
QByteArray ruleAdd(ChangeOrigin origin, const Path &element, bool added, int index, const QString &selector,
                   const QString &declarations);
QByteArray selection(ChangeOrigin origin, bool appliesForward, const Node *anchor, int anchorOffset,
                     const Node *focus, int focusOffset);

// The node's encoding (as NodeInsert/NodeRemove hold it).
void encodeNode(const Node *node, QByteArray &out);

enum class Result { Applied, Malformed, Stale };
struct SelectionToRestore {
    bool set = false;
    Node *anchor = nullptr;
    int anchorOffset = 0;
    Node *focus = nullptr;
    int focusOffset = 0;
};
// Applies a record one way. A Selection record changes no node: it fills
// `selection` (when it applies that way) and `inverse` (the record to file
// for the other way). A StyleText record files in `inverse` the one record
// of what it did, whichever way its sheet took the text.
Result apply(Document *document, QByteArrayView record, bool forward, QString *error,
             SelectionToRestore &selection, QByteArray &inverse, PathCache *cache = nullptr);
// Whether apply() fills `inverse` with the whole record of what it did (the
// mutations it makes are then not to be recorded one by one).
bool filesItsOwnRecord(QByteArrayView record);

ChangeOrigin originOf(QByteArrayView record);

} // namespace ChangeRecord

// Reads and writes nodes and attributes below the DOM's notifying calls.
class NodeCodec {
public:
    static Node *decode(Document *document, const char *&p, const char *end);
    // Attribute put back at its old place (setAttribute would append it).
    static void insertAttribute(Element *element, int index, const QString &name, const QString &value);
    static void setAttributeValue(Element *element, int index, const QString &value);
    static void removeAttribute(Element *element, int index);
    static void appendAttributeRaw(Element *element, const QString &name, const QString &value);
};

} // namespace mirevo::engine
