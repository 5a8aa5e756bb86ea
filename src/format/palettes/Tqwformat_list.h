#pragma once
// The List Indent and Bullets palette: indent, bullet gap, item space,
// bullet size (points, strict whole numbers) and bullet colour.
#include "format/palettes/FormatPalette.h"

namespace mirevo {

class Tqwformat_list : public FormatPalette {
    Q_OBJECT
public:
    Tqwformat_list(FormatPaletteBar *bar, QWidget *parent);

    TQWDecimalSpinEdit *fmtlistindent = nullptr, *fmtlistbulletgap = nullptr, *fmtlistitemspace = nullptr,
                       *fmtlistbulletfontsize = nullptr;
    TQWNDCombo *fmtlistbulletcolor = nullptr;

    void SpinChange(TQWDecimalSpinEdit *spin);
    void fmtlistbulletcolorChange();
};

} // namespace mirevo
