#include "panels/controls/QWSpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace mirevo {

TQWSpinEdit::TQWSpinEdit(QWidget *parent) : QSpinBox(parent)
{
    // Without tracking, the value (and valueChanged) follows typing only on
    // Enter or on leaving; steps and program settings still signal at once.
    setKeyboardTracking(false);
    connect(this, &QSpinBox::valueChanged, this, &TQWSpinEdit::report);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
}

void TQWSpinEdit::report()
{
    m_typed = false;
    ++m_reports;
    emit OnChange();
}

void TQWSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const quint64 before = m_reports;
        interpretText();
        if (m_reports == before)
            report();
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void TQWSpinEdit::focusOutEvent(QFocusEvent *event)
{
    // The base takes the typed text first, which reports when the value changed.
    QSpinBox::focusOutEvent(event);
    if (m_typed)
        report();
}

} // namespace mirevo
