#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace mirevo {

// The modal prompt for a document's password. The text starts masked;
// clearing "Mask Password" shows what was typed.
class Ttmpasswordfrm : public QDialog {
    Q_OBJECT
public:
    explicit Ttmpasswordfrm(QWidget *parent = nullptr);

    QLineEdit *passwordedt() const { return m_passwordedt; }
    QCheckBox *maskchk() const { return m_maskchk; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    static constexpr QChar MaskCharacter = QChar(0x25CF);

private:
    void maskchkClick();

    QLineEdit *m_passwordedt = nullptr;
    QCheckBox *m_maskchk = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace mirevo
