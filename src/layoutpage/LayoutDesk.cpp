/*
 * Builds the Layout page's grey desk holding the page outline and the white page, whose children
 * are the content area, with a hidden cover, and the four margin panels. ApplyGeometry places
 * every panel and fixes the desk's size, Recentre moves only the page and outline, and PlaceSpacer
 * shows or hides the cover.
 */
#include "layoutpage/LayoutDesk.h"

#include <QMouseEvent>
#include <QPainter>

namespace mirevo {

namespace {

const QColor DeskColor(0xA9, 0xB5, 0xC5);

QWidget *panel(QWidget *parent, const char *name, const QColor &color)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    // Without auto-fill the palette's Window colour is never painted.
    w->setAutoFillBackground(true);
    return w;
}

// One pixel outline around the page.
class Outline : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(Qt::NoBrush);
        // Shrunk by one so the right and bottom lines fall inside the widget: a 100 by 50 outline
        // spans 0 to 99 and 0 to 49.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

LayoutDesk::LayoutDesk(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("layoutref"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DeskColor);
    setPalette(pal);
    setAutoFillBackground(true);

    // Made before layoutp, so the page is stacked above it; mouse events pass through the outline
    // to the desk.
    poutl = new Outline(this);
    poutl->setObjectName(QStringLiteral("poutl"));
    poutl->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutp = panel(this, "layoutp", Qt::white);
    renderview = panel(layoutp, "renderview", Qt::white);
    headp = panel(layoutp, "headp", Qt::white);
    footp = panel(layoutp, "footp", Qt::white);
    leftp = panel(layoutp, "leftp", Qt::white);
    rightp = panel(layoutp, "rightp", Qt::white);
    spacer = panel(renderview, "spacer", Qt::white);
    spacer->hide();
}

void LayoutDesk::ApplyGeometry(const PageGeometry &g)
{
    m_geometry = g;
    renderview->setGeometry(g.renderview);
    headp->setGeometry(g.headp);
    footp->setGeometry(g.footp);
    leftp->setGeometry(g.leftp);
    rightp->setGeometry(g.rightp);
    layoutp->setGeometry(g.layoutp);
    poutl->setGeometry(g.poutl);
    setFixedSize(g.layoutref);
}

void LayoutDesk::Recentre(int deskWidth)
{
    PlacePageOnDesk(m_geometry, deskWidth, true);
    // Moving layoutp carries its child panels along with it.
    layoutp->move(m_geometry.layoutp.topLeft());
    poutl->setGeometry(m_geometry.poutl);
    setFixedSize(m_geometry.layoutref);
}

void LayoutDesk::PlaceSpacer(int top, int height)
{
    if (height <= 0) {
        spacer->hide();
        return;
    }
    spacer->setGeometry(0, top, renderview->width(), height);
    spacer->show();
    spacer->raise();
}

void LayoutDesk::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the desk and released outside it emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit deskClicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace mirevo
