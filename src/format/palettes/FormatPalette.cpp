/*
 * Shared helpers for the format palettes. Refilling and Ignored tell a change handler to return
 * while the bar's Tag is up or no FormatCommands part is reachable. Send writes the command fields
 * into the current-format record, then runs the command by its code through lay_le's command
 * table. The static helpers read control text as integers and build named controls and labels.
 */
#include "format/palettes/FormatPalette.h"

#include "docframe/TQWDocFrm.h"
#include "engine/editing/CommandTable.h"
#include "engine/view/HtmlView.h"
#include "format/FormatCommands.h"
#include "format/palettes/FormatPaletteBar.h"
#include "format/palettes/FormatPalettes.h"
#include "panels/controls/QWDecimalSpinEdit.h"
#include "panels/controls/QWNDCombo.h"
#include "panels/controls/QWSpinEdit.h"
#include "panels/pickers/Pickers.h"
#include "panels/pickers/colordropdown.h"

#include <QLabel>

namespace mirevo {

FormatPalette::FormatPalette(FormatPaletteBar *bar, QWidget *parent) : QFrame(parent), m_bar(bar) {}

FormatPalette::~FormatPalette() = default;

QString FormatPalette::ComboColour(const TQWNDCombo *combo, const QString &none)
{
    // A combo with no colour chosen gives the caller's `none` text instead of colour text.
    return combo->NoCol() ? none : combo->colourText();
}

bool FormatPalette::ReadStrictInt(const QString &text, int &value)
{
    bool ok = false;
    // The text is trimmed, so " 12 " reads as 12. "12.5" and "Auto" fail and leave `value`
    // unchanged.
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

int FormatPalette::ReadIntOrAuto(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Example: "Auto" or an empty text gives AutoValue, and " 7" gives 7.
    return ok ? v : AutoValue;
}

// Without a bar there is no Tag, so the palette never counts as refilling.
bool FormatPalette::Refilling() const { return m_bar && m_bar->Tag != 0; }

bool FormatPalette::Ignored() const { return Refilling() || !Commands(); }

FormatCommands *FormatPalette::Commands() const { return DocFrame ? DocFrame->Part<FormatCommands>() : nullptr; }

ttrvstylerec &FormatPalette::Rec() const
{
    // Handlers reach here only after Ignored() said a frame is there.
    return Commands()->CurrentFormat();
}

void FormatPalette::Send(unsigned char kind, const char *code, bool flag, const QString &value)
{
    FormatCommands *fc = Commands();
    // Without a frame or its FormatCommands part, nothing is written or sent.
    if (!fc)
        return;
    ttrvstylerec &r = fc->CurrentFormat();
    // The fields are filled before exec, so the command reads its value, kind, code and flag from
    // this record.
    r.CommandValue = value;
    r.CommandKind = kind;
    r.CommandCode = QString::fromLatin1(code);
    r.ApplyFlag = flag;
    // DocFrame is set here, because Commands() returned non-null only through it.
    DocFrame->lay_le->commands()->exec(r.CommandCode, flag);
}

void FormatPalette::UpdateFormatPalettes()
{
    if (DocFrame)
        if (FormatPalettes *p = DocFrame->Part<FormatPalettes>())
            p->UpdateFormatPalettes();
}

void FormatPalette::DropDownColours(TQWNDCombo *combo)
{
    CreatePickers();
    Tcolordropdown *drop = colordropdown;
    QWidget *parent = combo->parentWidget() ? combo->parentWidget() : combo;
    // The combo's geometry is relative to its parent, so it is mapped through the parent, one
    // pixel below the combo's bottom-left.
    QPoint at = parent->mapToGlobal(combo->geometry().bottomLeft() + QPoint(0, 1));
    if (DocFrame) {
        const int frameRight = DocFrame->mapToGlobal(QPoint(DocFrame->width(), 0)).x();
        // Example: frame right edge 800, x 700 and drop width 200 give 900 > 800, so x becomes 800
        // - 200 - 10 = 590.
        if (frameRight < at.x() + drop->width())
            at.setX(frameRight - drop->width() - 10);
    }
    combo->setCaller(combo);
    drop->openFor(combo, at);
}

bool FormatPalette::StrictSpinValue(TQWDecimalSpinEdit *spin, int &value)
{
    if (ReadStrictInt(spin->valueText(), value))
        return true;
    // No error box: the text goes back to the value the control holds.
    spin->RevertTo(spin->value());
    // False tells the caller that no whole number was read.
    return false;
}

TQWDecimalSpinEdit *FormatPalette::DecimalSpin(const char *name, double minimum, double maximum, double step,
                                               int decimals, QWidget *parent)
{
    auto *s = new TQWDecimalSpinEdit(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setDecimals(decimals);
    s->setRange(minimum, maximum);
    s->setSingleStep(step);
    // The starting value is the minimum, or 0 when the minimum is negative.
    s->RevertTo(qMax(minimum, 0.0));
    return s;
}

TQWSpinEdit *FormatPalette::IntegerSpin(const char *name, int minimum, int maximum, QWidget *parent)
{
    auto *s = new TQWSpinEdit(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(minimum, maximum);
    return s;
}

TQWNDCombo *FormatPalette::ColourCombo(const char *name, QWidget *parent)
{
    auto *c = new TQWNDCombo(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel *FormatPalette::Label(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // The buddy lets the label's mnemonic move focus to the control.
    l->setBuddy(buddy);
    return l;
}

QLabel *FormatPalette::Section(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace mirevo
