#include "format/palettes/FormatPaletteBar.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace mirevo {

namespace {

const char *const kCaptions[FormatPaletteBar::ItemCount] = {
    "Font",       "List Indent and Bullets", "Size and Position", "Alignment and Spacing", "Borders and Margin",
    "Background", "Picture",                 "Table",             "Page",                  "Styles"};

bool validItem(int item) { return item >= 0 && item < FormatPaletteBar::ItemCount; }

} // namespace

FormatPaletteBar::FormatPaletteBar(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("forpal"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(1);
    for (int i = 0; i < ItemCount; ++i) {
        Slot &s = m_slots[i];
        s.hidden = i == Styles; // shown with the style page
        s.header = new QToolButton(inner);
        s.header->setObjectName(QStringLiteral("forpalItem%1").arg(i));
        s.header->setText(Caption(i));
        s.header->setCheckable(true);
        s.header->setAutoRaise(true);
        s.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        s.header->setArrowType(Qt::RightArrow);
        s.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        s.header->setVisible(false);
        connect(s.header, &QToolButton::clicked, this, [this, i](bool down) {
            if (down)
                OpenItem(i);
            else
                CloseItem(i);
        });
        s.body = new QWidget(inner);
        auto *bodyLayout = new QVBoxLayout(s.body);
        bodyLayout->setContentsMargins(4, 2, 4, 6);
        s.body->setVisible(false);
        m_column->addWidget(s.header);
        m_column->addWidget(s.body);
    }
    m_column->addStretch(1);
    setWidget(inner);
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
    updateHeader(item);
}

bool FormatPaletteBar::HasCreateFrame(int item) const { return validItem(item) && m_slots[item].maker != nullptr; }

void FormatPaletteBar::SetItemHidden(int item, bool hidden)
{
    if (!validItem(item))
        return;
    m_slots[item].hidden = hidden;
    if (hidden)
        CloseItem(item);
    updateHeader(item);
}

bool FormatPaletteBar::IsItemHidden(int item) const { return validItem(item) && m_slots[item].hidden; }

bool FormatPaletteBar::IsItemVisible(int item) const { return HasCreateFrame(item) && !m_slots[item].hidden; }

bool FormatPaletteBar::IsOpen(int item) const { return validItem(item) && m_slots[item].open; }

QWidget *FormatPaletteBar::ItemFrame(int item) const
{
    return validItem(item) ? m_slots[item].frame.data() : nullptr;
}

QToolButton *FormatPaletteBar::Header(int item) const { return validItem(item) ? m_slots[item].header : nullptr; }

bool FormatPaletteBar::OpenItem(int item)
{
    if (!IsItemVisible(item))
        return false;
    Slot &s = m_slots[item];
    if (!s.frame) {
        QWidget *frame = s.maker(s.body);
        if (!frame) {
            updateHeader(item);
            return false;
        }
        s.frame = frame;
        if (frame->parentWidget() != s.body)
            frame->setParent(s.body);
        s.body->layout()->addWidget(frame);
        frame->show();
        s.open = true;
        s.body->setVisible(true);
        updateHeader(item);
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
    Slot &s = m_slots[item];
    s.header->setVisible(IsItemVisible(item));
    s.header->setChecked(s.open);
    s.header->setArrowType(s.open ? Qt::DownArrow : Qt::RightArrow);
}

} // namespace mirevo
