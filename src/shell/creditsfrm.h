#pragma once
#include <QFrame>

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

private:
    void scrollStep();

    QScrollArea *m_coscro = nullptr;
    QTimer *m_scroller = nullptr;
};

} // namespace mirevo
