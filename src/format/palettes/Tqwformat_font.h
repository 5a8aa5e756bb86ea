#pragma once
// The Font palette: family (with a live preview while its list is open),
// size, colour, the seven decorations, "Last Used:" and the reset menu.
#include "format/palettes/FormatPalette.h"

class QListWidget;
class QMenu;
class QSlider;
class QToolButton;

namespace mirevo {

class TQWFontCombo;
class TQWNDCombo;
class TQWSpinEdit;

class Tqwformat_font : public FormatPalette {
    Q_OBJECT
public:
    Tqwformat_font(FormatPaletteBar *bar, QWidget *parent);

    TQWFontCombo *fmtfontname = nullptr;
    TQWSpinEdit *fmtfontsize = nullptr;
    QSlider *fmtfontsizetrack = nullptr;
    TQWNDCombo *fmtforecolor = nullptr;
    QToolButton *fmtbold = nullptr, *fmtitalic = nullptr, *fmtunderline = nullptr, *fmtstrikeout = nullptr,
                *fmtoverline = nullptr, *fmtsuperscript = nullptr, *fmtsubscript = nullptr;
    QListWidget *fmtrecentfont = nullptr;
    QMenu *resetmnu = nullptr;

    // The most recently chosen names, newest first (at most four).
    static constexpr int RecentFontCount = 4;
    QStringList RecentFonts() const;

    // 1 exactly while the font list is open.
    int FontNameTag() const { return m_fontNameTag; }

    // ---- handlers (public for the palette refill and tests) ----
    void fmtfontnameChange();
    void fmtfontsizeChange();
    void fmtfontsizetrackChange();
    void fmtforecolorChange();
    void fmtrecentfontClick(const QString &name);
    // "Reset to Style Sheet" on `control` (one of the four with the menu).
    void ResetToStyleSheet(QWidget *control);
    // The font preview: the list opened, the mouse is over `name`, the
    // list closed.
    void fmtfontnameDropDown();
    void PreviewFontName(const QString &name);
    void fmtfontnameCloseUp();

private:
    void decorationClick(QToolButton *button);
    void updateRecentFonts(const QString &name);
    void showFontName(const QString &name);

    int m_fontNameTag = 0;
    bool m_previewStarted = false;
    QString m_nameBefore;     // shown when the list opened
    QString m_lastPreviewed;  // the name last put on the selection
    QString m_keptClass;      // the preview span's class ("" without one)
    bool m_keptOnStylePage = false;
    QWidget *m_menuControl = nullptr;
};

} // namespace mirevo
