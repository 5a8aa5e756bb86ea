#pragma once
// The Alignment and Spacing palette: horizontal and vertical alignment,
// writing direction, letter, word and line spacing, paragraph spacing and
// indents (points, strict whole numbers).
#include "format/palettes/FormatPalette.h"

class QToolButton;

namespace mirevo {

class Tqwformat_align : public FormatPalette {
    Q_OBJECT
public:
    Tqwformat_align(FormatPaletteBar *bar, QWidget *parent);

    QToolButton *fmtaleft = nullptr, *fmtacenter = nullptr, *fmtaright = nullptr, *fmtajustify = nullptr;
    QToolButton *fmtatop = nullptr, *fmtamid = nullptr, *fmtabot = nullptr, *fmtabase = nullptr;
    QToolButton *fmtalrtb = nullptr, *fmtarltb = nullptr, *fmtatbrl = nullptr, *fmtabtrl = nullptr;
    TQWDecimalSpinEdit *fmtletterspace = nullptr, *fmtwordspace = nullptr, *fmtlinespace = nullptr,
                       *fmtbeforepara = nullptr, *fmtafterpara = nullptr, *fmtleftindent = nullptr,
                       *fmtrightindent = nullptr, *fmtfirstline = nullptr;

    void AlignClick(QToolButton *button);
    void SpacingChange(TQWDecimalSpinEdit *spin);
};

} // namespace mirevo
