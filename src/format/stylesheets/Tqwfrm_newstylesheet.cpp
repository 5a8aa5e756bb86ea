/*
 * Builds the modal details dialog: three line edits for name, author and comments in a form, above
 * a right-aligned Save and Cancel row, with Save wired to accept and Cancel to reject, and the
 * size frozen at the layout's hint.
 */
#include "format/stylesheets/Tqwfrm_newstylesheet.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirevo {

Tqwfrm_newstylesheet::Tqwfrm_newstylesheet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qwfrm_newstylesheet"));
    setWindowTitle(QStringLiteral("New Style Sheet Details"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Each edit gets the same object name as the public pointer it is stored in, so a lookup by
    // name finds the same widget; the 260-pixel minimum feeds into the size hint used at the end.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(260);
        return e;
    };
    sname = edit("sname");
    sauthor = edit("sauthor");
    scomments = edit("scomments");
    form->addRow(QStringLiteral("Style Sheet Name: "), sname);
    form->addRow(QStringLiteral("Author Name: "), sauthor);
    form->addRow(QStringLiteral("Author Comments: "), scomments);
    column->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    savebtn = new QPushButton(QStringLiteral("Save"), this);
    savebtn->setObjectName(QStringLiteral("savebtn"));
    // As the default button, Save is pressed by Enter in any of the edits, which accepts the
    // dialog.
    savebtn->setDefault(true);
    cancelbtn = new QPushButton(QStringLiteral("Cancel"), this);
    cancelbtn->setObjectName(QStringLiteral("cancelbtn"));
    buttons->addWidget(savebtn);
    buttons->addWidget(cancelbtn);
    column->addLayout(buttons);
    connect(savebtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
    // This runs after every widget and layout is added, so the hint covers them all; fixing the
    // size earlier would freeze a smaller dialog.
    setFixedSize(sizeHint());
}

} // namespace mirevo
