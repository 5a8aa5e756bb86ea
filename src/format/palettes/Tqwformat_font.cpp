/*
 * Builds the Font palette and its handlers. Each edit returns while Ignored() is true, otherwise
 * updates Rec() and sends a KindText command whose code starts with "xilso". The size box and the
 * slider mirror each other under signal blockers, so one change sends once. The family combo has a
 * live preview. fmtfontnameDropDown resets the preview state. PreviewFontName sends the first
 * hovered name as a real command, then rewrites the fontFamily of the style rule that command
 * made. fmtfontnameCloseUp restores the selection and resends the name shown before the list
 * opened. The four main controls share a reset menu that remembers which control opened it.
 */
#include "format/palettes/Tqwformat_font.h"

#include "docframe/TQWDocFrm.h"
#include "engine/css/StyleRule.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "format/CssValueText.h"
#include "format/FormatCommands.h"
#include "format/palettes/PaletteControls.h"
#include "panels/controls/QWNDCombo.h"
#include "panels/controls/QWSpinEdit.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

namespace mirevo {

Tqwformat_font::Tqwformat_font(FormatPaletteBar *bar, QWidget *parent) : FormatPalette(bar, parent)
{
    setObjectName(QStringLiteral("qwformat_font"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    fmtfontname = new TQWFontCombo(this);
    fmtfontname->setObjectName(QStringLiteral("fmtfontname"));
    grid->addWidget(Label(QStringLiteral("Font:"), fmtfontname, this), 0, 0);
    grid->addWidget(fmtfontname, 0, 1, 1, 2);

    fmtfontsize = new TQWSpinEdit(this);
    fmtfontsize->setObjectName(QStringLiteral("fmtfontsize"));
    // Same 4 to 100 range as the slider, so mirroring one into the other never clamps.
    fmtfontsize->setRange(4, 100);
    fmtfontsizetrack = new QSlider(Qt::Horizontal, this);
    fmtfontsizetrack->setObjectName(QStringLiteral("fmtfontsizetrack"));
    fmtfontsizetrack->setRange(4, 100);
    fmtfontsizetrack->setTracking(false); // one command when the slider is let go
    grid->addWidget(Label(QStringLiteral("Size: "), fmtfontsize, this), 1, 0);
    grid->addWidget(fmtfontsize, 1, 1);
    grid->addWidget(fmtfontsizetrack, 1, 2);

    fmtforecolor = new TQWNDCombo(this);
    fmtforecolor->setObjectName(QStringLiteral("fmtforecolor"));
    grid->addWidget(Label(QStringLiteral("Color:"), fmtforecolor, this), 2, 0);
    grid->addWidget(fmtforecolor, 2, 1, 1, 2);

    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    struct Deco {
        QToolButton **button;
        const char *name;
        QString caption, hint;
    };
    // Each entry holds the address of a member pointer, so the loop below fills the seven button
    // fields.
    const Deco decos[] = {
        {&fmtbold, "fmtbold", QStringLiteral("B"), {}},
        {&fmtitalic, "fmtitalic", QStringLiteral("I"), {}},
        {&fmtunderline, "fmtunderline", QStringLiteral("U"), {}},
        {&fmtstrikeout, "fmtstrikeout", QStringLiteral("S"), QStringLiteral("Strikeout")},
        {&fmtoverline, "fmtoverline", QStringLiteral("O"), QStringLiteral("Strikeover")},
        {&fmtsuperscript, "fmtsuperscript", QStringLiteral("sP"), {}},
        {&fmtsubscript, "fmtsubscript", QStringLiteral("Sb"), {}},
    };
    for (const Deco &d : decos) {
        *d.button = SpeedButton(d.name, d.caption, d.hint, this);
        row->addWidget(*d.button);
    }
    {
        // Each caption is drawn in its own decoration, such as a bold "B" and a struck-out "S".
        // Superscript and subscript keep the plain font.
        QFont f = fmtbold->font();
        f.setBold(true);
        fmtbold->setFont(f);
        f = fmtitalic->font();
        f.setItalic(true);
        fmtitalic->setFont(f);
        f = fmtunderline->font();
        f.setUnderline(true);
        fmtunderline->setFont(f);
        f = fmtstrikeout->font();
        f.setStrikeOut(true);
        fmtstrikeout->setFont(f);
        f = fmtoverline->font();
        f.setOverline(true);
        fmtoverline->setFont(f);
    }
    row->addStretch(1);
    grid->addLayout(row, 3, 0, 1, 3);

    fmtrecentfont = new QListWidget(this);
    fmtrecentfont->setObjectName(QStringLiteral("fmtrecentfont"));
    // Tall enough for about four rows plus 8 pixels, matching RecentFontCount.
    fmtrecentfont->setMaximumHeight(4 * fmtrecentfont->fontMetrics().height() + 8);
    grid->addWidget(Label(QStringLiteral("Last Used:"), fmtrecentfont, this), 4, 0, 1, 3);
    grid->addWidget(fmtrecentfont, 5, 0, 1, 3);
    grid->setColumnStretch(2, 1);

    resetmnu = new QMenu(this);
    resetmnu->setObjectName(QStringLiteral("resetmnu"));
    QAction *reset = resetmnu->addAction(QStringLiteral("Reset to Style Sheet"));
    // Acts on the control saved when the menu was opened, held in m_menuControl.
    connect(reset, &QAction::triggered, this, [this] { ResetToStyleSheet(m_menuControl); });
    for (QWidget *w : {static_cast<QWidget *>(fmtfontname), static_cast<QWidget *>(fmtfontsize),
                       static_cast<QWidget *>(fmtfontsizetrack), static_cast<QWidget *>(fmtforecolor)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &pos) {
            // Remembers which of the four controls asked, because one menu and one action serve
            // all of them.
            m_menuControl = w;
            resetmnu->popup(w->mapToGlobal(pos));
        });
    }

    connect(fmtfontname, &QComboBox::activated, this, &Tqwformat_font::fmtfontnameChange);
    connect(fmtfontname, &TQWFontCombo::DropDown, this, &Tqwformat_font::fmtfontnameDropDown);
    connect(fmtfontname, &TQWFontCombo::CloseUp, this, &Tqwformat_font::fmtfontnameCloseUp);
    // highlighted fires as the pointer moves over list items, which drives the preview.
    connect(fmtfontname, &QComboBox::highlighted, this,
            [this](int index) { PreviewFontName(fmtfontname->itemText(index)); });
    // The slider follows the size box, written by a user or the refill.
    connect(fmtfontsize, &QSpinBox::valueChanged, this, [this](int v) {
        const QSignalBlocker quiet(fmtfontsizetrack);
        fmtfontsizetrack->setValue(v);
    });
    // OnChange is the box's sending path. valueChanged above only moves the slider.
    connect(fmtfontsize, &TQWSpinEdit::OnChange, this, &Tqwformat_font::fmtfontsizeChange);
    connect(fmtfontsizetrack, &QSlider::valueChanged, this, &Tqwformat_font::fmtfontsizetrackChange);
    connect(fmtforecolor, &TQWNDCombo::OnDropDown, this, [this] { DropDownColours(fmtforecolor); });
    connect(fmtforecolor, &TQWNDCombo::OnChange, this, &Tqwformat_font::fmtforecolorChange);
    for (QToolButton *b : {fmtbold, fmtitalic, fmtunderline, fmtstrikeout, fmtoverline, fmtsuperscript, fmtsubscript})
        connect(b, &QToolButton::clicked, this, [this, b] { decorationClick(b); });
    connect(fmtrecentfont, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { fmtrecentfontClick(item->text()); });
}

QStringList Tqwformat_font::RecentFonts() const
{
    QStringList names;
    // Read in list order, newest first.
    for (int i = 0; i < fmtrecentfont->count(); ++i)
        names << fmtrecentfont->item(i)->text();
    return names;
}

void Tqwformat_font::fmtfontnameChange()
{
    if (Ignored())
        return;
    const QString name = fmtfontname->currentText();
    Rec().FontName = name;
    Send(KindText, "xilsofn", true, name);
    updateRecentFonts(name);
}

void Tqwformat_font::updateRecentFonts(const QString &name)
{
    if (name.isEmpty())
        return;
    // A new name goes to the top and the oldest is dropped. For example, [A,B,C,D] plus E gives
    // [E,A,B,C]. A name already listed keeps its place.
    if (fmtrecentfont->findItems(name, Qt::MatchExactly).isEmpty()) {
        fmtrecentfont->insertItem(0, name);
        while (fmtrecentfont->count() > RecentFontCount)
            delete fmtrecentfont->takeItem(fmtrecentfont->count() - 1);
    }
    fmtrecentfont->setCurrentRow(0);
}

void Tqwformat_font::showFontName(const QString &name)
{
    // Keeps the combo's signals quiet while showing the name, so this display sends nothing.
    const QSignalBlocker quiet(fmtfontname);
    const int i = fmtfontname->findText(name, Qt::MatchExactly);
    // A name not among the items is shown as edit text.
    if (i >= 0)
        fmtfontname->setCurrentIndex(i);
    else
        fmtfontname->setEditText(name);
}

void Tqwformat_font::fmtrecentfontClick(const QString &name)
{
    // Sent also while the palettes are refilled.
    if (!Commands() || name.isEmpty())
        return;
    Rec().FontName = name;
    showFontName(name);
    Send(KindText, "xilsofn", true, name);
}

void Tqwformat_font::fmtfontsizeChange()
{
    if (Ignored())
        return;
    {
        // The blocker stops the slider's valueChanged from running fmtfontsizetrackChange again.
        const QSignalBlocker quiet(fmtfontsizetrack);
        fmtfontsizetrack->setValue(fmtfontsize->value());
    }
    // Reads the slider after syncing it, so the value equals the box's value.
    Rec().FontSize = static_cast<unsigned short>(fmtfontsizetrack->value());
    Send(KindText, "xilsofs", true, fmtfontsize->text());
}

void Tqwformat_font::fmtfontsizetrackChange()
{
    if (Ignored())
        return;
    // The size box reports the new value, which sends.
    fmtfontsize->setValue(fmtfontsizetrack->value());
}

void Tqwformat_font::fmtforecolorChange()
{
    if (Ignored())
        return;
    // Unlike the background and border colours, the fallback text here is "000000".
    const QString colour = ComboColour(fmtforecolor, QStringLiteral("000000"));
    Rec().ForeColor = colour;
    Send(KindText, "xilsofc", true, colour);
}

void Tqwformat_font::decorationClick(QToolButton *b)
{
    if (Ignored())
        return;
    // The button's new checked state is both the record value and the on flag passed to Send.
    const bool down = b->isChecked();
    ttrvstylerec &r = Rec();
    const char *code = nullptr;
    if (b == fmtbold)
        r.Bold = down, code = "xilsob";
    else if (b == fmtitalic)
        r.Italic = down, code = "xilsoi";
    else if (b == fmtunderline)
        r.Underline = down, code = "xilsou";
    else if (b == fmtstrikeout)
        r.Strikeout = down, code = "xilsos";
    else if (b == fmtoverline)
        r.Overline = down, code = "xilsoo";
    else if (b == fmtsuperscript)
        r.Superscript = down, code = "xilsosup";
    else if (b == fmtsubscript)
        r.Subscript = down, code = "xilsosub";
    // code stays null for any button other than the seven, and then nothing is sent.
    if (code)
        Send(KindText, code, down, down ? QStringLiteral("1") : QStringLiteral("0"));
}

void Tqwformat_font::ResetToStyleSheet(QWidget *control)
{
    // control is null until the menu has been opened once.
    if (Ignored() || !control)
        return;
    // The flag false goes with the current value. The slider shares the size command with the box.
    if (control == fmtfontname)
        Send(KindText, "xilsofn", false, fmtfontname->currentText());
    else if (control == fmtfontsize || control == fmtfontsizetrack)
        Send(KindText, "xilsofs", false, fmtfontsize->text());
    else if (control == fmtforecolor)
        Send(KindText, "xilsofc", false, fmtforecolor->colourText());
}

// ---- the font preview

void Tqwformat_font::fmtfontnameDropDown()
{
    // Tag 1 marks the list as open. m_nameBefore is what the close handler restores.
    m_previewStarted = false;
    m_fontNameTag = 1;
    m_nameBefore = fmtfontname->currentText();
    // The name shown is already on the selection: hovering it changes nothing.
    m_lastPreviewed = m_nameBefore;
    m_keptClass.clear();
}

void Tqwformat_font::PreviewFontName(const QString &name)
{
    // Works only while the list is open, and skips a name already applied.
    if (m_fontNameTag != 1 || Ignored() || name.isEmpty() || name == m_lastPreviewed)
        return;
    FormatCommands *fc = Commands();
    // The first hover sends a real command. The span class it produced is kept for later hovers.
    if (!m_previewStarted) {
        Rec().FontName = name;
        Send(KindText, "xilsofn", true, name);
        m_lastPreviewed = name;
        m_previewStarted = true;
        const tqstylecommand &last = fc->LastTextCommand();
        if (last.Code == u"xilsofn" && !last.ClassName.isEmpty()) {
            m_keptClass = last.ClassName;
            m_keptOnStylePage = Rec().StylePageMode;
            // The selection highlight would cover the preview.
            if (!m_keptOnStylePage)
                if (engine::Selection *sel = DocFrame->lay_le->selection())
                    sel->empty();
        }
        return;
    }
    // Later hovers rewrite the kept rule: by class name on the style page, otherwise as ".class".
    engine::StyleRule *rule = nullptr;
    if (!m_keptClass.isEmpty())
        rule = m_keptOnStylePage ? fc->FindStylePageRule(m_keptClass)
                                 : fc->FindStyleRule(QLatin1Char('.') + m_keptClass);
    // Without a kept class or a rule found, nothing changes and the user is told to select text.
    if (!rule) {
        DocFrame->ShowDocMessage(QStringLiteral("Please select text"));
        return;
    }
    rule->style()->setProperty(u"fontFamily", CssFontFamily(name));
    m_lastPreviewed = name;
}

void Tqwformat_font::fmtfontnameCloseUp()
{
    // A close without a matching open is ignored.
    if (m_fontNameTag != 1)
        return;
    m_fontNameTag = 0;
    // Only a preview that put a name on the selection is taken back:
    // opening and closing the list changes nothing.
    if (!m_previewStarted || !Commands())
        return;
    m_previewStarted = false;
    FormatCommands *fc = Commands();
    const tqstylecommand &last = fc->LastTextCommand();
    // Reselects the range of the last text command when the formatter supplies SetSelection,
    // because the preview may have emptied the selection.
    if (last.RangeStart && last.RangeEnd && fc->Formatter().SetSelection)
        fc->Formatter().SetSelection(*last.RangeStart, *last.RangeEnd);
    Rec().FontName = m_nameBefore;
    // Resending the earlier name takes back whatever the preview applied.
    Send(KindText, "xilsofn", true, m_nameBefore);
    m_lastPreviewed = m_nameBefore;
}

} // namespace mirevo
