#pragma once
#include "engine/dom/NodeHandle.h"

#include <QObject>
#include <QString>

#include <vector>

namespace mirevo {

// One entry of the document outline: a heading, picture, list, table or
// paragraph of the compose document, in document order.
struct docstructure {
    enum Kind { Title = 0, Chapter = 1, SubHeading1 = 2, SubHeading2 = 3, Image = 4, List = 5, Table = 6, Text = 7 };
    int kind = Text;
    quint32 value = 0; // not set by the outline builder
    engine::ElementHandle element;
    QString caption; // "Document Title", "Chapter", ... by kind
    // -1 for a title; for a chapter the index of the last title entry
    // before it (0 before any); 0 for the other kinds.
    int parent = 0;
    QString text1, text2, text3, text4; // left empty by the outline builder
};

// The outline of the compose document that the Plan and Research views
// show (TQWDocFrm::DocOutline()). Written by the outline builder of the
// view on view (DocOutlineBuilder, src/research) alone; read by anyone.
class DocumentOutline : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::vector<docstructure> &Entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }

signals:
    // The outline was built afresh, or entries' captions changed.
    void changed();

private:
    friend class DocOutlineBuilder;
    void Set(std::vector<docstructure> entries)
    {
        m_entries = std::move(entries);
        emit changed();
    }
    std::vector<docstructure> &Writable() { return m_entries; }
    void Changed() { emit changed(); }

    std::vector<docstructure> m_entries;
};

} // namespace mirevo
