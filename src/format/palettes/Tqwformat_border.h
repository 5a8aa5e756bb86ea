#pragma once
// The Borders and Margin palette: one tab per side (all, top, right,
// bottom, left), each with the border's style, width and colour and the
// padding ("margin") of that side.
#include "format/palettes/FormatPalette.h"

#include <array>

class QComboBox;
class QTabWidget;

namespace mirevo {

class Tqwformat_border : public FormatPalette {
    Q_OBJECT
public:
    Tqwformat_border(FormatPaletteBar *bar, QWidget *parent);

    // Tabs in this order; the letter starts the controls' names and codes.
    enum Tab { TabAll = 0, TabTop = 1, TabRight = 2, TabBottom = 3, TabLeft = 4 };
    static QChar SideLetter(int tab);
    // The record's side index (FormatSide) of a tab.
    static int RecordSide(int tab);

    QTabWidget *tabborders = nullptr;
    std::array<QWidget *, 5> sheets{}; // allbord, topbord, rightbord, bottombord, leftbord
    std::array<QComboBox *, 5> bordstyle{};
    std::array<TQWDecimalSpinEdit *, 5> bordwidth{};
    std::array<TQWNDCombo *, 5> bordcolor{};
    std::array<TQWDecimalSpinEdit *, 5> marginsize{};

    void StyleChange(int tab);
    void WidthChange(int tab);
    void ColorChange(int tab);
    void MarginChange(int tab);

private:
    void send(int tab, const char *word, const QString &value);
};

} // namespace mirevo
