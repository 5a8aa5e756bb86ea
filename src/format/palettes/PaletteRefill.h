#pragma once
// The palette table of the refill: writes the current-format record into
// the controls of each palette. Run with the palette bar's Tag raised
// (FormatPalettes::UpdateFormatPalettes): the controls' own change signals
// arrive while it is up and their handlers send nothing.
//
// "Auto" fields (AutoValue) show "Auto"; a colour field left empty leaves
// its combo as it was; enabling follows the selection kind.
#include "format/FormatRecord.h"

namespace mirevo {

class Tqwformat_align;
class Tqwformat_background;
class Tqwformat_border;
class Tqwformat_font;
class Tqwformat_list;
class Tqwformat_picture;
class Tqwformat_size;
class Tqwformat_table;
class TQWNDCombo;

void RefillFontPalette(Tqwformat_font &p, const ttrvstylerec &r);
void RefillAlignPalette(Tqwformat_align &p, const ttrvstylerec &r);
void RefillSizePalette(Tqwformat_size &p, const ttrvstylerec &r);
void RefillBorderPalette(Tqwformat_border &p, const ttrvstylerec &r);
void RefillBackgroundPalette(Tqwformat_background &p, const ttrvstylerec &r);
void RefillListPalette(Tqwformat_list &p, const ttrvstylerec &r);
void RefillPicturePalette(Tqwformat_picture &p, const ttrvstylerec &r);
void RefillTablePalette(Tqwformat_table &p, const ttrvstylerec &r);

// A colour combo from a field: empty leaves it, "transparent" sets NoCol,
// RRGGBB clears NoCol and sets the colour; repainted in every case.
void RefillColourCombo(TQWNDCombo &combo, const QString &field);

} // namespace mirevo
