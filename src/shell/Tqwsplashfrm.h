#pragma once
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

namespace mirevo {

// The start-up splash: a borderless, stay-on-top picture at the bottom right
// of the screen. FadeIn blocks until it is opaque; it closes itself at the
// first idle moment 2 seconds or more after it was created.
class Tqwsplashfrm : public QWidget {
    Q_OBJECT
public:
    explicit Tqwsplashfrm(QWidget *parent = nullptr);
    void FadeIn();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap m_picture;
};

} // namespace mirevo
