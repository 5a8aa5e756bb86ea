#pragma once
// The page fields, contents DIVs and headings of the layout document, found by one walk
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
    // The heading children of layoutBody (in order), walked again only when
    // one may have come or gone: a heading inserted among its children, a
    // removal that takes one out.
    const QList<engine::Element *> &headings(engine::Element *layoutBody);

    void documentMutated(const engine::MutationRecord &record) override;
    void documentReloaded() override { m_valid = m_headingsValid = false; }
    void documentDestroyed() override;

private:
    void follow(engine::Document *document);
    void refresh(engine::Document *document);

    engine::Document *m_document = nullptr;
    bool m_valid = false;
    PageFieldSet m_fields;
    QList<engine::Element *> m_divs;
    engine::Element *m_headingsOf = nullptr;
    bool m_headingsValid = false;
    QList<engine::Element *> m_headings;
};

} // namespace mirevo
