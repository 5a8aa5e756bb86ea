/*
 * Keeps a comment node's text; setData reports only a real change, as one TextChanged record sent
 * to the owner document's observers after the new text is stored.
 */
#include "engine/dom/Comment.h"

#include "engine/dom/Document.h"

namespace mirevo::engine {

Comment::Comment(Document *document, const QString &data) : Node(document, NodeType::Comment), m_data(data) {}

void Comment::setData(const QString &data)
{
    if (data == m_data)
        return;
    MutationRecord r{MutationRecord::TextChanged};
    r.node = this;
    r.parent = parentElement();
    r.oldValue = m_data;
    r.hadOldValue = true;
    r.removedCount = int(m_data.size());
    r.insertedCount = int(data.size());
    m_data = data;
    ownerDocument()->notify(r);
}

} // namespace mirevo::engine
