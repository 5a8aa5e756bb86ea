#pragma once
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

class QMouseEvent;
class QWheelEvent;

namespace mirevo {

enum TMouseGestureType {
    mgUp,
    mgDown,
    mgLeft,
    mgRight,
    mgLeftClick,
    mgWheelClick,
    mgWheelUp,
    mgWheelDown,
    mgSide1,
    mgSide2,
    mgSide1R,
    mgSide2R,
};
using TMouseGestureArray = QList<TMouseGestureType>;

QString GestureCode(TMouseGestureType gesture);
// The sequence with gesture appended, unless it repeats the last one.
TMouseGestureArray AddGesture(TMouseGestureType gesture, const TMouseGestureArray &sequence);
// Strokes run together ("ul"); every other code on a line of its own.
QString GesturesToText(const TMouseGestureArray &sequence);

// Turns middle-button strokes, and clicks, wheel turns and side buttons made
// while the middle button is held, into gestures. It filters the input
// events of the application's top-level windows, where each input event
// arrives once, before any widget sees it; an event it handles goes no
// further.
class TgMouseGesture : public QObject
{
    Q_OBJECT
public:
    explicit TgMouseGesture(QObject *parent = nullptr);
    ~TgMouseGesture() override;

    int Margin = 5;
    bool Enabled = true;

signals:
    void mouseGestureExecute(const mirevo::TMouseGestureArray &gestures);
    void mouseGestureNotify(mirevo::TMouseGestureType gesture);
    void mouseGestureNotifyMove(const mirevo::TMouseGestureArray &gestures);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mousePress(QMouseEvent *e);
    bool mouseRelease(QMouseEvent *e);
    bool mouseMove(QMouseEvent *e);
    bool wheel(QWheelEvent *e);
    void fire(TMouseGestureType gesture);

    QPointF m_last;
    TMouseGestureArray m_sequence;
    // Buttons pressed as part of a chord: their release fires it.
    Qt::MouseButtons m_chordButtons;
    // Buttons whose press was kept from the window: so is their release.
    Qt::MouseButtons m_swallowedButtons;
};

} // namespace mirevo

Q_DECLARE_METATYPE(mirevo::TMouseGestureArray)
