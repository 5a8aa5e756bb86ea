#pragma once
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QRect>

class QGraphicsItem;
class QGraphicsRectItem;
class QUndoStack;

namespace mirevo {

class OcrRegionItem;

// The OCR page's picture view: the page picture with the rectangle regions
// marked on it, in picture pixels. Three ways for the mouse: Pan drags the
// picture about, NewRegion draws regions, Select picks regions (click,
// Ctrl or Shift click to add, a frame dragged round them), moves them and
// resizes them by their handles. Ctrl+wheel zooms. Every change of the
// regions is a step of the view's own undo.
class OcrPictureView : public QGraphicsView {
    Q_OBJECT
public:
    enum class Mode { Pan, NewRegion, Select };

    explicit OcrPictureView(QWidget *parent = nullptr);
    ~OcrPictureView() override;

    // The picture is replaced; the regions stay.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    // The regions in list order (a region's number is its index).
    QList<QRect> regions() const;
    int regionCount() const { return int(m_items.size()); }
    // Replaces every region, as one undo step with the caption.
    void setRegions(const QList<QRect> &regions, const QString &caption);
    // Adds a region (clipped to the picture when there is one) as a step.
    void addRegion(const QRect &region);

    QList<int> selectedRegions() const;
    void selectAll();
    void selectRegions(const QList<int> &numbers);
    // Deletes the selected regions, as one step; how many went.
    int deleteSelected();

    QUndoStack *undoStack() const { return m_undo; }

    // Zoom: 1 is a picture pixel to a screen pixel.
    double zoom() const;
    void setZoom(double zoom);
    void fitWidth();

signals:
    void regionsChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class RegionsStep;
    enum class Drag { None, Draw, Move, Resize, Rubber };
    void applyRegions(const QList<QRect> &regions, const QList<int> &selected);
    void pushStep(const QList<QRect> &before, const QList<int> &selectedBefore, const QString &caption);
    void updateCursor();
    OcrRegionItem *itemAt(const QPoint &viewPos) const;
    // The handle of a selected region under the view point: 0..7 from the
    // top-left corner clockwise, -1 for none.
    int handleAt(const QPoint &viewPos, OcrRegionItem **item) const;
    QRect clipToPicture(const QRect &r) const;

    QImage m_picture;
    QGraphicsItem *m_pictureItem = nullptr;
    QList<OcrRegionItem *> m_items;
    QUndoStack *m_undo = nullptr;
    Mode m_mode = Mode::Pan;

    Drag m_drag = Drag::None;
    QPointF m_pressScene;
    QList<QRect> m_before;
    QList<int> m_selectedBefore;
    QList<QRect> m_moveStart;
    OcrRegionItem *m_resizeItem = nullptr;
    int m_handle = -1;
    QGraphicsRectItem *m_ghost = nullptr; // the region being drawn or the selection frame
};

} // namespace mirevo
