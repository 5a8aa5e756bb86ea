/*
 * Builds the layout box tree from the LayoutSource. Each element is resolved to a BoxStyle, cached
 * per style class, and becomes a block box, an atomic inline, or part of a paragraph. A paragraph
 * (InlineContent) holds the collapsed text of its text nodes plus one placeholder character for
 * each spacer, break, atomic box and isolate control. A Flow follows one block being filled: its
 * finished block-level entries and its pending paragraph. That paragraph is closed into an
 * anonymous block when a block sibling arrives, or kept by the block itself when no in-flow block
 * appears. Table parts go into real or made-up tables, groups, rows and cells, and the builder
 * adds to or removes from BoxIndex and ParagraphIndex as it makes or drops boxes and paragraphs.
 */
#include "engine/layout/BoxTreeBuilder.h"

#include "engine/Verify.h"
#include "engine/css/StyleResolver.h"

#include <algorithm>
#include <limits>

namespace mirevo::engine::layout {

namespace {

constexpr QChar kSpacerChar(0x2060);  // word joiner: holds inline margins, never breaks
// Bidi isolate controls that addGenerated puts round an inline-block marker's text.
constexpr QChar kLeftToRightIsolate(0x2066), kRightToLeftIsolate(0x2067), kPopIsolate(0x2069);
constexpr QChar kAtomicChar(0x200B);  // zero-width space: holds a picture or inline block

// The five characters white-space collapsing acts on; no-break spaces and other Unicode spaces are
// kept as they are.
bool isCollapsible(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// A collapsible space at the end of a line (of the paragraph, or before a
// forced break) is removed.
void trimTrailingSpace(InlineContent &ic)
{
    // Only a U+0020 is removed, so the no-break spaces NoWrap produces stay. The search stops at
    // the last item with any length, and trims only when that item is text ending at the end of
    // the paragraph; after a spacer, atomic or break nothing is trimmed.
    if (!ic.text.endsWith(u' '))
        return;
    for (auto it = ic.items.rbegin(); it != ic.items.rend(); ++it) {
        if (it->length > 0) {
            if (it->kind == InlineItem::Text && it->start + it->length == ic.text.size()) {
                it->length -= 1;
                // domOffsets holds one entry more than the item has characters. Popping the last
                // one leaves the dropped space's DOM offset as the item's end.
                if (!it->domOffsets.empty())
                    it->domOffsets.pop_back();
                ic.text.chop(1);
            }
            return;
        }
    }
}

bool isCollapsibleText(const QString &text)
{
    // True for an empty string as well; buildTable uses it to tell a stray text run that shows
    // from white space.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isCollapsible(c); });
}

// Roman numerals cover 1 to 3999 and letters 1 and up; other numbers are
// shown in decimal, as browsers do (and no marker grows without bound).
QString romanNumber(int n, bool upper)
{
    if (n < 1 || n > 3999)
        return QString::number(n);
    static const std::pair<int, const char *> table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                         {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                         {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                         {1, "i"}};
    // Greedy over the table, with the subtractive pairs in it: 1994 takes m, cm, xc and iv, giving
    // "mcmxciv"; the upper case comes from toUpper afterwards.
    QString s;
    for (const auto &[v, t] : table)
        while (n >= v) {
            s += QLatin1String(t);
            n -= v;
        }
    return upper ? s.toUpper() : s;
}

QString alphaNumber(int n, bool upper)
{
    if (n < 1)
        return QString::number(n);
    QString s;
    // Base 26 with no zero digit: n is decremented before each letter, so 26 is "z" and 27 is
    // "aa". For 28: 27 % 26 gives 'b' and n becomes 1, then 0 gives 'a', so "ab".
    while (n > 0) {
        --n;
        s.prepend(QChar(u'a' + n % 26));
        n /= 26;
    }
    return upper ? s.toUpper() : s;
}

} // namespace

// What a table has made so far while its children are added: the groups
// and rows it made up for parts that stand outside one (CSS 2.1 17.2.1).
struct BoxTreeBuilder::TableParts
{
    LayoutBox *table = nullptr;
    // The made-up group and row that loose rows and cells go into now; addTablePart clears them
    // when a real group or row arrives, so later loose parts get new ones.
    LayoutBox *anonGroup = nullptr;
    LayoutBox *anonRow = nullptr;
};

// What one block collects while its children are walked: its block-level entries in order, the
// paragraph being filled, and the inline elements open at the current point.
struct BoxTreeBuilder::Flow
{
    // the anonymous table round table parts met in a block's flow
    TableParts anonTable;
    LayoutBox *block = nullptr;
    // The block's own style: paragraphs copy it as their root style and take their direction from
    // it.
    const BoxStyle *blockStyle = nullptr;
    std::vector<std::unique_ptr<LayoutBox>> entries;
    std::unique_ptr<InlineContent> pending;
    struct Open
    {
        NodeRef node;
        PseudoElement pseudo;
        const BoxStyle *style;            // the caller's, alive while the element is open
    };
    std::vector<Open> open;               // inline elements open at this point
    std::vector<InlineBoxInfo *> openInfos; // their records in the pending segment
    // True at the start of a paragraph, so leading white space collapses away; it carries from one
    // text node to the next.
    bool lastWasSpace = true;
};

// The first paragraph of a node sits in m_first and any further ones in the multi-hash m_more,
// which stays empty while no node has two.
void ParagraphIndex::insert(NodeRef node, InlineContent *ic)
{
    // one look-up: a node new to the index gets a null first entry
    InlineContent *&first = m_first[node];
    if (!first)
        first = ic;
    else
        m_more.insert(node, ic);
}

void ParagraphIndex::remove(NodeRef node, InlineContent *ic)
{
    const auto it = m_first.find(node);
    if (it == m_first.end())
        return;
    // With m_more empty, only the first entry can match, and a different paragraph leaves the
    // index as it is.
    if (m_more.isEmpty()) {
        if (*it == ic)
            m_first.erase(it);
        return;
    }
    // remove(key, value) drops every pair of the node naming this paragraph.
    m_more.remove(node, ic);
    if (*it != ic)
        return;
    // the oldest of the others takes its place (a multi-hash lists a key's
    // values newest first)
    auto oldest = m_more.find(node);
    if (oldest == m_more.end()) {
        m_first.erase(it);
        return;
    }
    for (auto next = oldest; next != m_more.end() && next.key() == node; ++next)
        oldest = next;
    *it = oldest.value();
    m_more.erase(oldest);
}

QList<InlineContent *> ParagraphIndex::values(NodeRef node) const
{
    const auto it = m_first.constFind(node);
    if (it == m_first.cend())
        return {};
    // The other paragraphs come newest first and the first-inserted one is appended last.
    QList<InlineContent *> out = m_more.isEmpty() ? QList<InlineContent *>() : m_more.values(node);
    out.append(*it);
    return out;
}

void BoxIndex::remove(LayoutBox *box)
{
    // The node's entry is dropped only when it names this very box, so an entry another box of the
    // same node has taken stays. The walk then goes on into the paragraph and every child.
    if (box->node) {
        auto it = boxes.find(box->node);
        if (it != boxes.end() && *it == box)
            boxes.erase(it);
    }
    if (box->inlines)
        removeParagraph(box->inlines.get());
    box->forEachChild([this](LayoutBox *c) { remove(c); });
}

void BoxIndex::removeParagraph(InlineContent *ic)
{
    // A paragraph is listed under each node its items name and under each node of its inline box
    // records.
    owners.remove(ic);
    for (const auto &item : ic->items)
        if (item.node)
            paragraphs.remove(item.node, ic);
    for (const auto &b : ic->boxes)
        if (b.node)
            paragraphs.remove(b.node, ic);
}

BoxTreeBuilder::BoxTreeBuilder(const LayoutSource &source, const BoxStyleResolver &resolver, BoxIndex &index,
                               ImageLoader images)
    : m_source(source), m_resolver(resolver), m_index(index), m_images(std::move(images))
{
}

// The viewport takes the initial style and holds at most one child, the root element's box; a root
// with display none gives an empty viewport, and an inline root is made a block.
std::unique_ptr<LayoutBox> BoxTreeBuilder::buildViewport()
{
    BoxStyle vs = m_resolver.initialStyle();
    auto viewport = std::make_unique<LayoutBox>(LayoutBox::Type::Viewport, nullptr, vs);
    NodeRef root = m_source.rootElement();
    if (root) {
        BoxStyle rs = resolve(root, vs);
        if (rs.display != Display::None) {
            rs.position = rs.position == Position::Static ? Position::Static : rs.position;
            if (rs.display == Display::Inline)
                rs.display = Display::Block;
            auto box = buildElement(root, std::move(rs));
            box->parent = viewport.get();
            viewport->children.push_back(std::move(box));
        }
    }
    return viewport;
}

// Style class 0 means no sharing: null is returned and the caller resolves directly. The last
// element is remembered, so its pseudo-element calls reuse the same look-up.
BoxTreeBuilder::ClassStyles *BoxTreeBuilder::classStyles(NodeRef el)
{
    // an element's ::before and ::after are asked for right after its style
    if (el != m_lastElement) {
        const quint64 cls = m_source.styleClass(el);
        m_lastElement = el;
        m_lastStyles = cls ? &m_classStyles[cls] : nullptr;
    }
    return m_lastStyles;
}

BoxStyle BoxTreeBuilder::resolve(NodeRef el, const BoxStyle &parent)
{
    ClassStyles *like = classStyles(el);
    if (!like)
        return m_resolver.resolve(el, parent);
    // Two cached styles per class, chosen by the parent's centersBlocks, because resolving copies
    // that flag from the parent.
    std::optional<BoxStyle> &known = like->style[parent.centersBlocks ? 1 : 0];
    if (!known) {
        known = m_resolver.resolve(el, parent);
    } else if (MIREVO_VERIFYING()) {
        const BoxStyle fresh = m_resolver.resolve(el, parent);
        MIREVO_VERIFY(fresh.sameAs(*known), "like elements resolve to one box style",
                      QStringLiteral("<%1> of style class %2").arg(m_source.tagName(el)).arg(m_source.styleClass(el)));
    }
    return *known;
}

std::optional<BoxStyle> BoxTreeBuilder::resolvePseudo(NodeRef el, PseudoElement pseudo, const BoxStyle &style)
{
    ClassStyles *like = classStyles(el);
    // Only absence is cached, one slot each for Before and After. Once one element of the class
    // makes no pseudo-element, later ones skip resolving it, while present pseudo styles are
    // resolved every time.
    bool *none = like ? &like->noPseudo[pseudo == PseudoElement::After ? 1 : 0] : nullptr;
    if (none && *none) {
        MIREVO_VERIFY(!m_resolver.resolvePseudo(el, pseudo, style), "like elements lack the same pseudo-elements",
                      QStringLiteral("<%1> of style class %2").arg(m_source.tagName(el)).arg(m_source.styleClass(el)));
        return std::nullopt;
    }
    std::optional<BoxStyle> s = m_resolver.resolvePseudo(el, pseudo, style);
    if (none && !s)
        *none = true;
    return s;
}

void BoxTreeBuilder::rebuildContent(LayoutBox *box)
{
    // Everything under the box leaves the index before the clear below destroys it. The box itself
    // stays indexed, and atomic and out-of-flow boxes held by its paragraph are removed too.
    for (auto &c : box->children)
        m_index.remove(c.get());
    if (box->inlines) {
        // keep the box itself indexed, drop what the paragraph knew
        InlineContent *ic = box->inlines.get();
        m_index.removeParagraph(ic);
        for (auto &c : ic->atomics)
            m_index.remove(c.get());
        for (auto &c : ic->outOfFlow)
            m_index.remove(c.get());
    }
    box->children.clear();
    box->inlines.reset();
    box->positioned.clear();
    // A box with no node, an anonymous one, stays empty; an image box gets no content; every box
    // is marked for layout whichever path it takes.
    if (box->node) {
        if (box->type == LayoutBox::Type::Table)
            buildTable(box, box->node, box->style);
        else if (box->type == LayoutBox::Type::Row)
            buildRow(box, box->node, box->style);
        else if (box->type != LayoutBox::Type::Image)
            buildContent(box, box->node, box->style);
    }
    box->markNeedsLayout();
}

std::unique_ptr<LayoutBox> BoxTreeBuilder::buildElement(NodeRef el, BoxStyle style)
{
    // The IMG tag decides before display does, so an image with display table is still an image
    // box.
    const bool image = m_source.hasTagName(el, QLatin1StringView("IMG"));
    const bool table = !image && (style.display == Display::Table || style.display == Display::InlineTable);
    auto box = std::make_unique<LayoutBox>(image ? LayoutBox::Type::Image
                                           : table ? LayoutBox::Type::Table
                                                   : LayoutBox::Type::Block,
                                           el, std::move(style));
    const BoxStyle &s = box->style;
    if (image) {
        loadImage(box.get(), el);
    } else if (table) {
        buildTable(box.get(), el, s);
    } else {
        // The marker is set before the content is built, because buildContent reads it for an
        // inside marker.
        if (s.display == Display::ListItem)
            setListMarker(box.get(), el);
        buildContent(box.get(), el, s);
    }
    // The element is indexed only after its subtree is built.
    m_index.boxes.insert(el, box.get());
    return box;
}

void BoxTreeBuilder::setListMarker(LayoutBox *box, NodeRef el)
{
    // Numbering starts at the parent's start attribute and counts the LI siblings before this one;
    // a value attribute resets the count. For example, start=5 with items plain, value=10, plain
    // numbers them 5, 10 and 11. Non-LI siblings are not counted.
    int ordinal = 1;
    NodeRef parent = m_source.parentNode(el);
    if (parent && m_source.isElement(parent)) {
        bool ok = false;
        const int start = m_source.attribute(parent, QStringLiteral("start")).toInt(&ok);
        if (ok)
            ordinal = start;
        int n = ordinal;
        for (NodeRef c = m_source.firstChild(parent); c; c = m_source.nextSibling(c)) {
            if (!m_source.isElement(c) || !m_source.hasTagName(c, QLatin1StringView("LI")))
                continue;
            const int v = m_source.attribute(c, QStringLiteral("value")).toInt(&ok);
            if (ok)
                n = v;
            if (c == el) {
                ordinal = n;
                break;
            }
            if (n < std::numeric_limits<int>::max()) // numbers stop at the largest, as in browsers
                ++n;
        }
    }
    // Bullets are single characters, and counters get a trailing full stop, as in "3.".
    switch (box->style.listStyleType) {
    case ListStyleType::None: box->marker.clear(); break;
    case ListStyleType::Disc: box->marker = QString(QChar(0x2022)); break;
    case ListStyleType::Circle: box->marker = QString(QChar(0x25E6)); break;
    case ListStyleType::Square: box->marker = QString(QChar(0x25AA)); break;
    case ListStyleType::Decimal: box->marker = QString::number(ordinal) + u'.'; break;
    case ListStyleType::LowerAlpha: box->marker = alphaNumber(ordinal, false) + u'.'; break;
    case ListStyleType::UpperAlpha: box->marker = alphaNumber(ordinal, true) + u'.'; break;
    case ListStyleType::LowerRoman: box->marker = romanNumber(ordinal, false) + u'.'; break;
    case ListStyleType::UpperRoman: box->marker = romanNumber(ordinal, true) + u'.'; break;
    }
}

void BoxTreeBuilder::loadImage(LayoutBox *box, NodeRef el)
{
    // The src is trimmed before it is resolved. The loader runs only when one is set and the URL
    // is not empty.
    const QString src = m_source.resolveUrl(m_source.attribute(el, QStringLiteral("src")).trimmed());
    if (m_images && !src.isEmpty())
        box->image = m_images(src);
    // Any null image, none loaded or a failed load, gets the fixed 28 by 30 size.
    box->imageMissing = box->image.isNull();
    if (box->imageMissing)
        box->intrinsicSize = QSizeF(28, 30);
    else
        box->intrinsicSize = QSizeF(box->image.width(), box->image.height());
}

void BoxTreeBuilder::buildContent(LayoutBox *box, NodeRef el, const BoxStyle &style, NodeRef first, NodeRef stop)
{
    Flow flow;
    flow.block = box;
    flow.blockStyle = &style;
    // This path builds only the children from first up to, but not including, stop, without a
    // marker or pseudo-elements; appendStrayRun uses it.
    if (first) {
        // part of an element's children in an anonymous box
        walkChildren(flow, el, style, first, stop);
        finishContent(box, flow, style);
        return;
    }
    if (style.display == Display::ListItem && style.listStyleInside && !box->marker.isEmpty()) {
        // an inside marker is the item's first text
        BoxStyle ms = style;
        ms.display = Display::Inline;
        ms.minWidth = CssLength::px(0);
        ms.content = box->marker + u' ';
        for (int i = 0; i < 4; ++i) {
            ms.margin[i] = ms.padding[i] = CssLength::px(0);
            ms.border[i].width = 0;
        }
        ms.backgroundColor = QColor();
        addGenerated(flow, el, PseudoElement::Before, ms);
    }
    if (const std::optional<BoxStyle> before = resolvePseudo(el, PseudoElement::Before, style))
        addGenerated(flow, el, PseudoElement::Before, *before);
    walkChildren(flow, el, style);
    if (const std::optional<BoxStyle> after = resolvePseudo(el, PseudoElement::After, style))
        addGenerated(flow, el, PseudoElement::After, *after);
    finishContent(box, flow, style);
}

void BoxTreeBuilder::finishContent(LayoutBox *box, Flow &flow, const BoxStyle &style)
{
    // a block holding only inline content keeps its paragraph itself
    bool anyBlock = false;
    for (const auto &e : flow.entries)
        if (!e->isOutOfFlow() && !e->isFloat())
            anyBlock = true;
    // When every entry is out of flow or a float, the pending paragraph becomes the block's own
    // inlines. The entries move to the front of its outOfFlow, marked hoisted.
    if (!anyBlock && flow.pending) {
        std::unique_ptr<InlineContent> ic = std::move(flow.pending);
        // out-of-flow boxes met before the paragraph move into it
        for (auto &e : flow.entries) {
            e->hoisted = true;
            ic->outOfFlow.insert(ic->outOfFlow.begin(), std::move(e));
        }
        flow.entries.clear();
        trimTrailingSpace(*ic);
        ic->owner = box;
        ic->rootStyle = style;
        ic->rootStyle.display = Display::Inline;
        // Items outside any inline box point at rootStyle, a copy inside the heap-held
        // InlineContent. Their pointers stay valid as the paragraph moves, unlike the blockStyle
        // pointer addText gave them.
        for (auto &item : ic->items)
            if (!item.box)
                item.style = &ic->rootStyle;
        for (auto &a : ic->atomics)
            a->parent = box;
        for (auto &a : ic->outOfFlow)
            a->parent = box;
        if (ic->isEmpty() && ic->outOfFlow.empty() && ic->items.empty()) {
            // nothing to show: empty inline elements opened it and were indexed
            m_index.removeParagraph(ic.get());
        } else {
            m_index.owners.insert(ic.get(), box);
            box->inlines = std::move(ic);
        }
        return;
    }
    // Otherwise any pending paragraph becomes an anonymous block, and each entry is reparented to
    // the box in order.
    flushSegment(flow);
    for (auto &e : flow.entries) {
        e->parent = box;
        box->children.push_back(std::move(e));
    }
}

InlineContent &BoxTreeBuilder::segment(Flow &flow)
{
    // A paragraph is started lazily. Every inline element still open is opened again in it as a
    // chain of InlineBoxInfo records starting at offset 0, so an inline element split by a block
    // carries on in the next paragraph.
    if (!flow.pending) {
        flow.pending = std::make_unique<InlineContent>();
        // A new paragraph starts as if after a space, so its leading white space collapses.
        flow.lastWasSpace = true;
        flow.openInfos.clear();
        InlineBoxInfo *parent = nullptr;
        for (const auto &o : flow.open) {
            InlineBoxInfo &info = flow.pending->boxes.emplace_back(o.node, o.pseudo, *o.style, parent, 0);
            parent = &info;
            flow.openInfos.push_back(&info);
            if (o.node && o.pseudo == PseudoElement::None)
                m_index.paragraphs.insert(o.node, flow.pending.get());
        }
    }
    return *flow.pending;
}

void BoxTreeBuilder::flushSegment(Flow &flow)
{
    if (!flow.pending)
        return;
    std::unique_ptr<InlineContent> ic = std::move(flow.pending);
    flow.openInfos.clear();
    trimTrailingSpace(*ic);
    std::vector<std::unique_ptr<LayoutBox>> oof = std::move(ic->outOfFlow);
    // The moved-from vector is cleared so its state is definite.
    ic->outOfFlow.clear();
    // A paragraph that shows something becomes an anonymous block. An empty one is dropped from
    // the index, since segment and the add calls indexed its nodes already.
    if (!ic->isEmpty()) {
        auto anon = std::make_unique<LayoutBox>(LayoutBox::Type::Block, nullptr,
                                                anonymousStyle(*flow.blockStyle, Display::Block));
        anon->anonymous = true;
        ic->owner = anon.get();
        ic->rootStyle = *flow.blockStyle;
        ic->rootStyle.display = Display::Inline;
        for (auto &item : ic->items)
            if (!item.box)
                item.style = &ic->rootStyle;
        for (auto &a : ic->atomics)
            a->parent = anon.get();
        m_index.owners.insert(ic.get(), anon.get());
        anon->inlines = std::move(ic);
        flow.entries.push_back(std::move(anon));
    } else {
        m_index.removeParagraph(ic.get());
    }
    // Out-of-flow boxes met in the paragraph become plain entries after its block, no longer
    // hoisted.
    for (auto &o : oof) {
        o->hoisted = false;
        flow.entries.push_back(std::move(o));
    }
}

void BoxTreeBuilder::walkChildren(Flow &flow, NodeRef el, const BoxStyle &style, NodeRef first, NodeRef stop)
{
    // Runs from first, or the first child, up to stop, which is left out; nodes that are neither
    // text nor elements add nothing.
    for (NodeRef c = first ? first : m_source.firstChild(el); c && c != stop; c = m_source.nextSibling(c)) {
        if (m_source.isText(c))
            addText(flow, c, style);
        else if (m_source.isElement(c))
            addElement(flow, c, style);
    }
}

void BoxTreeBuilder::addText(Flow &flow, NodeRef node, const BoxStyle &style)
{
    const QString data = m_source.text(node);
    if (data.isEmpty())
        return;
    const bool preserve = style.whiteSpace == WhiteSpace::Pre || style.whiteSpace == WhiteSpace::PreWrap;
    const bool keepBreaks = preserve || style.whiteSpace == WhiteSpace::PreLine;
    // no break inside text that must not wrap, though its paragraph wraps
    const QChar space = style.whiteSpace == WhiteSpace::NoWrap || style.whiteSpace == WhiteSpace::Pre
        ? QChar(QChar::Nbsp)
        : QChar(u' ');
    // Before any paragraph has begun, a node of only collapsible white space is the gap between
    // blocks and adds nothing. Inside a paragraph it still runs, so it can leave one space.
    if (!flow.pending && !preserve) {
        bool allSpace = true;
        for (QChar c : data)
            if (!isCollapsible(c)) {
                allSpace = false;
                break;
            }
        if (allSpace)
            return;  // white space between blocks
    }
    InlineContent &ic = segment(flow);
    InlineItem item;
    item.kind = InlineItem::Text;
    item.start = int(ic.text.size());
    item.node = node;
    // The text belongs to the innermost open inline box, or to the block when none is open.
    item.box = flow.openInfos.empty() ? nullptr : flow.openInfos.back();
    item.style = item.box ? &item.box->style : flow.blockStyle;
    item.domStart = 0;
    // The text is written in place: collapsing only ever drops characters,
    // so it takes at most as many as the node has. The offsets of the
    // characters are kept only from the first one dropped: before it each
    // character is at its own index.
    const qsizetype base = ic.text.size();
    // Room for every character is made up front; the truncate after the loop cuts it to what was
    // written.
    ic.text.resize(base + data.size());
    QChar *const begin = ic.text.data() + base;
    QChar *out = begin;
    const QChar *const in = data.constData();
    std::vector<int> offsets;
    bool changed = false;
    // On the first dropped character, the identity offsets of everything written so far are filled
    // in; from then on each written character pushes its DOM index.
    auto dropped = [&] {
        if (changed)
            return;
        changed = true;
        offsets.reserve(size_t(data.size()) + 1);
        for (int k = 0; k < int(out - begin); ++k)
            offsets.push_back(k);
    };
    bool lastWasSpace = flow.lastWasSpace;
    const int size = int(data.size());
    for (int i = 0; i < size; ++i) {
        // Characters above U+0020, no-break spaces included, are copied as they are in a tight
        // loop; every collapsible character lies at or below U+0020.
        if (in[i].unicode() > u' ') {
            // a run of neither white space nor spaces: as it is
            const int from = i;
            // in locals the compiler keeps in registers
            const char16_t *const start = reinterpret_cast<const char16_t *>(in);
            const char16_t *p = start + i, *const end = start + size;
            char16_t *o = reinterpret_cast<char16_t *>(out);
            do
                *o++ = *p++;
            while (p != end && *p > u' ');
            out = reinterpret_cast<QChar *>(o);
            i = int(p - start);
            if (changed)
                for (int k = from; k < i; ++k)
                    offsets.push_back(k);
            lastWasSpace = false;
            if (i == size)
                break;
        }
        QChar c = in[i];
        // Under Pre, PreWrap and PreLine a newline becomes a line separator and counts as a space,
        // so collapsible spaces after it drop under PreLine.
        if (keepBreaks && c == u'\n') {
            c = QChar(QChar::LineSeparator);
            lastWasSpace = true;
        } else if (c == u'\r' || (!preserve && isCollapsible(c) && lastWasSpace)) {
            dropped();
            continue;
        } else if (!preserve && isCollapsible(c)) {
            c = space;
            lastWasSpace = true;
        } else {
            // In pre text white space is kept, with a plain space turned into a no-break one under
            // Pre.
            if (c == u' ')
                c = space;
            lastWasSpace = false;
        }
        *out++ = c;
        if (changed)
            offsets.push_back(i);
    }
    flow.lastWasSpace = lastWasSpace;
    ic.text.truncate(base + (out - begin));
    item.length = int(ic.text.size()) - item.start;
    // For example, "a \n b" under normal white space gives "a b" with offsets 0, 1, 4 and the end
    // 5: the newline and the space after it are dropped.
    if (changed) {
        offsets.push_back(int(data.size()));
        item.domOffsets = std::move(offsets);
    }
    // An item that collapsed to nothing is still kept and indexed, unless the item before it comes
    // from the same node.
    if (item.length == 0 && !ic.items.empty() && ic.items.back().node == node)
        return;
    ic.items.push_back(std::move(item));
    m_index.paragraphs.insert(node, &ic);
}

void BoxTreeBuilder::openInline(Flow &flow, NodeRef el, PseudoElement pseudo, const BoxStyle &style)
{
    InlineContent &ic = segment(flow);
    InlineBoxInfo &info = ic.boxes.emplace_back(el, pseudo, style,
                                                flow.openInfos.empty() ? nullptr : flow.openInfos.back(),
                                                int(ic.text.size()));
    flow.open.push_back({el, pseudo, &style});
    flow.openInfos.push_back(&info);
    if (el && pseudo == PseudoElement::None)
        m_index.paragraphs.insert(el, &ic);
    // The start side is the right one in an RTL block.
    const bool rtl = flow.blockStyle->isRtl();
    const int startSide = rtl ? SideRight : SideLeft;
    // Margin, border and padding on the start side add up to one spacer of that advance, with
    // percentages resolved against zero. For example, padding 4, border 1 and margin 3 give 8. Any
    // non-zero sum, negative too, makes a spacer.
    const qreal space = style.margin[startSide].resolve(0) + style.usedBorder(startSide)
        + style.padding[startSide].resolve(0);
    if (space != 0) {
        InlineItem sp;
        sp.kind = InlineItem::Spacer;
        sp.start = int(ic.text.size());
        sp.length = 1;
        sp.node = el;
        sp.box = &info;
        sp.style = &info.style;
        sp.advance = space;
        ic.text += kSpacerChar;
        ic.items.push_back(sp);
    }
}

void BoxTreeBuilder::closeInline(Flow &flow)
{
    if (flow.open.empty())
        return;
    // If a block flushed the paragraph since this element opened, segment starts a new one and
    // opens the element again, so the end spacer and the end offset go into that continuation.
    InlineContent &ic = segment(flow);
    InlineBoxInfo *info = flow.openInfos.empty() ? nullptr : flow.openInfos.back();
    const BoxStyle &style = *flow.open.back().style;
    const bool rtl = flow.blockStyle->isRtl();
    const int endSide = rtl ? SideLeft : SideRight;
    const qreal space = style.margin[endSide].resolve(0) + style.usedBorder(endSide)
        + style.padding[endSide].resolve(0);
    if (space != 0 && info) {
        InlineItem sp;
        sp.kind = InlineItem::Spacer;
        sp.start = int(ic.text.size());
        sp.length = 1;
        sp.node = info->node;
        sp.box = info;
        sp.style = &info->style;
        sp.advance = space;
        ic.text += kSpacerChar;
        ic.items.push_back(sp);
    }
    // The end is set after the spacer, so the inline box spans it.
    if (info)
        info->end = int(ic.text.size());
    flow.open.pop_back();
    if (!flow.openInfos.empty())
        flow.openInfos.pop_back();
}

void BoxTreeBuilder::addGenerated(Flow &flow, NodeRef el, PseudoElement pseudo, const BoxStyle &style)
{
    openInline(flow, el, pseudo, style);
    InlineContent &ic = segment(flow);
    // An item of the pseudo-element's box where the text now ends.
    auto item = [&](InlineItem::Kind kind) {
        InlineItem i;
        i.kind = kind;
        i.start = int(ic.text.size());
        i.node = el;
        i.box = flow.openInfos.back();
        i.style = &i.box->style;
        return i;
    };
    auto addOne = [&](InlineItem i, QChar c) {
        i.length = 1;
        ic.text += c;
        ic.items.push_back(i);
    };
    // An inline-block's text is isolated: a marker stays on its side of the
    // line whatever the directions of its text and of the item's.
    auto control = [&](QChar c) { addOne(item(InlineItem::Generated), c); };
    if (style.generatedBlock)
        control(style.isRtl() ? kRightToLeftIsolate : kLeftToRightIsolate);
    if (!style.content.isEmpty()) {
        InlineItem text = item(InlineItem::Generated);
        // white space collapses as in text ("1.\9" is "1. ")
        const bool preserve = style.whiteSpace == WhiteSpace::Pre || style.whiteSpace == WhiteSpace::PreWrap;
        const bool keepBreaks = preserve || style.whiteSpace == WhiteSpace::PreLine;
        QString t;
        // Unlike addText, this keeps carriage returns, turns no space into a no-break space and
        // records no DOM offsets; it shares flow.lastWasSpace, so a marker ending in a space and
        // text starting with one leave a single space.
        for (QChar c : style.content) {
            if (c == u'\n' && keepBreaks) {
                t += QChar(QChar::LineSeparator);
                flow.lastWasSpace = true;
            } else if (!preserve && isCollapsible(c)) {
                if (!flow.lastWasSpace)
                    t += u' ';
                flow.lastWasSpace = true;
            } else {
                t += c;
                flow.lastWasSpace = false;
            }
        }
        ic.text += t;
        text.length = int(t.size());
        ic.items.push_back(text);
    }
    // A generated inline-block (a list item's marker) keeps its min-width:
    // the room its text leaves is filled once the text is shaped.
    if (style.generatedBlock && style.minWidth.isFixed() && style.minWidth.value > 0) {
        InlineItem fill = item(InlineItem::Spacer);
        fill.fillTo = style.minWidth.value;
        addOne(fill, kSpacerChar);
    }
    if (style.generatedBlock)
        control(kPopIsolate);
    closeInline(flow);
}

bool Grafts::passesOn(const BoxStyle &parent)
{
    // The grafts are the children of one element: they meet one parent style.
    if (&parent == m_fits)
        return true;
    if (&parent == m_misfits)
        return false;
    const bool fits = parent.centersBlocks == container.centersBlocks
        && StyleResolver::passesOnAlike(container, parent);
    (fits ? m_fits : m_misfits) = &parent;
    return fits;
}

void BoxTreeBuilder::addElement(Flow &flow, NodeRef el, const BoxStyle &parentStyle)
{
    // A prebuilt box of this element is reused as it is when the parent style passes on what its
    // container did; otherwise it leaves the index and is destroyed at the end of this block, and
    // the element is built again.
    if (m_grafts && !m_grafts->boxes.empty()) {
        if (auto it = m_grafts->boxes.find(el); it != m_grafts->boxes.end()) {
            std::unique_ptr<LayoutBox> box = std::move(it->second);
            m_grafts->boxes.erase(it);
            if (m_grafts->passesOn(parentStyle)) {
                // a block among blocks, as it was built there
                flushSegment(flow);
                flow.entries.push_back(std::move(box));
                ++m_grafts->taken;
                return;
            }
            // built afresh below: what the index knew of it goes first
            m_index.remove(box.get());
        }
    }
    BoxStyle style = resolve(el, parentStyle);
    // Display none makes no box for the element or any of its children.
    if (style.display == Display::None)
        return;
    // The BR tag wins over display, so a BR with any shown display is a forced break; the space
    // before it is trimmed unless the parent keeps white space.
    if (m_source.hasTagName(el, QLatin1StringView("BR"))) {
        InlineContent &ic = segment(flow);
        if (parentStyle.whiteSpace != WhiteSpace::Pre && parentStyle.whiteSpace != WhiteSpace::PreWrap)
            trimTrailingSpace(ic);
        InlineItem item;
        item.kind = InlineItem::Break;
        item.start = int(ic.text.size());
        item.length = 1;
        item.node = el;
        item.box = flow.openInfos.empty() ? nullptr : flow.openInfos.back();
        item.style = item.box ? &item.box->style : flow.blockStyle;
        ic.text += QChar(QChar::LineSeparator);
        ic.items.push_back(item);
        m_index.paragraphs.insert(el, &ic);
        flow.lastWasSpace = true;
        return;
    }
    // table parts met outside a table: consecutive ones share an anonymous
    // table (a floated or positioned one is a block of its own)
    if (style.display >= Display::TableRowGroup && style.display <= Display::TableCaption && !style.isFloating()
        && !style.isOutOfFlow()) {
        flushSegment(flow);
        TableParts &t = flow.anonTable;
        // The anonymous table is reused only while it is still the last entry. Text between two
        // parts flushes into an anonymous block and so starts a new table.
        if (!t.table || flow.entries.empty() || flow.entries.back().get() != t.table) {
            auto table = std::make_unique<LayoutBox>(LayoutBox::Type::Table, nullptr,
                                                     anonymousStyle(*flow.blockStyle, Display::Table));
            table->anonymous = true;
            t = TableParts();
            t.table = table.get();
            flow.entries.push_back(std::move(table));
        }
        addTablePart(t, el, std::move(style));
        return;
    }
    const bool replaced = m_source.hasTagName(el, QLatin1StringView("IMG"));
    if (style.isOutOfFlow() || style.isFloating()) {
        auto box = buildElement(el, std::move(style));
        // Inside an open paragraph, a float or out-of-flow box stays with the paragraph, recording
        // the text position where it appeared.
        if (flow.pending) {
            box->hoisted = true;
            box->inlinePosition = int(flow.pending->text.size());
            flow.pending->outOfFlow.push_back(std::move(box));
        } else {
            flow.entries.push_back(std::move(box));
        }
        return;
    }
    // A block-level box ends the paragraph before it, so the text on either side goes into
    // separate anonymous blocks.
    if (style.isBlockLevel() || style.display == Display::TableCell) {
        flushSegment(flow);
        flow.entries.push_back(buildElement(el, std::move(style)));
        return;
    }
    // An image or inline-level block or table is one zero-width placeholder in the text, with its
    // box owned by the paragraph. lastWasSpace goes false, so a space after it is kept.
    if (replaced || style.display == Display::InlineBlock || style.display == Display::InlineTable) {
        InlineContent &ic = segment(flow);
        auto box = buildElement(el, std::move(style));
        box->atomicInline = true;
        InlineItem item;
        item.kind = InlineItem::Atomic;
        item.start = int(ic.text.size());
        item.length = 1;
        item.node = el;
        item.box = flow.openInfos.empty() ? nullptr : flow.openInfos.back();
        item.style = &box->style;
        item.atomic = box.get();
        ic.text += kAtomicChar;
        ic.items.push_back(item);
        ic.atomics.push_back(std::move(box));
        m_index.paragraphs.insert(el, &ic);
        flow.lastWasSpace = false;
        return;
    }
    // an inline element
    openInline(flow, el, PseudoElement::None, style);
    // The ::before and ::after boxes sit inside the element's own inline box.
    if (const std::optional<BoxStyle> before = resolvePseudo(el, PseudoElement::Before, style))
        addGenerated(flow, el, PseudoElement::Before, *before);
    walkChildren(flow, el, style);
    if (const std::optional<BoxStyle> after = resolvePseudo(el, PseudoElement::After, style))
        addGenerated(flow, el, PseudoElement::After, *after);
    closeInline(flow);
}

namespace {

LayoutBox *appendChild(LayoutBox *parent, std::unique_ptr<LayoutBox> child)
{
    // The parent is set before the move; the raw pointer stays usable, since the children vector
    // now owns the box.
    child->parent = parent;
    LayoutBox *raw = child.get();
    parent->children.push_back(std::move(child));
    return raw;
}

} // namespace

BoxStyle BoxTreeBuilder::anonymousStyle(const BoxStyle &parent, Display display)
{
    // Inherited text properties are kept from the parent, while every box property goes back to
    // its initial value.
    BoxStyle s = parent;
    // anonymous boxes inherit but carry no box properties of their own
    s.display = display;
    s.position = Position::Static;
    s.floating = FloatSide::None;
    s.clear = ClearSide::None;
    s.width = s.height = s.minWidth = s.minHeight = CssLength();
    s.maxWidth = s.maxHeight = CssLength();
    for (int i = 0; i < 4; ++i) {
        s.margin[i] = s.padding[i] = CssLength::px(0);
        s.border[i].width = 0;
        s.border[i].style = BorderStyle::None;
    }
    s.backgroundColor = QColor();
    s.backgroundImage.clear();
    s.overflowX = s.overflowY = Overflow::Visible;
    s.filter = FilterParams();
    s.zIndexAuto = true;
    s.verticalAlign = VerticalAlign::Baseline;
    s.quirkyMarginTop = s.quirkyMarginBottom = false;
    // a made-up cell is a cell: in quirks mode it drops its content's tag margins
    s.quirkyContainer = display == Display::TableCell && s.lineHeightQuirk;
    return s;
}

LayoutBox *BoxTreeBuilder::anonymousGroup(TableParts &t)
{
    // One made-up group per run of loose parts, made on first need and kept until addTablePart
    // clears it.
    if (!t.anonGroup) {
        auto g = std::make_unique<LayoutBox>(LayoutBox::Type::RowGroup, nullptr,
                                             anonymousStyle(t.table->style, Display::TableRowGroup));
        g->anonymous = true;
        t.anonGroup = appendChild(t.table, std::move(g));
    }
    return t.anonGroup;
}

LayoutBox *BoxTreeBuilder::anonymousRow(LayoutBox *group)
{
    // Each call makes a new row at the end of the group.
    auto row = std::make_unique<LayoutBox>(LayoutBox::Type::Row, nullptr,
                                           anonymousStyle(group->style, Display::TableRow));
    row->anonymous = true;
    return appendChild(group, std::move(row));
}

void BoxTreeBuilder::appendCell(LayoutBox *row, NodeRef node, BoxStyle cs)
{
    // A cell is always a cell in flow: floats are dropped and out-of-flow positions become static.
    cs.display = Display::TableCell;
    cs.floating = FloatSide::None;
    if (cs.isOutOfFlow())
        cs.position = Position::Static;
    auto cell = std::make_unique<LayoutBox>(LayoutBox::Type::Cell, node, std::move(cs));
    bool ok = false;
    const int cspan = m_source.attribute(node, QStringLiteral("colspan")).toInt(&ok);
    // A missing or non-numeric colspan gives 1, others are clamped to 1..1000; a rowspan is
    // clamped to 0..65534 with 0 then made 1, so rowspan=-3 also gives 1.
    cell->colSpan = ok ? qBound(1, cspan, 1000) : 1;
    const int rspan = m_source.attribute(node, QStringLiteral("rowspan")).toInt(&ok);
    cell->rowSpan = ok ? qBound(0, rspan, 65534) : 1;
    if (cell->rowSpan == 0)
        cell->rowSpan = 1;
    // The cell is indexed before its content is built.
    m_index.boxes.insert(node, cell.get());
    LayoutBox *raw = appendChild(row, std::move(cell));
    buildContent(raw, node, raw->style);
}

void BoxTreeBuilder::appendRow(LayoutBox *group, NodeRef node, BoxStyle rowStyle)
{
    auto row = std::make_unique<LayoutBox>(LayoutBox::Type::Row, node, std::move(rowStyle));
    m_index.boxes.insert(node, row.get());
    LayoutBox *raw = appendChild(group, std::move(row));
    buildRow(raw, node, raw->style);
}

// A run of a table's children that are no table parts (text, inline and
// block boxes) goes into one anonymous cell of an anonymous row.
void BoxTreeBuilder::appendStrayRun(TableParts &t, NodeRef parent, NodeRef first, NodeRef stop)
{
    // The whole run between two parts is built in one anonymous cell through buildContent's
    // first/stop path; the cell joins the current made-up row.
    BoxStyle cs = anonymousStyle(t.table->style, Display::TableCell);
    auto cell = std::make_unique<LayoutBox>(LayoutBox::Type::Cell, nullptr, cs);
    cell->anonymous = true;
    if (!t.anonRow)
        t.anonRow = anonymousRow(anonymousGroup(t));
    LayoutBox *raw = appendChild(t.anonRow, std::move(cell));
    buildContent(raw, parent, raw->style, first, stop);
}

bool BoxTreeBuilder::addTablePart(TableParts &t, NodeRef c, BoxStyle cs)
{
    LayoutBox *table = t.table;
    switch (cs.display) {
    case Display::TableRowGroup:
    case Display::TableHeaderGroup:
    case Display::TableFooterGroup: {
        // A real row group closes the made-up group and row, so loose rows or cells after it start
        // new ones.
        t.anonGroup = nullptr;
        t.anonRow = nullptr;
        auto g = std::make_unique<LayoutBox>(LayoutBox::Type::RowGroup, c, std::move(cs));
        m_index.boxes.insert(c, g.get());
        LayoutBox *group = appendChild(table, std::move(g));
        // Cells placed directly in a group share one made-up row until a real row comes; text in a
        // group is passed over.
        LayoutBox *groupAnonRow = nullptr;
        for (NodeRef r = m_source.firstChild(c); r; r = m_source.nextSibling(r)) {
            if (!m_source.isElement(r))
                continue;
            BoxStyle rs = resolve(r, group->style);
            if (rs.display == Display::None)
                continue;
            if (rs.display == Display::TableCell) {
                if (!groupAnonRow)
                    groupAnonRow = anonymousRow(group);
                appendCell(groupAnonRow, r, std::move(rs));
                continue;
            }
            groupAnonRow = nullptr;
            // Any other shown element in a group becomes a row, whatever its display.
            appendRow(group, r, std::move(rs));
        }
        return true;
    }
    case Display::TableRow:
        t.anonRow = nullptr;
        appendRow(anonymousGroup(t), c, std::move(cs));
        return true;
    case Display::TableCell:
        if (!t.anonRow)
            t.anonRow = anonymousRow(anonymousGroup(t));
        appendCell(t.anonRow, c, std::move(cs));
        return true;
    case Display::TableColumn:
    case Display::TableColumnGroup: {
        // column widths: a COLGROUP's own COLs, else its span
        auto addColumns = [&](NodeRef col, const BoxStyle &cs2, bool group) {
            bool ok = false;
            int span = m_source.attribute(col, QStringLiteral("span")).toInt(&ok);
            span = ok ? qBound(1, span, 1000) : 1;
            if (group) {
                bool any = false;
                for (NodeRef k = m_source.firstChild(col); k; k = m_source.nextSibling(k)) {
                    if (!m_source.isElement(k))
                        continue;
                    BoxStyle ks = resolve(k, cs2);
                    if (ks.display != Display::TableColumn)
                        continue;
                    any = true;
                    int kspan = m_source.attribute(k, QStringLiteral("span")).toInt(&ok);
                    kspan = ok ? qBound(1, kspan, 1000) : 1;
                    CssLength w = ks.width.isAuto() ? cs2.width : ks.width;
                    for (int i = 0; i < kspan; ++i)
                        table->givenColumnWidths.push_back(w);
                }
                if (any)
                    return;
            }
            for (int i = 0; i < span; ++i)
                table->givenColumnWidths.push_back(cs2.width);
        };
        addColumns(c, cs, cs.display == Display::TableColumnGroup);
        return true;
    }
    case Display::TableCaption: {
        // A caption becomes a block child of the table, in document order among the groups.
        cs.display = Display::Block;
        auto cap = std::make_unique<LayoutBox>(LayoutBox::Type::Block, c, std::move(cs));
        m_index.boxes.insert(c, cap.get());
        LayoutBox *raw = appendChild(table, std::move(cap));
        buildContent(raw, c, raw->style);
        return true;
    }
    default:
        return false;
    }
}

void BoxTreeBuilder::buildTable(LayoutBox *table, NodeRef el, const BoxStyle &style)
{
    TableParts t;
    t.table = table;
    NodeRef strayStart = nullptr;
    bool strayShows = false;
    // A run is built only when some part of it shows; a run of white-space text alone adds
    // nothing.
    auto endStray = [&](NodeRef stop) {
        if (strayStart && strayShows)
            appendStrayRun(t, el, strayStart, stop);
        strayStart = nullptr;
        strayShows = false;
    };
    for (NodeRef c = m_source.firstChild(el); c; c = m_source.nextSibling(c)) {
        bool part = false;
        BoxStyle cs;
        if (m_source.isElement(c)) {
            cs = resolve(c, style);
            // An element with display none is skipped without starting or ending a run.
            if (cs.display == Display::None)
                continue;
            part = cs.display >= Display::TableRowGroup && cs.display <= Display::TableCaption;
        }
        if (part) {
            // A table part ends the run before it, so stray content keeps its order among the
            // parts.
            endStray(c);
            addTablePart(t, c, std::move(cs));
            continue;
        }
        if (!strayStart)
            strayStart = c;
        if (m_source.isElement(c) || !isCollapsibleText(m_source.text(c)))
            strayShows = true;
    }
    endStray(nullptr);
}

void BoxTreeBuilder::buildRow(LayoutBox *row, NodeRef el, const BoxStyle &style)
{
    // Every shown element child of a row becomes a cell, whatever its display; text in a row is
    // passed over.
    for (NodeRef c = m_source.firstChild(el); c; c = m_source.nextSibling(c)) {
        if (!m_source.isElement(c))
            continue;
        BoxStyle cs = resolve(c, style);
        if (cs.display != Display::None)
            appendCell(row, c, std::move(cs));
    }
}

} // namespace mirevo::engine::layout
