#pragma once
// The Background palette: colour, picture file and its repeat, and the
// transparency layer (style and start and end intensity).
#include "format/palettes/FormatPalette.h"

#include <functional>

class QComboBox;
class QToolButton;

namespace mirevo {

class TQWEdit;

class Tqwformat_background : public FormatPalette {
    Q_OBJECT
public:
    Tqwformat_background(FormatPaletteBar *bar, QWidget *parent);

    TQWNDCombo *fmtbackcolor = nullptr;
    TQWEdit *fmtbgpicfile = nullptr;
    QToolButton *fmtbgpicbrowse = nullptr;
    QComboBox *fmtbgpicrepeat = nullptr;
    QComboBox *fmttransparencystyle = nullptr;
    TQWSpinEdit *fmttransstartintensity = nullptr, *fmttransendintensity = nullptr;

    // Picks the picture in a file dialog (tests set a chooser instead).
    std::function<QString(QWidget *parent)> ChoosePictureFile;

    void fmtbackcolorChange();
    void fmtbgpicfileChange();
    void fmttransparencystyleChange();
    void fmtbgpicbrowseClick();
};

} // namespace mirevo
