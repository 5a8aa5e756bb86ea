#pragma once
// Inside the layout view only.
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "layoutpage/LayoutView.h"

namespace mirevo {

// Writes of the view itself into the layout and margin documents: no undo
// records them.
class LayoutView::ProgramWrite {
public:
    explicit ProgramWrite(const QList<engine::Document *> &docs) : m_docs(docs)
    {
        for (engine::Document *d : m_docs)
            d->markupServices().suspendRecording();
    }
    ~ProgramWrite()
    {
        for (engine::Document *d : m_docs)
            d->markupServices().resumeRecording();
    }
    ProgramWrite(const ProgramWrite &) = delete;
    ProgramWrite &operator=(const ProgramWrite &) = delete;

private:
    QList<engine::Document *> m_docs;
};

} // namespace mirevo
