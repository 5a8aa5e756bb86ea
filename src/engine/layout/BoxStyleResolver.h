#pragma once
#include "engine/layout/BoxStyle.h"
#include "engine/layout/LayoutSource.h"

namespace mirevo::engine::layout {

// Used styles of boxes as the layout needs them, from the document's
// computed styles: floats and absolute boxes become blocks, pseudo-elements
// without content make no box.
class BoxStyleResolver
{
public:
    explicit BoxStyleResolver(const LayoutSource &source);

    BoxStyle initialStyle() const;
    BoxStyle resolve(NodeRef element, const BoxStyle &parent) const;
    // None when the pseudo-element generates nothing.
    std::optional<BoxStyle> resolvePseudo(NodeRef element, PseudoElement pseudo, const BoxStyle &elementStyle) const;

    // Family used for Thaana text when the style names none that covers it.
    static void setThaanaFontFamily(const QString &family);
    static QString thaanaFontFamily();

private:
    const LayoutSource &m_source;
};

} // namespace mirevo::engine::layout
