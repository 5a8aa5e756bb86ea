/*
 * Builds the List palette from the kSpins table. Each entry links a palette field, a record int
 * field and a command code through member pointers. One loop creates the four spins and wires each
 * to SpinChange, and SpinChange finds the entry by matching the spin that sent. The bullet colour
 * combo is handled on its own and sends under KindList like the spins.
 */
#include "format/palettes/Tqwformat_list.h"

#include "panels/controls/QWDecimalSpinEdit.h"
#include "panels/controls/QWNDCombo.h"

#include <QGridLayout>
#include <QLabel>

namespace mirevo {

namespace {

// spin points to the palette's field and field points to the record's int. minimum and maximum are
// the spin's range.
struct SpinDef {
    TQWDecimalSpinEdit *Tqwformat_list::*spin;
    const char *name;
    const char *label;
    int minimum, maximum;
    int ttrvstylerec::*field;
    const char *code;
};

// Table order is layout order. Indent alone may go negative, down to -30.
const SpinDef kSpins[] = {
    {&Tqwformat_list::fmtlistindent, "fmtlistindent", "Indent:", -30, 300, &ttrvstylerec::ListIndent,
     "xollistindent"},
    {&Tqwformat_list::fmtlistbulletgap, "fmtlistbulletgap", "Bullet Gap:", 0, 100, &ttrvstylerec::BulletGap,
     "xollistbulletgap"},
    {&Tqwformat_list::fmtlistitemspace, "fmtlistitemspace", "Item Space:", 0, 100, &ttrvstylerec::ItemSpace,
     "xollistitemspace"},
    {&Tqwformat_list::fmtlistbulletfontsize, "fmtlistbulletfontsize", "Size: ", 4, 100, &ttrvstylerec::BulletSize,
     "xollistbulletfontsize"},
};

} // namespace

Tqwformat_list::Tqwformat_list(FormatPaletteBar *bar, QWidget *parent) : FormatPalette(bar, parent)
{
    setObjectName(QStringLiteral("qwformat_list"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const SpinDef &s : kSpins) {
        // Compares member pointers, which puts the "Bullet:" section just before the bullet size
        // row.
        if (s.spin == &Tqwformat_list::fmtlistbulletfontsize)
            grid->addWidget(Section(QStringLiteral("Bullet:"), this), row++, 0, 1, 2);
        TQWDecimalSpinEdit *spin = DecimalSpin(s.name, s.minimum, s.maximum, 1, 0, this);
        // Stores the new spin in the palette field the entry names.
        this->*s.spin = spin;
        grid->addWidget(Label(QString::fromLatin1(s.label), spin, this), row, 0);
        grid->addWidget(spin, row++, 1);
        connect(spin, &TQWDecimalSpinEdit::OnChange, this, [this, spin] { SpinChange(spin); });
    }
    // An item without a marker rule of its own shows "Auto" (a value below 0).
    fmtlistbulletgap->setMinimum(-1);
    fmtlistbulletgap->setUseAuto(true);
    fmtlistbulletcolor = ColourCombo("fmtlistbulletcolor", this);
    grid->addWidget(Label(QStringLiteral("Backcolor: "), fmtlistbulletcolor, this), row, 0);
    grid->addWidget(fmtlistbulletcolor, row++, 1);
    grid->setColumnStretch(1, 1);
    connect(fmtlistbulletcolor, &TQWNDCombo::OnDropDown, this, [this] { DropDownColours(fmtlistbulletcolor); });
    connect(fmtlistbulletcolor, &TQWNDCombo::OnChange, this, &Tqwformat_list::fmtlistbulletcolorChange);
}

void Tqwformat_list::SpinChange(TQWDecimalSpinEdit *spin)
{
    if (Ignored())
        return;
    // A linear search over four entries. A spin not in the table changes nothing.
    for (const SpinDef &s : kSpins)
        if (this->*s.spin == spin) {
            int value = 0;
            // When StrictSpinValue reports false, nothing is stored or sent.
            if (!StrictSpinValue(spin, value))
                return;
            Rec().*s.field = value;
            // The record gets the int, and the command carries the spin's text.
            Send(KindList, s.code, true, spin->valueText());
            return;
        }
}

void Tqwformat_list::fmtlistbulletcolorChange()
{
    if (Ignored())
        return;
    // The chosen colour goes to BulletColor, with "transparent" given as the fallback text.
    const QString colour = ComboColour(fmtlistbulletcolor, QStringLiteral("transparent"));
    Rec().BulletColor = colour;
    Send(KindList, "xollistbulletcolor", true, colour);
}

} // namespace mirevo
