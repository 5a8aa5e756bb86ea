#pragma once
// The floating centimetre ruler of the Layout page: a small panel around
// one TRuler that is dragged by its top bar, rolled by dragging the scale,
// stretched at its far end and turned between horizontal and vertical with
// a right click on the scale. It keeps a thickness of 28 pixels.
#include <QPoint>
#include <QWidget>

namespace mirevo {

class TRuler;

class TQWDRulerPnl : public QWidget {
    Q_OBJECT
public:
    static constexpr int Thickness = 28;

    explicit TQWDRulerPnl(QWidget *parent = nullptr);

    TRuler *Ruler = nullptr;
    QWidget *JvGradient1 = nullptr; // 3-pixel strip at the top
    QWidget *hilitepN = nullptr;    // the drag bar

    bool Horizontal() const { return m_horizontal; }
    // Turns the panel: its length stays, the other side becomes 28.
    void SwitchDirection();

signals:
    // The panel's own mouse events, after its handling of each step.
    void mouseDown(Qt::MouseButton button, const QPoint &globalPos);
    void mouseMoved(const QPoint &globalPos);
    void mouseUp(Qt::MouseButton button, const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeChildren();
    bool inStretchZone(const QPoint &rulerPos) const;

    bool m_horizontal = true;
    bool m_switching = false;
    bool m_dragging = false;
    bool m_stretching = false;
    QPoint m_lastCursor; // screen coordinates
};

} // namespace mirevo
