#pragma once
// The Table palette: row height and column width of the first row's cells
// ("Auto" below 0), and fitting the table to its box or to its content.
#include "format/palettes/FormatPalette.h"

class QToolButton;

namespace mirevo {

class tqwspinedit;

class Tqwformat_table : public FormatPalette {
    Q_OBJECT
public:
    Tqwformat_table(FormatPaletteBar *bar, QWidget *parent);

    tqwspinedit *fmttablerowheight = nullptr, *fmttablecolwidth = nullptr;
    QToolButton *fmtfittobox = nullptr, *fmtfittocontent = nullptr;

    void fmttablerowheightChange();
    void fmttablecolwidthChange();
    // Sent also while the palettes are refilled.
    void fmtfittoboxClick();
    void fmtfittocontentClick();

private:
    void sendColumnWidth();
};

} // namespace mirevo
