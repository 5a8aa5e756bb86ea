/*
 * Builds the Table palette and turns its edits into table commands. Each spin edit writes its
 * value into the current-format record through Rec() and then sends its text under its own command
 * code. The two fit buttons send their own codes. Spin-edit changes are dropped while Ignored() is
 * true, but the fit buttons check only Commands(), so they act whenever commands can be sent. Fit
 * to Content sets the column width to Auto, sends that width once itself, then refreshes every
 * palette.
 */
#include "format/palettes/Tqwformat_table.h"

#include "format/palettes/FormatPaletteBar.h"
#include "format/palettes/PaletteControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace mirevo {

Tqwformat_table::Tqwformat_table(FormatPaletteBar *bar, QWidget *parent) : FormatPalette(bar, parent)
{
    setObjectName(QStringLiteral("qwformat_table"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    fmttablerowheight = new tqwspinedit(this);
    fmttablerowheight->setObjectName(QStringLiteral("fmttablerowheight"));
    fmttablerowheight->setNumberRange(0, 1000);
    fmttablecolwidth = new tqwspinedit(this);
    fmttablecolwidth->setObjectName(QStringLiteral("fmttablecolwidth"));
    fmttablecolwidth->setNumberRange(0, 1000);
    // Only the column width steps to Auto on a double click; both fields take 0 to 1000.
    fmttablecolwidth->setDoubleClickStepsToAuto(true);
    grid->addWidget(Label(QStringLiteral("Row Height:"), fmttablerowheight, this), row, 0);
    grid->addWidget(fmttablerowheight, row++, 1);
    grid->addWidget(Label(QStringLiteral("Col Width:"), fmttablecolwidth, this), row, 0);
    grid->addWidget(fmttablecolwidth, row++, 1);
    fmtfittobox = SpeedButton(
        "fmtfittobox", QStringLiteral("Box"),
        QStringLiteral("<b>Fit the Table to width of surrounding box</b><br><br>Fits the size of the table to the "
                       "size of the surrounding box"),
        this);
    fmtfittocontent = SpeedButton(
        "fmtfittocontent", QStringLiteral("Content"),
        QStringLiteral("<b>Fits to Content</b><br><br>Fits the size of the table depending on width of the content"),
        this);
    fmtfittobox->setCheckable(false);
    fmtfittocontent->setCheckable(false);
    auto *fit = new QHBoxLayout;
    fit->addWidget(fmtfittobox);
    fit->addWidget(fmtfittocontent);
    fit->addStretch(1);
    grid->addWidget(Section(QStringLiteral("Auto adjust width"), this), row++, 0, 1, 2);
    grid->addLayout(fit, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(fmttablerowheight, &TQWSpinEdit::OnChange, this, &Tqwformat_table::fmttablerowheightChange);
    connect(fmttablecolwidth, &TQWSpinEdit::OnChange, this, &Tqwformat_table::fmttablecolwidthChange);
    connect(fmtfittobox, &QToolButton::clicked, this, &Tqwformat_table::fmtfittoboxClick);
    connect(fmtfittocontent, &QToolButton::clicked, this, &Tqwformat_table::fmtfittocontentClick);
}

void Tqwformat_table::fmttablerowheightChange()
{
    if (Ignored())
        return;
    // The record gets the parsed value, while the command carries the field's text exactly as
    // shown.
    Rec().RowHeight = ReadIntOrAuto(fmttablerowheight->text());
    Send(KindTable, "xotablerowheight", true, fmttablerowheight->text());
}

void Tqwformat_table::fmttablecolwidthChange()
{
    if (Ignored())
        return;
    // The send lives apart so that Fit to Content can reach it without passing the Ignored() test.
    sendColumnWidth();
}

void Tqwformat_table::sendColumnWidth()
{
    Rec().ColumnWidth = ReadIntOrAuto(fmttablecolwidth->text());
    Send(KindTable, "xotablecolwidth", true, fmttablecolwidth->text());
}

void Tqwformat_table::fmtfittoboxClick()
{
    if (!Commands())
        return;
    // The buttons are not checkable, so the record's ApplyFlag, not a button state, is the flag
    // sent with the command.
    Send(KindTable, "xotablefittobox", Rec().ApplyFlag, fmtfittobox->text());
}

void Tqwformat_table::fmtfittocontentClick()
{
    if (!Commands())
        return;
    {
        // The column width shows "Auto" without sending on its own.
        FormatPaletteBar::TagRaised quiet(*Bar());
        fmttablecolwidth->SetAuto();
    }
    sendColumnWidth();
    // Refills all palettes so they match the record after the width change.
    UpdateFormatPalettes();
}

} // namespace mirevo
