#pragma once
// The format palettes of a document frame: the palette bar `forpal` in a
// side column of the Layout page beside the desk, and the makers of its
// items' frames (Font, List Indent and Bullets, Size and Position,
// Alignment and Spacing, Borders and Margin, Background, Picture, Table,
// Page, and Styles, hidden until the style page shows: StylePageSwitch).
//
// Installed from src/shell (InstallFrameParts) after FormatCommands. A
// palette is made when its item first opens: the maker builds it parented
// into the item, does the palette's set-up (colour combos on their first
// item, the border palette on its first tab), sets DocFrame and asks for
// the refill. Palettes send their commands through lay_le's command table
// (FormatPalette.h).
//
// The refill writes the current format into the controls (the palette
// table, PaletteRefill.h) with the bar's Tag raised; the selection reading
// calls it after each read. The Page rows (the page template's set-up) are
// written here, on every refill and whenever the template changes.
//
// The Page palette's set-ups come out of PageSetupChosen, whether or not
// the palette has been made yet; the layout view makes them the template.
#include "docframe/FramePart.h"
#include "docframe/page/PaperDimension.h"
#include "format/FormatRecord.h"
#include "format/palettes/FormatPaletteBar.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace mirevo {

class Tqwformat_align;
class Tqwformat_background;
class Tqwformat_border;
class Tqwformat_font;
class Tqwformat_list;
class Tqwformat_page;
class Tqwformat_style;
class Tqwformat_picture;
class Tqwformat_size;
class Tqwformat_table;

class FormatPalettes : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit FormatPalettes(TQWDocFrm &frame);
    ~FormatPalettes() override;

    FormatPaletteBar *forpal() const { return m_forpal; }

    // The palettes made so far (null until their item first opened).
    Tqwformat_font *FontPalette() const;
    Tqwformat_list *ListPalette() const;
    Tqwformat_size *SizePalette() const;
    Tqwformat_align *AlignPalette() const;
    Tqwformat_border *BorderPalette() const;
    Tqwformat_background *BackgroundPalette() const;
    Tqwformat_picture *PicturePalette() const;
    Tqwformat_table *TablePalette() const;
    Tqwformat_page *PagePalette() const;
    Tqwformat_style *StylePalette() const;

    // The bar's makers (OnCreateFrame of its items 0 to 9).
    QWidget *forpalItems0CreateFrame(QWidget *parent);
    QWidget *forpalItems1CreateFrame(QWidget *parent);
    QWidget *forpalItems2CreateFrame(QWidget *parent);
    QWidget *forpalItems3CreateFrame(QWidget *parent);
    QWidget *forpalItems4CreateFrame(QWidget *parent);
    QWidget *forpalItems5CreateFrame(QWidget *parent);
    QWidget *forpalItems6CreateFrame(QWidget *parent);
    QWidget *forpalItems7CreateFrame(QWidget *parent);
    QWidget *forpalItems8CreateFrame(QWidget *parent);
    QWidget *forpalItems9CreateFrame(QWidget *parent);

    // Writes the current format into every palette made so far (the
    // palette table, PaletteRefill.h) with the bar's Tag raised.
    void UpdateFormatPalettes();

    // The first build of the layout opens the Font item (once per frame).
    void LayoutFirstBuilt();

    // FramePart
    void BeforeDestruction() override;

signals:
    // A page set-up from the Page palette.
    void PageSetupChosen(const mirevo::tqwpaperdimension &setup);

private:
    // The Page rows: the template's set-up into the Page palette, when it
    // differs from what the palette shows as good.
    void showPageTemplate();

    template <class P> P *made(int item) const;
    template <class P> P *make(QWidget *parent);

    QPointer<FormatPaletteBar> m_forpal;
    bool m_firstBuildSeen = false;
};

} // namespace mirevo
