/*
 * A double spin box that shows a unit word after the number while it is unfocused and can show and
 * accept Auto for negative values. It emits OnChange only when the bare value text differs from
 * m_lastReported. Enter, focus loss and stepping compare against m_lastReported and update it
 * before they emit. Focus-in and RevertTo reset it without emitting. Keyboard tracking is off and
 * the wheel is swallowed, so typing alone never reports a change.
 */
#include "panels/controls/QWDecimalSpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace mirevo {

static const QString AutoText = QStringLiteral("Auto");

TQWDecimalSpinEdit::TQWDecimalSpinEdit(QWidget *parent) : QDoubleSpinBox(parent)
{
    setKeyboardTracking(false);
    connect(this, &QDoubleSpinBox::textChanged, this, &TQWDecimalSpinEdit::textChangedByControl);
    // This sets the baseline, so the first real change is measured against the initial text.
    m_lastReported = valueText();
}

void TQWDecimalSpinEdit::setDisplayUnit(const QString &unit)
{
    m_unit = unit;
    refreshText();
}

void TQWDecimalSpinEdit::setUseAuto(bool on)
{
    m_useAuto = on;
    refreshText();
}

QString TQWDecimalSpinEdit::stripUnit(const QString &text) const
{
    if (m_unit.isEmpty())
        return text;
    QString t = text;
    // Removes every " unit" occurrence; with unit pt, "12 pt" becomes "12".
    t.remove(QLatin1Char(' ') + m_unit);
    return t;
}

QString TQWDecimalSpinEdit::valueText() const { return stripUnit(lineEdit()->text()); }

void TQWDecimalSpinEdit::RevertTo(double value)
{
    setValue(value);
    refreshText();
    // Updated without OnChange, so a revert made in code is not reported back.
    m_lastReported = valueText();
}

void TQWDecimalSpinEdit::refreshText()
{
    const QString t = textFromValue(value());
    if (lineEdit()->text() != t)
        lineEdit()->setText(t);
}

QString TQWDecimalSpinEdit::textFromValue(double value) const
{
    // Every negative value shows as Auto, not only -1.
    if (m_useAuto && value < 0)
        return AutoText;
    QString t = QDoubleSpinBox::textFromValue(value);
    // The unit is left off while the box has focus, so the user edits a bare number.
    if (!m_unit.isEmpty() && !hasFocus())
        t += QLatin1Char(' ') + m_unit;
    return t;
}

double TQWDecimalSpinEdit::valueFromText(const QString &text) const
{
    const QString t = stripUnit(text).trimmed();
    if (m_useAuto && t.compare(AutoText, Qt::CaseInsensitive) == 0)
        return qMax(minimum(), -1.0);
    return QDoubleSpinBox::valueFromText(t);
}

QValidator::State TQWDecimalSpinEdit::validate(QString &input, int &pos) const
{
    QString t = stripUnit(input);
    // Any non-empty prefix of Auto, in any case, is accepted as unfinished: "au" is Intermediate
    // and "auto" is Acceptable.
    if (m_useAuto && !t.isEmpty() && AutoText.startsWith(t, Qt::CaseInsensitive))
        return t.size() == AutoText.size() ? QValidator::Acceptable : QValidator::Intermediate;
    // The base class validates a stripped copy with a clamped cursor, so its changes to t and p
    // never reach input and pos.
    int p = qMin(pos, int(t.size()));
    return QDoubleSpinBox::validate(t, p);
}

void TQWDecimalSpinEdit::fixup(QString &input) const
{
    input = stripUnit(input);
    QDoubleSpinBox::fixup(input);
}

void TQWDecimalSpinEdit::stepBy(int steps)
{
    m_stepping = true;
    // Stepping up from Auto jumps to 0; stepping down goes through the base step.
    if (steps > 0 && valueText() == AutoText)
        setValue(0);
    else
        QDoubleSpinBox::stepBy(steps);
    m_stepping = false;
}

void TQWDecimalSpinEdit::textChangedByControl()
{
    // Only text changes caused by stepBy are reported here; typed text waits for Enter or focus
    // loss.
    if (!m_stepping)
        return;
    const QString t = valueText();
    if (t == m_lastReported)
        return;
    m_lastReported = t;
    // The flag is cleared at once, so further textChanged signals from the same step cannot emit
    // again.
    m_stepping = false;
    emit OnChange();
}

void TQWDecimalSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The typed text is committed to the value before the comparison, so Enter reports what
        // was typed.
        interpretText();
        const QString t = valueText();
        if (t != m_lastReported) {
            m_lastReported = t;
            emit OnChange();
        }
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void TQWDecimalSpinEdit::focusInEvent(QFocusEvent *event)
{
    QDoubleSpinBox::focusInEvent(event);
    refreshText(); // hasFocus() now drops the unit word
    // Reset without emitting, so focus loss reports only the changes made while focused.
    m_lastReported = valueText();
}

void TQWDecimalSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QDoubleSpinBox::focusOutEvent(event);
    // The text is stripped of its unit so it compares with the bare text stored elsewhere.
    const QString t = textFromValue(value());
    if (stripUnit(t) != m_lastReported) {
        m_lastReported = stripUnit(t);
        emit OnChange();
    }
    refreshText();
}

// The wheel event is accepted and nothing more, so scrolling neither changes the value nor reaches
// the parent.
void TQWDecimalSpinEdit::wheelEvent(QWheelEvent *event) { event->accept(); }

} // namespace mirevo
