/*
 * Provides the controls the palettes share: a spin edit with an "Auto" state just below its number
 * range, a font combo that reports when its list opens and closes, and helpers that build
 * checkable tool buttons and bind them into exclusive groups. The spin edit puts "Auto" on its
 * minimum through the special value text, so its Auto checks compare the shown text or the
 * minimum.
 */
#include "format/palettes/PaletteControls.h"

#include "panels/controls/FontFamilyList.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

namespace mirevo {

static const QString AutoText = QStringLiteral("Auto");

tqwspinedit::tqwspinedit(QWidget *parent) : TQWSpinEdit(parent)
{
    // QAbstractSpinBox shows the special value text when the value equals the minimum, so the
    // minimum slot is the "Auto" state.
    setSpecialValueText(AutoText);
    // Double clicks land on the inner line edit, so the filter is installed there rather than on
    // the spin box.
    lineEdit()->installEventFilter(this);
}

// One extra slot below the minimum holds "Auto": setNumberRange(0, 500) gives the range -1 to 500,
// with -1 shown as "Auto".
void tqwspinedit::setNumberRange(int minimum, int maximum) { setRange(minimum - 1, maximum); }

bool tqwspinedit::IsAuto() const { return text() == AutoText; }

void tqwspinedit::SetAuto() { setValue(minimum()); }

void tqwspinedit::SetNumberOrAuto(int value)
{
    // Any other value is raised to at least minimum() + 1, so a number never lands on the "Auto"
    // slot: with the range -1 to 500, SetNumberOrAuto(-5) shows 0.
    if (value == -214748364) // AutoValue
        SetAuto();
    else
        setValue(qMax(value, minimum() + 1));
}

void tqwspinedit::setDoubleClickStepsToAuto(bool on) { m_doubleClickAuto = on; }

void tqwspinedit::stepBy(int steps)
{
    // With the double click as the step to "Auto", the arrow stops at the
    // lowest number.
    if (m_doubleClickAuto && steps < 0 && value() + steps <= minimum()) {
        // With the range -1 to 500: from 2, a step of -5 would reach -3, so the value stops at 0;
        // from 0 or from "Auto" it stays put.
        if (value() != minimum() + 1 && !IsAuto())
            setValue(minimum() + 1);
        return;
    }
    TQWSpinEdit::stepBy(steps);
}

QAbstractSpinBox::StepEnabled tqwspinedit::stepEnabled() const
{
    StepEnabled e = TQWSpinEdit::stepEnabled();
    // Greying the down arrow at the lowest number matches stepBy's stop, so only the double click
    // steps further.
    if (m_doubleClickAuto && value() <= minimum() + 1)
        e &= ~StepDownEnabled;
    return e;
}

void tqwspinedit::focusOutEvent(QFocusEvent *event)
{
    if (IsAuto()) {
        // "Auto" survives leaving and leaving sends nothing.
        const QSignalBlocker quiet(this);
        TQWSpinEdit::focusOutEvent(event);
        return;
    }
    TQWSpinEdit::focusOutEvent(event);
}

bool tqwspinedit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        emit DoubleClicked();
        // The base stepBy is called directly, skipping this class's stop, so from the lowest
        // number one double click reaches "Auto"; from a higher number it steps down by one.
        if (m_doubleClickAuto && !IsAuto())
            TQWSpinEdit::stepBy(-1);
        // Returning true consumes the double click, so the line edit never handles it itself.
        return true;
    }
    return TQWSpinEdit::eventFilter(watched, event);
}

TQWFontCombo::TQWFontCombo(QWidget *parent) : QFontComboBox(parent)
{
    PutThaanaFamiliesFirst(this);
    setItemDelegate(new ThaanaSampleDelegate(this));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
}

void TQWFontCombo::showPopup()
{
    m_open = true;
    // The list marks an item as it opens (the first one when the name shown
    // is not in the list): that is no hover, so the preview starts after.
    QFontComboBox::showPopup();
    emit DropDown();
}

void TQWFontCombo::hidePopup()
{
    QFontComboBox::hidePopup();
    // m_open makes CloseUp fire once per opened list, even when hidePopup is called while no list
    // is open.
    if (m_open) {
        m_open = false;
        emit CloseUp();
    }
}

void GroupButtons(const QList<QToolButton *> &buttons)
{
    for (QToolButton *b : buttons) {
        b->setCheckable(true);
        // The lambda holds its own copy of the list; releasing the others emits their
        // toggled(false), which returns at once, so the handlers do not recurse.
        QObject::connect(b, &QToolButton::toggled, b, [b, buttons](bool down) {
            if (!down)
                return;
            for (QToolButton *other : buttons)
                if (other != b && other->isChecked())
                    other->setChecked(false);
        });
        // A click on the pressed button leaves it pressed.
        QObject::connect(b, &QToolButton::clicked, b, [b] {
            if (!b->isChecked())
                b->setChecked(true);
        });
    }
}

QToolButton *SpeedButton(const char *name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setAutoRaise(false);
    return b;
}

} // namespace mirevo
