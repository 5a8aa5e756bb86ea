/*
 * Builds the palette bar as a vertical caption column with one item per palette. Each item's
 * header button opens or closes it. On the first opening, the item's maker makes its frame, and
 * later openings only show it again. A Slot per item holds the maker, the hidden and open flags,
 * the header, the body and a guarded pointer to the frame. updateHeader redraws the header after
 * each change of these.
 */
#include "format/palettes/FormatPaletteBar.h"

#include "docframe/CaptionColumn.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// The order must follow the Item enum, so index 9 is "Styles".
const char *const kCaptions[FormatPaletteBar::ItemCount] = {
    "Font",       "List Indent and Bullets", "Size and Position", "Alignment and Spacing", "Borders and Margin",
    "Background", "Picture",                 "Table",             "Page",                  "Styles"};

// Each public accessor checks here first, so an index outside 0..ItemCount-1 gives a default
// instead of reaching m_slots.
bool validItem(int item) { return item >= 0 && item < FormatPaletteBar::ItemCount; }

} // namespace

FormatPaletteBar::FormatPaletteBar(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("forpal"));
    // The column scrolls only vertically.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = MakeCaptionColumn(*this);
    for (int i = 0; i < ItemCount; ++i) {
        Slot &s = m_slots[i];
        s.hidden = i == Styles; // shown with the style page
        const CaptionItem item = AddCaptionItem(*m_column, Caption(i), QMargins(4, 2, 4, 6));
        s.header = item.header;
        s.body = item.body;
        s.header->setObjectName(QStringLiteral("forpalItem%1").arg(i));
        // The lambda receives the button's new checked state: down opens the item, up closes it.
        connect(s.header, &QToolButton::clicked, this, [this, i](bool down) {
            if (down)
                OpenItem(i);
            else
                CloseItem(i);
        });
    }
}

FormatPaletteBar::~FormatPaletteBar() = default;

QString FormatPaletteBar::Caption(int item)
{
    return validItem(item) ? QString::fromLatin1(kCaptions[item]) : QString();
}

void FormatPaletteBar::SetCreateFrame(int item, CreateFrame maker)
{
    if (!validItem(item))
        return;
    m_slots[item].maker = std::move(maker);
    // The header is redrawn because visibility depends on having a maker.
    updateHeader(item);
}

bool FormatPaletteBar::HasCreateFrame(int item) const { return validItem(item) && m_slots[item].maker != nullptr; }

void FormatPaletteBar::SetItemHidden(int item, bool hidden)
{
    if (!validItem(item))
        return;
    m_slots[item].hidden = hidden;
    // Closing goes through CloseItem, which does nothing for an item that is not open.
    if (hidden)
        CloseItem(item);
    updateHeader(item);
}

bool FormatPaletteBar::IsItemHidden(int item) const { return validItem(item) && m_slots[item].hidden; }

bool FormatPaletteBar::IsItemVisible(int item) const { return HasCreateFrame(item) && !m_slots[item].hidden; }

bool FormatPaletteBar::IsOpen(int item) const { return validItem(item) && m_slots[item].open; }

QWidget *FormatPaletteBar::ItemFrame(int item) const
{
    // The QPointer turns null if the frame is deleted, and the next OpenItem then makes a new one.
    return validItem(item) ? m_slots[item].frame.data() : nullptr;
}

QToolButton *FormatPaletteBar::Header(int item) const { return validItem(item) ? m_slots[item].header : nullptr; }

bool FormatPaletteBar::OpenItem(int item)
{
    if (!IsItemVisible(item))
        return false;
    Slot &s = m_slots[item];
    if (!s.frame) {
        // The maker gets the item's body as the parent.
        QWidget *frame = s.maker(s.body);
        if (!frame) {
            // The item stays closed, and the maker is asked again at the next opening.
            updateHeader(item);
            return false;
        }
        s.frame = frame;
        // A maker that chose another parent has its frame moved into the body.
        if (frame->parentWidget() != s.body)
            frame->setParent(s.body);
        s.body->layout()->addWidget(frame);
        frame->show();
        s.open = true;
        s.body->setVisible(true);
        updateHeader(item);
        // The signal is sent only when the frame is made, after it is shown and the item is marked
        // open.
        emit ItemCreated(item, frame);
        return true;
    }
    s.open = true;
    s.body->setVisible(true);
    updateHeader(item);
    return true;
}

void FormatPaletteBar::CloseItem(int item)
{
    if (!validItem(item) || !m_slots[item].open)
        return;
    Slot &s = m_slots[item];
    s.open = false;
    s.body->setVisible(false);
    updateHeader(item);
}

void FormatPaletteBar::updateHeader(int item)
{
    // The header shows two states: whether the item is visible at all, and whether it is open.
    ShowCaptionState(m_slots[item].header, IsItemVisible(item), m_slots[item].open);
}

} // namespace mirevo
