#pragma once
// The Page palette: paper size, page height and width, the four margins
// (cm) and the orientation. Every change becomes one page set-up record,
// handed on by PageSetupChosen; the layout view makes it the page template.
//
// Numbers are read and written in the user's number format. A text that is
// no number goes back to the edit's last good text; a set-up that can't be
// a page (PageSetupProblem) is refused with a message in the layout's list
// and every control goes back to the last good set-up.
#include "docframe/page/PaperDimension.h"
#include "format/palettes/FormatPalette.h"

#include <array>

class QComboBox;
class QToolButton;

namespace mirevo {

class TQWEdit;

class Tqwformat_page : public FormatPalette {
    Q_OBJECT
public:
    Tqwformat_page(FormatPaletteBar *bar, QWidget *parent);

    QComboBox *fmtpagesize = nullptr;
    TQWEdit *fmtpageheight = nullptr, *fmtpagewidth = nullptr;
    TQWEdit *fmtpagemarginleft = nullptr, *fmtpagemargintop = nullptr, *fmtpagemarginright = nullptr,
            *fmtpagemarginbottom = nullptr;
    QToolButton *fmtpageorientationportrait = nullptr, *fmtpageorientationlandscape = nullptr;

    // A paper chosen from the list: its size goes into the edits (the
    // longer side across in landscape), then the set-up is applied.
    void fmtpagesizeChange();
    // A typed height or width: the list says "Custom", then the set-up is
    // applied.
    void fmtpagedimensionChange();
    // A typed margin.
    void fmtpagemarginChange();
    void fmtpageorientationportraitClick();
    void fmtpageorientationlandscapeClick();

    // Reads the six edits and the orientation into a record and hands it
    // on, or refuses it (see above).
    void ApplyPageSetup();

    // The Page rows of the palettes' refill: the template's set-up into
    // the controls, which becomes the last good set-up. Sends nothing.
    void ShowPageSetup(const tqwpaperdimension &d);
    // The set-up the controls last handed on or were given.
    const tqwpaperdimension &LastGoodSetup() const { return m_good; }

    // Numbers as the palette writes and reads them.
    static QString NumberText(double value);
    static bool ReadNumber(const QString &text, double &value);

signals:
    void PageSetupChosen(const mirevo::tqwpaperdimension &setup);

private:
    std::array<TQWEdit *, 6> edits() const; // height, width, left, right, top, bottom
    std::array<double, 6> goodValues() const;
    void orientationClick(bool landscape);

    tqwpaperdimension m_good;
};

} // namespace mirevo
