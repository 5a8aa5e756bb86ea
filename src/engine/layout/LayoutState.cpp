/*
 * Keeps each box's used values in slots outside the box tree. allocate gives a box a freed slot or
 * a new one and records the owner, so has() can check the link in both directions; release resets
 * the slot and puts it on the free list. Values sit in fixed-size chunks that are never moved, so
 * references to them stay valid as the number of slots grows. The other functions read through
 * these slots: line lookup, a paragraph's lines and absolute positions summed up the parent chain.
 */
#include "engine/layout/LayoutState.h"

#include "engine/layout/LayoutBox.h"

#include <algorithm>
#include <atomic>

namespace mirevo::engine::layout {

int UsedValues::lineAt(int pos) const
{
    // the last line starting at or before pos, else the first
    const auto after = std::upper_bound(lines.begin(), lines.end(), pos,
                                        [](int p, const LineBox &l) { return p < l.start; });
    return qMax(0, int(after - lines.begin()) - 1);
}

quint64 UsedValues::nextLinesStamp()
{
    static std::atomic<quint64> last{0};
    // Relaxed ordering is enough because only uniqueness matters; the +1 keeps 0 free to mean no
    // lines written.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Clearing the back-links stops a box destroyed later from releasing into a state that no longer
// exists.
LayoutState::~LayoutState()
{
    // boxes that outlive the state must not hand their slots back to it
    for (const LayoutBox *b : m_owners) {
        if (b) {
            auto *box = const_cast<LayoutBox *>(b);
            box->m_slot = -1;
            box->m_state = nullptr;
        }
    }
}

const UsedValues &LayoutState::none()
{
    static const UsedValues values;
    return values;
}

bool LayoutState::has(const LayoutBox *box) const
{
    return box->m_slot >= 0 && box->m_state == this && size_t(box->m_slot) < m_owners.size()
        && m_owners[size_t(box->m_slot)] == box;
}

void LayoutState::reserve(const LayoutBox *subtree)
{
    // used() gives a slot to any box that lacks one, so the whole subtree holds slots before the
    // state is frozen.
    used(subtree);
    subtree->forEachChild([this](const LayoutBox *c) { reserve(c); });
}

void LayoutState::forgetContent(const LayoutBox *box)
{
    if (!has(box))
        return;
    UsedValues &u = used(box);
    u.lines.clear();
    // A fresh stamp makes anything that compares stamps see that the lines changed.
    u.linesStamp = UsedValues::nextLinesStamp();
    u.linesHeight = 0;
    u.laidWidth = -1;
    u.columnX.clear();
    u.columnWidths.clear();
}

int LayoutState::allocate(const LayoutBox *box)
{
    // parallel work must find its slots given out beforehand (reserve)
    if (m_frozen)
        qFatal("layout state: a slot asked for while workers share the state");
    auto *b = const_cast<LayoutBox *>(box);
    // a box keeps its values in one state at a time
    if (b->m_state && b->m_state != this)
        b->m_state->release(b);
    int slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = int(m_owners.size());
        m_owners.push_back(nullptr);
        // A new chunk is added when a slot crosses a chunk boundary: slot 256 shifted by 8 is 1,
        // so a second chunk is added.
        if (size_t(slot >> kChunkBits) >= m_chunks.size())
            m_chunks.push_back(std::make_unique<Chunk>());
    }
    m_owners[size_t(slot)] = box;
    ++m_live;
    b->m_slot = slot;
    b->m_state = this;
    return slot;
}

void LayoutState::release(const LayoutBox *box)
{
    auto *b = const_cast<LayoutBox *>(box);
    const int slot = b->m_slot;
    b->m_slot = -1;
    b->m_state = nullptr;
    // The box's links are cleared even when the slot does not match, so the box stops pointing at
    // this state.
    if (slot < 0 || size_t(slot) >= m_owners.size() || m_owners[size_t(slot)] != box)
        return;
    // The slot goes back to default values, so the next box starts with hitsOutside set and its
    // caches at -1.
    at(slot) = UsedValues();
    m_owners[size_t(slot)] = nullptr;
    m_free.push_back(slot);
    --m_live;
}

const std::vector<LineBox> &LayoutState::lines(const InlineContent &ic) const
{
    static const std::vector<LineBox> none;
    // Content with no owning box reads as having no lines.
    return ic.owner ? used(ic.owner).lines : none;
}

int LayoutState::lineAt(const InlineContent &ic, int pos) const
{
    return ic.owner ? used(ic.owner).lineAt(pos) : 0;
}

QPointF LayoutState::absolutePosition(const LayoutBox *box) const
{
    const UsedValues &u = used(box);
    QPointF p(u.x + u.relOffset.x(), u.y + u.relOffset.y());
    for (const LayoutBox *b = box->parent; b; b = b->parent) {
        const UsedValues &ub = used(b);
        p += QPointF(ub.x + ub.relOffset.x(), ub.y + ub.relOffset.y());
        // A clipping ancestor's scroll moves everything inside it; a box's own scroll does not
        // move the box itself.
        if (b->clipsContent())
            p -= ub.scroll;
    }
    return p;
}

QRectF LayoutState::absoluteBorderBox(const LayoutBox *box) const
{
    const UsedValues &u = used(box);
    return QRectF(absolutePosition(box), QSizeF(u.width, u.height));
}

} // namespace mirevo::engine::layout
