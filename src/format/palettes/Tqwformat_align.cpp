/*
 * Builds the Alignment and Spacing palette from two tables: twelve tool buttons in three exclusive
 * rows, and eight decimal spins under Spacing and Indention headings. Each table row carries the
 * member it fills, the object name, the texts, and the command code sent when the control changes.
 * Button clicks and spin changes are mapped back to their row by searching the table for the
 * sending control, and nothing is sent while Ignored() holds.
 */
#include "format/palettes/Tqwformat_align.h"

#include "format/palettes/PaletteControls.h"
#include "panels/controls/QWDecimalSpinEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace mirevo {

namespace {

// One button: the member pointer it fills, its object name, caption, tooltip and the command code
// that AlignClick sends.
struct ButtonDef {
    QToolButton *Tqwformat_align::*button;
    const char *name;
    const char *caption;
    const char *hint;
    const char *code;
};

// Order matters: the constructor takes the entries in fours, so entries 0 to 3 form the horizontal
// group, 4 to 7 the vertical group and 8 to 11 the orientation group.
const ButtonDef kButtons[] = {
    {&Tqwformat_align::fmtaleft, "fmtaleft", "Left", "", "xoaleft"},
    {&Tqwformat_align::fmtacenter, "fmtacenter", "Center", "", "xoacenter"},
    {&Tqwformat_align::fmtaright, "fmtaright", "Right", "", "xoaright"},
    {&Tqwformat_align::fmtajustify, "fmtajustify", "Justify", "", "xoajust"},
    {&Tqwformat_align::fmtatop, "fmtatop", "Top", "", "xoatop"},
    {&Tqwformat_align::fmtamid, "fmtamid", "Center", "", "xoamid"},
    {&Tqwformat_align::fmtabot, "fmtabot", "Bottom", "", "xoabot"},
    {&Tqwformat_align::fmtabase, "fmtabase", "Baseline", "", "xoabase"},
    {&Tqwformat_align::fmtalrtb, "fmtalrtb", "\u2192\u2193", "Left to right<br>Top to bottom", "xoalrtb"},
    {&Tqwformat_align::fmtarltb, "fmtarltb", "\u2190\u2193", "Right to left<br>Top to bottom", "xoarltb"},
    {&Tqwformat_align::fmtatbrl, "fmtatbrl", "\u2193\u2190", "Top to bottom<br>Right to left", "xoatbrl"},
    {&Tqwformat_align::fmtabtrl, "fmtabtrl", "\u2191\u2190", "Right to left<br>Bottom to top", "xoabtrl"},
};

// One spin: its member, object name, label, range, the record field its value is stored in, the
// kind it is sent with, and its command code.
struct SpinDef {
    TQWDecimalSpinEdit *Tqwformat_align::*spin;
    const char *name;
    const char *label;
    int minimum, maximum;
    int ttrvstylerec::*field;
    unsigned char kind;
    const char *code;
};

// The constructor puts the Spacing heading before entry 0 and the Indention heading before entry
// 5, so those two positions are fixed; only letter spacing is sent with KindText.
const SpinDef kSpins[] = {
    {&Tqwformat_align::fmtletterspace, "fmtletterspace", "Letter:", 0, 200, &ttrvstylerec::LetterSpacing, KindText,
     "xilsoletspace"},
    {&Tqwformat_align::fmtwordspace, "fmtwordspace", "Word:", 0, 200, &ttrvstylerec::WordSpacing, KindBlock,
     "xoawordspace"},
    {&Tqwformat_align::fmtlinespace, "fmtlinespace", "Line:", -10, 200, &ttrvstylerec::LineSpacing, KindBlock,
     "xoalinespace"},
    {&Tqwformat_align::fmtbeforepara, "fmtbeforepara", "Before:", 0, 200, &ttrvstylerec::SpaceBefore, KindBlock,
     "xoabeforepara"},
    {&Tqwformat_align::fmtafterpara, "fmtafterpara", "After:", 0, 200, &ttrvstylerec::SpaceAfter, KindBlock,
     "xoaafterpara"},
    {&Tqwformat_align::fmtleftindent, "fmtleftindent", "Left:", 0, 200, &ttrvstylerec::LeftIndent, KindBlock,
     "xoaleftindent"},
    {&Tqwformat_align::fmtrightindent, "fmtrightindent", "Right:", 0, 200, &ttrvstylerec::RightIndent, KindBlock,
     "xoarightindent"},
    {&Tqwformat_align::fmtfirstline, "fmtfirstline", "First:", -20, 200, &ttrvstylerec::FirstLineIndent, KindBlock,
     "xoafirstline"},
};

} // namespace

Tqwformat_align::Tqwformat_align(FormatPaletteBar *bar, QWidget *parent) : FormatPalette(bar, parent)
{
    setObjectName(QStringLiteral("qwformat_align"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // All twelve buttons exist before grouping, since the loop below reads them back through the
    // member pointers.
    for (const ButtonDef &b : kButtons)
        this->*b.button = SpeedButton(b.name, QString::fromUtf8(b.caption), QString::fromLatin1(b.hint), this);
    const char *const groupLabels[] = {"Horizontal:", "Vertical:", "Orientation:"};
    for (int g = 0; g < 3; ++g) {
        QList<QToolButton *> group;
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        for (int k = 0; k < 4; ++k) {
            // Group g holds entries g * 4 to g * 4 + 3.
            QToolButton *b = this->*kButtons[g * 4 + k].button;
            group << b;
            row->addWidget(b);
        }
        row->addStretch(1);
        GroupButtons(group);
        // Group g's heading sits in grid row g * 2 and its buttons in row g * 2 + 1, so the three
        // groups fill rows 0 to 5.
        grid->addWidget(Section(QString::fromLatin1(groupLabels[g]), this), g * 2, 0, 1, 4);
        grid->addLayout(row, g * 2 + 1, 0, 1, 4);
    }
    for (const ButtonDef &b : kButtons) {
        QToolButton *button = this->*b.button;
        // Connected to clicked, not toggled, so the refill's setChecked calls send no commands;
        // because GroupButtons connected first, an already pressed button is pressed again before
        // AlignClick reads it.
        connect(button, &QToolButton::clicked, this, [this, button] { AlignClick(button); });
    }

    // The spins start below the button groups: the Spacing heading in row 6, Letter to After in
    // rows 7 to 11, the Indention heading in 12, and Left, Right and First in 13 to 15.
    int row = 6;
    // The bound 8 matches the length of kSpins; the loop does not follow the table's size on its
    // own.
    for (int i = 0; i < 8; ++i) {
        const SpinDef &s = kSpins[i];
        if (i == 0)
            grid->addWidget(Section(QStringLiteral("Spacing (pt)"), this), row++, 0, 1, 4);
        if (i == 5)
            grid->addWidget(Section(QStringLiteral("Indention (pt)"), this), row++, 0, 1, 4);
        TQWDecimalSpinEdit *spin = DecimalSpin(s.name, s.minimum, s.maximum, 1, 0, this);
        this->*s.spin = spin;
        grid->addWidget(Label(QString::fromLatin1(s.label), spin, this), row, 0);
        grid->addWidget(spin, row++, 1, 1, 3);
        connect(spin, &TQWDecimalSpinEdit::OnChange, this, [this, spin] { SpacingChange(spin); });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void Tqwformat_align::AlignClick(QToolButton *button)
{
    if (Ignored())
        return;
    for (const ButtonDef &b : kButtons)
        if (this->*b.button == button) {
            // After either kind of click the grouped button ends up down, so down is true when
            // AlignClick is reached from the click handler.
            const bool down = button->isChecked();
            // Every button is sent as KindBlock together with its shown caption.
            Send(KindBlock, b.code, down, button->text());
            return;
        }
}

void Tqwformat_align::SpacingChange(TQWDecimalSpinEdit *spin)
{
    if (Ignored())
        return;
    for (const SpinDef &s : kSpins)
        if (this->*s.spin == spin) {
            int value = 0;
            // A value that StrictSpinValue rejects sends nothing and leaves the record field as it
            // was.
            if (!StrictSpinValue(spin, value))
                return;
            // The record takes the value from StrictSpinValue before sending, while the command
            // carries the spin's shown text.
            Rec().*s.field = value;
            Send(s.kind, s.code, true, spin->valueText());
            return;
        }
}

} // namespace mirevo
