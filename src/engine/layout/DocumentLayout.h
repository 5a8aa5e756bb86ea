#pragma once
#include "engine/layout/BoxTreeBuilder.h"
#include "engine/layout/LayoutBox.h"
#include "engine/layout/LayoutSource.h"
#include "engine/layout/BoxStyleResolver.h"

#include <QList>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirevo::engine::layout {

// The layout of one document: box tree, geometry and scrolling. Laid out
// on demand whenever geometry is asked for; changes reported through
// nodeChanged/childrenChanged re-lay out only what they touch.
// Geometry is in CSS pixels; client rectangles are relative to the
// viewport (document coordinates less the scroll position).
class DocumentLayout
{
public:
    using ImageLoader = BoxTreeBuilder::ImageLoader;

    explicit DocumentLayout(const LayoutSource &source);
    ~DocumentLayout();

    const LayoutSource &source() const { return m_source; }
    void setViewportSize(QSizeF size);
    QSizeF viewportSize() const { return m_viewport; }
    void setImageLoader(ImageLoader loader);
    // A picture through the loader (cached); null when it cannot be had.
    QImage image(const QString &url);

    // Change reports.
    void invalidateAll();
    void nodeChanged(NodeRef node);         // text data, attributes or style of one node
    void childrenChanged(NodeRef parent);   // nodes inserted or removed under parent
    // One node inserted into or removed from parent: a block among blocks
    // is built or dropped alone, its siblings keep their shaped lines unless
    // style rules looking at siblings restyle them. A removed node stood
    // between previous and next.
    void childInserted(NodeRef parent, NodeRef node);
    void childRemoved(NodeRef parent, NodeRef node, NodeRef previous = nullptr, NodeRef next = nullptr);
    // Several siblings inserted together (first..last) or removed together:
    // the parent's content is built again.
    void childrenInserted(NodeRef parent, NodeRef first, NodeRef last);
    void childrenRemoved(NodeRef parent, const std::vector<NodeRef> &nodes);
    // Attributes of element changed: rules joining siblings ("+", "~") may
    // restyle the elements after it.
    void siblingAttributesChanged(NodeRef element);
    // Only the text of element's ::before or ::after may have changed (an
    // attribute read by attr() alone): a paragraph keeps its style and runs.
    void generatedContentChanged(NodeRef element);

    void ensureLayout();
    // Another layout of the same nodes (moved here from its document, in
    // the same styles), laid out and set aside: while it is set, a pass
    // takes over a paragraph it laid out at the same width instead of
    // breaking it into lines again. The caller keeps the donor alive and
    // unchanged meanwhile, and sets it back to null.
    void setDonor(const DocumentLayout *donor) { m_donor = donor; }
    // Builds the box tree again, taking over from another layout, laid out
    // and set aside, the boxes of the blocks that were the children of
    // oldContainer there: those nodes have moved to newContainer here
    // since, unchanged, and the caller has made sure that their rules
    // match them here as there. A block is taken with everything inside
    // it, used values and lines included, where the build meets it among
    // blocks under a parent that passes on the styles `above` did (the
    // style they were built under, styleAbove(oldContainer) then); other
    // boxes are built as usual. The other layout is left empty. False when
    // it was not laid out: nothing changes then.
    bool adoptBoxes(DocumentLayout &from, NodeRef oldContainer, NodeRef newContainer, const BoxStyle &above);
    // The box style the children of element are built under: its own
    // box's, or for an inline element its style under the box above, as
    // the last pass left them. None when no box holds it.
    std::optional<BoxStyle> styleAbove(NodeRef element);
    // A paragraph of this layout for donating: the node's box as the last
    // pass left it, without laying out again.
    const LayoutBox *laidOutBox(NodeRef node) const { return std::as_const(m_index.boxes).value(node, nullptr); }
    // The used values of the last pass.
    LayoutState &state() { return *m_state; }
    const LayoutState &state() const { return *m_state; }
    // Lays out and checks the box tree against itself: parent links, no box
    // left marked, index entries and positioned lists that point into the
    // tree, used values for every box and for no box outside the tree,
    // finite geometry. Empty when all holds. Run after every pass where
    // the rule checks are on (engine/Verify.h).
    QStringList checkTree();
    // Called after the document scrolled, and after a layout pass.
    std::function<void()> onScroll;
    std::function<void()> onRelayout;
    bool isLaidOut() const { return m_root && !m_dirty; }
    LayoutBox *viewportBox();
    LayoutBox *boxFor(NodeRef element);
    QList<InlineContent *> paragraphsOf(NodeRef node);

    // Element geometry, document coordinates.
    QRectF borderBox(NodeRef element);
    // One rectangle per box fragment: a block's border box, one per line for an
    // inline element. Viewport coordinates.
    QList<QRectF> clientRects(NodeRef element);
    QRectF boundingClientRect(NodeRef element);
    // One rectangle per line box touched by the range, in document order.
    QList<QRectF> rangeClientRects(NodeRef startNode, int startOffset, NodeRef endNode, int endOffset);
    // The same for the range of the element's whole content, without
    // comparing positions character by character.
    QList<QRectF> contentClientRects(NodeRef element);

    NodeRef offsetParent(NodeRef element);
    int offsetLeft(NodeRef element);
    int offsetTop(NodeRef element);
    int offsetWidth(NodeRef element);
    int offsetHeight(NodeRef element);
    int clientWidth(NodeRef element);
    int clientHeight(NodeRef element);

    // Scrolling: the document (BODY or HTML) or an element with overflow.
    int scrollHeight(NodeRef element);
    int scrollWidth(NodeRef element);
    int scrollTop(NodeRef element);
    int scrollLeft(NodeRef element);
    void setScrollTop(NodeRef element, int value);
    void setScrollLeft(NodeRef element, int value);
    qreal documentHeight();
    qreal documentWidth();
    QPointF scrollPosition() const { return m_scroll; }
    void scrollTo(QPointF pos);

    // Innermost element drawn at a viewport point; null outside the document.
    NodeRef elementAt(QPointF viewportPoint);
    // Caret at a character offset of a text node: a line-high rectangle of
    // no width, document coordinates; null when the text shows nowhere.
    QRectF caretRect(NodeRef textNode, int offset);
    // Paragraph position nearest to a document point inside a box, for carets.
    bool hitText(QPointF docPoint, NodeRef &node, int &offset);
    // The two above visiting every box, without skipping the boxes whose
    // reach (UsedValues::hitReach) is away from the point: what the
    // shortcut is checked against.
    NodeRef elementAtVisitingAll(QPointF viewportPoint);
    bool hitTextVisitingAll(QPointF docPoint, NodeRef &node, int &offset);
    // Where a text position lies in its paragraph, for moving a caret: the
    // paragraph, the position in its text and the line (null paragraph when
    // the text shows nowhere). lineEnd: at a wrap, the end of the upper line.
    struct TextPlace
    {
        InlineContent *paragraph = nullptr;
        int pos = -1;
        int line = -1;
    };
    TextPlace textPlace(NodeRef textNode, int offset, bool lineEnd = false);
    // The text position at a paragraph position: a text node and offset,
    // or for a picture or break, its element with 0 (before) or 1 (after).
    bool textPositionIn(const InlineContent *ic, int pos, NodeRef &node, int &offset);

    // Document-order key of a position, for comparing range ends.
    struct PositionKey
    {
        int node = 0;
        int offset = 0;
        bool operator<(const PositionKey &o) const { return node != o.node ? node < o.node : offset < o.offset; }
        bool operator<=(const PositionKey &o) const { return !(o < *this); }
    };
    PositionKey positionKey(NodeRef node, int offset);

    // Absolute origin of a paragraph's content box.
    QPointF paragraphOrigin(const InlineContent *ic);
    // Rectangle of a line box in document coordinates.
    QRectF lineRect(const InlineContent *ic, const LineBox &line);

private:
    // Each line box of the tree (or of the subtree of `from`) in document
    // order with the part of it that `part` picks (logical positions
    // [a, z), none when a < 0).
    // With kept, a paragraph's parts are taken from there while its lines
    // are those they were measured on, and kept for the next call.
    struct KeptParts;
    QList<QRectF> lineParts(const std::function<std::pair<int, int>(const InlineContent &, const LineBox &)> &part,
                            LayoutBox *from = nullptr, KeptParts *kept = nullptr);
    void registerPositioned();
    // Rule checks: the pass after adoptBoxes against a fresh layout.
    void checkAdopted();
    // Rectangles inside turned boxes (writing-mode tb-rl, bt-rl) as drawn.
    QTransform turnOf(const LayoutBox *box) const;
    QRectF drawn(const LayoutBox *owner, QRectF rect) const;
    void rebuildFor(LayoutBox *box);
    LayoutBox *blockContainer(NodeRef parent);
    bool insertBlock(LayoutBox *container, NodeRef node);
    bool siblingsToRestyle(LayoutBox *p, NodeRef node, NodeRef previous, NodeRef next, QList<LayoutBox *> &out);
    bool collectSiblings(LayoutBox *p, NodeRef from, int count, bool forward, QList<LayoutBox *> &out);
    bool emptinessChanges(NodeRef parent, NodeRef node) const;
    void restyleSiblings(const QList<LayoutBox *> &boxes);
    void forgetPending(const LayoutBox *subtree);
    bool isStyleSheet(NodeRef node) const;
    bool holdsStyleSheet(NodeRef node) const;
    bool inTree(NodeRef node) const;
    bool showsAnything(NodeRef node) const;
    void restyle(LayoutBox *box);
    bool replaceGeneratedText(LayoutBox *box);
    LayoutBox *ownerBox(NodeRef node);
    // Pre-order numbers of the nodes of a subtree, and the number after
    // each node's subtree.
    struct NodeOrder
    {
        QHash<NodeRef, int> at;
        QHash<NodeRef, int> end;
    };
    // Numbers the subtree of root; false when it holds more than `most` nodes.
    bool numberNodes(NodeRef root, NodeOrder &out, qsizetype most) const;
    void buildOrder();
    PositionKey positionKey(const NodeOrder &order, NodeRef node, int offset) const;
    bool isDocumentScroller(NodeRef element) const;
    NodeRef hitElement(QPointF viewportPoint, bool skipOutOfReach);
    bool hitNearestText(QPointF docPoint, NodeRef &node, int &offset, bool skipOutOfReach);
    std::optional<QRectF> emptyPlace(NodeRef element);
    UsedValues &used(const LayoutBox *box) { return m_state->used(box); }
    const UsedValues &used(const LayoutBox *box) const { return std::as_const(*m_state).used(box); }

    const LayoutSource &m_source;
    BoxStyleResolver m_resolver;
    BoxIndex m_index;
    ImageLoader m_images;
    QHash<QString, QImage> m_imageCache;
    // Before the tree: the boxes give their slots back to it. Apart, so
    // that boxes taken over from another layout keep their state.
    std::unique_ptr<LayoutState> m_state = std::make_unique<LayoutState>();
    std::unique_ptr<LayoutBox> m_root;
    QSizeF m_viewport{800, 600};
    const DocumentLayout *m_donor = nullptr;
    // after adoptBoxes, until the pass that follows: the rule checks
    // compare that pass with a fresh layout
    bool m_checkAdopted = false;
    QPointF m_scroll;
    bool m_dirty = true;
    bool m_structureDirty = true;
    bool m_positionedDirty = false; // a box inserted or removed alone held positioned boxes
    QList<LayoutBox *> m_pendingRebuild;
    QList<LayoutBox *> m_pendingRestyle;
    QList<LayoutBox *> m_pendingGenerated; // paragraphs whose generated text may have changed
    // contentClientRects of the element asked for last: each paragraph
    // keeps its parts (InlineContent::kept) under this key, relative to its
    // content box; a pass that keeps its lines keeps them, wherever the
    // paragraph moved.
    struct KeptParts
    {
        NodeRef element = nullptr;
        quint64 key = 0;
        qsizetype lastCount = 0;
    };
    KeptParts m_contentParts;
    NodeOrder m_order; // every node of the document
    bool m_orderValid = false;
};

} // namespace mirevo::engine::layout
