#pragma once
// A round lens that follows the mouse and shows what lies under the cursor
// in a source widget at twice its size. It takes no input: clicks go
// through to what is under it.
#include <QPointer>
#include <QWidget>

class QTimer;

namespace mirevo {

class MagnifierLens : public QWidget {
    Q_OBJECT
public:
    static constexpr int Diameter = 160;
    static constexpr int Zoom = 2;

    explicit MagnifierLens(QWidget *source);

    // Shows the lens at the cursor and follows it until hidden.
    void ShowAtCursor();
    // Grabs the source around a global point and moves there (the timer
    // calls it; tests call it directly).
    void FollowTo(const QPoint &globalPos);
    // The source's pixels under the lens, already magnified.
    QImage Magnified() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<QWidget> m_source;
    QTimer *m_timer = nullptr;
    QImage m_image;
    QPoint m_last{-1, -1};
};

} // namespace mirevo
