#pragma once
// Base of the format palettes, the frames in the items of the Layout page's
// palette bar (`forpal`, FormatPaletteBar.h).
//
// A palette holds no format state and never touches the HTML. Each user
// change becomes one format command: the handler writes the value fields it
// owns into the frame's current-format record, then the command fields, and
// sends the command by its code through lay_le's command table:
//
//   void Tqwformat_xxx::somethingChange()
//   {
//       if (Refilling())                 // the frame is writing the controls
//           return;
//       ttrvstylerec &r = Rec();
//       r.SomeField = ...;
//       Send(KindBlock, "xosomething", true, control->text());
//   }
//
// While the bar's Tag is non-zero the frame is writing the controls from the
// selection (the palette refill): every handler returns at once, except the
// few that say otherwise. Writing a control never pumps events, so the
// handlers hear a programmatic change while the Tag is still up.
//
// Palettes are made by the bar on first opening (FormatPalettes.h installs
// the makers), parented into their item, with DocFrame set; they live until
// the frame goes.
#include "format/FormatRecord.h"

#include <QFrame>
#include <QPointer>

class QLabel;

namespace mirevo {

class FormatCommands;
class FormatPaletteBar;
class TQWDocFrm;
class TQWDecimalSpinEdit;
class TQWNDCombo;
class TQWSpinEdit;

class FormatPalette : public QFrame {
    Q_OBJECT
public:
    FormatPalette(FormatPaletteBar *bar, QWidget *parent);
    ~FormatPalette() override;

    // The document frame; handlers do nothing while it is unset.
    QPointer<TQWDocFrm> DocFrame;

    FormatPaletteBar *Bar() const { return m_bar; }

    // "RRGGBB" of a colour combo; `none` when no colour is chosen.
    static QString ComboColour(const TQWNDCombo *combo, const QString &none);
    // Strict integer reading: false for text that is no whole number.
    static bool ReadStrictInt(const QString &text, int &value);
    // Integer reading that gives AutoValue for any other text ("Auto" too).
    static int ReadIntOrAuto(const QString &text);

protected:
    // The bar's Tag is up: the frame is writing the controls.
    bool Refilling() const;
    // Refilling, or no frame / no format commands to send to.
    bool Ignored() const;
    ttrvstylerec &Rec() const;
    FormatCommands *Commands() const;
    // Writes CommandValue, CommandKind, CommandCode and ApplyFlag and sends
    // the command by its code through lay_le's command table.
    void Send(unsigned char kind, const char *code, bool flag, const QString &value);
    // The palettes' refill (after the position buttons and "Content").
    void UpdateFormatPalettes();
    // Opens the shared colour drop-down under `combo`, kept inside the
    // document frame's right edge.
    void DropDownColours(TQWNDCombo *combo);

    // The strict integer reading of a spin edit's text: text that is no
    // whole number goes back to the control's value and gives false.
    static bool StrictSpinValue(TQWDecimalSpinEdit *spin, int &value);

    // Control makers with an object name.
    static TQWDecimalSpinEdit *DecimalSpin(const char *name, double minimum, double maximum, double step,
                                           int decimals, QWidget *parent);
    static TQWSpinEdit *IntegerSpin(const char *name, int minimum, int maximum, QWidget *parent);
    static TQWNDCombo *ColourCombo(const char *name, QWidget *parent);

    // Layout helpers: a caption label bound to `buddy`, a section caption.
    static QLabel *Label(const QString &text, QWidget *buddy, QWidget *parent);
    static QLabel *Section(const QString &text, QWidget *parent);

private:
    FormatPaletteBar *m_bar;
};

} // namespace mirevo
