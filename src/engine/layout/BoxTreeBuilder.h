#pragma once
#include "engine/layout/LayoutBox.h"
#include "engine/layout/BoxStyleResolver.h"

#include <QHash>

#include <functional>
#include <unordered_map>

namespace mirevo::engine::layout {

// The paragraphs holding each node. A node is in one paragraph but for an
// inline element that blocks cut in parts: the first paragraph of each
// node is kept apart from the others, with no list of its own.
class ParagraphIndex
{
public:
    // A node may be entered with one paragraph (never null) more than once.
    void insert(NodeRef node, InlineContent *ic);
    // Takes out every entry of node with ic.
    void remove(NodeRef node, InlineContent *ic);
    bool contains(NodeRef node) const { return m_first.contains(node); }
    // The newest entry first.
    QList<InlineContent *> values(NodeRef node) const;
    // Every entry, as f(node, paragraph).
    template<typename F>
    void forEach(F &&f) const
    {
        for (auto it = m_first.cbegin(); it != m_first.cend(); ++it)
            f(it.key(), it.value());
        for (auto it = m_more.cbegin(); it != m_more.cend(); ++it)
            f(it.key(), it.value());
    }

private:
    QHash<NodeRef, InlineContent *> m_first;        // each node's oldest entry
    QMultiHash<NodeRef, InlineContent *> m_more;    // the entries after it
};

// Where each node of the document ended up in the box tree.
struct BoxIndex
{
    QHash<NodeRef, LayoutBox *> boxes;                 // elements with a box of their own
    ParagraphIndex paragraphs;                         // inline elements and text nodes
    QHash<const InlineContent *, LayoutBox *> owners;

    // Forgets a box and everything under it.
    void remove(LayoutBox *box);
    // Forgets a paragraph: its owner and every node that pointed at it.
    void removeParagraph(InlineContent *ic);
};

// Boxes another layout built for elements that have since moved here, each
// with its subtree, its used values and its lines: taken over where a
// build meets the element as a block among blocks under a parent that
// passes on the styles the old container did, else built afresh.
struct Grafts
{
    std::unordered_map<NodeRef, std::unique_ptr<LayoutBox>> boxes;
    BoxStyle container;  // the style the boxes had above them
    int taken = 0;
    // Whether a child's style comes out the same under parent as under
    // the old container (the parent styles met so far answered once).
    bool passesOn(const BoxStyle &parent);

private:
    const BoxStyle *m_fits = nullptr, *m_misfits = nullptr;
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
    // Boxes to take over instead of building (see Grafts); null: none.
    void setGrafts(Grafts *grafts) { m_grafts = grafts; }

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
    // The resolver's answers, once for each class of like elements.
    BoxStyle resolve(NodeRef el, const BoxStyle &parent);
    std::optional<BoxStyle> resolvePseudo(NodeRef el, PseudoElement pseudo, const BoxStyle &style);

    const LayoutSource &m_source;
    const BoxStyleResolver &m_resolver;
    BoxIndex &m_index;
    ImageLoader m_images;
    // What like elements (LayoutSource::styleClass) resolve to in this
    // build: their style under a parent that centres blocks and under one
    // that does not (the one thing resolve() takes from the parent), and
    // whether they have no ::before, no ::after.
    struct ClassStyles
    {
        std::optional<BoxStyle> style[2];
        bool noPseudo[2] = {false, false};
    };
    std::unordered_map<quint64, ClassStyles> m_classStyles;
    // The entry of the element last asked about (null: of no class).
    ClassStyles *classStyles(NodeRef el);
    Grafts *m_grafts = nullptr;
    NodeRef m_lastElement = nullptr;
    ClassStyles *m_lastStyles = nullptr;
};

} // namespace mirevo::engine::layout
