#pragma once
// The Size and Position palette: positioning, float and clear, the box's
// place and size in centimetres ("Auto" below 0) and its stacking order.
#include "format/palettes/FormatPalette.h"

class QToolButton;

namespace mirevo {

class Tqwformat_size : public FormatPalette {
    Q_OBJECT
public:
    Tqwformat_size(FormatPaletteBar *bar, QWidget *parent);

    QToolButton *fmtsizestatic = nullptr, *fmtsizerelative = nullptr, *fmtsizeabsolute = nullptr;
    QToolButton *fmtsizefloatnone = nullptr, *fmtsizefloatleft = nullptr, *fmtsizefloatright = nullptr;
    QToolButton *fmtsizeclearnone = nullptr, *fmtsizeclearleft = nullptr, *fmtsizeclearright = nullptr,
                *fmtsizeclearboth = nullptr;
    TQWDecimalSpinEdit *fmtsizeleft = nullptr, *fmtsizetop = nullptr, *fmtsizewidth = nullptr,
                       *fmtsizeheight = nullptr, *fmtsizezorder = nullptr;

    void ButtonClick(QToolButton *button);
    void BoxChange(TQWDecimalSpinEdit *spin);
    void fmtsizezorderChange();
};

} // namespace mirevo
