#pragma once
#include <QLineEdit>

namespace mirevo {

// A line edit that reports a change on Enter, or on leaving after the user
// typed; text set by a program reports nothing.
class TQWEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TQWEdit(QWidget *parent = nullptr);

signals:
    void OnChange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_typed = false;
};

} // namespace mirevo
