/*
 * Builds the Borders palette as a tab widget with five sheets, in the order All, Top, Right,
 * Bottom, Left. The tab index t keys into kSheetNames, kLetters and the per-tab control arrays.
 * Each sheet has a style combo, a width spin and a margin spin that can read "Auto", and a colour
 * combo. Every signal lambda captures its own t. The four handlers read that tab's control, store
 * the value in the record slot RecordSide(t), and call send, which builds the command code from
 * the side letter and a word.
 */
#include "format/palettes/Tqwformat_border.h"

#include "panels/controls/QWDecimalSpinEdit.h"
#include "panels/controls/QWNDCombo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>

namespace mirevo {

namespace {

// Indexed by tab, so the order must match the Tab enum and kLetters.
const char *const kSheetNames[] = {"allbord", "topbord", "rightbord", "bottombord", "leftbord"};
// Side letters read by both SideLetter and send. For example, tab 2 gives 'r'.
const char kLetters[] = {'a', 't', 'r', 'b', 'l'};
// Style item texts, indexed by the same number styleIcon draws. StyleChange stores and sends these
// texts.
const char *const kStyles[] = {"none", "solid", "dotted", "dashed", "double"};

// A square with the tab's side (or every side) drawn thick.
QIcon sideIcon(int tab)
{
    // A dotted grey outline shows the whole square. Tab 0 then redraws all four sides thick, and
    // tabs 1 to 4 pick sides[tab - 1] (top, right, bottom, left), which follows the Tab order.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
    p.drawRect(2, 2, 11, 11);
    p.setPen(QPen(Qt::black, 2));
    const QLine sides[] = {QLine(2, 2, 13, 2), QLine(13, 2, 13, 13), QLine(2, 13, 13, 13), QLine(2, 2, 2, 13)};
    if (tab == 0)
        p.drawRect(2, 2, 11, 11);
    else
        p.drawLine(sides[tab - 1]);
    return QIcon(pm);
}

// A short line in the border style.
QIcon styleIcon(int style)
{
    QPixmap pm(32, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Pens are indexed by style. Style 4 ("double") ignores its pen and draws two 1-pixel lines at
    // y 4 and y 8. Style 0 draws nothing, which leaves a blank icon.
    const Qt::PenStyle pens[] = {Qt::NoPen, Qt::SolidLine, Qt::DotLine, Qt::DashLine, Qt::SolidLine};
    p.setPen(QPen(Qt::black, 2, pens[style]));
    if (style == 4) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(1, 4, 30, 4);
        p.drawLine(1, 8, 30, 8);
    } else if (style > 0) {
        p.drawLine(1, 6, 30, 6);
    }
    return QIcon(pm);
}

} // namespace

// tab must be 0 to 4; there is no bounds check.
QChar Tqwformat_border::SideLetter(int tab) { return QLatin1Char(kLetters[tab]); }

int Tqwformat_border::RecordSide(int tab)
{
    // Maps a tab to the record's side constant by position, so the array order must follow the Tab
    // enum.
    const int sides[] = {SideAll, SideTop, SideRight, SideBottom, SideLeft};
    return sides[tab];
}

Tqwformat_border::Tqwformat_border(FormatPaletteBar *bar, QWidget *parent) : FormatPalette(bar, parent)
{
    setObjectName(QStringLiteral("qwformat_border"));
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    tabborders = new QTabWidget(this);
    tabborders->setObjectName(QStringLiteral("tabborders"));
    outer->addWidget(tabborders, 0, 0);
    const char *const hints[] = {"All", "Top", "Right", "Bottom", "Left"};
    for (int t = 0; t < 5; ++t) {
        auto *sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(kSheetNames[t]));
        sheets[t] = sheet;
        auto *grid = new QGridLayout(sheet);
        // For example, tab 1 gives the prefix "tbffmt", so its style combo is named
        // "tbffmtbordstyle".
        const QString prefix = QString(SideLetter(t)) + QStringLiteral("bffmt");

        auto *style = new QComboBox(sheet);
        style->setObjectName(prefix + QStringLiteral("bordstyle"));
        for (int s = 0; s < 5; ++s)
            style->addItem(styleIcon(s), QString::fromLatin1(kStyles[s]));
        bordstyle[t] = style;
        grid->addWidget(Label(QStringLiteral("Style: "), style, sheet), 0, 0);
        grid->addWidget(style, 0, 1, 1, 2);

        // Below 0 reads "Auto" (no value of its own).
        TQWDecimalSpinEdit *width = DecimalSpin("", -1, 1000, 1, 0, sheet);
        width->setUseAuto(true);
        width->setObjectName(prefix + QStringLiteral("bordwidth"));
        bordwidth[t] = width;
        grid->addWidget(Label(QStringLiteral("Width:"), width, sheet), 1, 0);
        grid->addWidget(width, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("pt"), sheet), 1, 2);

        TQWNDCombo *colour = ColourCombo("", sheet);
        colour->setObjectName(prefix + QStringLiteral("bordcolor"));
        bordcolor[t] = colour;
        grid->addWidget(Label(QStringLiteral("Color: "), colour, sheet), 2, 0);
        grid->addWidget(colour, 2, 1, 1, 2);

        // Below 0 reads "Auto" (no value of its own).
        TQWDecimalSpinEdit *margin = DecimalSpin("", -1, 1000, 1, 0, sheet);
        margin->setUseAuto(true);
        margin->setObjectName(prefix + QStringLiteral("marginsize"));
        marginsize[t] = margin;
        grid->addWidget(Label(QStringLiteral("Margin:"), margin, sheet), 3, 0);
        grid->addWidget(margin, 3, 1);
        grid->addWidget(new QLabel(QStringLiteral("pt"), sheet), 3, 2);
        grid->setColumnStretch(1, 1);

        // The tab shows only the side icon with empty text, and the side's name goes into the
        // tooltip.
        const int i = tabborders->addTab(sheet, sideIcon(t), QString());
        tabborders->setTabToolTip(i, QString::fromLatin1(hints[t]));

        // t is captured by value, so each sheet's controls drive only their own tab's handlers.
        connect(style, &QComboBox::activated, this, [this, t] { StyleChange(t); });
        connect(width, &TQWDecimalSpinEdit::OnChange, this, [this, t] { WidthChange(t); });
        connect(colour, &TQWNDCombo::OnDropDown, this, [this, colour] { DropDownColours(colour); });
        connect(colour, &TQWNDCombo::OnChange, this, [this, t] { ColorChange(t); });
        connect(margin, &TQWDecimalSpinEdit::OnChange, this, [this, t] { MarginChange(t); });
    }
}

void Tqwformat_border::send(int tab, const char *word, const QString &value)
{
    // Code layout is "xob", side letter, "b", word. For example, tab 3 with "width" gives
    // "xobbbwidth", and tab 0 with "style" gives "xobabstyle".
    const QByteArray code = "xob" + QByteArray(1, kLetters[tab]) + "b" + word;
    Send(KindBlock, code.constData(), true, value);
}

void Tqwformat_border::StyleChange(int tab)
{
    if (Ignored())
        return;
    // Stores the item text itself, such as "dashed", and not its index.
    const QString text = bordstyle[tab]->currentText();
    Rec().BorderStyles[RecordSide(tab)] = text;
    send(tab, "style", text);
}

void Tqwformat_border::WidthChange(int tab)
{
    if (Ignored())
        return;
    // The text may read "Auto". The record gets ReadIntOrAuto of it, while the command carries the
    // text unchanged.
    const QString text = bordwidth[tab]->valueText();
    Rec().BorderWidths[RecordSide(tab)] = ReadIntOrAuto(text);
    send(tab, "width", text);
}

void Tqwformat_border::ColorChange(int tab)
{
    if (Ignored())
        return;
    const QString colour = ComboColour(bordcolor[tab], QStringLiteral("transparent"));
    Rec().BorderColors[RecordSide(tab)] = colour;
    send(tab, "color", colour);
}

void Tqwformat_border::MarginChange(int tab)
{
    if (Ignored())
        return;
    const QString text = marginsize[tab]->valueText();
    // The side's padding goes into Paddings, even though the control is labelled "Margin".
    Rec().Paddings[RecordSide(tab)] = ReadIntOrAuto(text);
    send(tab, "margin", text);
}

} // namespace mirevo
