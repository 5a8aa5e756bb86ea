/*
 * Builds a side pane with find and replace boxes, two option checks and three buttons, and turns
 * each button or Enter key into one call on the frame's ComposeObjects part. No search state is
 * kept in the pane. Each handler reads the boxes and checks at the moment it runs and looks the
 * part up again. A frame with no DocFrame or no such part therefore makes every action do nothing.
 * Next and Replace ignore an empty find box, but Highlight still passes it on, together with the
 * checked state of its toggle button.
 */
#include "writing/compose/Tqwcomtool_find.h"

#include "docframe/TQWDocFrm.h"
#include "writing/compose/ComposeObjects.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// Makes a named push button with autoDefault off, so it never becomes a default button that Enter
// would press; the line edits' returnPressed signals handle Enter instead.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

Tqwcomtool_find::Tqwcomtool_find(TQWDocFrm *docFrame, QWidget *parent) : ComposePane(docFrame, parent)
{
    setObjectName(QStringLiteral("qwcomtool_find"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    findwrdcmb = new QLineEdit(this);
    findwrdcmb->setObjectName(QStringLiteral("findwrdcmb"));
    replacewrdcmb = new QLineEdit(this);
    replacewrdcmb->setObjectName(QStringLiteral("replacewrdcmb"));
    form->addRow(tr("Find:"), findwrdcmb);
    form->addRow(tr("Replace:"), replacewrdcmb);
    col->addLayout(form);

    auto *checks = new QHBoxLayout;
    wholewrdchk = new QCheckBox(tr("Whole Words Only"), this);
    wholewrdchk->setObjectName(QStringLiteral("wholewrdchk"));
    allwrdchk = new QCheckBox(tr("All"), this);
    allwrdchk->setObjectName(QStringLiteral("allwrdchk"));
    checks->addWidget(wholewrdchk);
    checks->addWidget(allwrdchk);
    checks->addStretch(1);
    col->addLayout(checks);

    // Two rows, so that the pane fits the side panel's width.
    auto *buttons = new QGridLayout;
    findnextbtn = button(this, "findnextbtn", tr("Next"));
    replacebtn = button(this, "replacebtn", tr("Replace"));
    findhilitebtn = button(this, "findhilitebtn", tr("Highlight"));
    // Highlight is a toggle: its checked state is sent as the on/off flag with the find text on
    // every click.
    findhilitebtn->setCheckable(true);
    buttons->addWidget(findnextbtn, 0, 0);
    buttons->addWidget(replacebtn, 0, 1);
    buttons->addWidget(findhilitebtn, 1, 0);
    col->addLayout(buttons);

    connect(findnextbtn, &QPushButton::clicked, this, &Tqwcomtool_find::findnextbtnClick);
    connect(replacebtn, &QPushButton::clicked, this, &Tqwcomtool_find::replacebtnClick);
    connect(findhilitebtn, &QPushButton::clicked, this, &Tqwcomtool_find::findhilitebtnClick);
    // Enter in the find box looks for the next occurrence, in the replace
    // box it replaces.
    connect(findwrdcmb, &QLineEdit::returnPressed, this, &Tqwcomtool_find::findnextbtnClick);
    connect(replacewrdcmb, &QLineEdit::returnPressed, this, &Tqwcomtool_find::replacebtnClick);
}

void Tqwcomtool_find::findnextbtnClick()
{
    // The part is looked up on each click, so nothing is cached between calls; an empty find text
    // sends nothing.
    ComposeObjects *objects = DocFrame ? DocFrame->Part<ComposeObjects>() : nullptr;
    if (objects && !findwrdcmb->text().isEmpty())
        objects->FindNextText(findwrdcmb->text(), wholewrdchk->isChecked(), false);
}

void Tqwcomtool_find::replacebtnClick()
{
    ComposeObjects *objects = DocFrame ? DocFrame->Part<ComposeObjects>() : nullptr;
    if (!objects || findwrdcmb->text().isEmpty())
        return;
    // With All checked, every match is replaced in one call; otherwise only the current match is
    // replaced, with the same whole-word flag.
    if (allwrdchk->isChecked())
        objects->ReplaceAllMatches(findwrdcmb->text(), replacewrdcmb->text(), wholewrdchk->isChecked());
    else
        objects->ReplaceCurrentMatch(findwrdcmb->text(), replacewrdcmb->text(), wholewrdchk->isChecked(), false);
}

void Tqwcomtool_find::findhilitebtnClick()
{
    // Unlike Next and Replace, an empty find text is still passed, so unchecking the button always
    // reaches the part.
    if (ComposeObjects *objects = DocFrame ? DocFrame->Part<ComposeObjects>() : nullptr)
        objects->HighlightFindMatches(findwrdcmb->text(), wholewrdchk->isChecked(), findhilitebtn->isChecked());
}

} // namespace mirevo
