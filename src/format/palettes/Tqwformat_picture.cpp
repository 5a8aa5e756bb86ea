/*
 * Lays out the Picture palette: width and height spin edits limited to 0–1000, a transparency
 * spin, grayscale and mirror check boxes, and two rotate buttons. Each handler first returns if
 * Ignored() is true. It then writes the new value into the style record from Rec() and calls Send
 * with KindPicture and its own command code. The value sent is the spin's text, "1"/"0" for the
 * check boxes, or the new turn count for rotation.
 */
#include "format/palettes/Tqwformat_picture.h"

#include "format/palettes/PaletteControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace mirevo {

Tqwformat_picture::Tqwformat_picture(FormatPaletteBar *bar, QWidget *parent) : FormatPalette(bar, parent)
{
    setObjectName(QStringLiteral("qwformat_picture"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    fmtpicsizewidth = new tqwspinedit(this);
    fmtpicsizewidth->setObjectName(QStringLiteral("fmtpicsizewidth"));
    fmtpicsizewidth->setNumberRange(0, 1000);
    fmtpicsizeheight = new tqwspinedit(this);
    fmtpicsizeheight->setObjectName(QStringLiteral("fmtpicsizeheight"));
    fmtpicsizeheight->setNumberRange(0, 1000);
    grid->addWidget(Label(QStringLiteral("Width:"), fmtpicsizewidth, this), row, 0);
    grid->addWidget(fmtpicsizewidth, row++, 1);
    grid->addWidget(Label(QStringLiteral("Height:"), fmtpicsizeheight, this), row, 0);
    grid->addWidget(fmtpicsizeheight, row++, 1);
    fmtpictransparency = IntegerSpin("fmtpictransparency", 0, 1000, this);
    grid->addWidget(Label(QStringLiteral("Transparency:"), fmtpictransparency, this), row, 0);
    grid->addWidget(fmtpictransparency, row++, 1);
    fmtpicgrayscale = new QCheckBox(QStringLiteral("Grayscale"), this);
    fmtpicgrayscale->setObjectName(QStringLiteral("fmtpicgrayscale"));
    fmtpicmirror = new QCheckBox(QStringLiteral("Mirror"), this);
    fmtpicmirror->setObjectName(QStringLiteral("fmtpicmirror"));
    grid->addWidget(fmtpicgrayscale, row++, 0, 1, 2);
    grid->addWidget(fmtpicmirror, row++, 0, 1, 2);
    fmtpicrotateleft = SpeedButton("fmtpicrotateleft", QStringLiteral("Rotate Left"), {}, this);
    fmtpicrotateright = SpeedButton("fmtpicrotateright", QStringLiteral("Rotate Right"), {}, this);
    // Rotation is an action per click, not a state, so these buttons are made non-checkable and
    // never stay down.
    fmtpicrotateleft->setCheckable(false);
    fmtpicrotateright->setCheckable(false);
    auto *rotate = new QHBoxLayout;
    rotate->addWidget(fmtpicrotateleft);
    rotate->addWidget(fmtpicrotateright);
    rotate->addStretch(1);
    grid->addWidget(Section(QStringLiteral("Rotate:"), this), row++, 0, 1, 2);
    grid->addLayout(rotate, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(fmtpicsizewidth, &TQWSpinEdit::OnChange, this, &Tqwformat_picture::fmtpicsizewidthChange);
    connect(fmtpicsizeheight, &TQWSpinEdit::OnChange, this, &Tqwformat_picture::fmtpicsizeheightChange);
    connect(fmtpictransparency, &TQWSpinEdit::OnChange, this, &Tqwformat_picture::fmtpictransparencyChange);
    connect(fmtpicgrayscale, &QCheckBox::clicked, this, &Tqwformat_picture::fmtpicgrayscaleClick);
    connect(fmtpicmirror, &QCheckBox::clicked, this, &Tqwformat_picture::fmtpicmirrorClick);
    // Both buttons share Rotate, differing only in the step they pass.
    connect(fmtpicrotateleft, &QToolButton::clicked, this, [this] { Rotate(-1); });
    connect(fmtpicrotateright, &QToolButton::clicked, this, [this] { Rotate(1); });
}

void Tqwformat_picture::fmtpicsizewidthChange()
{
    if (Ignored())
        return;
    // The record gets the number ReadIntOrAuto takes from the text, while the text itself goes to
    // Send unchanged.
    Rec().PictureWidth = ReadIntOrAuto(fmtpicsizewidth->text());
    Send(KindPicture, "xopwidth", true, fmtpicsizewidth->text());
}

void Tqwformat_picture::fmtpicsizeheightChange()
{
    if (Ignored())
        return;
    // Same pattern as width: the record holds the parsed number, the command carries the text.
    Rec().PictureHeight = ReadIntOrAuto(fmtpicsizeheight->text());
    Send(KindPicture, "xopheight", true, fmtpicsizeheight->text());
}

void Tqwformat_picture::fmtpictransparencyChange()
{
    if (Ignored())
        return;
    // The transparency spin was built with range 0–1000, so its text is read the same way as the
    // sizes.
    Rec().PictureTransparency = ReadIntOrAuto(fmtpictransparency->text());
    Send(KindPicture, "xoptransparency", true, fmtpictransparency->text());
}

void Tqwformat_picture::fmtpicgrayscaleClick()
{
    if (Ignored())
        return;
    // isChecked() already holds the state after the click; the record and the "1"/"0" command both
    // follow it.
    Rec().Grayscale = fmtpicgrayscale->isChecked();
    Send(KindPicture, "xopgrayscale", true, Rec().Grayscale ? QStringLiteral("1") : QStringLiteral("0"));
}

void Tqwformat_picture::fmtpicmirrorClick()
{
    if (Ignored())
        return;
    // Mirror works like grayscale: the state after the click goes into the record and out as "1"
    // or "0".
    Rec().Mirror = fmtpicmirror->isChecked();
    Send(KindPicture, "xopmirror", true, Rec().Mirror ? QStringLiteral("1") : QStringLiteral("0"));
}

// Keeps Rotation within 0..3 by wrapping: from 0 a left turn gives 3, from 3 a right turn gives 0,
// and from 1 a right turn gives 2. Any sum above 3 becomes 0 and any below 0 becomes 3.
void Tqwformat_picture::Rotate(int quarterTurns)
{
    if (Ignored())
        return;
    ttrvstylerec &r = Rec();
    int turns = r.Rotation + quarterTurns;
    if (turns < 0)
        turns = 3;
    else if (turns > 3)
        turns = 0;
    r.Rotation = static_cast<short>(turns);
    // Sends the resulting turn count, not the step, so the command carries the absolute rotation.
    Send(KindPicture, "xoprotate", true, QString::number(turns));
}

} // namespace mirevo
