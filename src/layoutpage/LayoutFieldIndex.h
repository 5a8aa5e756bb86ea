#pragma once
// The page fields and contents DIVs of the layout document, found by one walk
// and kept until a change could add or drop one: a subtree inserted that
// holds one, a removal that takes one out, an id, name or toc attribute
// written, a reload. Typing and new paragraphs keep them, so a pagination
// after each key doesn't walk the whole document to find them again.
#include "engine/dom/MutationObserver.h"
#include "layoutpage/PageFields.h"

namespace mirevo {

namespace engine {
class Document;
} // namespace engine

class LayoutFieldIndex : public engine::MutationObserver {
public:
    LayoutFieldIndex() = default;
    ~LayoutFieldIndex() override;
    LayoutFieldIndex(const LayoutFieldIndex &) = delete;
    LayoutFieldIndex &operator=(const LayoutFieldIndex &) = delete;

    // The document's fields and contents DIVs (in document order), walked
    // again only when a change may have made them stale.
    const PageFieldSet &fields(engine::Document *document);
    const QList<engine::Element *> &contentsDivs(engine::Document *document);

    void documentMutated(const engine::MutationRecord &record) override;
    void documentReloaded() override { m_valid = false; }
    void documentDestroyed() override;

private:
    void refresh(engine::Document *document);

    engine::Document *m_document = nullptr;
    bool m_valid = false;
    PageFieldSet m_fields;
    QList<engine::Element *> m_divs;
};

} // namespace mirevo
