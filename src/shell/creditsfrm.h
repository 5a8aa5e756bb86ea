#pragma once
#include <QFrame>

class QKeyEvent;
class QMouseEvent;
class QScrollArea;
class QTimer;

namespace mirevo {

// The credits view: the people and components behind the program, scrolling
// by slowly.
class Tcreditsfrm : public QFrame {
    Q_OBJECT
public:
    explicit Tcreditsfrm(QWidget *parent = nullptr);
    // Starts the scroller; it wraps around at the end.
    void startScroller();
    QScrollArea *coscro() const { return m_coscro; }

signals:
    // Esc or a click asks for the view to go.
    void dismissRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void scrollStep();

    QScrollArea *m_coscro = nullptr;
    QTimer *m_scroller = nullptr;
};

} // namespace mirevo
