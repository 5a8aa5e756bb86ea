#pragma once
#include <QObject>

#include <functional>

namespace mirevo {

// Remembers when the user last pressed a key, moved or pressed the mouse or
// committed input-method text anywhere in the application (an event filter
// on the application object, installed on first use).
class UserInputTracker : public QObject {
    Q_OBJECT
public:
    static UserInputTracker *instance();

    qint64 lastInputTick() const { return m_lastInput; }
    // Milliseconds of a monotonic clock; tests may replace it.
    qint64 now() const;
    void setClock(std::function<qint64()> clock);
    // Counts as user input now (also used when a frame is created).
    void touch() { m_lastInput = now(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UserInputTracker();
    std::function<qint64()> m_clock;
    qint64 m_lastInput = 0;
};

// Tenths of a second since the last user input.
int IdleTenths();

} // namespace mirevo
