#pragma once
#include "engine/layout/LayoutBox.h"
#include "engine/layout/BoxStyleResolver.h"

#include <QHash>

#include <functional>

namespace mirevo::engine::layout {

// Where each node of the document ended up in the box tree.
struct BoxIndex
{
    QHash<NodeRef, LayoutBox *> boxes;                 // elements with a box of their own
    QMultiHash<NodeRef, InlineContent *> paragraphs;   // inline elements and text nodes
    QHash<const InlineContent *, LayoutBox *> owners;

    // Forgets a box and everything under it.
    void remove(LayoutBox *box);
    // Forgets a paragraph: its owner and every node that pointed at it.
    void removeParagraph(InlineContent *ic);
};

// Builds the box tree of a document (or of one element's subtree) from
// the node tree and the resolved styles.
class BoxTreeBuilder
{
public:
    using ImageLoader = std::function<QImage(const QString &src)>;

    BoxTreeBuilder(const LayoutSource &source, const BoxStyleResolver &resolver, BoxIndex &index,
                   ImageLoader images);

    // The viewport box holding the root element's box.
    std::unique_ptr<LayoutBox> buildViewport();
    // Rebuilds the content of an existing element box from the document.
    void rebuildContent(LayoutBox *box);
    // The box of one element and its subtree, for a block inserted among
    // blocks; the caller links it into the tree.
    std::unique_ptr<LayoutBox> buildBlock(NodeRef element, const BoxStyle &style) { return buildElement(element, style); }

private:
    struct Flow;
    struct TableParts;
    std::unique_ptr<LayoutBox> buildElement(NodeRef el, BoxStyle style);
    // The content of a box from an element's children, or from the run
    // [first, stop) of them (an anonymous box).
    void buildContent(LayoutBox *box, NodeRef el, const BoxStyle &style, NodeRef first = nullptr,
                      NodeRef stop = nullptr);
    void finishContent(LayoutBox *box, Flow &flow, const BoxStyle &style);
    void walkChildren(Flow &flow, NodeRef el, const BoxStyle &style, NodeRef first = nullptr, NodeRef stop = nullptr);
    void addElement(Flow &flow, NodeRef el, const BoxStyle &parentStyle);
    void addText(Flow &flow, NodeRef textNode, const BoxStyle &style);
    void addGenerated(Flow &flow, NodeRef el, PseudoElement pseudo, const BoxStyle &style);
    void openInline(Flow &flow, NodeRef el, PseudoElement pseudo, const BoxStyle &style);
    void closeInline(Flow &flow);
    void flushSegment(Flow &flow);
    InlineContent &segment(Flow &flow);
    void buildTable(LayoutBox *table, NodeRef el, const BoxStyle &style);
    void buildRow(LayoutBox *row, NodeRef el, const BoxStyle &style);
    // Table parts: false when the element is none.
    bool addTablePart(TableParts &parts, NodeRef element, BoxStyle style);
    LayoutBox *anonymousGroup(TableParts &parts);
    LayoutBox *anonymousRow(LayoutBox *group);
    void appendCell(LayoutBox *row, NodeRef node, BoxStyle cellStyle);
    void appendRow(LayoutBox *group, NodeRef node, BoxStyle rowStyle);
    void appendStrayRun(TableParts &parts, NodeRef parent, NodeRef first, NodeRef stop);
    static BoxStyle anonymousStyle(const BoxStyle &parent, Display display);
    void loadImage(LayoutBox *box, NodeRef el);
    void setListMarker(LayoutBox *box, NodeRef el);

    const LayoutSource &m_source;
    const BoxStyleResolver &m_resolver;
    BoxIndex &m_index;
    ImageLoader m_images;
};

} // namespace mirevo::engine::layout
