#pragma once
#include <QPointer>
#include <QWidget>

namespace mirevo {

class HiliteShape;

// A hollow frame laid over the selected element of the layout page. Only
// its border and its top bar belong to the widget (a mask), so the element
// inside stays visible and takes clicks. The top bar drags the panel; the
// handles along the edges resize it, each reporting its direction:
// 0 left and top, 1 top, 2 top and right, 3 right, 4 right and bottom,
// 5 bottom, 6 bottom and left, 7 left (only 3 to 7 have a handle).
class TQWHilitePanel : public QWidget {
    Q_OBJECT
public:
    // Handles are this thick; a resize never makes the panel narrower or
    // lower than two of them.
    static constexpr int HandleSize = 9;
    static constexpr int MinimumSize = 2 * HandleSize;

    explicit TQWHilitePanel(QWidget *parent = nullptr);

    bool DragBarEnable() const { return m_dragBarEnable; }
    void setDragBarEnable(bool enable);
    // Height of the top bar that belongs to the widget.
    int DragBar() const { return m_dragBar; }
    void setDragBar(int height);
    // Width of the border that belongs to the widget.
    int DragBorder() const { return m_dragBorder; }
    void setDragBorder(int width);
    // The control the panel stands over.
    QWidget *OverControl() const { return m_overControl; }
    void setOverControl(QWidget *control);

    // The parts, by the names the frame knows them by.
    QWidget *hilitepN() const;  // drag bar
    QWidget *hilitepW() const;  // right edge (3)
    QWidget *hilitepE() const;  // left edge (7)
    QWidget *hilitepS() const;  // bottom edge (5)
    QWidget *hilitepSW() const; // bottom-right corner (4)
    QWidget *hilitepSE() const; // bottom-left corner (6)
    QWidget *JvGradient1() const;

signals:
    // After each resize step, with the bounds already applied.
    void Userresizing(mirevo::TQWHilitePanel *sender, int direction);
    // Mouse events on the top bar, in the panel's coordinates.
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);
    void OnMouseMove(Qt::KeyboardModifiers modifiers, const QPoint &pos);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class HiliteShape;
    void shapeMousePress(HiliteShape *shape, QMouseEvent *event);
    void shapeMouseMove(HiliteShape *shape, QMouseEvent *event);
    void shapeMouseRelease(HiliteShape *shape, QMouseEvent *event);
    void resizeTo(int direction, QPoint mouse);
    void applyDragBar(int height);
    void updateShape();
    void layoutHandles();

    bool m_dragBarEnable = true;
    int m_dragBar = 4;
    int m_savedDragBar = 4;
    int m_dragBorder = 1;
    QPointer<QWidget> m_overControl;
    bool m_resizing = false;
    bool m_dragging = false;
    QPoint m_lastCursor; // screen coordinates

    QWidget *m_gradient = nullptr;
    HiliteShape *m_n = nullptr;
    HiliteShape *m_w = nullptr;
    HiliteShape *m_e = nullptr;
    HiliteShape *m_s = nullptr;
    HiliteShape *m_sw = nullptr;
    HiliteShape *m_se = nullptr;
};

} // namespace mirevo
