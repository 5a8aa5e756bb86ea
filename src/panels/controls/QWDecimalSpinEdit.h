#pragma once
#include <QDoubleSpinBox>

namespace mirevo {

// A decimal spin edit that reports a change on a spin step, and on Enter or
// on leaving only when its text differs from the text it last reported.
// With UseAuto a value below 0 reads "Auto"; DisplayUnit is shown after the
// number while the control does not have the focus.
class TQWDecimalSpinEdit : public QDoubleSpinBox {
    Q_OBJECT
    Q_PROPERTY(QString DisplayUnit READ DisplayUnit WRITE setDisplayUnit)
    Q_PROPERTY(bool UseAuto READ UseAuto WRITE setUseAuto)
public:
    explicit TQWDecimalSpinEdit(QWidget *parent = nullptr);

    QString DisplayUnit() const { return m_unit; }
    void setDisplayUnit(const QString &unit);
    bool UseAuto() const { return m_useAuto; }
    void setUseAuto(bool on);

    // The text without the unit word.
    QString valueText() const;
    // Shows `value` as the value last reported (a refused text is put back,
    // and leaving the control then reports nothing).
    void RevertTo(double value);

    void stepBy(int steps) override;
    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

signals:
    void OnChange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QString stripUnit(const QString &text) const;
    void textChangedByControl();
    void refreshText();

    QString m_unit;
    bool m_useAuto = false;
    bool m_stepping = false;
    QString m_lastReported;
};

} // namespace mirevo
