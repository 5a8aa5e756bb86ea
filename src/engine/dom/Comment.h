#pragma once

#include "engine/dom/Node.h"

namespace mirevo::engine {

// An HTML comment; kept and written back, never shown.
class Comment final : public Node {
public:
    const QString &data() const { return m_data; }
    void setData(const QString &data);

private:
    friend class Document;
    Comment(Document *document, const QString &data);
    QString m_data;
};

} // namespace mirevo::engine
