#pragma once
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace mirevo {

// The start-up splash: a borderless, stay-on-top picture at the bottom right
// of the screen. FadeIn blocks until it is opaque; it closes itself at the
// first idle moment 2 seconds or more after it was created.
// How long the splash lives and how a fade step waits (tests give their own).
struct SplashTiming {
    int closeAfterMs = 2000;
    std::function<void(int ms)> wait; // empty: the thread sleeps
};

class Tqwsplashfrm : public QWidget {
    Q_OBJECT
public:
    explicit Tqwsplashfrm(QWidget *parent = nullptr, SplashTiming timing = {});
    void FadeIn();

    // The opacities (0-255) the fade steps through, one every FadeStepMs.
    static QList<int> fadeOpacities();
    static constexpr int FadeStepMs = 16;
    // Where the splash goes on a screen with this work area.
    static QPoint placement(const QRect &workArea, const QSize &size);
    // What the last FadeIn applied, in order.
    QList<int> appliedOpacities() const { return m_appliedOpacities; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap m_picture;
    QList<int> m_appliedOpacities;
    std::function<void(int)> m_wait;
};

} // namespace mirevo
