#pragma once
#include <QColor>
#include <QComboBox>
#include <QPointer>

namespace mirevo {

// A colour combo whose own list is never shown: opening it asks its owner
// (OnDropDown) to show the shared colour drop-down, which sets the colour
// and fires OnChange once the choice is made.
class TQWNDCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TQWNDCombo(QWidget *parent = nullptr);

    QColor Selcolor() const { return m_selcolor; }
    void SetSelcolor(const QColor &colour);
    QString SelcolorName() const { return m_selcolorName; }
    void setSelcolorName(const QString &name) { m_selcolorName = name; }
    bool NoCol() const { return m_noCol; }
    void setNoCol(bool on);
    QWidget *Caller() const { return m_caller; }
    void setCaller(QWidget *caller) { m_caller = caller; }

    // "RRGGBB" in upper case, or empty when no colour is chosen.
    QString colourText() const;

    void showPopup() override;
    QSize sizeHint() const override;

    // Fired by the colour drop-down after a choice.
    void fireChange() { emit OnChange(); }

signals:
    void OnDropDown();
    void OnChange();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_selcolor = Qt::black;
    QString m_selcolorName = QStringLiteral("Black");
    bool m_noCol = false;
    QPointer<QWidget> m_caller;
};

} // namespace mirevo
