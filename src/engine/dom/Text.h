#pragma once

#include "engine/dom/Node.h"

namespace mirevo::engine {

class StyleSheet;

// A run of character data (UTF-16, entities already decoded).
class Text final : public Node {
public:
    const QString &data() const;
    void setData(const QString &data);
    int length() const { return data().size(); }
    void appendData(const QString &text);
    void insertData(int offset, const QString &text);
    void deleteData(int offset, int count);
    void replaceData(int offset, int count, const QString &text);
    // Splits at `offset`; this node keeps the first part, the returned new
    // node (inserted right after this one) holds the rest.
    Text *splitText(int offset);

private:
    friend class Document;
    friend class StyleSheet;
    friend class Element;
    Text(Document *document, const QString &data);
    // offset < 0: the splice is worked out from the old and new data.
    void changeData(QString data, int offset = -1, int removed = 0, int inserted = 0);

    mutable QString m_data;
    // Set on the text of a STYLE element whose sheet owns the text.
    StyleSheet *m_sheetSource = nullptr;
};

} // namespace mirevo::engine
