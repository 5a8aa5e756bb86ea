/*
 * Builds the Size and Position palette from two tables. kButtons gives ten checkable buttons in
 * three groups (position, float, clear), and kBoxes gives four decimal spin edits for the box's
 * left, top, width and height; a z-order spin follows. Each table row pairs a palette member
 * pointer with a ttrvstylerec member pointer and a command code. ButtonClick and BoxChange find
 * the changed control by scanning the table, store its value in the record from Rec() and Send it
 * as KindBlock. A position button also makes the palettes read again.
 */
#include "format/palettes/Tqwformat_size.h"

#include "docframe/TQWDocFrm.h"
#include "format/palettes/PaletteControls.h"
#include "format/selection/SelectionFormat.h"
#include "panels/controls/QWDecimalSpinEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace mirevo {

namespace {

// One button: the palette member that holds it, its object name and caption, the QString field of
// the style record it writes, the value written there and the command code sent.
struct ButtonDef {
    QToolButton *Tqwformat_size::*button;
    const char *name;
    const char *caption;
    QString ttrvstylerec::*field;
    const char *value;
    const char *code;
};

// Row order matters: the constructor groups buttons by index (rows 0–2 position, 3–5 float, 6–9
// clear), so adding a row means moving those bounds.
const ButtonDef kButtons[] = {
    {&Tqwformat_size::fmtsizestatic, "fmtsizestatic", "Static", &ttrvstylerec::Position, "static", "xosstatic"},
    {&Tqwformat_size::fmtsizerelative, "fmtsizerelative", "Relative", &ttrvstylerec::Position, "relative",
     "xosrelative"},
    {&Tqwformat_size::fmtsizeabsolute, "fmtsizeabsolute", "Absolute", &ttrvstylerec::Position, "absolute",
     "xosabsolute"},
    {&Tqwformat_size::fmtsizefloatnone, "fmtsizefloatnone", "None", &ttrvstylerec::FloatSide, "none", "xosflnone"},
    {&Tqwformat_size::fmtsizefloatleft, "fmtsizefloatleft", "Left", &ttrvstylerec::FloatSide, "left", "xosflleft"},
    {&Tqwformat_size::fmtsizefloatright, "fmtsizefloatright", "Right", &ttrvstylerec::FloatSide, "right",
     "xosflright"},
    {&Tqwformat_size::fmtsizeclearnone, "fmtsizeclearnone", "None", &ttrvstylerec::ClearSide, "none", "xosclnone"},
    {&Tqwformat_size::fmtsizeclearleft, "fmtsizeclearleft", "Left", &ttrvstylerec::ClearSide, "left", "xosclleft"},
    {&Tqwformat_size::fmtsizeclearright, "fmtsizeclearright", "Right", &ttrvstylerec::ClearSide, "right",
     "xosclright"},
    {&Tqwformat_size::fmtsizeclearboth, "fmtsizeclearboth", "Both", &ttrvstylerec::ClearSide, "both", "xosclboth"},
};

struct BoxDef {
    TQWDecimalSpinEdit *Tqwformat_size::*spin;
    const char *name;
    const char *label;
    double maximum;
    double ttrvstylerec::*field;
    const char *code;
};

// Top may go up to 999999, while the other three stop at 1000.
const BoxDef kBoxes[] = {
    {&Tqwformat_size::fmtsizeleft, "fmtsizeleft", "Left:", 1000, &ttrvstylerec::BoxLeft, "xosleft"},
    {&Tqwformat_size::fmtsizetop, "fmtsizetop", "Top:", 999999, &ttrvstylerec::BoxTop, "xostop"},
    {&Tqwformat_size::fmtsizewidth, "fmtsizewidth", "Width:", 1000, &ttrvstylerec::BoxWidth, "xoswidth"},
    {&Tqwformat_size::fmtsizeheight, "fmtsizeheight", "Height:", 1000, &ttrvstylerec::BoxHeight, "xosheight"},
};

} // namespace

Tqwformat_size::Tqwformat_size(FormatPaletteBar *bar, QWidget *parent) : FormatPalette(bar, parent)
{
    setObjectName(QStringLiteral("qwformat_size"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // All buttons are created first, because the group loop below reaches them through their
    // member pointers.
    for (const ButtonDef &b : kButtons)
        this->*b.button = SpeedButton(b.name, QString::fromLatin1(b.caption), {}, this);
    const char *const groupLabels[] = {"Position: ", "Float :", "Clear :"};
    // Group g covers kButtons rows groupStart[g] up to but not including groupStart[g + 1]; the
    // last entry, 10, is the table's length.
    const int groupStart[] = {0, 3, 6, 10};
    int row = 0;
    for (int g = 0; g < 3; ++g) {
        QList<QToolButton *> group;
        auto *line = new QHBoxLayout;
        line->setSpacing(2);
        for (int k = groupStart[g]; k < groupStart[g + 1]; ++k) {
            group << this->*kButtons[k].button;
            line->addWidget(this->*kButtons[k].button);
        }
        line->addStretch(1);
        GroupButtons(group);
        grid->addWidget(Section(QString::fromLatin1(groupLabels[g]), this), row++, 0, 1, 2);
        grid->addLayout(line, row++, 0, 1, 2);
    }
    for (const ButtonDef &b : kButtons) {
        QToolButton *button = this->*b.button;
        // Each lambda captures its own button, so the single ButtonClick serves all ten.
        connect(button, &QToolButton::clicked, this, [this, button] { ButtonClick(button); });
    }

    grid->addWidget(Section(QStringLiteral("Size and Position (cm)"), this), row++, 0, 1, 2);
    for (const BoxDef &b : kBoxes) {
        // The lowest value, -0.5, lies below 0, where "Auto" applies; setUseAuto turns that on for
        // each box.
        TQWDecimalSpinEdit *spin = DecimalSpin(b.name, -0.5, b.maximum, 0.5, 1, this);
        spin->setUseAuto(true);
        this->*b.spin = spin;
        grid->addWidget(Label(QString::fromLatin1(b.label), spin, this), row, 0);
        grid->addWidget(spin, row++, 1);
        connect(spin, &TQWDecimalSpinEdit::OnChange, this, [this, spin] { BoxChange(spin); });
    }
    // The order spin likewise reaches one step below 0, at -1, with "Auto" enabled.
    fmtsizezorder = DecimalSpin("fmtsizezorder", -1, 10, 1, 0, this);
    fmtsizezorder->setUseAuto(true);
    grid->addWidget(Label(QStringLiteral("Order:"), fmtsizezorder, this), row, 0);
    grid->addWidget(fmtsizezorder, row++, 1);
    connect(fmtsizezorder, &TQWDecimalSpinEdit::OnChange, this, &Tqwformat_size::fmtsizezorderChange);
    grid->setColumnStretch(1, 1);
}

void Tqwformat_size::ButtonClick(QToolButton *button)
{
    if (Ignored())
        return;
    for (const ButtonDef &b : kButtons)
        if (this->*b.button == button) {
            // down is the button's state after the click and goes out with the command; the
            // record's field gets the table value either way.
            const bool down = button->isChecked();
            Rec().*b.field = QString::fromLatin1(b.value);
            Send(KindBlock, b.code, down, button->text());
            // A position command moves the box: the palettes are read again
            // from the selection (the top "Absolute" gave, say).
            if (b.field == &ttrvstylerec::Position) {
                // With a SelectionFormat part on the document frame, the selection is read again.
                // Without one, or without a DocFrame, only UpdateFormatPalettes runs.
                if (auto *selection = DocFrame ? DocFrame->Part<SelectionFormat>() : nullptr)
                    selection->ReadSelectionFormat();
                else
                    UpdateFormatPalettes();
            }
            return;
        }
}

void Tqwformat_size::BoxChange(TQWDecimalSpinEdit *spin)
{
    if (Ignored())
        return;
    for (const BoxDef &b : kBoxes)
        if (this->*b.spin == spin) {
            const QString text = spin->valueText();
            // "Auto" stores AutoValue, and any other text stores the spin's numeric value; the
            // text is sent in both cases.
            Rec().*b.field = text == u"Auto" ? double(AutoValue) : spin->value();
            Send(KindBlock, b.code, true, text);
            return;
        }
}

void Tqwformat_size::fmtsizezorderChange()
{
    if (Ignored())
        return;
    const QString text = fmtsizezorder->valueText();
    // The order text goes through ReadIntOrAuto, the same reading the picture sizes use.
    Rec().ZOrder = ReadIntOrAuto(text);
    Send(KindBlock, "xoszorder", true, text);
}

} // namespace mirevo
