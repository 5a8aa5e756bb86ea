/*
 * Paints each grid cell itself. A callback from the owning pane picks each index's mark, which
 * decides the fill and the outline. The display text is drawn on one elided line, aligned either
 * by a fixed setting or by the digit and wide-character rule.
 */
#include "writing/compose/HoverGridDelegate.h"

#include <QPainter>

namespace mirevo {

const QColor HoverGridDelegate::MarkColour(0xEB, 0xF0, 0xFA);
const QColor HoverGridDelegate::BorderColour(0x87, 0xA7, 0xDC);

HoverGridDelegate::HoverGridDelegate(MarkOf markOf, QObject *parent)
    : QStyledItemDelegate(parent), m_markOf(std::move(markOf))
{
}

// Any digit or any UTF-16 unit above U+00FF right-aligns the whole text: "Page 3" qualifies, while
// "café" does not, since é is U+00E9.
bool HoverGridDelegate::RightAligned(const QString &text)
{
    for (const QChar c : text)
        if ((c >= u'0' && c <= u'9') || c.unicode() > 0xFF)
            return true;
    return false;
}

Qt::Alignment HoverGridDelegate::alignmentFor(const QString &text) const
{
    if (m_fixed)
        return m_fixed;
    return (RightAligned(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

void HoverGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Mark mark = m_markOf ? m_markOf(index) : Mark::None;
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, mark == Mark::None ? QColor(Qt::white) : MarkColour);
    painter->setPen(mark == Mark::FillAndBorder ? BorderColour : QColor(Qt::white));
    // The rectangle is shrunk by one pixel so the outline stays inside the cell; only
    // FillAndBorder gets a visible outline, because the other marks draw it white.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setFont(option.font);
        const QRect textRect = r.adjusted(3, 0, -3, 0);
        const QString shown = option.fontMetrics.elidedText(text.simplified(), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, int(alignmentFor(text)), shown);
    }
    painter->restore();
}

} // namespace mirevo
