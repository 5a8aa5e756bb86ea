/*
 * Builds a column of collapsible captioned sections inside a scroll area. MakeCaptionColumn must
 * run first: it returns the layout of a resizable inner widget, ending in a stretch.
 * AddCaptionItem puts a hidden checkable header and a hidden empty body above that stretch, in the
 * order they are added. ShowCaptionState sets a header's visibility, check and arrow, and leaves
 * the body to the caller.
 */
#include "docframe/CaptionColumn.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirevo {

QVBoxLayout *MakeCaptionColumn(QScrollArea &area)
{
    area.setWidgetResizable(true);
    area.setFrameShape(QFrame::NoFrame);
    area.setFocusPolicy(Qt::NoFocus);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    // This stretch must stay the last entry, because AddCaptionItem inserts just before it.
    column->addStretch(1);
    area.setWidget(inner);
    return column;
}

CaptionItem AddCaptionItem(QVBoxLayout &column, const QString &caption, const QMargins &bodyMargins)
{
    QWidget *inner = column.parentWidget();
    CaptionItem item;
    item.header = new QToolButton(inner);
    item.header->setText(caption);
    item.header->setCheckable(true);
    item.header->setAutoRaise(true);
    item.header->setFocusPolicy(Qt::NoFocus);
    item.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    item.header->setArrowType(Qt::RightArrow);
    item.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    item.header->setVisible(false);
    item.body = new QWidget(inner);
    auto *bodyLayout = new QVBoxLayout(item.body);
    bodyLayout->setContentsMargins(bodyMargins);
    item.body->setVisible(false);
    // Above the stretch that closes the column.
    const int at = column.count() - 1;
    // For example, with one item already added the count is 3 (header, body, stretch), so at is 2
    // and the new pair takes slots 2 and 3, ahead of the stretch.
    column.insertWidget(at, item.header);
    column.insertWidget(at + 1, item.body);
    return item;
}

void ShowCaptionState(QToolButton *header, bool visible, bool open)
{
    header->setVisible(visible);
    header->setChecked(open);
    header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
}

} // namespace mirevo
