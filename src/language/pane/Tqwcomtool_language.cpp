/*
 * Builds and runs the Language and Settings compose pane. build lays out the controls and connects
 * each to its handler. MakeLanguagePane then calls FillLanguagePane, and Reset calls it again
 * later. FillLanguagePane groups the keyboard layouts by language into m_table and the two lists,
 * selects the active layout and loads the composer sheet's rules into the controls. Every load
 * write is wrapped in a Loading guard. As a result, the change handlers, which write a control's
 * value back as a ComposeEditor sheet rule, react only to the user.
 */
#include "language/pane/Tqwcomtool_language.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/compose/ComposerSheet.h"
#include "language/tools/LanguageTools.h"
#include "panels/controls/QWNDCombo.h"
#include "panels/controls/QWSpinEdit.h"
#include "panels/pickers/Pickers.h"
#include "panels/pickers/colordropdown.h"
#include "services/Launchers.h"
#include "services/settings/OndrelSettings.h"

#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// Slider position used before the sheet is read, and again when the sheet has no readable width.
constexpr int AreaStart = 58;

// While the pane writes a value into one of its controls, the control's Tag
// is 9; its change handler does nothing unless the Tag is 0.
class Loading {
public:
    // The destructor writes 0 rather than restoring the earlier Tag. The guarded control is back
    // to taking user changes the moment the scope ends.
    explicit Loading(QWidget *control) : m_control(control) { m_control->setProperty("Tag", 9); }
    ~Loading() { m_control->setProperty("Tag", 0); }
    Loading(const Loading &) = delete;
    Loading &operator=(const Loading &) = delete;

private:
    QWidget *m_control;
};

// A control that never had a Tag property reads as 0, so its changes count as the user's.
bool userChange(const QWidget *control)
{
    return control->property("Tag").toInt() == 0;
}

// Returns the same pointer, so creating and naming a control fit in one expression.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Created without a parent; adding it to a layout of the pane gives it one.
QPushButton *button(const char *name, const QString &text, const QString &hint)
{
    auto *b = named(new QPushButton(text), name);
    b->setToolTip(hint);
    return b;
}

} // namespace

Tqwcomtool_language::Tqwcomtool_language(TQWDocFrm *docFrame, QWidget *parent, LanguageTools &tools)
    : ComposePane(docFrame, parent), m_tools(tools)
{
    setObjectName(QStringLiteral("Tqwcomtool_language"));
    // Only the controls are built here; the lists and rule values are filled by FillLanguagePane,
    // which MakeLanguagePane calls.
    build();
}

Tqwcomtool_language::~Tqwcomtool_language()
{
    // m_lastMessage is a QPointer. A box the user closed has already deleted itself
    // (WA_DeleteOnClose), so the pointer reads null and this delete does nothing.
    delete m_lastMessage;
}

void Tqwcomtool_language::build()
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);
    col->addWidget(new QLabel(tr("Language:")));
    lclanguagelist = named(new QListWidget, "lclanguagelist");
    lclanguagelist->setMaximumHeight(90);
    col->addWidget(lclanguagelist);
    col->addWidget(new QLabel(tr("Keyboards:")));
    lckeylayoutlist = named(new QListWidget, "lckeylayoutlist");
    lckeylayoutlist->setMaximumHeight(90);
    col->addWidget(lckeylayoutlist);
    auto *buttons = new QHBoxLayout;
    sSpeedButton1 = button("sSpeedButton1", tr("Add New"), tr("Add New Language\nStarts the desktop's keyboard settings"));
    sSpeedButton2 = button("sSpeedButton2", tr("Screen Key"), tr("On Screen Keyboard\nStarts the on-screen keyboard"));
    buttons->addWidget(sSpeedButton1);
    buttons->addWidget(sSpeedButton2);
    col->addLayout(buttons);

    col->addWidget(new QLabel(tr("Composer:")));
    auto *grid = new QGridLayout;
    lcfontname = named(new QFontComboBox, "lcfontname");
    // The side bar is narrow: the combo shows the start of long font names.
    lcfontname->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lcfontname->setMinimumContentsLength(8);
    lcfontsize = named(new TQWSpinEdit, "lcfontsize");
    lcfontsize->setRange(MinFontSize, MaxFontSize);
    lccolortext = named(new TQWNDCombo, "lccolortext");
    lccolor = named(new TQWNDCombo, "lccolor");
    lcarea = named(new QSlider(Qt::Horizontal), "lcarea");
    lcarea->setRange(MinComposerArea, MaxComposerArea);
    lcarea->setTickInterval(5);
    lcarea->setTickPosition(QSlider::TicksBelow);
    // Set before the valueChanged connection below, so this first value never reaches
    // lcareaChange.
    lcarea->setValue(AreaStart);
    grid->addWidget(new QLabel(tr("Font:")), 0, 0);
    grid->addWidget(lcfontname, 0, 1);
    grid->addWidget(new QLabel(tr("Font Size: ")), 1, 0);
    grid->addWidget(lcfontsize, 1, 1);
    grid->addWidget(new QLabel(tr("Text color: ")), 2, 0);
    grid->addWidget(lccolortext, 2, 1);
    grid->addWidget(new QLabel(tr("Back color: ")), 3, 0);
    grid->addWidget(lccolor, 3, 1);
    grid->addWidget(new QLabel(tr("Area:")), 4, 0);
    grid->addWidget(lcarea, 4, 1);
    col->addLayout(grid);
    lcresetbtn = button("lcresetbtn", tr("Reset"), tr("Reset Settings\nReset Settings to Default"));
    col->addWidget(lcresetbtn, 0, Qt::AlignLeft);
    col->addStretch(1);

    connect(lclanguagelist, &QListWidget::itemClicked, this, &Tqwcomtool_language::lclanguagelistClick);
    connect(lckeylayoutlist, &QListWidget::itemClicked, this, &Tqwcomtool_language::lckeylayoutlistClick);
    connect(sSpeedButton1, &QPushButton::clicked, this, &Tqwcomtool_language::sSpeedButton1Click);
    connect(sSpeedButton2, &QPushButton::clicked, this, &Tqwcomtool_language::sSpeedButton2Click);
    connect(lcresetbtn, &QPushButton::clicked, this, &Tqwcomtool_language::lcresetbtnClick);
    // Connected after every control exists. FillLanguagePane's writes still fire these signals,
    // and the Loading guard is what makes the handlers skip them.
    connect(lcfontname, &QComboBox::currentIndexChanged, this, &Tqwcomtool_language::lcfontnameChange);
    connect(lcfontsize, &TQWSpinEdit::OnChange, this, &Tqwcomtool_language::lcfontsizeChange);
    connect(lcarea, &QSlider::valueChanged, this, &Tqwcomtool_language::lcareaChange);
    connect(lccolor, &TQWNDCombo::OnChange, this, &Tqwcomtool_language::lccolorChange);
    connect(lccolortext, &TQWNDCombo::OnChange, this, &Tqwcomtool_language::lccolortextChange);
    // Both colour combos share one drop-down handler; the lambda tells it which combo asked.
    for (TQWNDCombo *combo : {lccolor, lccolortext})
        connect(combo, &TQWNDCombo::OnDropDown, this, [this, combo] { lccolorDropDown(combo); });
}

QString Tqwcomtool_language::KeyboardLayoutDisplayName(const QString &id) const
{
    return m_tools.Keyboards().displayName(id);
}

QString Tqwcomtool_language::ColorToHex(const QColor &colour)
{
    // Each channel becomes two zero-padded hex digits. For example, QColor(255, 8, 0) gives
    // "FF0800". Alpha is not written.
    return QStringLiteral("%1%2%3")
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor Tqwcomtool_language::HexToColor(const QString &text)
{
    // Reads the pairs at positions 0, 2 and 4, so "FF0800" gives (255, 8, 0). A pair that does not
    // parse, or lies past the end of a short string, becomes 0 for that channel.
    auto part = [&](int at) { return text.mid(at, 2).toInt(nullptr, 16); };
    return QColor(part(0), part(2), part(4));
}

QString Tqwcomtool_language::readRule(short code) const
{
    // Returns empty without a ComposeEditor part, and the loaders then fall back: no font
    // selected, and the default size and width.
    ComposeEditor *ed = DocFrame ? DocFrame->Part<ComposeEditor>() : nullptr;
    return ed ? ed->GetComposerSheetRule(code) : QString();
}

void Tqwcomtool_language::writeRule(short code, const QString &value)
{
    // Without a ComposeEditor part the value is dropped.
    if (ComposeEditor *ed = DocFrame ? DocFrame->Part<ComposeEditor>() : nullptr)
        ed->SetComposerSheetRule(code, value);
}

void Tqwcomtool_language::FillLanguagePane()
{
    KeyboardLayouts &keyboards = m_tools.Keyboards();
    // The table and list are rebuilt from scratch, so record indices stored in the keyboard list
    // stay valid only until the next fill.
    m_table.clear();
    lclanguagelist->clear();
    for (const KeyboardLayout &k : keyboards.layouts()) {
        // Layouts of one language share one line. An exact match reuses that line; otherwise the
        // language is appended and the new last line is used.
        QList<QListWidgetItem *> same = lclanguagelist->findItems(k.language, Qt::MatchExactly);
        if (same.isEmpty()) {
            lclanguagelist->addItem(k.language);
            same << lclanguagelist->item(lclanguagelist->count() - 1);
        }
        // Each record keeps its language line, which lclanguagelistClick filters on.
        m_table << tkeylayout{lclanguagelist->row(same.first()), k.name, k.id, k};
    }
    const KeyboardLayout active = keyboards.active();
    // setCurrentRow emits no itemClicked, so the keyboard list is filled by the explicit call
    // below.
    for (const tkeylayout &rec : std::as_const(m_table))
        if (rec.layout == active)
            lclanguagelist->setCurrentRow(rec.languageLine);
    // Fills the keyboard list for the selected language and selects the active layout in it.
    lclanguagelistClick();

    lccolor->setCurrentIndex(0);
    lccolortext->setCurrentIndex(0);

    const bool rtl = DocFrame && DocFrame->File().IsRtl();
    const TOndrelSettings &s = HostSettings();
    {
        Loading loading(lcfontname);
        // findText returns -1 for an empty rule or a font not installed. The combo is then left
        // with nothing selected, and lcfontnameChange ignores index -1.
        lcfontname->setCurrentIndex(lcfontname->findText(readRule(ComposerSheet::FontName), Qt::MatchExactly));
    }
    {
        Loading loading(lcfontsize);
        bool ok = false;
        // Trimmed so that, for example, " 12 " still parses; an empty or non-numeric rule leaves
        // ok false.
        const int size = readRule(ComposerSheet::FontSize).trimmed().toInt(&ok);
        // No size in the sheet: the settings' size for the direction.
        lcfontsize->setValue(ok ? size : (rtl ? s.RtlFontSize : s.LtrFontSize));
    }
    // Only the exact string "transparent" sets the no-colour state; any other value is read as
    // RRGGBB.
    auto loadColour = [this](TQWNDCombo *combo, short code) {
        Loading loading(combo);
        const QString value = readRule(code);
        if (value == QLatin1String("transparent")) {
            combo->setNoCol(true);
        } else {
            combo->setNoCol(false);
            combo->SetSelcolor(HexToColor(value));
        }
    };
    loadColour(lccolor, ComposerSheet::BackColor);
    loadColour(lccolortext, ComposerSheet::TextColor);
    {
        Loading loading(lcarea);
        bool ok = false;
        const int area = readRule(ComposerSheet::AreaWidth).trimmed().toInt(&ok);
        // A missing or non-numeric width puts the slider back at AreaStart.
        lcarea->setValue(ok ? area : AreaStart);
    }
}

void Tqwcomtool_language::lclanguagelistClick()
{
    // Rebuilds the keyboard list for the selected language line. With no line selected, currentRow
    // is -1, no record matches and the list stays empty.
    const KeyboardLayout active = m_tools.Keyboards().active();
    lckeylayoutlist->clear();
    const int line = lclanguagelist->currentRow();
    int select = -1;
    for (int i = 0; i < m_table.size(); ++i) {
        const tkeylayout &rec = m_table.at(i);
        if (rec.languageLine != line)
            continue;
        auto *item = new QListWidgetItem(rec.name, lckeylayoutlist);
        // The line keeps its own record: names may repeat or be empty.
        item->setData(Qt::UserRole, i);
        if (rec.layout == active)
            select = lckeylayoutlist->count() - 1;
    }
    // select stays -1 when the active layout is not under this language, leaving no line selected.
    lckeylayoutlist->setCurrentRow(select);
}

void Tqwcomtool_language::lckeylayoutlistClick()
{
    const QListWidgetItem *item = lckeylayoutlist->currentItem();
    // The record index comes from UserRole, never from the item text. With no current item, record
    // is -1 and no switch is tried.
    const int record = item ? item->data(Qt::UserRole).toInt() : -1;
    // A failed activation is reported on the document frame, but only when there is one.
    if (record >= 0 && record < m_table.size() && !m_tools.Keyboards().activate(m_table.at(record).layout) && DocFrame)
        DocFrame->ShowDocMessage(tr("The keyboard layout %1 could not be switched on").arg(m_table.at(record).name));
    // Runs whether or not a switch happened or succeeded.
    m_tools.ReportLanguageCapabilities(true);
}

QPoint Tqwcomtool_language::ColorDropDownPosition(TQWNDCombo *combo, int dropDownWidth) const
{
    // Opens below the combo's bottom-left corner, in screen coordinates.
    QPoint at = combo->mapToGlobal(QPoint(0, combo->height()));
    if (DocFrame) {
        const int frameRight = DocFrame->mapToGlobal(QPoint(DocFrame->width(), 0)).x();
        // If the drop-down would pass the frame's right edge, it is moved left to end 10 pixels
        // inside it. For example: frame right 800, combo x 700, width 200 gives 900 > 800, so x
        // becomes 590.
        if (frameRight < at.x() + dropDownWidth)
            at.setX(frameRight - dropDownWidth - 10);
    }
    return at;
}

void Tqwcomtool_language::lccolorDropDown(TQWNDCombo *combo)
{
    // CreatePickers runs before colordropdown is used or its width is read.
    CreatePickers();
    colordropdown->openFor(combo, ColorDropDownPosition(combo, colordropdown->width()));
}

void Tqwcomtool_language::lccolorChange()
{
    // With no colour chosen, the background rule is written empty.
    if (userChange(lccolor))
        writeRule(ComposerSheet::BackColor, lccolor->NoCol() ? QString() : ColorToHex(lccolor->Selcolor()));
}

void Tqwcomtool_language::lccolortextChange()
{
    // With no colour chosen, the text rule is written as "000000".
    if (userChange(lccolortext))
        writeRule(ComposerSheet::TextColor,
                  lccolortext->NoCol() ? QStringLiteral("000000") : ColorToHex(lccolortext->Selcolor()));
}

void Tqwcomtool_language::lcfontnameChange()
{
    // Index -1 (no font matched) writes nothing.
    if (userChange(lcfontname) && lcfontname->currentIndex() >= 0)
        writeRule(ComposerSheet::FontName, lcfontname->currentText());
}

void Tqwcomtool_language::lcfontsizeChange()
{
    if (userChange(lcfontsize))
        writeRule(ComposerSheet::FontSize, QString::number(lcfontsize->value()));
}

void Tqwcomtool_language::lcareaChange()
{
    if (userChange(lcarea))
        writeRule(ComposerSheet::AreaWidth, QString::number(lcarea->value()));
}

void Tqwcomtool_language::lcresetbtnClick()
{
    // Writes the settings' defaults for the document's direction into the sheet and clears
    // KeptText. It then refills the whole pane; the fill's own writes are guarded, so the defaults
    // are not written a second time.
    const TOndrelSettings &s = HostSettings();
    const bool rtl = DocFrame && DocFrame->File().IsRtl();
    writeRule(ComposerSheet::KeptText, QString());
    writeRule(ComposerSheet::FontName, rtl ? s.RtlFontName : s.LtrFontName);
    writeRule(ComposerSheet::FontSize, QString::number(rtl ? s.RtlFontSize : s.LtrFontSize));
    writeRule(ComposerSheet::TextColor, s.ComposerTextColor);
    writeRule(ComposerSheet::BackColor, s.ComposerBackColor);
    writeRule(ComposerSheet::AreaWidth, QString::number(s.ComposerArea));
    FillLanguagePane();
}

void Tqwcomtool_language::showError(const QString &text)
{
    // At most one error box at a time; the one before it goes first.
    delete m_lastMessage;
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Tarvol Mirevo"), text, QMessageBox::Ok, this);
    // open() is window-modal and returns at once. The box deletes itself on close, and
    // m_lastMessage then reads null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_lastMessage = box;
    box->open();
}

void Tqwcomtool_language::sSpeedButton1Click()
{
    if (!StartDesktopKeyboardSettings())
        showError(tr("Error showing the keyboard settings. Please add new languages and keyboard layouts "
                     "using your desktop's keyboard settings."));
}

void Tqwcomtool_language::sSpeedButton2Click()
{
    // An empty path means the program was not found; a non-zero result from RunHidden counts as a
    // failed start.
    const QString onboard = FindOutsideProgram(QStringLiteral("onboard"));
    if (onboard.isEmpty())
        showError(tr("The on-screen keyboard is not installed (package onboard)."));
    else if (RunHidden(onboard, {}) != 0)
        showError(tr("The on-screen keyboard could not be started: %1").arg(onboard));
}

ComposePane *MakeLanguagePane(TQWDocFrm &frame, QWidget *parent)
{
    // Without the frame's LanguageTools part there is no pane, and the caller gets null.
    LanguageTools *tools = frame.Part<LanguageTools>();
    if (!tools)
        return nullptr;
    auto *pane = new Tqwcomtool_language(&frame, parent, *tools);
    pane->FillLanguagePane();
    return pane;
}

} // namespace mirevo
