#pragma once

#include <QString>

namespace mirevo::engine {

class Element;
class Node;

// Writes nodes as HTML: tag names in lower case, attribute names as
// written, values in double quotes; text and values escaped so that
// parsing the output gives the same tree again.
class HtmlSerializer {
public:
    static void appendNode(const Node *node, QString &out);
    static void appendChildren(const Node *node, QString &out);
    // "<tag attributes>" as appendNode writes it.
    static void appendStartTag(const Element *element, QString &out);
    static void appendEscapedText(QStringView text, QString &out, bool attribute);
    static bool isVoidTag(const QString &lowerTag);
    static bool isRawTextTag(const QString &lowerTag);
};

} // namespace mirevo::engine
