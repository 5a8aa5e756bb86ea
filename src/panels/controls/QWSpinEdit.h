#pragma once
#include <QSpinBox>

namespace mirevo {

// An integer spin edit that reports a change only when the user is done:
// on Enter, on leaving after typing, on a spin step (button, arrow key,
// wheel) and when a program sets a new value. Typing reports nothing.
class TQWSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TQWSpinEdit(QWidget *parent = nullptr);

signals:
    void OnChange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void report();

    bool m_typed = false;   // typed since the last report
    quint64 m_reports = 0;
};

} // namespace mirevo
