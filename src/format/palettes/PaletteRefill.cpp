/*
 * Writes one ttrvstylerec into the controls of each palette type: radio groups through downWhere,
 * single buttons through down, decimal spins through number or numberOrAuto, and colour combos
 * through RefillColourCombo. Each helper skips a null control, and down changes a button only when
 * its state differs, so a button that is already right emits no toggled signal. Several palettes
 * then enable or disable their controls from the record's selection kind or position, after the
 * values are written.
 */
#include "format/palettes/PaletteRefill.h"

#include "format/palettes/PaletteControls.h"
#include "format/palettes/Tqwformat_align.h"
#include "format/palettes/Tqwformat_background.h"
#include "format/palettes/Tqwformat_border.h"
#include "format/palettes/Tqwformat_font.h"
#include "format/palettes/Tqwformat_list.h"
#include "format/palettes/Tqwformat_picture.h"
#include "format/palettes/Tqwformat_size.h"
#include "format/palettes/Tqwformat_table.h"
#include "format/selection/SelectionValues.h"
#include "panels/controls/QWDecimalSpinEdit.h"
#include "panels/controls/QWEdit.h"
#include "panels/controls/QWNDCombo.h"
#include "panels/controls/QWSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QToolButton>

namespace mirevo {

namespace {

void down(QToolButton *b, bool on)
{
    // setChecked emits toggled but not clicked, so grouped buttons release their partners while
    // click handlers, such as the align palette's command sender, stay quiet.
    if (b && b->isChecked() != on)
        b->setChecked(on);
}

// Radio group: the button whose value matches goes down, the rest up
// (none down when nothing matches).
void downWhere(std::initializer_list<std::pair<QToolButton *, const char *>> buttons, const QString &value)
{
    // The release pass runs first; with value "center", a checked Left goes up here and Center
    // goes down in the second pass, while an empty or unknown value leaves every button up.
    for (const auto &[b, v] : buttons)
        if (b && b->isChecked() && value != QLatin1String(v))
            b->setChecked(false);
    for (const auto &[b, v] : buttons)
        if (value == QLatin1String(v))
            down(b, true);
}

void number(TQWDecimalSpinEdit *spin, double value)
{
    if (spin)
        spin->RevertTo(value);
}

// "Auto" for AutoValue (the spin's UseAuto shows a value below 0 so).
void numberOrAuto(TQWDecimalSpinEdit *spin, double value)
{
    if (!spin)
        return;
    // A spin without UseAuto cannot show "Auto", so it shows 0 instead: a BoxWidth of AutoValue
    // reads 0 there, but the spin's minimum where UseAuto is on.
    if (value == AutoValue && spin->UseAuto())
        spin->RevertTo(spin->minimum());
    else
        spin->RevertTo(value == AutoValue ? 0 : value);
}

} // namespace

void RefillColourCombo(TQWNDCombo &combo, const QString &field)
{
    // Text that is neither "transparent" nor a valid colour also changes nothing, although the
    // combo is still repainted.
    if (!field.isEmpty()) {
        if (field == u"transparent") {
            combo.setNoCol(true);
        } else if (const QColor c = HexToColor(field); c.isValid()) {
            combo.setNoCol(false);
            combo.SetSelcolor(c);
        }
    }
    combo.update();
}

// The font name is matched exactly and case-sensitively; findText returns -1 for an unlisted name,
// which leaves no item current.
void RefillFontPalette(Tqwformat_font &p, const ttrvstylerec &r)
{
    // Nothing read yet (a palette opened before the first click): the
    // controls keep what they show.
    if (!r.FontName.isEmpty())
        p.fmtfontname->setCurrentIndex(
            p.fmtfontname->findText(r.FontName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // A size of 0 or less counts as unread and leaves the size control as it is.
    if (r.FontSize > 0)
        p.fmtfontsize->setValue(r.FontSize);
    // Each style button is set on its own, so bold, italic and the rest can be down together;
    // subscript and superscript are not grouped here.
    down(p.fmtbold, r.Bold);
    down(p.fmtitalic, r.Italic);
    down(p.fmtunderline, r.Underline);
    down(p.fmtstrikeout, r.Strikeout);
    down(p.fmtoverline, r.Overline);
    RefillColourCombo(*p.fmtforecolor, r.ForeColor);
    down(p.fmtsubscript, r.Subscript);
    down(p.fmtsuperscript, r.Superscript);
}

void RefillAlignPalette(Tqwformat_align &p, const ttrvstylerec &r)
{
    // Each group is matched against one record string; the order of the pairs need not follow the
    // buttons' layout.
    downWhere({{p.fmtaleft, "left"}, {p.fmtaright, "right"}, {p.fmtacenter, "center"}, {p.fmtajustify, "justify"}},
              r.TextAlign);
    downWhere({{p.fmtalrtb, "lr-tb"}, {p.fmtarltb, "rl-tb"}, {p.fmtatbrl, "tb-rl"}, {p.fmtabtrl, "bt-rl"}},
              r.WritingMode);
    downWhere({{p.fmtatop, "top"}, {p.fmtamid, "middle"}, {p.fmtabot, "bottom"}, {p.fmtabase, "auto"}},
              r.VerticalAlign);
    number(p.fmtletterspace, r.LetterSpacing);
    number(p.fmtwordspace, r.WordSpacing);
    number(p.fmtlinespace, r.LineSpacing);
    number(p.fmtbeforepara, r.SpaceBefore);
    number(p.fmtafterpara, r.SpaceAfter);
    number(p.fmtleftindent, r.LeftIndent);
    number(p.fmtrightindent, r.RightIndent);
    number(p.fmtfirstline, r.FirstLineIndent);
}

void RefillSizePalette(Tqwformat_size &p, const ttrvstylerec &r)
{
    downWhere({{p.fmtsizestatic, "static"}, {p.fmtsizerelative, "relative"}, {p.fmtsizeabsolute, "absolute"}},
              r.Position);
    numberOrAuto(p.fmtsizetop, r.BoxTop);
    numberOrAuto(p.fmtsizeleft, r.BoxLeft);
    numberOrAuto(p.fmtsizewidth, r.BoxWidth);
    numberOrAuto(p.fmtsizeheight, r.BoxHeight);
    numberOrAuto(p.fmtsizezorder, r.ZOrder);
    downWhere({{p.fmtsizefloatnone, "none"}, {p.fmtsizefloatleft, "left"}, {p.fmtsizefloatright, "right"}},
              r.FloatSide);
    downWhere({{p.fmtsizeclearnone, "none"},
               {p.fmtsizeclearleft, "left"},
               {p.fmtsizeclearright, "right"},
               {p.fmtsizeclearboth, "both"}},
              r.ClearSide);
}

void RefillBorderPalette(Tqwformat_border &p, const ttrvstylerec &r)
{
    // All five tabs are refilled, not only the one shown; RecordSide maps a tab index to the index
    // used in the record's per-side arrays.
    for (int tab = 0; tab < 5; ++tab) {
        const int side = Tqwformat_border::RecordSide(tab);
        numberOrAuto(p.marginsize[tab], r.Paddings[side]);
        numberOrAuto(p.bordwidth[tab], r.BorderWidths[side]);
        RefillColourCombo(*p.bordcolor[tab], r.BorderColors[side]);
        // A style name missing from the combo's list gives index -1, leaving no style selected.
        p.bordstyle[tab]->setCurrentIndex(p.bordstyle[tab]->findText(r.BorderStyles[side]));
    }
}

void RefillBackgroundPalette(Tqwformat_background &p, const ttrvstylerec &r)
{
    RefillColourCombo(*p.fmtbackcolor, r.BackColor);
    p.fmtbgpicfile->setText(r.BackPicture);
    p.fmtbgpicrepeat->setCurrentIndex(r.BackRepeat);
    // The repeat choice matters only with a picture, so an empty BackPicture disables it while its
    // index is still written.
    p.fmtbgpicrepeat->setEnabled(!r.BackPicture.isEmpty());
    // The style index is written before the enabling below reads it back: AlphaStyle 0 disables
    // the end intensity, and AlphaStyle 1 enables it on a layer.
    p.fmttransparencystyle->setCurrentIndex(r.AlphaStyle);
    p.fmttransstartintensity->setValue(r.AlphaStartOpacity);
    p.fmttransendintensity->setValue(r.AlphaFinishOpacity);
    // Transparency applies only to a positioned layer outside style-page mode: Position "absolute"
    // with StylePageMode off enables it, and "static" disables it.
    const bool layer = r.Position != u"static" && !r.StylePageMode;
    p.fmttransparencystyle->setEnabled(layer);
    p.fmttransstartintensity->setEnabled(layer);
    // The end intensity only with a style.
    p.fmttransendintensity->setEnabled(layer && p.fmttransparencystyle->currentIndex() > 0);
}

void RefillListPalette(Tqwformat_list &p, const ttrvstylerec &r)
{
    numberOrAuto(p.fmtlistbulletgap, r.BulletGap);
    number(p.fmtlistindent, r.ListIndent);
    number(p.fmtlistitemspace, r.ItemSpace);
    number(p.fmtlistbulletfontsize, r.BulletSize);
    RefillColourCombo(*p.fmtlistbulletcolor, r.BulletColor);
    // Values are written before the enabling, so a disabled list control still shows the record's
    // value.
    const bool list = r.SelectionKind == SelectionList;
    for (TQWDecimalSpinEdit *s : {p.fmtlistbulletgap, p.fmtlistindent, p.fmtlistitemspace})
        s->setEnabled(list);
    // The bullet size follows the list's other sizes.
    p.fmtlistbulletfontsize->setEnabled(list);
}

void RefillPicturePalette(Tqwformat_picture &p, const ttrvstylerec &r)
{
    p.fmtpicsizewidth->SetNumberOrAuto(r.PictureWidth);
    p.fmtpicsizeheight->SetNumberOrAuto(r.PictureHeight);
    p.fmtpictransparency->setValue(r.PictureTransparency);
    p.fmtpicgrayscale->setChecked(r.Grayscale);
    p.fmtpicmirror->setChecked(r.Mirror);
    // Every picture control, including the rotate buttons that take no value, is enabled only
    // while a picture is selected.
    const bool picture = r.SelectionKind == SelectionPicture;
    for (QWidget *w : std::initializer_list<QWidget *>{p.fmtpicsizewidth, p.fmtpicsizeheight, p.fmtpictransparency,
                                                      p.fmtpicgrayscale, p.fmtpicmirror, p.fmtpicrotateleft,
                                                      p.fmtpicrotateright})
        w->setEnabled(picture);
}

void RefillTablePalette(Tqwformat_table &p, const ttrvstylerec &r)
{
    p.fmttablerowheight->SetNumberOrAuto(r.RowHeight);
    p.fmttablecolwidth->SetNumberOrAuto(r.ColumnWidth);
    // A selection of several items counts as a table selection too, so the row and column sizes
    // stay enabled for it.
    const bool table = r.SelectionKind == SelectionTable || r.SelectionKind == SelectionSeveral;
    for (QWidget *w : std::initializer_list<QWidget *>{p.fmttablerowheight, p.fmttablecolwidth, p.fmtfittobox,
                                                      p.fmtfittocontent})
        w->setEnabled(table);
}

} // namespace mirevo
