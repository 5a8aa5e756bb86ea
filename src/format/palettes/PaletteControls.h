#pragma once
// Controls the format palettes share.
#include "panels/controls/QWSpinEdit.h"

#include <QFontComboBox>
#include <QList>

class QAbstractButton;
class QToolButton;

namespace mirevo {

// An integer spin edit whose text "Auto" stands for no value (the picture
// sizes, the table's row height and column width). Stepping down from 0
// shows "Auto", stepping up from "Auto" gives 0; leaving the control while
// it shows "Auto" sends nothing. With DoubleClickStepsToAuto the down
// arrow stops at the minimum and a double click is the step that reaches
// "Auto" (the table's column width).
class tqwspinedit : public TQWSpinEdit {
    Q_OBJECT
public:
    explicit tqwspinedit(QWidget *parent = nullptr);

    // The range of numbers; "Auto" lies below the minimum.
    void setNumberRange(int minimum, int maximum);
    bool IsAuto() const;
    void SetAuto();
    // AutoValue shows "Auto".
    void SetNumberOrAuto(int value);
    void setDoubleClickStepsToAuto(bool on);

    void stepBy(int steps) override;

signals:
    void DoubleClicked();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    StepEnabled stepEnabled() const override;

private:
    bool m_doubleClickAuto = false;
};

// The font list of the Font palette (installed families, Thaana-capable ones
// first), telling when its list opens and closes.
class TQWFontCombo : public QFontComboBox {
    Q_OBJECT
public:
    explicit TQWFontCombo(QWidget *parent = nullptr);
    void showPopup() override;
    void hidePopup() override;
    bool PopupOpen() const { return m_open; }

signals:
    void DropDown();
    void CloseUp();

private:
    bool m_open = false;
};

// Makes `buttons` behave as one group of radio buttons: pressing one down
// releases the others, and a pressed button can't be released by a click.
void GroupButtons(const QList<QToolButton *> &buttons);

// A checkable tool button with an object name, caption and hint.
QToolButton *SpeedButton(const char *name, const QString &caption, const QString &hint, QWidget *parent);

} // namespace mirevo
