/*
 * Reports a line edit's commits through OnChange: Enter always reports, and leaving the control
 * reports only after the user typed.
 */
#include "panels/controls/QWEdit.h"

#include <QKeyEvent>

namespace mirevo {

TQWEdit::TQWEdit(QWidget *parent) : QLineEdit(parent)
{
    // textEdited fires for user edits only, not for setText, so text set by a program never arms
    // the report on leaving.
    connect(this, &QLineEdit::textEdited, this, [this] { m_typed = true; });
}

void TQWEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_typed = false;
        emit OnChange();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TQWEdit::focusOutEvent(QFocusEvent *event)
{
    const bool typed = m_typed;
    m_typed = false;
    if (typed)
        emit OnChange();
    QLineEdit::focusOutEvent(event);
}

} // namespace mirevo
