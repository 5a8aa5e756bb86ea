#pragma once
#include <QString>
#include <QWidget>

namespace mirevo {

// The guided tour's help character: a small round figure drawn by us on a
// frameless, translucent window, with a speech balloon above it. It never
// takes the focus.
class HelpCharacter : public QWidget {
    Q_OBJECT
public:
    HelpCharacter();

    // Places the figure's top-left corner at a screen position.
    void MoveTo(const QPoint &screenPos);
    void Say(const QString &text);
    void CloseBalloon();
    // A short wave of the arm (the next few paints).
    void Gesture();

    QString Balloon() const { return m_balloon; }
    bool Gesturing() const { return m_gesture; }
    // Where the figure stands in the window: the balloon moves left of it
    // near the screen's right edge, so that it stays whole.
    int FigureLeft() const { return m_figureLeft; }
    // The figure's own size, without the balloon.
    static QSize FigureSize() { return {64, 80}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void relayout();

    QString m_balloon;
    bool m_gesture = false;
    QPoint m_figure;     // screen position of the figure
    int m_figureLeft = 0; // the figure's left edge in the window
};

} // namespace mirevo
