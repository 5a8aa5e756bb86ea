#include "engine/layout/DocumentLayout.h"

#include "engine/Verify.h"
#include "engine/layout/InlineFormattingContext.h"
#include "engine/layout/LayoutDump.h"
#include "engine/layout/LayoutEngine.h"
#include "engine/layout/PixelRounding.h"

#include <QSet>
#include <QVarLengthArray>

#include <cmath>
#include <limits>

namespace mirevo::engine::layout {

DocumentLayout::DocumentLayout(const LayoutSource &source)
    : m_source(source), m_resolver(source)
{
}

DocumentLayout::~DocumentLayout() = default;

void DocumentLayout::setViewportSize(QSizeF size)
{
    if (size == m_viewport)
        return;
    const bool widthChanged = size.width() != m_viewport.width();
    m_viewport = size;
    if (m_root) {
        // percentages of the viewport height may change anything
        m_root->markNeedsLayout();
        for (auto &c : m_root->children)
            c->markNeedsLayout();
        Q_UNUSED(widthChanged);
    }
    m_dirty = true;
}

void DocumentLayout::setImageLoader(ImageLoader loader)
{
    m_images = std::move(loader);
    m_imageCache.clear();
    invalidateAll();
}

QImage DocumentLayout::image(const QString &url)
{
    if (!m_images || url.isEmpty())
        return QImage();
    auto it = m_imageCache.find(url);
    if (it != m_imageCache.end())
        return *it;
    QImage img = m_images(url);
    m_imageCache.insert(url, img);
    return img;
}

void DocumentLayout::invalidateAll()
{
    m_index = BoxIndex();
    m_contentParts = {};
    m_root.reset();
    m_pendingRebuild.clear();
    m_pendingRestyle.clear();
    m_pendingGenerated.clear();
    m_dirty = m_structureDirty = true;
    m_orderValid = false;
}

LayoutBox *DocumentLayout::ownerBox(NodeRef node)
{
    // the nearest box built for node or one of its ancestors
    for (NodeRef n = node; n; n = m_source.parentNode(n)) {
        if (auto it = m_index.boxes.find(n); it != m_index.boxes.end())
            return *it;
        const auto paras = m_index.paragraphs.values(n);
        if (!paras.isEmpty()) {
            LayoutBox *owner = m_index.owners.value(paras.first());
            while (owner && owner->anonymous)
                owner = owner->parent;
            if (owner)
                return owner;
        }
    }
    return nullptr;
}

// Whether node stands in the document's tree. Nodes built or changed
// outside it (a copy made before it is inserted, a removed node) show
// nothing; they are laid out when they come in.
bool DocumentLayout::inTree(NodeRef node) const
{
    NodeRef top = node;
    for (NodeRef n = node; n; n = m_source.parentNode(n))
        top = n;
    return top && top == m_source.rootElement();
}

void DocumentLayout::nodeChanged(NodeRef node)
{
    // the nodes keep their order: m_order stays
    if (!m_root || !inTree(node))
        return;
    LayoutBox *box = nullptr;
    if (auto it = m_index.boxes.find(node); it != m_index.boxes.end()) {
        // a block whose new style keeps what its content inherits is only
        // restyled (the margin the pagination writes on BODY, a moved box)
        LayoutBox *own = *it;
        if (own->type == LayoutBox::Type::Block && own->parent && own->parent->type != LayoutBox::Type::Viewport) {
            if (!m_pendingRestyle.contains(own))
                m_pendingRestyle.append(own);
            m_dirty = true;
            return;
        }
        // otherwise rebuild it from its parent
        box = (*it)->parent;
        while (box && box->anonymous)
            box = box->parent;
        if (box && (box->type == LayoutBox::Type::Row || box->type == LayoutBox::Type::RowGroup)) {
            while (box && box->type != LayoutBox::Type::Table)
                box = box->parent;
        }
    } else {
        box = ownerBox(node);
        if (box && m_source.isElement(node) && !m_index.paragraphs.contains(node))
            box = ownerBox(m_source.parentNode(node));
    }
    if (!box || box->type == LayoutBox::Type::Viewport) {
        invalidateAll();
        return;
    }
    rebuildFor(box);
}

void DocumentLayout::generatedContentChanged(NodeRef element)
{
    if (!m_root || !inTree(element))
        return;
    LayoutBox *box = m_index.boxes.value(element, nullptr);
    if (!box || box->type != LayoutBox::Type::Block || box->anonymous || !box->inlines) {
        nodeChanged(element);
        return;
    }
    m_pendingGenerated.append(box);
    m_dirty = true;
}

namespace {

// True when content laid out under a box would come out the same with
// either style: inherited properties and what makes boxes.
bool sameForContent(const BoxStyle &a, const BoxStyle &b)
{
    return a.display == b.display && a.position == b.position && a.floating == b.floating
        && a.color == b.color && a.fontFamilies == b.fontFamilies && a.fontSize == b.fontSize
        && a.fontWeight == b.fontWeight && a.italic == b.italic && a.smallCaps == b.smallCaps
        && a.textDecoration == b.textDecoration && a.textAlignSet == b.textAlignSet
        && a.effectiveTextAlign() == b.effectiveTextAlign() && a.textIndent == b.textIndent
        && a.lineHeight == b.lineHeight
        && a.letterSpacing == b.letterSpacing && a.wordSpacing == b.wordSpacing
        && a.verticalAlign == b.verticalAlign && a.direction == b.direction && a.writingMode == b.writingMode
        && a.whiteSpace == b.whiteSpace && a.isVisible() == b.isVisible() && a.listStyleType == b.listStyleType
        && a.listStyleInside == b.listStyleInside && a.borderCollapse == b.borderCollapse
        && a.borderSpacingH == b.borderSpacingH && a.borderSpacingV == b.borderSpacingV
        && a.zIndexAuto == b.zIndexAuto && a.zIndex == b.zIndex && a.overflow() == b.overflow();
}

} // namespace

void DocumentLayout::restyle(LayoutBox *box)
{
    const BoxStyle parentStyle = box->parent ? box->parent->style : m_resolver.initialStyle();
    BoxStyle fresh = m_resolver.resolve(box->node, parentStyle);
    if (!sameForContent(box->style, fresh)) {
        // a block that stays the same kind of box builds its content again
        // with the new inherited values; its siblings keep their lines. One
        // that stays in flow (static or relative) keeps its place among them
        // too (positioned boxes inside are placed again with its content).
        const bool inFlowBoth = !fresh.isOutOfFlow() && !box->style.isOutOfFlow();
        if (box->type == LayoutBox::Type::Block && !box->anonymous && fresh.display == Display::Block
            && box->style.display == Display::Block && (fresh.position == box->style.position || inFlowBoth)
            && fresh.floating == box->style.floating) {
            box->style = fresh;
            rebuildFor(box);
            return;
        }
        LayoutBox *up = box->parent;
        while (up && up->anonymous)
            up = up->parent;
        if (up && (up->type == LayoutBox::Type::Row || up->type == LayoutBox::Type::RowGroup))
            while (up && up->type != LayoutBox::Type::Table)
                up = up->parent;
        if (!up || up->type == LayoutBox::Type::Viewport)
            invalidateAll();
        else
            rebuildFor(up);
        return;
    }
    // a block holding blocks keeps its ::before and ::after in anonymous
    // blocks of its own
    const auto ownPseudo = [box](const LayoutBox *c) {
        return c->anonymous && c->inlines && std::any_of(c->inlines->boxes.begin(), c->inlines->boxes.end(), [box](const InlineBoxInfo &b) {
                   return b.pseudo != PseudoElement::None && b.node == box->node;
               });
    };
    const bool hadPseudo = (box->inlines && std::any_of(box->inlines->boxes.begin(), box->inlines->boxes.end(),
                                                        [](const InlineBoxInfo &b) { return b.pseudo != PseudoElement::None; }))
        || std::any_of(box->children.begin(), box->children.end(), [&](const auto &c) { return ownPseudo(c.get()); });
    const bool hasPseudo = m_resolver.resolvePseudo(box->node, PseudoElement::Before, fresh).has_value()
        || m_resolver.resolvePseudo(box->node, PseudoElement::After, fresh).has_value();
    // nothing changed: the box keeps its lines
    if (!hadPseudo && !hasPseudo && box->style.sameAs(fresh))
        return;
    // only the text of its ::before or ::after changed (a list marker
    // renumbered): the paragraph keeps its runs and is shaped again
    if (box->style.sameAs(fresh) && replaceGeneratedText(box))
        return;
    box->style = fresh;
    if (box->inlines) {
        box->inlines->rootStyle = fresh;
        box->inlines->rootStyle.display = Display::Inline;
    }
    if (hadPseudo || hasPseudo)
        rebuildFor(box);
    else
        box->markNeedsLayout();
}

namespace {

// Generated text that comes out as written: no white space to collapse
// with its neighbours or to break a line.
bool plainGeneratedText(const QString &t)
{
    return !t.isEmpty() && std::none_of(t.begin(), t.end(), [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == QChar::LineSeparator;
    });
}

// One of the controls that isolate an inline-block's generated text.
bool isIsolateControl(const QString &text, const InlineItem &it)
{
    if (it.length != 1)
        return false;
    const QChar c = text.at(it.start);
    return c == QChar(0x2066) || c == QChar(0x2067) || c == QChar(0x2069);
}

} // namespace

bool DocumentLayout::replaceGeneratedText(LayoutBox *box)
{
    InlineContent *ic = box->inlines.get();
    if (!ic || box->anonymous || box->style.display == Display::ListItem || !ic->outOfFlow.empty())
        return false;
    // generated text of the inline elements inside is built with them
    for (const InlineBoxInfo &b : ic->boxes)
        if (b.pseudo != PseudoElement::None && b.node != box->node)
            return false;
    struct Change
    {
        InlineBoxInfo *info;
        size_t item;
        BoxStyle style;
    };
    QVarLengthArray<Change, 2> changes;
    for (const PseudoElement pseudo : {PseudoElement::Before, PseudoElement::After}) {
        const std::optional<BoxStyle> now = m_resolver.resolvePseudo(box->node, pseudo, box->style);
        InlineBoxInfo *info = nullptr;
        for (InlineBoxInfo &b : ic->boxes) {
            if (b.node != box->node || b.pseudo != pseudo)
                continue;
            if (info || b.parent)
                return false;
            info = &b;
        }
        if (!now) {
            if (info)
                return false;
            continue;
        }
        if (!info || !plainGeneratedText(info->style.content) || !plainGeneratedText(now->content))
            return false;
        // the same box but for its text
        BoxStyle same = *now;
        same.content = info->style.content;
        if (!info->style.sameAs(same))
            return false;
        // its text, between the isolates of an inline-block
        QVarLengthArray<size_t, 3> runs;
        for (size_t i = 0; i < ic->items.size(); ++i) {
            const InlineItem &it = ic->items[i];
            if (it.kind == InlineItem::Generated && it.box == info)
                runs.append(i);
        }
        if (info->style.generatedBlock
            && (runs.size() != 3 || !isIsolateControl(ic->text, ic->items[runs.front()])
                || !isIsolateControl(ic->text, ic->items[runs.back()])))
            return false;
        if (!info->style.generatedBlock && runs.size() != 1)
            return false;
        const size_t found = runs[runs.size() / 2];
        const InlineItem &it = ic->items[found];
        if (QStringView(ic->text).mid(it.start, it.length) != info->style.content)
            return false;
        if (now->content != info->style.content)
            changes.append({info, found, *now});
    }
    if (changes.isEmpty())
        return true;
    // A marker filled to its minimum width keeps its width while its text
    // fits, or while it outgrows the box by as much as before (a renumbered
    // list item): the lines stay, the text is laid out in them again when
    // read. Each change's old place and its fill.
    struct Kept
    {
        int start, end;
        size_t fill;
        bool thaana;
    };
    QVarLengthArray<Kept, 2> kept;
    const UsedValues *lu = m_state->has(box) ? &std::as_const(*m_state).used(box) : nullptr;
    bool keepLines = ic->shaped && ic->sharedLayout && ic->atomics.empty() && !box->needsLayout && lu
        && !lu->lines.empty() && lu->laidWidth >= 0 && !lu->besideFloats;
    for (const Change &c : changes) {
        if (!keepLines)
            break;
        const InlineItem &it = ic->items[c.item];
        const InlineItem *fill = c.item + 1 < ic->items.size() ? &ic->items[c.item + 1] : nullptr;
        if (!c.info->style.generatedBlock || !fill || fill->kind != InlineItem::Spacer || fill->box != c.info
            || fill->fillTo <= 0) {
            keepLines = false;
            break;
        }
        const int start = it.start, end = it.start + it.length;
        // no line starts inside the old text
        for (const LineBox &lb : lu->lines)
            if (lb.start > start && lb.start < end)
                keepLines = false;
        const bool thaana = InlineFormattingContext::hasThaana(QStringView(ic->text).mid(start, it.length));
        kept.append({start, end, c.item + 1, thaana});
    }
    // later text first: earlier positions stay as they are
    for (qsizetype c = changes.size() - 1; c >= 0; --c) {
        InlineItem &it = ic->items[changes[c].item];
        const QString &text = changes[c].style.content;
        const int start = it.start, end = it.start + it.length;
        const int delta = int(text.size()) - it.length;
        ic->text.replace(start, it.length, text);
        it.length = int(text.size());
        for (size_t i = changes[c].item + 1; i < ic->items.size(); ++i)
            ic->items[i].start += delta;
        for (InlineBoxInfo &b : ic->boxes) {
            if (b.start > start)
                b.start += delta;
            if (b.end >= end)
                b.end += delta;
        }
        // the rest of its style is the same: its font and metrics stay
        changes[c].info->style.content = text;
    }
    // the new text fits too, or is exactly as wide, in the same font
    QVarLengthArray<qreal, 2> widths;
    for (qsizetype c = 0; keepLines && c < changes.size(); ++c) {
        const InlineItem &it = ic->items[changes[c].item];
        const InlineItem &fill = ic->items[kept[c].fill];
        const qreal width = InlineFormattingContext::filledTextWidth(*ic, fill);
        const bool fits = width < fill.fillTo;
        if (fits != (fill.filledWidth < fill.fillTo) || (!fits && width != fill.filledWidth)
            || InlineFormattingContext::hasThaana(QStringView(ic->text).mid(it.start, it.length)) != kept[c].thaana)
            keepLines = false;
        widths.append(width);
    }
    if (!keepLines) {
        ic->shaped = false;
        ic->pendingLines.clear();
        m_state->forgetContent(box);
        box->markNeedsLayout();
        m_dirty = true;
        return true;
    }
    for (qsizetype c = 0; c < changes.size(); ++c) {
        InlineItem &fill = ic->items[kept[c].fill];
        fill.filledWidth = widths[c];
        fill.advance = qMax<qreal>(0, fill.fillTo - widths[c]);
    }
    UsedValues &u = used(box);
    // the text layout's lines as they are, unless kept already
    if (ic->pendingLines.empty()) {
        const QTextLayout &tl = *ic->sharedLayout;
        ic->pendingLines.resize(size_t(tl.lineCount()));
        for (int i = 0; i < tl.lineCount(); ++i) {
            const QTextLine line = tl.lineAt(i);
            ic->pendingLines[size_t(i)] = {line.width(), line.x(), line.y() + line.ascent(), line.naturalTextWidth(),
                                           line.textStart(), line.textLength()};
        }
        for (const LineBox &lb : u.lines)
            if (lb.textLine >= 0 && size_t(lb.textLine) < ic->pendingLines.size())
                ic->pendingLines[size_t(lb.textLine)].baseline = lb.baseline;
    }
    // positions after each change move by its difference in length
    const auto shift = [&](int &start, int &length) {
        for (qsizetype c = changes.size() - 1; c >= 0; --c) {
            const int delta = ic->items[changes[c].item].length - (kept[c].end - kept[c].start);
            if (start >= kept[c].end)
                start += delta;
            else if (start + length >= kept[c].end)
                length += delta;
        }
    };
    for (LineBox &lb : u.lines)
        shift(lb.start, lb.length);
    for (InlineContent::KeptLine &k : ic->pendingLines)
        shift(k.start, k.length);
    u.linesStamp = UsedValues::nextLinesStamp();
    m_dirty = true;
    return true;
}

void DocumentLayout::childrenChanged(NodeRef parent)
{
    m_orderValid = false;
    if (!m_root || !inTree(parent))
        return;
    LayoutBox *box = ownerBox(parent);
    if (box && (box->type == LayoutBox::Type::Row || box->type == LayoutBox::Type::RowGroup)) {
        while (box && box->type != LayoutBox::Type::Table)
            box = box->parent;
    }
    if (!box || box->type == LayoutBox::Type::Viewport) {
        invalidateAll();
        return;
    }
    rebuildFor(box);
}

namespace {

bool holdsPositioned(const LayoutBox *b)
{
    bool found = b->style.isPositioned();
    b->forEachChild([&](LayoutBox *c) {
        if (!found && holdsPositioned(c))
            found = true;
    });
    return found;
}

bool isAncestorOrSelf(const LayoutBox *a, const LayoutBox *b)
{
    for (; b; b = b->parent)
        if (a == b)
            return true;
    return false;
}

} // namespace

// The box of an element that holds blocks only (no paragraph, nothing made
// up between its children) and is not waiting to be rebuilt.
LayoutBox *DocumentLayout::blockContainer(NodeRef parent)
{
    LayoutBox *p = m_index.boxes.value(parent, nullptr);
    if (!p || p->type != LayoutBox::Type::Block || p->anonymous || p->inlines || p->node != parent)
        return nullptr;
    for (const auto &c : p->children)
        if (c->anonymous)
            return nullptr;
    for (LayoutBox *pending : m_pendingRebuild)
        if (isAncestorOrSelf(pending, p))
            return nullptr;
    return p;
}

bool DocumentLayout::insertBlock(LayoutBox *p, NodeRef node)
{
    if (m_source.isText(node)) {
        const QString t = m_source.text(node);
        return std::all_of(t.begin(), t.end(), [](QChar c) {
            return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
        });
    }
    if (!m_source.isElement(node))
        return true;
    const BoxStyle style = m_resolver.resolve(node, p->style);
    if (style.display == Display::None)
        return true;
    // list items number each other, made-up and floating boxes join their neighbours
    if (!style.isBlockLevel() || style.display == Display::ListItem || style.isFloating() || style.isOutOfFlow()
        || m_source.tagName(node) == u"BR")
        return false;
    // the new box goes after the box of the nearest sibling before it
    size_t at = 0;
    for (NodeRef c = m_source.previousSibling(node); c; c = m_source.previousSibling(c)) {
        if (m_index.paragraphs.contains(c))
            return false;
        if (LayoutBox *b = m_index.boxes.value(c, nullptr)) {
            if (b->parent != p)
                return false;
            const auto it = std::find_if(p->children.begin(), p->children.end(),
                                         [b](const auto &x) { return x.get() == b; });
            if (it == p->children.end())
                return false;
            at = size_t(it - p->children.begin()) + 1;
            break;
        }
        // an inline holding blocks has no box of its own
        if (showsAnything(c))
            return false;
    }
    auto loader = [this](const QString &src) { return image(src); };
    BoxTreeBuilder builder(m_source, m_resolver, m_index, loader);
    std::unique_ptr<LayoutBox> box = builder.buildBlock(node, style);
    box->parent = p;
    if (holdsPositioned(box.get()))
        m_positionedDirty = true;
    p->children.insert(p->children.begin() + qsizetype(at), std::move(box));
    p->markNeedsLayout();
    m_dirty = true;
    return true;
}

void DocumentLayout::forgetPending(const LayoutBox *subtree)
{
    m_pendingRebuild.removeIf([subtree](LayoutBox *b) { return isAncestorOrSelf(subtree, b); });
    m_pendingRestyle.removeIf([subtree](LayoutBox *b) { return isAncestorOrSelf(subtree, b); });
    m_pendingGenerated.removeIf([subtree](LayoutBox *b) { return isAncestorOrSelf(subtree, b); });
}

// Whether a node or anything under it has a box or a place in a paragraph.
bool DocumentLayout::showsAnything(NodeRef node) const
{
    std::vector<NodeRef> todo{node};  // no recursion: trees may be deep
    while (!todo.empty()) {
        const NodeRef n = todo.back();
        todo.pop_back();
        if (m_index.boxes.contains(n) || m_index.paragraphs.contains(n))
            return true;
        for (NodeRef c = m_source.firstChild(n); c; c = m_source.nextSibling(c))
            todo.push_back(c);
    }
    return false;
}

// A style sheet coming or going restyles everything.
bool DocumentLayout::isStyleSheet(NodeRef node) const
{
    if (!m_source.isElement(node))
        return false;
    return m_source.hasTagName(node, QLatin1StringView("STYLE")) || m_source.hasTagName(node, QLatin1StringView("LINK"));
}

// The same for a subtree built outside the document and inserted whole.
bool DocumentLayout::holdsStyleSheet(NodeRef node) const
{
    const std::optional<bool> known = m_source.holdsStyleOrLink(node);
    if (known && !MIREVO_VERIFYING())
        return *known;
    bool holds = false;
    // in tree order, no recursion: trees may be deep
    for (NodeRef n = node; n;) {
        if (isStyleSheet(n)) {
            holds = true;
            break;
        }
        if (NodeRef c = m_source.firstChild(n)) {
            n = c;
            continue;
        }
        while (n != node && !m_source.nextSibling(n))
            n = m_source.parentNode(n);
        n = n == node ? nullptr : m_source.nextSibling(n);
    }
    MIREVO_VERIFY(!known || *known == holds, "a source's list of style sheet elements agrees with its tree",
                  QStringLiteral("listed %1, walked %2").arg(*known).arg(holds));
    return holds;
}

// The boxes of count element siblings from `from` on (-1: all of them),
// forward or backward; false when one of them cannot be restyled alone (it
// has no box of its own in p, or would get one now).
bool DocumentLayout::collectSiblings(LayoutBox *p, NodeRef from, int count, bool forward, QList<LayoutBox *> &out)
{
    for (NodeRef s = from; s && count != 0; s = forward ? m_source.nextSibling(s) : m_source.previousSibling(s)) {
        if (!m_source.isElement(s))
            continue;
        LayoutBox *b = m_index.boxes.value(s, nullptr);
        if (b && b->parent == p)
            out.append(b);
        else if (b || showsAnything(s) || m_resolver.resolve(s, p->style).display != Display::None)
            return false;
        --count;
    }
    return true;
}

// The boxes of the siblings whose style rules looking at siblings may change
// when a child comes or goes between previous and next.
bool DocumentLayout::siblingsToRestyle(LayoutBox *p, NodeRef node, NodeRef previous, NodeRef next,
                                       QList<LayoutBox *> &out)
{
    const SiblingReach reach = m_source.siblingReach();
    if (!m_source.isElement(node) || !(reach.before || reach.after))
        return true; // elements keep their places among elements
    return collectSiblings(p, previous, reach.before, false, out) && collectSiblings(p, next, reach.after, true, out);
}

void DocumentLayout::siblingAttributesChanged(NodeRef element)
{
    const int followers = m_source.siblingReach().followers;
    const NodeRef parent = m_source.parentNode(element);
    if (!m_root || !followers || !parent || !inTree(parent))
        return;
    QList<LayoutBox *> boxes;
    if (LayoutBox *p = blockContainer(parent);
        p && collectSiblings(p, m_source.nextSibling(element), followers, true, boxes))
        restyleSiblings(boxes);
    else
        childrenChanged(parent);
}

// Sibling boxes whose style may have changed are restyled; where the rules
// reach into their content, that is built again too.
void DocumentLayout::restyleSiblings(const QList<LayoutBox *> &boxes)
{
    const bool subtrees = m_source.siblingReach().subtrees;
    for (LayoutBox *b : boxes) {
        if (!m_pendingRestyle.contains(b))
            m_pendingRestyle.append(b);
        if (subtrees)
            rebuildFor(b);
    }
    if (!boxes.isEmpty())
        m_dirty = true;
}

// Whether the parent's :empty changes: it holds node alone or nothing now.
bool DocumentLayout::emptinessChanges(NodeRef parent, NodeRef node) const
{
    if (!m_source.siblingReach().parent)
        return false;
    const NodeRef c = m_source.firstChild(parent);
    return !c || (c == node && !m_source.nextSibling(c));
}

void DocumentLayout::childInserted(NodeRef parent, NodeRef node)
{
    m_orderValid = false;
    if (!m_root || !inTree(parent))
        return;
    if (holdsStyleSheet(node)) {
        invalidateAll();
        return;
    }
    if (emptinessChanges(parent, node)) {
        childrenChanged(parent);
        nodeChanged(parent);
        return;
    }
    QList<LayoutBox *> siblings;
    if (LayoutBox *p = blockContainer(parent);
        p && siblingsToRestyle(p, node, m_source.previousSibling(node), m_source.nextSibling(node), siblings)
        && insertBlock(p, node)) {
        restyleSiblings(siblings);
        return;
    }
    childrenChanged(parent);
}

void DocumentLayout::childRemoved(NodeRef parent, NodeRef node, NodeRef previous, NodeRef next)
{
    m_orderValid = false;
    if (!m_root || !inTree(parent))
        return;
    if (holdsStyleSheet(node)) {
        invalidateAll();
        return;
    }
    if (emptinessChanges(parent, node)) {
        if (LayoutBox *box = m_index.boxes.value(node, nullptr))
            forgetPending(box);
        childrenChanged(parent);
        nodeChanged(parent);
        return;
    }
    LayoutBox *box = m_index.boxes.value(node, nullptr);
    QList<LayoutBox *> siblings;
    // without the place it left, siblings cannot be told apart
    const bool known = previous || next || !m_source.siblingReach().any();
    if (LayoutBox *p = blockContainer(parent); p && known && siblingsToRestyle(p, node, previous, next, siblings)) {
        if (box && box->parent == p && box->style.display != Display::ListItem) {
            if (holdsPositioned(box))
                m_positionedDirty = true;
            forgetPending(box);
            m_index.remove(box);
            p->children.erase(std::find_if(p->children.begin(), p->children.end(),
                                           [box](const auto &x) { return x.get() == box; }));
            p->markNeedsLayout();
            m_dirty = true;
            restyleSiblings(siblings);
            return;
        }
        // white space or a hidden element: nothing was shown
        if (!showsAnything(node)) {
            restyleSiblings(siblings);
            return;
        }
    }
    if (box)
        forgetPending(box);
    childrenChanged(parent);
}

void DocumentLayout::childrenInserted(NodeRef parent, NodeRef first, NodeRef last)
{
    m_orderValid = false;
    if (!m_root || !inTree(parent))
        return;
    // a parent that holds no sheet at all answers for the whole run
    const std::optional<bool> parentHolds = m_source.holdsStyleOrLink(parent);
    if (!parentHolds || *parentHolds || MIREVO_VERIFYING())
        for (NodeRef n = first; n; n = n == last ? nullptr : m_source.nextSibling(n))
            if (holdsStyleSheet(n)) {
                MIREVO_VERIFY(!parentHolds || *parentHolds, "a parent holds the style sheets of its children",
                              QString());
                invalidateAll();
                return;
            }
    childrenChanged(parent);
    // the parent was empty before (:empty)
    if (m_source.siblingReach().parent && !m_source.previousSibling(first) && !m_source.nextSibling(last))
        nodeChanged(parent);
}

void DocumentLayout::childrenRemoved(NodeRef parent, const std::vector<NodeRef> &nodes)
{
    m_orderValid = false;
    if (!m_root || !inTree(parent))
        return;
    for (NodeRef n : nodes)
        if (holdsStyleSheet(n)) {
            invalidateAll();
            return;
        }
    for (NodeRef n : nodes)
        if (LayoutBox *box = m_index.boxes.value(n, nullptr))
            forgetPending(box);
    childrenChanged(parent);
    // the parent is empty now (:empty)
    if (m_source.siblingReach().parent && !m_source.firstChild(parent))
        nodeChanged(parent);
}

void DocumentLayout::rebuildFor(LayoutBox *box)
{
    // rows are rebuilt with their table: new cells must share its collapsed
    // borders and its column grid; an anonymous box (a made-up table part
    // or block) is rebuilt by the box whose content made it
    while (box->parent
           && (box->anonymous || box->type == LayoutBox::Type::Row || box->type == LayoutBox::Type::RowGroup))
        box = box->parent;
    if (box->type == LayoutBox::Type::Viewport) {
        invalidateAll();
        return;
    }
    for (LayoutBox *p : m_pendingRebuild)
        for (LayoutBox *a = box; a; a = a->parent)
            if (a == p)
                return;  // an ancestor is rebuilt already
    // drop pending descendants of box
    m_pendingRebuild.removeIf([box](LayoutBox *p) {
        for (LayoutBox *a = p->parent; a; a = a->parent)
            if (a == box)
                return true;
        return false;
    });
    m_pendingRebuild.append(box);
    m_dirty = true;
}

void DocumentLayout::registerPositioned()
{
    std::function<void(LayoutBox *, LayoutBox *, LayoutBox *)> walk = [&](LayoutBox *b, LayoutBox *cb,
                                                                           LayoutBox *vp) {
        b->forEachChild([&](LayoutBox *c) {
            if (c->isOutOfFlow()) {
                LayoutBox *target = c->style.position == Position::Fixed ? vp : cb;
                target->positioned.push_back(c);
            }
            c->positioned.clear();
            walk(c, c->style.isPositioned() ? c : cb, vp);
        });
    };
    m_root->positioned.clear();
    walk(m_root.get(), m_root.get(), m_root.get());
}

std::optional<BoxStyle> DocumentLayout::styleAbove(NodeRef element)
{
    ensureLayout();
    if (!element)
        return std::nullopt;
    if (LayoutBox *box = std::as_const(m_index.boxes).value(element, nullptr))
        return box->style;
    NodeRef parent = m_source.parentNode(element);
    if (!parent || !m_source.isElement(parent))
        return std::nullopt;
    std::optional<BoxStyle> above = styleAbove(parent);
    if (!above)
        return std::nullopt;
    return m_resolver.resolve(element, *above);
}

bool DocumentLayout::adoptBoxes(DocumentLayout &from, NodeRef oldContainer, NodeRef newContainer,
                                const BoxStyle &above)
{
    if (!from.m_root || from.m_dirty || !from.m_pendingRebuild.isEmpty() || !from.m_pendingRestyle.isEmpty()
        || !from.m_pendingGenerated.isEmpty())
        return false;
    // the box holding the blocks: the container's own, or an inline
    // container's block above it
    LayoutBox *container = nullptr;
    for (NodeRef n = oldContainer; n && !container; n = from.m_source.parentNode(n))
        container = std::as_const(from.m_index.boxes).value(n, nullptr);
    if (!container)
        return false;
    // This layout's boxes go, and the other's state and index come with
    // its boxes: the boxes name their state, and the index knows every
    // node inside them already.
    invalidateAll();
    std::swap(m_state, from.m_state);
    m_index = std::move(from.m_index);
    from.m_index = BoxIndex();
    std::unique_ptr<LayoutBox> old = std::move(from.m_root);
    m_contentParts = from.m_contentParts;
    from.invalidateAll();
    for (auto it = from.m_imageCache.cbegin(); it != from.m_imageCache.cend(); ++it)
        m_imageCache.insert(it.key(), it.value());

    // The blocks among blocks, as the build would meet them again: not a
    // list item (its number counts the container's items), nothing taken
    // out of the flow, no table part.
    Grafts grafts;
    grafts.container = above;
    auto &children = container->children;
    for (auto &c : children) {
        const BoxStyle &cs = c->style;
        if (c->node && !c->anonymous && m_source.parentNode(c->node) == newContainer && !c->isOutOfFlow()
            && !c->isFloat() && cs.isBlockLevel() && cs.display != Display::ListItem
            && !(cs.display >= Display::TableRowGroup && cs.display <= Display::TableCaption))
            grafts.boxes.emplace(c->node, std::move(c));
    }
    children.erase(std::remove(children.begin(), children.end(), nullptr), children.end());
    m_index.remove(old.get());
    old.reset();

    auto loader = [this](const QString &src) { return image(src); };
    BoxTreeBuilder builder(m_source, m_resolver, m_index, loader);
    builder.setGrafts(&grafts);
    m_root = builder.buildViewport();
    for (auto &[node, box] : grafts.boxes)
        m_index.remove(box.get());
    grafts.boxes.clear();
    m_positionedDirty = true;
    m_checkAdopted = true;
    return true;
}

void DocumentLayout::checkAdopted()
{
    DocumentLayout fresh(m_source);
    fresh.m_images = m_images;
    fresh.setViewportSize(m_viewport);
    fresh.ensureLayout();
    QString mismatch;
    std::function<void(const LayoutBox *, const LayoutBox *)> walk = [&](const LayoutBox *a, const LayoutBox *b) {
        if (!mismatch.isEmpty())
            return;
        if (a->type != b->type || a->node != b->node || a->anonymous != b->anonymous || !a->style.sameAs(b->style)
            || bool(a->inlines) != bool(b->inlines) || (a->inlines && a->inlines->text != b->inlines->text)
            || a->marker != b->marker || a->imageMissing != b->imageMissing || a->image != b->image) {
            mismatch = a->node ? m_source.tagName(a->node) : QStringLiteral("anonymous box");
            return;
        }
        std::vector<const LayoutBox *> ac, bc;
        a->forEachChild([&ac](const LayoutBox *c) { ac.push_back(c); });
        b->forEachChild([&bc](const LayoutBox *c) { bc.push_back(c); });
        if (ac.size() != bc.size()) {
            mismatch = QStringLiteral("children of ")
                + (a->node ? m_source.tagName(a->node) : QStringLiteral("anonymous box"));
            return;
        }
        for (size_t i = 0; i < ac.size(); ++i)
            walk(ac[i], bc[i]);
    };
    walk(m_root.get(), fresh.m_root.get());
    MIREVO_VERIFY(mismatch.isEmpty(), "boxes taken over from another layout are as built afresh", mismatch);
    const QString mine = dumpLayout(*this), theirs = dumpLayout(fresh);
    MIREVO_VERIFY(mine == theirs, "a layout of boxes taken over lays out as a fresh one",
                  mine.left(2000) + QStringLiteral("\n---\n") + theirs.left(2000));
}

void DocumentLayout::ensureLayout()
{
    if (m_root && !m_dirty)
        return;
    auto loader = [this](const QString &src) { return image(src); };
    BoxTreeBuilder builder(m_source, m_resolver, m_index, loader);
    bool structure = false;
    if (!m_root) {
        m_index = BoxIndex();
        m_root = builder.buildViewport();
        structure = true;
    } else if (!m_pendingRestyle.isEmpty() || !m_pendingRebuild.isEmpty() || !m_pendingGenerated.isEmpty()) {
        const QList<LayoutBox *> restyles = std::exchange(m_pendingRestyle, {});
        for (LayoutBox *b : restyles) {
            if (!m_root)
                break;
            restyle(b);
        }
        // a box restyled above has its generated text already
        const QList<LayoutBox *> generated = std::exchange(m_pendingGenerated, {});
        for (LayoutBox *b : generated) {
            if (!m_root)
                break;
            if (!restyles.contains(b) && !replaceGeneratedText(b))
                restyle(b);
        }
        if (!m_root) {
            ensureLayout();
            return;
        }
        // containing blocks keep lists of their positioned boxes: those lists
        // are made again only when a rebuilt part holds positioned boxes
        std::function<bool(const LayoutBox *)> hasPositioned = [&](const LayoutBox *b) {
            bool found = false;
            b->forEachChild([&](LayoutBox *c) {
                if (!found && (c->style.isPositioned() || hasPositioned(c)))
                    found = true;
            });
            return found;
        };
        for (LayoutBox *b : m_pendingRebuild) {
            if (hasPositioned(b))
                structure = true;
            builder.rebuildContent(b);
            m_state->forgetContent(b);
            if (hasPositioned(b))
                structure = true;
        }
        m_pendingRebuild.clear();
    }
    if (structure || std::exchange(m_positionedDirty, false))
        registerPositioned();
    LayoutEngine engine(m_viewport, *m_state);
    engine.setDonor(m_donor);
    engine.layoutViewport(m_root.get());
    m_dirty = false;
    if (std::exchange(m_checkAdopted, false) && MIREVO_VERIFYING())
        checkAdopted();
    if (MIREVO_VERIFYING()) {
        const QStringList problems = checkTree();
        MIREVO_VERIFY(problems.isEmpty(), "the box tree holds together after a layout pass (checkTree)",
                      problems.join(u"; "));
    }
    // keep the scroll position inside the document
    scrollTo(m_scroll);
    if (onRelayout)
        onRelayout();
}

QStringList DocumentLayout::checkTree()
{
    ensureLayout();
    QStringList problems;
    QSet<const LayoutBox *> boxes;
    QSet<const InlineContent *> paragraphs;
    auto name = [this](const LayoutBox *b) {
        return b->node ? m_source.tagName(b->node) : QStringLiteral("anonymous box");
    };
    std::vector<const LayoutBox *> todo{m_root.get()};
    while (!todo.empty()) {
        const LayoutBox *b = todo.back();
        todo.pop_back();
        boxes.insert(b);
        if (b->needsLayout || b->childNeedsLayout)
            problems << name(b) + QStringLiteral(" still marked after layout");
        if (!m_state->has(b))
            problems << name(b) + QStringLiteral(" has no used values");
        // read only: the check gives no box a slot
        const UsedValues &u = std::as_const(*m_state).used(b);
        if (!std::isfinite(u.x) || !std::isfinite(u.y) || !std::isfinite(u.width) || !std::isfinite(u.height))
            problems << name(b) + QStringLiteral(" has no finite geometry");
        if (b->inlines) {
            paragraphs.insert(b->inlines.get());
            if (b->inlines->owner != b)
                problems << name(b) + QStringLiteral(": its paragraph names another owner");
        }
        b->forEachChild([&](LayoutBox *c) {
            if (c->parent != b)
                problems << name(c) + QStringLiteral(" does not point back to its parent ") + name(b);
            todo.push_back(c);
        });
    }
    // every slot in use belongs to a box of the tree: none is left to a
    // box removed, and no two boxes share one (each box holds its own)
    m_state->forEachSlot([&](int, const LayoutBox *owner) {
        if (!boxes.contains(owner))
            problems << QStringLiteral("layout state keeps values of a box outside the tree");
    });
    for (auto it = m_index.boxes.cbegin(); it != m_index.boxes.cend(); ++it) {
        if (!boxes.contains(it.value()))
            problems << QStringLiteral("index keeps a box outside the tree for ") + m_source.tagName(it.key());
        else if (it.value()->node != it.key())
            problems << QStringLiteral("index maps a node to another node's box");
    }
    m_index.paragraphs.forEach([&](NodeRef, const InlineContent *ic) {
        if (!paragraphs.contains(ic))
            problems << QStringLiteral("index keeps a paragraph outside the tree");
    });
    for (auto it = m_index.owners.cbegin(); it != m_index.owners.cend(); ++it)
        if (!paragraphs.contains(it.key()) || !boxes.contains(it.value()) || it.value()->inlines.get() != it.key())
            problems << QStringLiteral("index names a wrong owner of a paragraph");
    for (const LayoutBox *b : std::as_const(boxes))
        for (const LayoutBox *p : b->positioned)
            if (!boxes.contains(p))
                problems << name(b) + QStringLiteral(" lists a positioned box outside the tree");
    return problems;
}

LayoutBox *DocumentLayout::viewportBox()
{
    ensureLayout();
    return m_root.get();
}

LayoutBox *DocumentLayout::boxFor(NodeRef element)
{
    ensureLayout();
    return m_index.boxes.value(element, nullptr);
}

QList<InlineContent *> DocumentLayout::paragraphsOf(NodeRef node)
{
    ensureLayout();
    QList<InlineContent *> list = m_index.paragraphs.values(node);
    // QMultiHash returns the newest first; keep document order
    std::reverse(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

QPointF DocumentLayout::paragraphOrigin(const InlineContent *ic)
{
    LayoutBox *owner = ic->owner;
    if (!owner)
        return QPointF();
    return m_state->absolutePosition(owner) + QPointF(used(owner).contentLeft(), used(owner).contentTop());
}

QRectF DocumentLayout::lineRect(const InlineContent *ic, const LineBox &line)
{
    const QPointF o = paragraphOrigin(ic);
    return drawn(ic->owner, QRectF(o.x() + line.left, o.y() + line.top, qMax<qreal>(0, line.right - line.left), line.height));
}

QTransform DocumentLayout::turnOf(const LayoutBox *b) const
{
    // the same turn the painter gives the box's content
    const QPointF pos = m_state->absolutePosition(b);
    QTransform t;
    if (b->style.writingMode == WritingMode::TbRl) {
        t.translate(pos.x() + used(b).width, pos.y());
        t.rotate(90);
    } else {
        t.translate(pos.x(), pos.y() + used(b).height);
        t.rotate(-90);
    }
    t.translate(-pos.x(), -pos.y());
    return t;
}

QRectF DocumentLayout::drawn(const LayoutBox *owner, QRectF r) const
{
    for (const LayoutBox *a = owner; a; a = a->parent)
        if (a->rotated())
            r = turnOf(a).mapRect(r);
    return r;
}

QRectF DocumentLayout::borderBox(NodeRef element)
{
    ensureLayout();
    if (LayoutBox *b = m_index.boxes.value(element, nullptr))
        return drawn(b->parent, m_state->absoluteBorderBox(b));
    const auto rects = clientRects(element);
    QRectF u;
    for (const QRectF &r : rects)
        u = u.isNull() ? r : u.united(r);
    return u.translated(m_scroll);
}

QList<QRectF> DocumentLayout::clientRects(NodeRef element)
{
    ensureLayout();
    QList<QRectF> out;
    if (LayoutBox *b = m_index.boxes.value(element, nullptr)) {
        out << drawn(b->parent, m_state->absoluteBorderBox(b)).translated(-m_scroll);
        return out;
    }
    const QList<InlineContent *> paragraphs = paragraphsOf(element);
    if (paragraphs.isEmpty()) {
        if (const auto place = emptyPlace(element))
            out << place->translated(-m_scroll);
        return out;
    }
    for (InlineContent *ic : paragraphs) {
        // the range the element covers in this paragraph
        int start = -1, end = -1;
        const InlineBoxInfo *box = nullptr;
        for (const auto &bx : ic->boxes)
            if (bx.node == element && bx.pseudo == PseudoElement::None) {
                start = start < 0 ? bx.start : qMin(start, bx.start);
                end = qMax(end, bx.end);
                box = &bx;
            }
        if (start < 0) {
            for (const auto &it : ic->items)
                if (it.node == element) {
                    start = it.start;
                    end = it.start + it.length;
                    if (it.kind == InlineItem::Atomic && it.atomic) {
                        out << drawn(ic->owner, m_state->absoluteBorderBox(it.atomic)).translated(-m_scroll);
                        start = -2;
                    }
                    break;
                }
        }
        if (start < 0)
            continue;
        const QPointF o = paragraphOrigin(ic);
        // an inline element is as high as its font (and its padding and
        // borders) around the baseline, whatever its line's height
        qreal above = 0, below = 0, shift = 0;
        QPointF rel;
        if (box) {
            rel = PositionedFormattingContext::relativeOffset(box, used(ic->owner).contentBoxWidth(), 0);
            const BoxStyle &s = box->style;
            const auto [ascent, descent] = InlineFormattingContext::contentArea(s);
            above = ascent + s.padding[SideTop].resolve(0) + s.usedBorder(SideTop);
            below = descent + s.padding[SideBottom].resolve(0) + s.usedBorder(SideBottom);
            shift = InlineFormattingContext::baselineShift(box, ic->rootStyle);
        }
        const std::vector<LineBox> &lines = m_state->lines(*ic);
        if (lines.empty()) {
            // a paragraph of nothing visible: the element is an empty place
            // at its start
            out << drawn(ic->owner, QRectF(o, QSizeF(0, 0))).translated(-m_scroll);
            continue;
        }
        for (const LineBox &lb : lines) {
            const int ls = lb.start, le = lb.start + lb.length;
            if (le <= start && !(lb.length == 0 && ls == start))
                continue;
            if (ls >= end && !(start == end && ls == start))
                break;
            const int a = qMax(ls, start), z = qMin(le, end);
            auto [x1, x2] = ic->span(lb, a, z);
            if (z - a >= lb.length && lb.length > 0) {
                x1 = qMin(x1, lb.left);
                x2 = qMax(x2, lb.right);
            }
            const qreal top = box ? lb.baseline + shift - above : lb.top;
            const qreal height = box ? above + below : lb.height;
            out << drawn(ic->owner, QRectF(o.x() + x1, o.y() + top, x2 - x1, height).translated(rel))
                       .translated(-m_scroll);
        }
    }
    return out;
}

// Where an element that makes no box and holds no text stands, as an empty
// rectangle: at the top of the next sibling that has a box, else at the
// start of its parent's content. None when it is hidden.
std::optional<QRectF> DocumentLayout::emptyPlace(NodeRef element)
{
    if (!m_source.isElement(element))
        return std::nullopt;
    NodeRef child = element;
    for (NodeRef n = element; n; child = n, n = m_source.parentNode(n)) {
        LayoutBox *b = n == element ? nullptr : m_index.boxes.value(n, nullptr);
        if (!b) {
            if (m_source.isElement(n) && m_resolver.resolve(n, m_resolver.initialStyle()).display == Display::None)
                return std::nullopt;
            continue;
        }
        const QRectF box = m_state->absoluteBorderBox(b);
        QPointF at(box.left() + used(b).contentLeft(), box.top() + used(b).contentTop());
        for (NodeRef s = m_source.nextSibling(child); s; s = m_source.nextSibling(s)) {
            if (LayoutBox *next = m_index.boxes.value(s, nullptr); next && next->parent == b && !next->isOutOfFlow()
                                                                     && !next->isFloat()) {
                at.setY(m_state->absoluteBorderBox(next).top());
                break;
            }
        }
        return drawn(b, QRectF(at, QSizeF(0, 0)));
    }
    return std::nullopt;
}

QRectF DocumentLayout::boundingClientRect(NodeRef element)
{
    const auto rects = clientRects(element);
    QRectF u;
    for (const QRectF &r : rects)
        u = u.isNull() && u.width() == 0 && u.height() == 0 && u.x() == 0 && u.y() == 0 ? r : u.united(r);
    return u;
}

bool DocumentLayout::numberNodes(NodeRef root, NodeOrder &out, qsizetype most) const
{
    out.at.clear();
    out.end.clear();
    int n = 0;
    std::function<bool(NodeRef)> walk = [&](NodeRef node) {
        if (n >= most)
            return false;
        out.at.insert(node, n++);
        for (NodeRef c = m_source.firstChild(node); c; c = m_source.nextSibling(c))
            if (!walk(c))
                return false;
        out.end.insert(node, n);
        return true;
    };
    return !root || walk(root);
}

void DocumentLayout::buildOrder()
{
    if (m_orderValid)
        return;
    numberNodes(m_source.rootElement(), m_order, std::numeric_limits<qsizetype>::max());
    m_orderValid = true;
}

DocumentLayout::PositionKey DocumentLayout::positionKey(NodeRef node, int offset)
{
    buildOrder();
    return positionKey(m_order, node, offset);
}

DocumentLayout::PositionKey DocumentLayout::positionKey(const NodeOrder &order, NodeRef node, int offset) const
{
    if (m_source.isText(node))
        return {order.at.value(node), offset};
    // a boundary between the children of an element
    int i = 0;
    for (NodeRef c = m_source.firstChild(node); c; c = m_source.nextSibling(c), ++i)
        if (i == offset)
            return {order.at.value(c), -1};
    return {order.end.value(node), -1};
}

QList<QRectF> DocumentLayout::lineParts(
    const std::function<std::pair<int, int>(const InlineContent &, const LineBox &)> &part, LayoutBox *from,
    KeptParts *kept)
{
    QList<QRectF> out;
    if (kept)
        out.reserve(kept->lastCount);
    QList<QRectF> measured;
    // The parts of a paragraph's lines, relative to its content box.
    auto measure = [&](const InlineContent &ic, QList<QRectF> &parts) {
        for (const LineBox &lb : m_state->lines(ic)) {
            if (lb.length == 0)
                continue;
            const auto [a, z] = part(ic, lb);
            if (a < 0)
                continue;
            qreal x1 = lb.left, x2 = lb.right;
            if (a != lb.start || z != lb.start + lb.length)
                std::tie(x1, x2) = ic.span(lb, a, z);
            parts << QRectF(x1, lb.top, x2 - x1, lb.height);
        }
    };
    // whether a box or one above it is turned
    auto turnedFrom = [](const LayoutBox *a) {
        for (; a; a = a->parent)
            if (a->rotated())
                return true;
        return false;
    };
    // paragraphs in document order: walk the box tree (turned: b or a box
    // above it is turned)
    auto walk = [&](auto &self, LayoutBox *b, bool turned) -> void {
        auto child = [&](LayoutBox *c) { self(self, c, c->parent == b ? turned || c->rotated() : turnedFrom(c)); };
        if (InlineContent *ic = b->inlines.get()) {
            const QList<QRectF> *parts = &measured;
            if (kept) {
                InlineContent::KeptParts &p = ic->kept;
                const quint64 stamp = ic->owner ? used(ic->owner).linesStamp : 0;
                if (p.key != kept->key || p.linesStamp != stamp) {
                    p.parts.clear();
                    measure(*ic, p.parts);
                    p.linesStamp = stamp;
                    p.key = kept->key;
                }
                parts = &p.parts;
            } else {
                measured.clear();
                measure(*ic, measured);
            }
            if (!parts->isEmpty()) {
                const QPointF o = paragraphOrigin(ic);
                const bool t = ic->owner == b ? turned : turnedFrom(ic->owner);
                for (const QRectF &r : *parts)
                    out << (t ? drawn(ic->owner, r.translated(o)) : r.translated(o)).translated(-m_scroll);
            }
            // atomics with paragraphs of their own come after their line
            for (auto &a : ic->atomics)
                child(a.get());
        }
        for (auto &c : b->children)
            child(c.get());
        if (b->inlines)
            for (auto &c : b->inlines->outOfFlow)
                child(c.get());
    };
    if (LayoutBox *top = from ? from : m_root.get())
        walk(walk, top, turnedFrom(top));
    if (kept)
        kept->lastCount = out.size();
    return out;
}

QList<QRectF> DocumentLayout::rangeClientRects(NodeRef startNode, int startOffset, NodeRef endNode, int endOffset)
{
    ensureLayout();
    // Only the subtree of the nearest element holding both ends that has a
    // box of its own can hold the range's lines (see contentClientRects):
    // a word's rectangles are found in its paragraph, not the document.
    QVarLengthArray<NodeRef, 32> startChain;
    for (NodeRef p = startNode; p; p = m_source.parentNode(p))
        startChain.append(p);
    NodeRef common = nullptr;
    for (NodeRef p = endNode; p && !common; p = m_source.parentNode(p))
        if (std::find(startChain.begin(), startChain.end(), p) != startChain.end())
            common = p;
    LayoutBox *own = nullptr;
    for (NodeRef p = common; p && !own; p = m_source.parentNode(p))
        own = m_index.boxes.value(p, nullptr);
    // Nodes outside that subtree come before or after both ends, so the
    // subtree's own order compares as the document's does; a small one is
    // numbered on the spot rather than the whole document.
    NodeOrder local;
    const NodeOrder *order = &m_order;
    if (!m_orderValid && own && own->node && inTree(own->node) && numberNodes(own->node, local, 4096))
        order = &local;
    else
        buildOrder();
    const PositionKey from = positionKey(*order, startNode, startOffset);
    const PositionKey to = positionKey(*order, endNode, endOffset);
    if (to < from)
        return {};
    return lineParts([&](const InlineContent &ic, const LineBox &lb) {
        // the part of the line inside the range
        int a = -1, z = -1;
        const int ls = lb.start, le = lb.start + lb.length;
        const int idx = qMax(0, ic.itemAt(ls));
        for (size_t i = size_t(idx); i < ic.items.size(); ++i) {
            const InlineItem &it = ic.items[i];
            if (it.start >= le)
                break;
            if (it.start + it.length <= ls || !it.node)
                continue;
            const int ord = order->at.value(it.node, -1);
            if (ord < 0)
                continue;
            const int s0 = qMax(ls, it.start), s1 = qMin(le, it.start + it.length);
            for (int p = s0; p < s1; ++p) {
                PositionKey k{ord, it.kind == InlineItem::Text ? it.domOffsetAt(p) : 0};
                PositionKey k2{ord, it.kind == InlineItem::Text ? it.domOffsetAt(p) + 1 : 1};
                if (it.kind != InlineItem::Text) {
                    k.offset = -1;
                    k2 = {order->end.value(it.node, ord + 1), -1};
                }
                if (from <= k && k2 <= to) {
                    if (a < 0)
                        a = p;
                    z = p + 1;
                }
            }
        }
        return std::pair{a, z};
    }, own);
}

QList<QRectF> DocumentLayout::contentClientRects(NodeRef element)
{
    ensureLayout();
    // A position is in the element's content exactly when its node is a
    // descendant; the descendants of one line are contiguous, so the part
    // runs from the first such item to the last.
    // The answer hangs on the parent alone: the last node's, and the last
    // two parents', are kept (a paragraph's text nodes share one or two).
    NodeRef lastNode = nullptr;
    bool lastInside = false;
    NodeRef seenParent[2] = {nullptr, nullptr};
    bool seenInside[2] = {false, false};
    int seenNext = 0;
    auto inside = [&](NodeRef n) {
        if (n != lastNode) {
            lastNode = n;
            const NodeRef parent = m_source.parentNode(n);
            if (parent == seenParent[0]) {
                lastInside = seenInside[0];
            } else if (parent == seenParent[1]) {
                lastInside = seenInside[1];
            } else {
                lastInside = false;
                for (NodeRef p = parent; p && !lastInside; p = m_source.parentNode(p))
                    lastInside = p == element;
                seenParent[seenNext] = parent;
                seenInside[seenNext] = lastInside;
                seenNext ^= 1;
            }
        }
        return lastInside;
    };
    // The boxes follow the document's nesting (out-of-flow ones stay with
    // their flow): an element with a box of its own has all its lines in
    // its subtree.
    LayoutBox *own = m_index.boxes.value(element, nullptr);
    // A box holding blocks keeps its paragraphs' parts (the body, asked
    // after each edit); one paragraph alone is measured afresh.
    KeptParts *kept = own && !own->inlines ? &m_contentParts : nullptr;
    if (kept && (kept->element != element || kept->key == 0)) {
        // parts kept for another element are measured again
        kept->element = element;
        kept->key = UsedValues::nextLinesStamp();
    }
    QList<QRectF> rects = lineParts([&](const InlineContent &ic, const LineBox &lb) {
        int a = -1, z = -1;
        const int ls = lb.start, le = lb.start + lb.length;
        for (size_t i = size_t(qMax(0, ic.itemAt(ls))); i < ic.items.size(); ++i) {
            const InlineItem &it = ic.items[i];
            if (it.start >= le)
                break;
            if (it.start + it.length <= ls || it.length <= 0 || !it.node || !inside(it.node))
                continue;
            if (a < 0)
                a = qMax(ls, it.start);
            z = qMin(le, it.start + it.length);
        }
        return std::pair{a, z};
    }, own, kept);
    return rects;
}

bool DocumentLayout::isDocumentScroller(NodeRef element) const
{
    if (!element || !m_source.isElement(element))
        return false;
    const QString tag = m_source.tagName(element);
    return tag == u"BODY" || tag == u"HTML";
}

NodeRef DocumentLayout::offsetParent(NodeRef element)
{
    ensureLayout();
    if (!element || isDocumentScroller(element))
        return nullptr;
    LayoutBox *own = m_index.boxes.value(element, nullptr);
    if (own && own->style.position == Position::Fixed)
        return nullptr;
    for (NodeRef n = m_source.parentNode(element); n; n = m_source.parentNode(n)) {
        if (!m_source.isElement(n))
            continue;
        const QString tag = m_source.tagName(n);
        if (tag == u"BODY" || tag == u"HTML")
            return n;
        if (LayoutBox *b = m_index.boxes.value(n, nullptr)) {
            if (b->style.isPositioned())
                return n;
            if (tag == u"TD" || tag == u"TH" || tag == u"TABLE")
                return n;
        }
    }
    return nullptr;
}

int DocumentLayout::offsetLeft(NodeRef element)
{
    const QRectF r = borderBox(element);
    NodeRef p = offsetParent(element);
    if (!p || isDocumentScroller(p))
        return roundedPixels(r.left());
    LayoutBox *pb = m_index.boxes.value(p, nullptr);
    if (!pb)
        return roundedPixels(r.left() - borderBox(p).left());
    return roundedPixels(r.left() - m_state->absolutePosition(pb).x() - used(pb).border[SideLeft]);
}

int DocumentLayout::offsetTop(NodeRef element)
{
    const QRectF r = borderBox(element);
    NodeRef p = offsetParent(element);
    if (!p || isDocumentScroller(p))
        return roundedPixels(r.top());
    LayoutBox *pb = m_index.boxes.value(p, nullptr);
    if (!pb)
        return roundedPixels(r.top() - borderBox(p).top());
    return roundedPixels(r.top() - m_state->absolutePosition(pb).y() - used(pb).border[SideTop]);
}

int DocumentLayout::offsetWidth(NodeRef element)
{
    return roundedPixels(borderBox(element).width());
}

int DocumentLayout::offsetHeight(NodeRef element)
{
    return roundedPixels(borderBox(element).height());
}

int DocumentLayout::clientWidth(NodeRef element)
{
    ensureLayout();
    if (isDocumentScroller(element))
        return roundedPixels(m_viewport.width());
    LayoutBox *b = m_index.boxes.value(element, nullptr);
    return b ? roundedPixels(used(b).paddingBoxLocal().width()) : 0;
}

int DocumentLayout::clientHeight(NodeRef element)
{
    ensureLayout();
    if (isDocumentScroller(element))
        return roundedPixels(m_viewport.height());
    LayoutBox *b = m_index.boxes.value(element, nullptr);
    return b ? roundedPixels(used(b).paddingBoxLocal().height()) : 0;
}

qreal DocumentLayout::documentHeight()
{
    ensureLayout();
    qreal h = 0;
    for (auto &c : m_root->children)
        h = qMax(h, used(c.get()).y + qMax(used(c.get()).height, used(c.get()).contentHeight) + used(c.get()).margin[SideBottom]);
    for (LayoutBox *p : m_root->positioned)
        h = qMax(h, m_state->absolutePosition(p).y() + used(p).height);
    return h;
}

qreal DocumentLayout::documentWidth()
{
    ensureLayout();
    qreal w = m_viewport.width();
    for (auto &c : m_root->children)
        w = qMax(w, used(c.get()).x + qMax(used(c.get()).width, used(c.get()).contentWidth));
    return w;
}

int DocumentLayout::scrollHeight(NodeRef element)
{
    ensureLayout();
    if (isDocumentScroller(element))
        return ceiledPixels(documentHeight() - 0.01);
    LayoutBox *b = m_index.boxes.value(element, nullptr);
    if (!b)
        return 0;
    return roundedPixels(qMax(used(b).paddingBoxLocal().height(), used(b).contentHeight - used(b).border[SideTop]));
}

int DocumentLayout::scrollWidth(NodeRef element)
{
    ensureLayout();
    if (isDocumentScroller(element))
        return roundedPixels(documentWidth());
    LayoutBox *b = m_index.boxes.value(element, nullptr);
    if (!b)
        return 0;
    return roundedPixels(qMax(used(b).paddingBoxLocal().width(), used(b).contentWidth - used(b).border[SideLeft]));
}

int DocumentLayout::scrollTop(NodeRef element)
{
    ensureLayout();
    if (!element || isDocumentScroller(element))
        return roundedPixels(m_scroll.y());
    LayoutBox *b = m_index.boxes.value(element, nullptr);
    return b ? roundedPixels(used(b).scroll.y()) : 0;
}

int DocumentLayout::scrollLeft(NodeRef element)
{
    ensureLayout();
    if (!element || isDocumentScroller(element))
        return roundedPixels(m_scroll.x());
    LayoutBox *b = m_index.boxes.value(element, nullptr);
    return b ? roundedPixels(used(b).scroll.x()) : 0;
}

void DocumentLayout::setScrollTop(NodeRef element, int value)
{
    ensureLayout();
    if (!element || isDocumentScroller(element)) {
        scrollTo(QPointF(m_scroll.x(), value));
        return;
    }
    if (LayoutBox *b = m_index.boxes.value(element, nullptr)) {
        const qreal max = qMax<qreal>(0, scrollHeight(element) - used(b).paddingBoxLocal().height());
        used(b).scroll.setY(qBound<qreal>(0, value, max));
    }
}

void DocumentLayout::setScrollLeft(NodeRef element, int value)
{
    ensureLayout();
    if (!element || isDocumentScroller(element)) {
        scrollTo(QPointF(value, m_scroll.y()));
        return;
    }
    if (LayoutBox *b = m_index.boxes.value(element, nullptr)) {
        const qreal max = qMax<qreal>(0, scrollWidth(element) - used(b).paddingBoxLocal().width());
        used(b).scroll.setX(qBound<qreal>(0, value, max));
    }
}

void DocumentLayout::scrollTo(QPointF pos)
{
    if (!m_root) {
        m_scroll = pos;
        return;
    }
    ensureLayout();
    const qreal maxY = qMax<qreal>(0, std::ceil(documentHeight() - 0.01) - m_viewport.height());
    const qreal maxX = qMax<qreal>(0, documentWidth() - m_viewport.width());
    const QPointF before = m_scroll;
    m_scroll = QPointF(qBound<qreal>(0, std::round(pos.x()), maxX), qBound<qreal>(0, std::round(pos.y()), maxY));
    if (m_scroll != before && onScroll)
        onScroll();
}

namespace {

// The text run moved by position: relative whose drawn place on a line holds
// p (relative to the paragraph's origin): its index, or -1; the last one
// drawn wins.
int movedRunAt(const InlineContent &ic, const LineBox &lb, qreal cbWidth, QPointF p, QPointF *moved = nullptr)
{
    // only a box with position: relative moves its runs
    if (std::none_of(ic.boxes.begin(), ic.boxes.end(),
                     [](const InlineBoxInfo &b) { return b.style.position == Position::Relative; }))
        return -1;
    int hit = -1;
    const int ls = lb.start, le = lb.start + lb.length;
    for (int i = qMax(0, ic.itemAt(ls)); i < int(ic.items.size()); ++i) {
        const InlineItem &it = ic.items[size_t(i)];
        if (it.start >= le)
            break;
        const int a = qMax(ls, it.start), z = qMin(le, it.start + it.length);
        if (it.kind != InlineItem::Text || !it.box || z <= a)
            continue;
        const QPointF rel = PositionedFormattingContext::relativeOffset(it.box, cbWidth, 0);
        if (rel.isNull())
            continue;
        const auto [x1, x2] = ic.span(lb, a, z);
        if (QRectF(x1, lb.top, x2 - x1, lb.height).translated(rel).contains(p)) {
            hit = i;
            if (moved)
                *moved = rel;
        }
    }
    return hit;
}

// Where a hit test may find a box or anything under it, grown by a pixel
// so that rounding never decides; nothing when it may be anywhere.
std::optional<QRectF> reachOf(const UsedValues &u, QPointF corner)
{
    if (u.hitsOutside)
        return std::nullopt;
    return QRectF(corner, u.hitReach).adjusted(-1, -1, 1, 1);
}

// z-ordered hit test of one box and its descendants (document point);
// skipOutOfReach: a box whose reach does not hold p is passed over.
NodeRef hitBox(const LayoutState &st, const LayoutBox *b, QPointF p, const LayoutSource &src, bool skipOutOfReach)
{
    const QRectF box = st.absoluteBorderBox(b);
    if (b->clipsContent() && !box.contains(p))
        return nullptr;
    if (skipOutOfReach)
        if (const std::optional<QRectF> reach = reachOf(st.used(b), box.topLeft()); reach && !reach->contains(p))
            return nullptr;
    // children drawn later win: positioned ones by z-index, then in-flow
    auto rank = [](const LayoutBox *k) {
        if (k->style.isPositioned())
            return k->style.zIndexAuto ? 2.0 : (k->style.zIndex < 0 ? -1.0 + k->style.zIndex * 1e-6 : 2.0 + k->style.zIndex);
        if (k->isFloat())
            return 0.5;
        return 0.0;
    };
    std::vector<const LayoutBox *> kids;
    bool ranked = false;
    b->forEachChild([&](LayoutBox *c) {
        kids.push_back(c);
        ranked = ranked || rank(c) != 0.0;
    });
    // all in flow: the order stays
    if (ranked)
        std::stable_sort(kids.begin(), kids.end(),
                         [&](const LayoutBox *x, const LayoutBox *y) { return rank(x) < rank(y); });
    bool overText = false;
    if (b->inlines) {
        const InlineContent *ic = b->inlines.get();
        const QPointF o = st.absolutePosition(b) + QPointF(st.used(b).contentLeft(), st.used(b).contentTop());
        const qreal cbWidth = st.used(b).contentBoxWidth();
        // text moved by position: relative is where it is drawn
        for (const LineBox &lb : st.lines(*ic))
            if (const int idx = movedRunAt(*ic, lb, cbWidth, p - o); idx >= 0)
                for (const InlineBoxInfo *bx = ic->items[size_t(idx)].box; bx; bx = bx->parent)
                    if (bx->node && bx->pseudo == PseudoElement::None)
                        return bx->node;
        for (const LineBox &lb : st.lines(*ic)) {
            if (p.y() >= o.y() + lb.top && p.y() < o.y() + lb.top + lb.height && p.x() >= o.x() + lb.left
                && p.x() < o.x() + lb.right) {
                overText = true;
                QTextLine line = ic->textLayout()->lineAt(lb.textLine);
                const int pos = line.xToCursor(p.x() - o.x(), QTextLine::CursorOnCharacter);
                const int idx = ic->itemAt(qMin(pos, int(ic->text.size()) - 1));
                if (idx >= 0) {
                    const InlineItem &it = ic->items[size_t(idx)];
                    if (it.kind == InlineItem::Atomic && it.atomic)
                        break;  // found among the children below
                    if (it.kind == InlineItem::Text && !PositionedFormattingContext::relativeOffset(it.box, cbWidth, 0).isNull())
                        break;  // moved away: the paragraph is under the point
                    for (const InlineBoxInfo *bx = it.box; bx; bx = bx->parent)
                        if (bx->node && bx->pseudo == PseudoElement::None)
                            return bx->node;
                    if (it.kind == InlineItem::Break)
                        return it.node;
                }
                break;
            }
        }
    }
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const LayoutBox *k = *it;
        if (k->style.isPositioned() && !k->style.zIndexAuto && k->style.zIndex < 0)
            continue;  // behind our own content
        if (NodeRef n = hitBox(st, k, p, src, skipOutOfReach))
            return n;
    }
    const bool inside = box.contains(p);
    if (overText) {
        for (const LayoutBox *a = b; a; a = a->parent)
            if (a->node)
                return a->node;
    }
    // layers below the content, above this box's own background
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const LayoutBox *k = *it;
        if (k->style.isPositioned() && !k->style.zIndexAuto && k->style.zIndex < 0)
            if (NodeRef n = hitBox(st, k, p, src, skipOutOfReach))
                return n;
    }
    if (inside) {
        for (const LayoutBox *a = b; a; a = a->parent)
            if (a->node)
                return a->node;
    }
    return nullptr;
}

} // namespace

NodeRef DocumentLayout::elementAt(QPointF viewportPoint)
{
    const NodeRef n = hitElement(viewportPoint, true);
    if (MIREVO_VERIFYING()) {
        const NodeRef all = hitElement(viewportPoint, false);
        MIREVO_VERIFY(n == all, "a hit test passing over the boxes out of reach finds what visiting all finds",
                      QStringLiteral("at %1,%2").arg(viewportPoint.x()).arg(viewportPoint.y()));
    }
    return n;
}

NodeRef DocumentLayout::elementAtVisitingAll(QPointF viewportPoint) { return hitElement(viewportPoint, false); }

NodeRef DocumentLayout::hitElement(QPointF viewportPoint, bool skipOutOfReach)
{
    ensureLayout();
    const QPointF p = viewportPoint + m_scroll;
    for (auto &c : m_root->children) {
        if (NodeRef n = hitBox(*m_state, c.get(), p, m_source, skipOutOfReach))
            return n;
    }
    // below the content the body is still under the mouse
    if (!m_root->children.empty() && p.y() >= 0 && p.x() >= 0 && p.x() < m_viewport.width()
        && viewportPoint.y() < m_viewport.height()) {
        LayoutBox *html = m_root->children.front().get();
        for (auto &c : html->children)
            if (c->node && m_source.tagName(c->node) == u"BODY")
                return c->node;
        return html->node;
    }
    return nullptr;
}

namespace {

// Position in the paragraph text of a character offset of a text run's
// node; -1 when the run does not hold it.
int paragraphPosition(const InlineItem &it, int offset)
{
    if (it.domOffsets.empty())
        return offset >= it.domStart && offset <= it.domStart + it.length ? it.start + offset - it.domStart : -1;
    for (size_t i = 0; i < it.domOffsets.size(); ++i)
        if (it.domOffsets[i] >= offset)
            return it.start + int(i);
    return -1;
}

} // namespace

QRectF DocumentLayout::caretRect(NodeRef textNode, int offset)
{
    ensureLayout();
    for (InlineContent *ic : paragraphsOf(textNode)) {
        for (const InlineItem &it : ic->items) {
            if (it.node != textNode || it.kind != InlineItem::Text)
                continue;
            const int pos = paragraphPosition(it, offset);
            const UsedValues &u = used(ic->owner);
            if (pos < 0 || u.lines.empty())
                continue;
            int li = u.lineAt(pos);
            // the end of a line belongs to that line, not to the next one's start
            if (li > 0 && pos == u.lines[size_t(li)].start && pos > 0 && offset > 0
                && ic->text[pos - 1] != QChar(QChar::LineSeparator)
                && u.lines[size_t(li - 1)].start + u.lines[size_t(li - 1)].length == pos && offset == it.domStart + it.length)
                --li;
            const LineBox &lb = u.lines[size_t(li)];
            const qreal x = ic->textLayout()->lineAt(lb.textLine).cursorToX(pos);
            // with the text it stands in, moved by position: relative
            const QPointF o = paragraphOrigin(ic) + PositionedFormattingContext::relativeOffset(it.box, u.contentBoxWidth(), 0);
            return drawn(ic->owner, QRectF(o.x() + x, o.y() + lb.top, 0, lb.height));
        }
    }
    return QRectF();
}

bool DocumentLayout::hitText(QPointF docPoint, NodeRef &node, int &offset)
{
    const bool found = hitNearestText(docPoint, node, offset, true);
    if (MIREVO_VERIFYING()) {
        NodeRef allNode = nullptr;
        int allOffset = -1;
        const bool all = hitNearestText(docPoint, allNode, allOffset, false);
        MIREVO_VERIFY(all == found && (!found || (allNode == node && allOffset == offset)),
                      "a caret search passing over the boxes out of reach finds what visiting all finds",
                      QStringLiteral("at %1,%2").arg(docPoint.x()).arg(docPoint.y()));
    }
    return found;
}

bool DocumentLayout::hitTextVisitingAll(QPointF docPoint, NodeRef &node, int &offset)
{
    return hitNearestText(docPoint, node, offset, false);
}

bool DocumentLayout::hitNearestText(QPointF docPoint, NodeRef &node, int &offset, bool skipOutOfReach)
{
    ensureLayout();
    // nearest line of the nearest paragraph under the point
    InlineContent *best = nullptr;
    const LineBox *bestLine = nullptr;
    qreal bestDist = 1e18;
    // text moved by position: relative, drawn under the point, comes first
    InlineContent *moved = nullptr;
    const LineBox *movedLine = nullptr;
    int movedItem = -1;
    QPointF movedBy;
    // Whether a line under c may lie nearer than the best so far: the
    // distance to c's reach is never more than to any line in it, and a
    // line no nearer never wins. Nothing under a box in reach is moved.
    auto nearerInReach = [&](const LayoutBox *c) {
        const std::optional<QRectF> reach = reachOf(used(c), m_state->absolutePosition(c));
        if (!reach)
            return true;
        const QRectF &r = *reach;
        const qreal dy = docPoint.y() < r.top() ? r.top() - docPoint.y()
                                                : (docPoint.y() >= r.bottom() ? docPoint.y() - r.bottom() + 0.5 : 0);
        const qreal dx = docPoint.x() < r.left() ? r.left() - docPoint.x()
                                                 : (docPoint.x() > r.right() ? docPoint.x() - r.right() : 0);
        return dy * 1000 + dx < bestDist;
    };
    auto lineDistance = [&](QPointF o, const LineBox &lb) {
        const QRectF r(o.x() + lb.left, o.y() + lb.top, qMax<qreal>(1, lb.right - lb.left), lb.height);
        const qreal dy = docPoint.y() < r.top() ? r.top() - docPoint.y()
                                                : (docPoint.y() >= r.bottom() ? docPoint.y() - r.bottom() + 0.5 : 0);
        const qreal dx = docPoint.x() < r.left() ? r.left() - docPoint.x()
                                                 : (docPoint.x() > r.right() ? docPoint.x() - r.right() : 0);
        return dy * 1000 + dx;
    };
    // Where the children of b are placed from (their absolute positions
    // less their own offsets).
    auto childOrigin = [&](const LayoutBox *b) {
        QPointF o = m_state->absolutePosition(b);
        if (b->clipsContent())
            o -= used(b).scroll;
        return o;
    };
    // No more than the distance to any line under a child c of b (placed
    // from origin), from the rows its reach covers alone: a pixel wider
    // than nearerInReach takes it, so that the rounding of positions
    // worked out another way never decides. 0 when c has no reach.
    auto distanceFloor = [&](const LayoutBox *c, QPointF origin) -> qreal {
        const UsedValues &u = used(c);
        if (u.hitsOutside)
            return 0;
        const qreal top = origin.y() + u.y + u.relOffset.y();
        if (docPoint.y() < top - 2)
            return (top - 2 - docPoint.y()) * 1000;
        const qreal bottom = top + u.hitReach.height() + 2;
        return docPoint.y() >= bottom ? (docPoint.y() - bottom + 0.5) * 1000 : 0;
    };
    // The distance to a line near the point, found going down into the
    // child nearest to it: a box farther than that holds no line that can
    // be the nearest, and is passed over without working out its place.
    qreal bound = 1e18;
    if (skipOutOfReach) {
        for (const LayoutBox *b = m_root.get(); b;) {
            if (const InlineContent *ic = b->inlines.get()) {
                const QPointF o = paragraphOrigin(ic);
                for (const LineBox &lb : m_state->lines(*ic))
                    bound = qMin(bound, lineDistance(o, lb));
            }
            const LayoutBox *into = nullptr;
            qreal nearest = 0;
            bool intoHasReach = false;
            const QPointF origin = childOrigin(b);
            b->forEachChild([&](const LayoutBox *c) {
                if (c->parent != b)
                    return;
                const qreal f = distanceFloor(c, origin);
                const bool reach = !used(c).hitsOutside;
                if (!into || f < nearest || (f == nearest && reach && !intoHasReach)) {
                    into = c;
                    nearest = f;
                    intoHasReach = reach;
                }
            });
            b = into;
        }
    }
    std::function<void(LayoutBox *)> walk = [&](LayoutBox *b) {
        if (InlineContent *ic = b->inlines.get()) {
            const QPointF o = paragraphOrigin(ic);
            const qreal cbWidth = used(ic->owner).contentBoxWidth();
            for (const LineBox &lb : m_state->lines(*ic)) {
                QPointF rel;
                if (const int idx = movedRunAt(*ic, lb, cbWidth, docPoint - o, &rel); idx >= 0) {
                    moved = ic;
                    movedLine = &lb;
                    movedItem = idx;
                    movedBy = rel;
                }
                const qreal d = lineDistance(o, lb);
                if (d < bestDist) {
                    bestDist = d;
                    best = ic;
                    bestLine = &lb;
                }
            }
        }
        std::optional<QPointF> origin;
        b->forEachChild([&](LayoutBox *c) {
            if (skipOutOfReach) {
                // nothing under a box with a reach is moved by position:
                // relative; a line as far as the bound or the best so far
                // does not win
                if (c->parent == b) {
                    if (!origin)
                        origin = childOrigin(b);
                    const qreal f = distanceFloor(c, *origin);
                    if (f > bound || f >= bestDist)
                        return;
                }
                if (!nearerInReach(c))
                    return;
            }
            walk(c);
        });
    };
    walk(m_root.get());
    if (moved) {
        const InlineItem &it = moved->items[size_t(movedItem)];
        const QPointF o = paragraphOrigin(moved) + movedBy;
        const int pos = moved->textLayout()->lineAt(movedLine->textLine).xToCursor(docPoint.x() - o.x());
        const int ls = movedLine->start, le = movedLine->start + movedLine->length;
        node = it.node;
        offset = it.domOffsetAt(qBound(qMax(ls, it.start), pos, qMin(le, it.start + it.length)));
        return true;
    }
    if (!best)
        return false;
    const QPointF o = paragraphOrigin(best);
    QTextLine line = best->textLayout()->lineAt(bestLine->textLine);
    int pos = line.xToCursor(docPoint.x() - o.x());
    pos = qBound(bestLine->start, pos, bestLine->start + bestLine->length);
    int idx = best->itemAt(pos);
    // prefer a text run at the position
    for (int i = qMax(0, idx - 1); i < int(best->items.size()); ++i) {
        const InlineItem &it = best->items[size_t(i)];
        if (it.kind == InlineItem::Text && pos >= it.start && pos <= it.start + it.length) {
            node = it.node;
            offset = it.domOffsetAt(pos);
            return true;
        }
        if (it.start > pos)
            break;
    }
    if (idx >= 0) {
        const InlineItem &it = best->items[size_t(idx)];
        node = it.node;
        offset = 0;
        return node != nullptr;
    }
    return false;
}

DocumentLayout::TextPlace DocumentLayout::textPlace(NodeRef textNode, int offset, bool lineEnd)
{
    ensureLayout();
    for (InlineContent *ic : paragraphsOf(textNode)) {
        for (const InlineItem &it : ic->items) {
            if (it.node != textNode || it.kind != InlineItem::Text)
                continue;
            const int pos = paragraphPosition(it, offset);
            const std::vector<LineBox> &lines = m_state->lines(*ic);
            if (pos < 0 || lines.empty())
                continue;
            int li = m_state->lineAt(*ic, pos);
            if (lineEnd && li > 0 && pos == lines[size_t(li)].start)
                --li;
            return {ic, pos, li};
        }
    }
    return {};
}

bool DocumentLayout::textPositionIn(const InlineContent *ic, int pos, NodeRef &node, int &offset)
{
    if (!ic || ic->items.empty())
        return false;
    const int idx = ic->itemAt(pos);
    // a text run holding pos, the one ending there first (typing keeps its style)
    for (int i = qMax(0, idx - 1); i < int(ic->items.size()); ++i) {
        const InlineItem &it = ic->items[size_t(i)];
        if (it.start > pos)
            break;
        if (it.kind == InlineItem::Text && it.node && pos >= it.start && pos <= it.start + it.length) {
            node = it.node;
            offset = it.domOffsetAt(pos);
            return true;
        }
    }
    if (idx < 0)
        return false;
    const InlineItem &it = ic->items[size_t(idx)];
    if (!it.node)
        return false;
    node = it.node;
    offset = pos > it.start ? 1 : 0;
    return true;
}

} // namespace mirevo::engine::layout
