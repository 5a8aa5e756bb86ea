/*
 * Shows a page picture with rectangular OCR regions laid over it and lets the user draw, select,
 * move, resize and delete those regions. The regions live in m_items in list order, and every
 * change that is meant to be undoable goes through applyRegions and is then recorded by pushStep
 * as a RegionsStep holding the lists and selections before and after. The mode decides what a left
 * press does: Pan hands it to Qt's scroll drag, NewRegion draws, and Select picks a handle, a
 * region or a rubber band. A drag is set up on press, followed on move and committed on release,
 * using the regions and selection saved at the press. Zoom is a uniform scale transform, held
 * between MinZoom and MaxZoom.
 */
#include "ocr/OcrPictureView.h"

#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QUndoStack>
#include <QWheelEvent>

#include <cmath>

namespace mirevo {

namespace {

// The fill is translucent, with alpha 60, so the text under a region stays visible.
const QColor RegionFill(130, 189, 255, 60);
// Handles are drawn at this size in screen pixels at any zoom, and are hit-tested two pixels
// larger.
constexpr int HandleSize = 7; // screen pixels
constexpr double MinZoom = 0.05, MaxZoom = 16.0;

// The picture, drawn from a copy scaled smoothly to the zoom while the view
// shows it smaller than it is (scaling the whole page at every paint would
// hold the window up).
class PictureItem : public QGraphicsItem {
public:
    // Dropping the cached copy makes the next paint rescale from the new picture.
    void setPicture(const QPixmap &pixmap)
    {
        prepareGeometryChange();
        m_pixmap = pixmap;
        m_scaled = QPixmap();
    }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_pixmap.size()); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        if (m_pixmap.isNull())
            return;
        // At 1 and above the full pixmap is drawn as it is and the painter does any enlarging.
        const double lod = option->levelOfDetailFromTransform(painter->worldTransform());
        if (lod >= 0.999) {
            painter->drawPixmap(QPointF(0, 0), m_pixmap);
        } else {
            // The wanted size follows the zoom: a 2000 x 3000 page at 0.25 needs 500 x 750, never
            // less than 1 x 1; the cached copy is reused until the size changes.
            const QSize want(std::max(1, int(std::lround(m_pixmap.width() * lod))),
                             std::max(1, int(std::lround(m_pixmap.height() * lod))));
            if (m_scaled.size() != want)
                m_scaled = m_pixmap.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            painter->drawPixmap(boundingRect(), m_scaled, QRectF(m_scaled.rect()));
        }
        // The page's edge, on the white of the view.
        QPen edge(QColor(160, 160, 160));
        edge.setCosmetic(true);
        painter->setPen(edge);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(boundingRect());
    }

private:
    QPixmap m_pixmap;
    QPixmap m_scaled;
};

// Handles 0 to 7 run clockwise from the top-left corner; the table picks a column and row from xs
// and ys, so handle 3 is (2, 1), the middle of the right edge.
QRectF handleRect(const QRectF &r, int handle, double size)
{
    const double xs[3] = {r.left(), r.center().x(), r.right()};
    const double ys[3] = {r.top(), r.center().y(), r.bottom()};
    static const int at[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    const QPointF c(xs[at[handle][0]], ys[at[handle][1]]);
    return QRectF(c.x() - size / 2, c.y() - size / 2, size, size);
}

} // namespace

class OcrRegionItem : public QGraphicsRectItem {
public:
    // The z value of 1 puts regions above the picture; the rubber band and drawing frame use 2.
    explicit OcrRegionItem(const QRect &r)
    {
        setRegion(r);
        QPen pen(Qt::black);
        pen.setWidth(1);
        pen.setCosmetic(true);
        setPen(pen);
        setBrush(RegionFill);
        setZValue(1);
    }
    void setRegion(const QRect &r)
    {
        m_region = r;
        setRect(QRectF(r));
    }
    // The integer rectangle is kept alongside the item's float rect, so regions are read back
    // exactly as they were set.
    const QRect &region() const { return m_region; }
    bool chosen() const { return m_chosen; }
    void setChosen(bool on)
    {
        if (m_chosen != on) {
            m_chosen = on;
            update();
        }
    }
    QRectF boundingRect() const override
    {
        // Room for the handles, whatever the zoom.
        return rect().adjusted(-200, -200, 200, 200);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        // Clears Qt's selected state so the base class does not draw its own selection outline;
        // selection here is m_chosen, drawn below.
        QStyleOptionGraphicsItem plain(*option);
        plain.state &= ~QStyle::State_Selected;
        QGraphicsRectItem::paint(painter, &plain, widget);
        if (!m_chosen)
            return;
        const double lod = option->levelOfDetailFromTransform(painter->worldTransform());
        // Dividing by the zoom keeps handles HandleSize screen pixels wide: at a zoom of 0.5 they
        // are 14 scene units.
        const double size = HandleSize / std::max(lod, 1e-6);
        QPen dash(Qt::black, 1, Qt::DashLine);
        dash.setCosmetic(true);
        painter->setPen(dash);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect());
        QPen handlePen(Qt::black);
        handlePen.setCosmetic(true);
        painter->setPen(handlePen);
        painter->setBrush(Qt::white);
        for (int h = 0; h < 8; ++h)
            painter->drawRect(handleRect(rect(), h, size));
    }

private:
    QRect m_region;
    bool m_chosen = false;
};

// One change of the regions: the list and its selection before and after.
class RegionsStep : public QUndoCommand {
public:
    // The after state is read from the view when the step is made, so the change must already be
    // applied before the step is built.
    RegionsStep(OcrPictureView *view, QList<QRect> before, QList<int> selBefore, QString caption)
        : QUndoCommand(caption), m_view(view), m_before(std::move(before)), m_selBefore(std::move(selBefore)),
          m_after(view->regions()), m_selAfter(view->selectedRegions())
    {
    }
    void undo() override { m_view->applyRegions(m_before, m_selBefore); }
    // QUndoStack::push calls redo at once; the first call only marks the step done, since the view
    // already shows the after state.
    void redo() override
    {
        // Pushed after the change was made.
        if (m_done)
            m_view->applyRegions(m_after, m_selAfter);
        m_done = true;
    }

private:
    OcrPictureView *m_view;
    QList<QRect> m_before;
    QList<int> m_selBefore;
    QList<QRect> m_after;
    QList<int> m_selAfter;
    bool m_done = false;
};

// Zooming keeps the point under the mouse in place, and resizing keeps the view's centre; the view
// starts in Pan mode.
OcrPictureView::OcrPictureView(QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("ImageEnVect1"));
    auto *scene = new QGraphicsScene(this);
    setScene(scene);
    setBackgroundBrush(Qt::white);
    setFrameShape(QFrame::NoFrame);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    m_pictureItem = new PictureItem;
    scene->addItem(m_pictureItem);
    m_undo = new QUndoStack(this);
    m_undo->setObjectName(QStringLiteral("RegionUndo"));
    setMode(Mode::Pan);
}

OcrPictureView::~OcrPictureView() = default;

void OcrPictureView::setPicture(const QImage &picture)
{
    // Only the first picture is fitted to the width; later pictures keep the current zoom.
    const bool first = m_picture.isNull();
    m_picture = picture;
    static_cast<PictureItem *>(m_pictureItem)->setPicture(QPixmap::fromImage(picture));
    // The scene covers the picture and every region, so a region outside the picture can still be
    // scrolled to.
    QRectF area(QPointF(0, 0), QSizeF(picture.size()));
    for (OcrRegionItem *r : m_items)
        area |= QRectF(r->region());
    scene()->setSceneRect(area);
    if (first)
        fitWidth();
    viewport()->update();
}

void OcrPictureView::setMode(Mode mode)
{
    m_mode = mode;
    setDragMode(mode == Mode::Pan ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
    updateCursor();
}

void OcrPictureView::updateCursor()
{
    if (m_mode == Mode::NewRegion)
        viewport()->setCursor(Qt::CrossCursor);
    else if (m_mode == Mode::Select)
        viewport()->setCursor(Qt::ArrowCursor);
    else
        viewport()->setCursor(Qt::OpenHandCursor);
}

QList<QRect> OcrPictureView::regions() const
{
    QList<QRect> out;
    out.reserve(m_items.size());
    for (const OcrRegionItem *i : m_items)
        out << i->region();
    return out;
}

QList<int> OcrPictureView::selectedRegions() const
{
    QList<int> out;
    for (int i = 0; i < int(m_items.size()); ++i)
        if (m_items[i]->chosen())
            out << i;
    return out;
}

// Items are reused by index, extra ones are deleted from the end and missing ones are created, so
// indices in selected match regions; this does not push an undo step.
void OcrPictureView::applyRegions(const QList<QRect> &regions, const QList<int> &selected)
{
    while (m_items.size() > regions.size())
        delete m_items.takeLast();
    for (int i = 0; i < int(regions.size()); ++i) {
        if (i < int(m_items.size())) {
            m_items[i]->setRegion(regions[i]);
        } else {
            auto *item = new OcrRegionItem(regions[i]);
            scene()->addItem(item);
            m_items << item;
        }
        m_items[i]->setChosen(selected.contains(i));
    }
    QRectF area(QPointF(0, 0), QSizeF(m_picture.size()));
    for (const QRect &r : regions)
        area |= QRectF(r);
    scene()->setSceneRect(area);
    emit regionsChanged();
}

// Must be called after applyRegions, because the step takes its after state from the view as it
// stands now.
void OcrPictureView::pushStep(const QList<QRect> &before, const QList<int> &selectedBefore, const QString &caption)
{
    m_undo->push(new RegionsStep(this, before, selectedBefore, caption));
    emit regionsChanged();
}

void OcrPictureView::setRegions(const QList<QRect> &regions, const QString &caption)
{
    const QList<QRect> before = this->regions();
    const QList<int> selBefore = selectedRegions();
    // Replacing the whole list clears the selection.
    applyRegions(regions, {});
    pushStep(before, selBefore, caption);
}

QRect OcrPictureView::clipToPicture(const QRect &r) const
{
    // With no picture, regions are left unclipped.
    return m_picture.isNull() ? r : r.intersected(m_picture.rect());
}

void OcrPictureView::addRegion(const QRect &region)
{
    // Normalised first, so a rectangle given with its corners swapped still clips correctly; one
    // lying wholly outside the picture becomes empty and is dropped.
    const QRect r = clipToPicture(region.normalized());
    if (r.isEmpty())
        return;
    const QList<QRect> before = regions();
    const QList<int> selBefore = selectedRegions();
    QList<QRect> after = before;
    after << r;
    applyRegions(after, {});
    pushStep(before, selBefore, tr("New Region"));
}

// Selection changes made here and in selectRegions push no undo step and emit no regionsChanged.
void OcrPictureView::selectAll()
{
    for (OcrRegionItem *i : m_items)
        i->setChosen(true);
}

void OcrPictureView::selectRegions(const QList<int> &numbers)
{
    for (int i = 0; i < int(m_items.size()); ++i)
        m_items[i]->setChosen(numbers.contains(i));
}

int OcrPictureView::deleteSelected()
{
    const QList<int> chosen = selectedRegions();
    if (chosen.isEmpty())
        return 0;
    const QList<QRect> before = regions();
    QList<QRect> after;
    for (int i = 0; i < int(before.size()); ++i)
        if (!chosen.contains(i))
            after << before[i];
    applyRegions(after, {});
    pushStep(before, chosen, tr("Clear Region"));
    return int(chosen.size());
}

double OcrPictureView::zoom() const
{
    // Valid because setZoom always sets an equal x and y scale with no rotation.
    return transform().m11();
}

void OcrPictureView::setZoom(double zoom)
{
    const double z = std::clamp(zoom, MinZoom, MaxZoom);
    setTransform(QTransform::fromScale(z, z));
}

void OcrPictureView::fitWidth()
{
    if (m_picture.isNull() || viewport()->width() < 10)
        return;
    // Room is left for a vertical scroll bar plus 4 pixels: with a 1000-pixel viewport, a 16-pixel
    // bar and a 2480-pixel page, the zoom is 980 / 2480, about 0.395; the zoom is never above 1.
    const int room = viewport()->width() - verticalScrollBar()->sizeHint().width() - 4;
    setZoom(std::min(1.0, double(room) / m_picture.width()));
    // Centres horizontally and scrolls to the top of the page.
    centerOn(QPointF(m_picture.width() / 2.0, 0));
}

OcrRegionItem *OcrPictureView::itemAt(const QPoint &viewPos) const
{
    const QPointF p = mapToScene(viewPos);
    // The last drawn lies on top.
    for (int i = int(m_items.size()) - 1; i >= 0; --i)
        if (m_items[i]->rect().contains(p))
            return m_items[i];
    return nullptr;
}

// Only chosen regions have handles; the test is done in view pixels, so the hit area does not
// change with zoom; returns the handle number and sets *item, or -1 with *item left unset.
int OcrPictureView::handleAt(const QPoint &viewPos, OcrRegionItem **item) const
{
    for (int i = int(m_items.size()) - 1; i >= 0; --i) {
        OcrRegionItem *it = m_items[i];
        if (!it->chosen())
            continue;
        const QRectF inView = mapFromScene(it->rect()).boundingRect();
        for (int h = 0; h < 8; ++h)
            if (handleRect(inView, h, HandleSize + 2).contains(viewPos)) {
                *item = it;
                return h;
            }
    }
    return -1;
}

void OcrPictureView::mousePressEvent(QMouseEvent *event)
{
    // In Pan mode, and for other buttons, Qt's own scroll-hand drag handles the press.
    if (m_mode == Mode::Pan || event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    m_pressScene = mapToScene(at);
    // Snapshot used as the undo step's before state and as the base for resizing.
    m_before = regions();
    m_selectedBefore = selectedRegions();
    if (m_mode == Mode::NewRegion) {
        m_drag = Drag::Draw;
    } else if (OcrRegionItem *handleOwner = nullptr; (m_handle = handleAt(at, &handleOwner)) >= 0) {
        m_drag = Drag::Resize;
        m_resizeItem = handleOwner;
    } else if (OcrRegionItem *hit = itemAt(at)) {
        // Ctrl or Shift toggles one region; a plain click on an unchosen region makes it the only
        // one chosen, and a plain click on a chosen one keeps the group for a move.
        const bool adding = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (adding)
            hit->setChosen(!hit->chosen());
        else if (!hit->chosen())
            for (OcrRegionItem *i : m_items)
                i->setChosen(i == hit);
        // A region toggled off by Ctrl or Shift starts no move.
        m_drag = hit->chosen() ? Drag::Move : Drag::None;
        // Moves are applied from this snapshot on every mouse move, so rounding never builds up.
        m_moveStart = regions();
    } else {
        // A plain press on empty space deselects everything; with Ctrl or Shift the rubber band
        // adds to the selection.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            for (OcrRegionItem *i : m_items)
                i->setChosen(false);
        m_drag = Drag::Rubber;
    }
    if (m_drag == Drag::Draw || m_drag == Drag::Rubber) {
        m_ghost = scene()->addRect(QRectF(m_pressScene, m_pressScene));
        QPen pen(Qt::black, 1, m_drag == Drag::Draw ? Qt::SolidLine : Qt::DotLine);
        pen.setCosmetic(true);
        m_ghost->setPen(pen);
        m_ghost->setBrush(m_drag == Drag::Draw ? QBrush(RegionFill) : QBrush());
        m_ghost->setZValue(2);
    }
    event->accept();
}

void OcrPictureView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None) {
        if (m_mode == Mode::Select) {
            OcrRegionItem *owner = nullptr;
            const int h = handleAt(event->position().toPoint(), &owner);
            // Indexed by handle number, matching handleRect's order: the corners get diagonal
            // arrows, the edges get straight ones.
            static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                      Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                      Qt::SizeBDiagCursor, Qt::SizeHorCursor};
            if (h >= 0)
                viewport()->setCursor(shapes[h]);
            else if (itemAt(event->position().toPoint()))
                viewport()->setCursor(Qt::SizeAllCursor);
            else
                viewport()->setCursor(Qt::ArrowCursor);
        }
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const QPointF p = mapToScene(event->position().toPoint());
    switch (m_drag) {
    case Drag::Draw:
    case Drag::Rubber:
        m_ghost->setRect(QRectF(m_pressScene, p).normalized());
        break;
    case Drag::Move: {
        // The offset is rounded to whole pixels and measured from the press point, so all chosen
        // regions move by the same amount.
        const QPoint d(int(std::lround(p.x() - m_pressScene.x())), int(std::lround(p.y() - m_pressScene.y())));
        for (int i = 0; i < int(m_items.size()); ++i)
            if (m_items[i]->chosen())
                m_items[i]->setRegion(m_moveStart[i].translated(d));
        break;
    }
    case Drag::Resize: {
        const int i = int(m_items.indexOf(m_resizeItem));
        // Each edge is set from the region as it was at the press, not from its last drag
        // position.
        QRect r = m_before[i];
        const int x = int(std::lround(p.x())), y = int(std::lround(p.y()));
        // Handles 0..7 from the top-left corner clockwise.
        if (m_handle == 0 || m_handle == 6 || m_handle == 7)
            r.setLeft(std::min(x, r.right()));
        if (m_handle >= 2 && m_handle <= 4)
            r.setRight(std::max(x - 1, r.left()));
        if (m_handle <= 2)
            r.setTop(std::min(y, r.bottom()));
        if (m_handle >= 4 && m_handle <= 6)
            r.setBottom(std::max(y - 1, r.top()));
        m_resizeItem->setRegion(r);
        break;
    }
    case Drag::None:
        break;
    }
    event->accept();
}

void OcrPictureView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None || event->button() != Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    const Drag drag = m_drag;
    // Cleared before the commit, so the applyRegions and regionsChanged calls below run with no
    // drag in progress.
    m_drag = Drag::None;
    QRectF frame;
    if (m_ghost) {
        frame = m_ghost->rect();
        delete m_ghost;
        m_ghost = nullptr;
    }
    switch (drag) {
    case Drag::Draw: {
        // Float edges become inclusive pixels: a frame from 10.4 to 50.2 gives left 10 and right
        // ceil(50.2) - 1 = 50.
        const QRect r = QRect(QPoint(int(std::floor(frame.left())), int(std::floor(frame.top()))),
                              QPoint(int(std::ceil(frame.right())) - 1, int(std::ceil(frame.bottom())) - 1));
        // A click is not a region.
        if (r.width() >= 3 && r.height() >= 3)
            addRegion(r);
        break;
    }
    // The rubber band only adds regions that touch it; it never deselects.
    case Drag::Rubber:
        for (OcrRegionItem *i : m_items)
            if (i->rect().intersects(frame))
                i->setChosen(true);
        break;
    case Drag::Move:
    case Drag::Resize:
        // A press and release that left every region in place records no step.
        if (regions() != m_before) {
            QList<QRect> now = regions();
            // The items were moved in place during the drag, so this call only refreshes the scene
            // rect and signals the change before the step is pushed.
            applyRegions(now, selectedRegions());
            pushStep(m_before, m_selectedBefore, drag == Drag::Move ? tr("Move Region") : tr("Resize Region"));
        }
        break;
    case Drag::None:
        break;
    }
    m_resizeItem = nullptr;
    event->accept();
}

void OcrPictureView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A standard notch is 120 units, so one notch zooms by 1.25 and two by 1.5625, held within
        // MinZoom and MaxZoom.
        const double steps = event->angleDelta().y() / 120.0;
        setZoom(zoom() * std::pow(1.25, steps));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void OcrPictureView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        // Backspace deletes too; with nothing chosen this does nothing, and the key is still
        // accepted.
        deleteSelected();
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl with the '=' key also zooms in.
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
            setZoom(zoom() * 1.25);
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            setZoom(zoom() / 1.25);
            return;
        }
        // Ctrl+0 fits the page to the width again.
        if (event->key() == Qt::Key_0) {
            fitWidth();
            return;
        }
    }
    QGraphicsView::keyPressEvent(event);
}

} // namespace mirevo
