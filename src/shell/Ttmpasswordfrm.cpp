/*
 * Builds the modal password prompt: a wrapped notice, a password field with its label, a "Mask
 * Password" check box and Ok and Cancel buttons, all in one grid. The check box's toggled signal
 * drives maskchkClick, which switches the field between masked and plain echo. Ok accepts and
 * Cancel rejects, so a caller reads passwordedt() once exec() returns accepted.
 */
#include "shell/Ttmpasswordfrm.h"

#include "services/ShareDir.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace mirevo {

Ttmpasswordfrm::Ttmpasswordfrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("tmpasswordfrm"));
    setWindowTitle(QStringLiteral("Enter Password"));
    setFont(ControlFont(QStringLiteral("Trebuchet MS")));
    // Clearing this hint drops the "?" button that some platforms put in a dialog's title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *grid = new QGridLayout(this);
    auto *text = new QLabel(QStringLiteral("The document you are trying to open is password protected. "));
    text->setWordWrap(true);
    grid->addWidget(text, 0, 0, 1, 2);

    m_passwordedt = new QLineEdit;
    m_passwordedt->setObjectName(QStringLiteral("passwordedt"));
    // Input methods must neither learn nor show the password.
    m_passwordedt->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    // The mask character is ours, whatever the style would pick.
    m_passwordedt->setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(MaskCharacter.unicode()));
    auto *label = new QLabel(QStringLiteral("Password"));
    label->setBuddy(m_passwordedt);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_passwordedt, 1, 1);

    m_maskchk = new QCheckBox(QStringLiteral("Mask Password"));
    m_maskchk->setObjectName(QStringLiteral("maskchk"));
    m_maskchk->setChecked(true);
    connect(m_maskchk, &QCheckBox::toggled, this, &Ttmpasswordfrm::maskchkClick);
    grid->addWidget(m_maskchk, 2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("Ok"));
    m_ok->setObjectName(QStringLiteral("sButton1"));
    // As the default button, Ok is pressed by Enter in the password field, so typing and pressing
    // Enter accepts the dialog.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("sButton2"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // setChecked(true) ran before the connect, so no toggled signal reached maskchkClick; this
    // call sets the field's starting echo mode to Password.
    maskchkClick();
    m_passwordedt->setFocus();
    // The dialog is sized before it is centred, so rect() already holds its final size; with no
    // screen found it stays where the window system puts it.
    adjustSize();
    if (QScreen *s = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void Ttmpasswordfrm::maskchkClick()
{
    // When checked, every typed character shows as MaskCharacter, which the style sheet sets; when
    // unchecked, the text shows as typed.
    m_passwordedt->setEchoMode(m_maskchk->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
}

} // namespace mirevo
