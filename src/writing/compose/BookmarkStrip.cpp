/*
 * Turns a plain widget into the bookmark strip: the strip owns this object, its buttons and its
 * context menu, and this object filters the strip's mouse and menu events. SetBookmarks rebuilds
 * the button column from a list of hints. Each button, the strip's free area and the menu item
 * report only through signals, and the caller decides what adding, going to or clearing means.
 */
#include "writing/compose/BookmarkStrip.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWidget>

namespace mirevo {

BookmarkStrip::BookmarkStrip(QWidget *strip) : QObject(strip), m_strip(strip)
{
    strip->setFixedWidth(Width);
    strip->setToolTip(tr("Click to add a bookmark at the caret"));
    strip->setCursor(Qt::PointingHandCursor);
    strip->installEventFilter(this);
    m_menu = new QMenu(strip);
    m_menu->setObjectName(QStringLiteral("bookmarkclear"));
    QAction *clear = m_menu->addAction(tr("Clear All Bookmarks"));
    clear->setObjectName(QStringLiteral("ClearAllBookmarks1"));
    connect(clear, &QAction::triggered, this, &BookmarkStrip::clearAllRequested);
    strip->show();
}

void BookmarkStrip::SetBookmarks(const QStringList &hints)
{
    // Freed last first, as the strip's controls are.
    while (!m_buttons.isEmpty())
        delete m_buttons.takeLast();
    for (int i = 0; i < hints.size(); ++i) {
        auto *b = new QToolButton(m_strip);
        b->setObjectName(QStringLiteral("bkmbtn%1").arg(i + 1));
        b->setAutoRaise(true);
        b->setIcon(Glyph(i));
        b->setIconSize(QSize(ButtonSize - 6, ButtonSize - 6));
        // Button i sits at top 40 + 36·i: the third button (i = 2) spans 112 to 138.
        b->setGeometry(ButtonLeft, FirstTop + Spacing * i, ButtonSize, ButtonSize);
        b->setToolTip(hints.at(i));
        b->setProperty("Tag", i);
        b->setCursor(Qt::ArrowCursor);
        // i is captured by value, so each button sends its own index.
        connect(b, &QToolButton::clicked, this, [this, i] { emit goToRequested(i); });
        b->show();
        m_buttons.append(b);
    }
}

QIcon BookmarkStrip::Glyph(int index)
{
    // A ribbon with the bookmark's number, drawn at two sizes for crisp
    // screens; digits are the same in both writing directions.
    QIcon icon;
    // The scale s is 1 at 20 pixels and 2 at 40, so the ribbon path is written once in 20-pixel
    // units.
    for (const int size : {20, 40}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size / 20.0;
        QPainterPath ribbon;
        ribbon.moveTo(3 * s, 1 * s);
        ribbon.lineTo(17 * s, 1 * s);
        ribbon.lineTo(17 * s, 19 * s);
        ribbon.lineTo(10 * s, 14.5 * s);
        ribbon.lineTo(3 * s, 19 * s);
        ribbon.closeSubpath();
        p.setPen(QPen(QColor(0x1F, 0x4E, 0x9C), s));
        p.setBrush(QColor(0x2A, 0x66, 0xC9));
        p.drawPath(ribbon);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(int(10 * s));
        p.setFont(f);
        p.setPen(Qt::white);
        // Only the last digit is drawn: index 12 shows "2", so bookmarks past the tenth share
        // glyphs.
        p.drawText(QRectF(3 * s, 1.5 * s, 14 * s, 11 * s), Qt::AlignCenter, QString::number(index % 10));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

bool BookmarkStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_strip) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(event);
            // A click on a button is taken by the button and never reaches this filter, and a
            // release dragged outside the strip adds nothing.
            if (me->button() == Qt::LeftButton && m_strip->rect().contains(me->position().toPoint())) {
                emit addRequested();
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            m_menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mirevo
