#pragma once
#include <QString>
#include <QWidget>

class QTimer;

namespace mirevo {

// A small yellow note that fades in at a fixed place on the desktop, stays a
// while, fades out and frees itself. Clicking its message opens the target.
class DesktopAlert : public QWidget {
    Q_OBJECT
public:
    DesktopAlert(const QString &header, const QString &message, const QString &target);

    // Fades in (10 steps 10 ms apart), stays 6500 ms, fades out (10 steps
    // 100 ms apart).
    void showAt(const QRect &geometry);

    QString header() const { return m_header; }
    QString message() const { return m_message; }
    QString target() const { return m_target; }
    // The caption is one line: a header wider than the window is set in a
    // smaller bold size, down to 7 points (then elided when painted).
    QFont headerFont() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void step();

    QString m_header, m_message, m_target;
    QTimer *m_timer = nullptr;
    int m_phase = 0; // 0 fading in, 1 staying, 2 fading out
    int m_step = 0;
};

// The target of the last alert shown.
extern QString AlertTarget;

// Shows a first-visit tip and writes its marker file (UserDataFolder +
// marker, holding the marker name) so that callers show it once per user.
DesktopAlert *ShowDesktopAlert(int left, int top, int width, int height, const QString &header,
                               const QString &message, const QString &target, const QString &marker);

} // namespace mirevo
