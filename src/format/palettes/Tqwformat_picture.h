#pragma once
// The Picture palette: width and height ("Auto" below 0), transparency,
// grayscale, mirror and quarter turns.
#include "format/palettes/FormatPalette.h"

class QCheckBox;
class QToolButton;

namespace mirevo {

class tqwspinedit;

class Tqwformat_picture : public FormatPalette {
    Q_OBJECT
public:
    Tqwformat_picture(FormatPaletteBar *bar, QWidget *parent);

    tqwspinedit *fmtpicsizewidth = nullptr, *fmtpicsizeheight = nullptr;
    TQWSpinEdit *fmtpictransparency = nullptr;
    QCheckBox *fmtpicgrayscale = nullptr, *fmtpicmirror = nullptr;
    QToolButton *fmtpicrotateleft = nullptr, *fmtpicrotateright = nullptr;

    void fmtpicsizewidthChange();
    void fmtpicsizeheightChange();
    void fmtpictransparencyChange();
    void fmtpicgrayscaleClick();
    void fmtpicmirrorClick();
    // -1 a quarter turn left, +1 right.
    void Rotate(int quarterTurns);
};

} // namespace mirevo
