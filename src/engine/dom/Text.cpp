/*
 * A Text node keeps its character data and the one path through which it changes. Every editing
 * call (setData, appendData, insertData, deleteData, replaceData, splitText) builds the new string
 * and passes it to changeData. changeData stores the string and reports a single TextChanged
 * record that carries the splice and the old value. data() first refreshes the string from the
 * owning style sheet when that sheet's text is marked dirty, so every edit starts from the sheet's
 * current text.
 */
#include "engine/dom/Text.h"

#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"

namespace mirevo::engine {

Text::Text(Document *document, const QString &data) : Node(document, NodeType::Text), m_data(data) {}

const QString &Text::data() const
{
    // The text of a STYLE element follows changes made through its sheet.
    if (m_sheetSource && m_sheetSource->textDirty()) {
        // Pull the sheet's text back in and clear its dirty flag, so the sheet is read only once
        // for each change made through it.
        m_data = m_sheetSource->cssText();
        m_sheetSource->m_textDirty = false;
        m_sheetSource->m_textWritten = true;
    }
    return m_data;
}

void Text::changeData(QString newData, int offset, int removed, int inserted)
{
    // old is read through data() so that pending sheet text is counted; equal data returns early,
    // and no record is made.
    const QString old = data();
    if (old == newData)
        return;
    // Example: old "abcde", new "abXde" gives head 2 and tail 2, so offset 2, removed 1, inserted
    // 1.
    if (offset < 0) {
        // Smallest splice: common head and tail kept.
        const int oldLen = int(old.size()), newLen = int(newData.size());
        int head = 0;
        while (head < oldLen && head < newLen && old[head] == newData[head])
            ++head;
        int tail = 0;
        // tail is bounded by the lengths less head, so the head and tail never overlap: old "aa",
        // new "aaa" gives head 2, tail 0, removed 0, inserted 1.
        while (tail < oldLen - head && tail < newLen - head && old[oldLen - 1 - tail] == newData[newLen - 1 - tail])
            ++tail;
        offset = head;
        removed = oldLen - head - tail;
        inserted = newLen - head - tail;
    }
    m_data = std::move(newData);
    MutationRecord r{MutationRecord::TextChanged};
    r.spliceOffset = offset;
    r.removedCount = removed;
    r.insertedCount = inserted;
    r.node = this;
    r.parent = parentElement();
    r.oldValue = old;
    r.hadOldValue = true;
    // Text under a STYLE element also reports the parent's child list as changed before the text
    // record goes out.
    if (Element *p = parentElement(); p && p->hasTagName(QLatin1StringView("style")))
        ownerDocument()->childListChanged(p, nullptr);
    ownerDocument()->notify(r);
}

void Text::setData(const QString &text) { changeData(text); }

void Text::appendData(const QString &text) { changeData(data() + text); }

void Text::insertData(int offset, const QString &text)
{
    QString d = data();
    // An out-of-range offset is clamped to the string.
    offset = qBound(0, offset, int(d.size()));
    d.insert(offset, text);
    changeData(d, offset, 0, int(text.size()));
}

void Text::deleteData(int offset, int count) { replaceData(offset, count, QString()); }

void Text::replaceData(int offset, int count, const QString &text)
{
    QString d = data();
    offset = qBound(0, offset, int(d.size()));
    // count is clamped to what lies after offset: with length 5, offset 3 and count 10, only 2
    // characters go.
    count = qBound(0, count, int(d.size()) - offset);
    d.replace(offset, count, text);
    changeData(d, offset, count, int(text.size()));
}

Text *Text::splitText(int offset)
{
    const QString d = data();
    offset = qBound(0, offset, int(d.size()));
    // The shortening and the insertion of the new node form one compound change.
    Document::CompoundChange compound(ownerDocument());
    Text *rest = ownerDocument()->createTextNode(d.mid(offset));
    changeData(d.left(offset), offset, int(d.size()) - offset, 0);
    // Without a parent, the new node is returned detached.
    if (Element *p = parentElement())
        p->insertBefore(rest, nextSibling());
    return rest;
}

} // namespace mirevo::engine
