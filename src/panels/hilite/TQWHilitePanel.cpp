/*
 * Builds the hollow selection frame from transparent child strips that forward their mouse events
 * to the panel, which tells them apart by tag: -1 drags the panel, and the others resize it in
 * their direction. updateShape rebuilds the mask whenever the bar, border or size changes.
 * Resizing works in the parent's coordinates and emits Userresizing after each step.
 */
#include "panels/hilite/TQWHilitePanel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace mirevo {

namespace {

const QColor kPanelColour(0xD9, 0xED, 0xF2);
const QColor kGradientTop(0xA8, 0xD6, 0xE1);

// Direction of the drag bar, which moves rather than resizes.
constexpr int kDragBarTag = -1;

// A three-pixel strip across the top that fades from kGradientTop into the panel colour.
class GradientStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, kGradientTop);
        g.setColorAt(1, kPanelColour);
        p.fillRect(rect(), g);
    }
};

} // namespace

// A transparent part of the panel that hands its mouse to the panel.
class HiliteShape : public QWidget {
public:
    HiliteShape(TQWHilitePanel *panel, int tag, const QRect &place, Qt::CursorShape cursor)
        : QWidget(panel), m_panel(panel), m_tag(tag)
    {
        setGeometry(place);
        setCursor(cursor);
        // No background is filled, so the panel's own paint shows through.
        setAttribute(Qt::WA_NoSystemBackground);
    }
    int tag() const { return m_tag; }

protected:
    void mousePressEvent(QMouseEvent *e) override { m_panel->shapeMousePress(this, e); }
    void mouseMoveEvent(QMouseEvent *e) override { m_panel->shapeMouseMove(this, e); }
    void mouseReleaseEvent(QMouseEvent *e) override { m_panel->shapeMouseRelease(this, e); }

private:
    TQWHilitePanel *m_panel;
    int m_tag;
};

TQWHilitePanel::TQWHilitePanel(QWidget *parent)
    : QWidget(parent)
{
    resize(473, 129);
    setAutoFillBackground(false);
    m_gradient = new GradientStrip(this);
    m_gradient->setObjectName(QStringLiteral("JvGradient1"));
    m_gradient->setGeometry(0, 0, width(), 3);
    // These places suit the starting 473 by 129 size; layoutHandles moves them on each resize.
    m_n = new HiliteShape(this, kDragBarTag, QRect(0, 0, 473, 9), Qt::SizeAllCursor);
    m_w = new HiliteShape(this, 3, QRect(465, 11, 9, 111), Qt::SizeHorCursor);
    m_e = new HiliteShape(this, 7, QRect(0, 10, 9, 110), Qt::SizeHorCursor);
    m_s = new HiliteShape(this, 5, QRect(8, 121, 457, 9), Qt::SizeVerCursor);
    m_sw = new HiliteShape(this, 4, QRect(465, 121, 9, 9), Qt::SizeFDiagCursor);
    m_se = new HiliteShape(this, 6, QRect(0, 120, 9, 9), Qt::SizeBDiagCursor);
    const char *names[] = {"hilitepN", "hilitepW", "hilitepE", "hilitepS", "hilitepSW", "hilitepSE"};
    HiliteShape *shapes[] = {m_n, m_w, m_e, m_s, m_sw, m_se};
    for (int i = 0; i < 6; ++i)
        shapes[i]->setObjectName(QLatin1String(names[i]));
    // Both setters rebuild the mask, so the panel is shaped once construction ends.
    setDragBar(4);
    setDragBorder(1);
}

QWidget *TQWHilitePanel::hilitepN() const { return m_n; }
QWidget *TQWHilitePanel::hilitepW() const { return m_w; }
QWidget *TQWHilitePanel::hilitepE() const { return m_e; }
QWidget *TQWHilitePanel::hilitepS() const { return m_s; }
QWidget *TQWHilitePanel::hilitepSW() const { return m_sw; }
QWidget *TQWHilitePanel::hilitepSE() const { return m_se; }
QWidget *TQWHilitePanel::JvGradient1() const { return m_gradient; }

void TQWHilitePanel::setDragBarEnable(bool enable)
{
    m_dragBarEnable = enable;
    // The wanted bar height stays in m_savedDragBar, so enabling again restores it; while disabled
    // the top is only as thick as the side border.
    if (enable) {
        m_n->setCursor(Qt::SizeAllCursor);
        applyDragBar(m_savedDragBar);
    } else {
        m_n->setCursor(Qt::ArrowCursor);
        applyDragBar(m_dragBorder); // only the border remains
    }
}

void TQWHilitePanel::setDragBar(int height)
{
    m_savedDragBar = height;
    applyDragBar(height);
}

void TQWHilitePanel::applyDragBar(int height)
{
    m_dragBar = qMax(0, height);
    updateShape();
}

void TQWHilitePanel::setDragBorder(int width)
{
    m_dragBorder = qMax(0, width);
    if (!m_dragBarEnable)
        m_dragBar = m_dragBorder;
    updateShape();
}

void TQWHilitePanel::setOverControl(QWidget *control)
{
    m_overControl = control;
    updateShape();
}

void TQWHilitePanel::updateShape()
{
    // E.g. at 473 by 129 with border 1 and bar 4 the cut-out runs from (1, 4) to (471, 127),
    // leaving one pixel at the sides and bottom and four at the top.
    const QRect inner(QPoint(m_dragBorder, m_dragBar), QPoint(width() - m_dragBorder - 1, height() - m_dragBorder - 1));
    QRegion shape(rect());
    // A panel too small for a cut-out keeps its whole rectangle.
    if (inner.isValid())
        shape -= QRegion(inner);
    setMask(shape);
}

void TQWHilitePanel::layoutHandles()
{
    // Delphi-style edges: right = left + width, bottom = top + height.
    m_gradient->setGeometry(0, 0, width(), m_gradient->height());
    m_n->setGeometry(0, 0, width(), m_n->height());
    // The left edge keeps its x and runs from the bar to one handle above the bottom: at height
    // 129 and bar 4, y is 4 and its height 116.
    m_e->setGeometry(m_e->x(), m_dragBar, m_e->width(), height() - m_dragBar - HandleSize);
    // Continuing at width 473: the left corner sits at y 121, the bottom strip at x 9 with width
    // 456, the right corner at x 466 and the right edge at x 467.
    m_se->move(m_se->x(), m_e->y() + m_e->height() + 1);
    m_s->setGeometry(m_se->x() + m_se->width(), m_se->y(), width() - 17, m_s->height());
    m_sw->move(m_s->x() + m_s->width() + 1, m_s->y());
    m_w->setGeometry(m_sw->x() + 1, m_w->y(), m_w->width(), m_e->height());
}

void TQWHilitePanel::resizeEvent(QResizeEvent *event)
{
    // The handles are laid out before the mask is rebuilt; both read the new size.
    QWidget::resizeEvent(event);
    layoutHandles();
    updateShape();
}

void TQWHilitePanel::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), kPanelColour);
}

void TQWHilitePanel::shapeMousePress(HiliteShape *shape, QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (shape->tag() == kDragBarTag) {
        if (m_dragBarEnable) {
            raise();
            m_dragging = true;
            m_lastCursor = global;
        }
        // Emitted even when dragging is off, so the owner still sees the press.
        emit OnMouseDown(event->button(), event->modifiers(), mapFromGlobal(global));
        return;
    }
    // Any other shape starts a resize; Qt's implicit mouse grab keeps the later moves on this same
    // shape until release.
    m_resizing = true;
    m_lastCursor = global;
}

void TQWHilitePanel::shapeMouseMove(HiliteShape *shape, QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (shape->tag() == kDragBarTag) {
        if (m_dragging) {
            move(pos() + (global - m_lastCursor));
            m_lastCursor = global;
        }
        emit OnMouseMove(event->modifiers(), mapFromGlobal(global));
        return;
    }
    if (!m_resizing)
        return;
    // The edge goes to the absolute cursor position in the parent's coordinates, the space
    // setGeometry uses; a panel without a parent uses screen coordinates as they are.
    resizeTo(shape->tag(), parentWidget() ? parentWidget()->mapFromGlobal(global) : global);
    m_lastCursor = global;
    emit Userresizing(this, shape->tag());
}

void TQWHilitePanel::shapeMouseRelease(HiliteShape *shape, QMouseEvent *event)
{
    if (shape->tag() == kDragBarTag) {
        m_dragging = false;
        emit OnMouseUp(event->button(), event->modifiers(), mapFromGlobal(event->globalPosition().toPoint()));
        return;
    }
    m_resizing = false;
}

void TQWHilitePanel::resizeTo(int direction, QPoint mouse)
{
    int left = x(), top = y(), right = x() + width(), bottom = y() + height();
    // Tags 0, 6 and 7 move the left edge, 0 to 2 the top, 2 to 4 the right and 4 to 6 the bottom,
    // so corner tags set two edges.
    const bool movesLeft = direction == 0 || direction == 6 || direction == 7;
    const bool movesTop = direction <= 2;
    const bool movesRight = direction >= 2 && direction <= 4;
    const bool movesBottom = direction >= 4 && direction <= 6;
    if (movesLeft)
        left = mouse.x();
    if (movesTop)
        top = mouse.y();
    if (movesRight)
        right = mouse.x() + 2;
    if (movesBottom)
        bottom = mouse.y() + 2;
    // Never smaller than two handles: the moved edge stops short.
    if (right - left < MinimumSize) {
        // E.g. tag 3 with left 100 and cursor x 105 gives right 107, width 7, so right becomes
        // 118; tag 7 with right 300 and cursor x 290 gives left 290, width 10, so left becomes
        // 282.
        if (movesLeft)
            left = right - MinimumSize;
        else
            right = left + MinimumSize;
    }
    if (bottom - top < MinimumSize) {
        if (movesTop)
            top = bottom - MinimumSize;
        else
            bottom = top + MinimumSize;
    }
    // A changed size reaches resizeEvent, which lays out the handles and rebuilds the mask.
    setGeometry(left, top, right - left, bottom - top);
}

} // namespace mirevo
