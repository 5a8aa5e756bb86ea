/*
 * Builds a scrolling settings page of grouped controls and keeps each control in step with a
 * settings database file and an in-memory record held by reference. When the application itself
 * shows the page, refresh lists keyboard layouts, reloads the record from the file, and lets
 * ShowSettings copy record fields into the controls. During that copy m_filling is set, so the
 * change signals the copy raises write nothing back. After that, each user change goes through
 * WriteSetting, which stores one row and updates the record field only when the store succeeds.
 * Optional features come from the shared settingsPageBackends table, and an empty entry there
 * hides or disables its controls.
 */
#include "shell/qwhost_settings.h"

#include "panels/controls/FontFamilyList.h"

#include "panels/controls/QWEdit.h"
#include "panels/controls/QWNDCombo.h"
#include "panels/controls/QWSpinEdit.h"
#include "panels/pickers/Pickers.h"
#include "panels/pickers/colordropdown.h"
#include "services/AppFolders.h"
#include "services/Launchers.h"
#include "services/SqliteDb.h"
#include "services/TrimWorkingSet.h"
#include "services/WebBrowser.h"
#include "services/recent/RecentFiles.h"
#include "services/settings/OndrelSettings.h"
#include "shell/SkinManager.h"
#include "shell/creditsfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHash>
#include <QPainter>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace mirevo {

// Text stored for a back colour set to no colour, and shown when the stored back colour is empty;
// it is six hex digits without a leading hash, which showColour adds before building the QColor.
static const char *const AutoBackColour = "97BEF4";
// Same role as AutoBackColour, but for the composer text colour.
static const char *const AutoTextColour = "000000";
// Title used by every message box this page opens.
static const QString Caption = QStringLiteral("Tarvol Mirevo");

// A function-local static gives one shared table, built on first call. Callers fill its function
// members before the page is shown. Each member left empty turns its feature off here: its rows
// are hidden, or its button does nothing.
SettingsPageBackends &settingsPageBackends()
{
    static SettingsPageBackends backends;
    return backends;
}

// The record is held by reference and written by WriteSetting and LoadSettings, so the caller's
// record must outlive the page.
Tqwhost_settings::Tqwhost_settings(const QString &settingsFile, TOndrelSettings &record, QWidget *parent)
    : QFrame(parent), m_settingsFile(settingsFile), m_record(record)
{
    setObjectName(QStringLiteral("qwhost_settings"));
    build();
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    // After the credits open, this 43000 ms timer calls Timer2Timer, which closes them if the user
    // has not already dismissed them.
    m_timer2->setInterval(43000);
    connect(m_timer2, &QTimer::timeout, this, &Tqwhost_settings::Timer2Timer);
}

Tqwhost_settings::~Tqwhost_settings() = default;

// Returns the same pointer it was given, so a widget can be created, named and assigned to its
// member in one expression.
template <class W>
static W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

void Tqwhost_settings::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // widgetResizable lets the content widget take the viewport's width, so the grid lays out
    // across the page and scrolls only vertically.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *grid = new QGridLayout(content);

    // Auto correct
    auto *autoBox = new QGroupBox(QStringLiteral("Auto correct"));
    auto *autoLay = new QVBoxLayout(autoBox);
    m_rtlautocorrectchk = named(new QCheckBox(QStringLiteral("Enable for right to left documents")), "rtlautocorrectchk");
    m_ltrautocorrectchk = named(new QCheckBox(QStringLiteral("Enable for left to right documents")), "ltrautocorrectchk");
    m_autocorrectaddchk =
        named(new QCheckBox(QStringLiteral("Always add spelling changes for autocorrecting")), "autocorrectaddchk");
    for (QCheckBox *c : {m_rtlautocorrectchk, m_ltrautocorrectchk, m_autocorrectaddchk})
        autoLay->addWidget(c);
    // Each checkbox stores "1" or "0". The m_filling guard is needed because setChecked in
    // ShowSettings also emits toggled, and without the guard every refresh would write each value
    // straight back.
    auto flag = [this](QCheckBox *box, int id) {
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (!m_filling)
                WriteSetting(id, on ? QStringLiteral("1") : QStringLiteral("0"));
        });
    };
    flag(m_rtlautocorrectchk, SetRtlAutoCorrect);
    flag(m_ltrautocorrectchk, SetLtrAutoCorrect);
    flag(m_autocorrectaddchk, SetAddSpellingChangesToAutoCorrect);

    // Default Save Location
    auto *saveBox = new QGroupBox(QStringLiteral("Default Save Location"));
    auto *saveLay = new QHBoxLayout(saveBox);
    saveLay->addWidget(new QLabel(QStringLiteral("Save To:")));
    m_defsaveloctxt = named(new TQWEdit, "defsaveloctxt");
    // Typed paths are capped at 255 characters; a folder picked with the browse button is not held
    // to this cap.
    m_defsaveloctxt->setMaxLength(255);
    saveLay->addWidget(m_defsaveloctxt, 1);
    auto *browse = named(new QToolButton, "defsavelocbrowse");
    browse->setText(QStringLiteral("..."));
    saveLay->addWidget(browse);
    // Each change goes through commitSaveFolder, which only stores a folder that exists.
    connect(m_defsaveloctxt, &TQWEdit::OnChange, this, &Tqwhost_settings::commitSaveFolder);
    // A cancelled dialog returns an empty string, so nothing changes. A chosen folder is put into
    // the box and then committed directly, so it does not wait for an edit signal.
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Default Save Location"),
                                                                 m_defsaveloctxt->text());
        if (!folder.isEmpty()) {
            m_defsaveloctxt->setText(folder);
            commitSaveFolder();
        }
    });

    // Keyboard Layouts and Languages
    auto *keyBox = new QGroupBox(QStringLiteral("Keyboard Layouts and Languages"));
    auto *keyLay = new QVBoxLayout(keyBox);
    // The keyboard and dictionary combos sit in their own container widgets so ShowSettings can
    // hide each pair with its labels in one call.
    m_keyboardRows = new QWidget;
    auto *keyForm = new QFormLayout(m_keyboardRows);
    keyForm->setContentsMargins(0, 0, 0, 0);
    m_rtlkeycmb = named(new QComboBox, "rtlkeycmb");
    m_ltrkeycmb = named(new QComboBox, "ltrkeycmb");
    keyForm->addRow(QStringLiteral("Right to left keyboard:"), m_rtlkeycmb);
    keyForm->addRow(QStringLiteral("Left  to right keyboard:"), m_ltrkeycmb);
    keyLay->addWidget(m_keyboardRows);
    m_dictionaryRows = new QWidget;
    auto *dictForm = new QFormLayout(m_dictionaryRows);
    dictForm->setContentsMargins(0, 0, 0, 0);
    m_ltrdictcmb = named(new QComboBox, "ltrdictcmb");
    m_rtldictcmb = named(new QComboBox, "rtldictcmb");
    dictForm->addRow(QStringLiteral("Left to right dictionary:"), m_ltrdictcmb);
    dictForm->addRow(QStringLiteral("Right to left Dictionary:"), m_rtldictcmb);
    keyLay->addWidget(m_dictionaryRows);
    auto *keyButtons = new QHBoxLayout;
    m_addKeyboards = named(new QPushButton(QStringLiteral("Add new Keyboards")), "sSpeedButton1");
    m_addLanguages = named(new QPushButton(QStringLiteral("Add New Languages")), "sSpeedButton2");
    keyButtons->addWidget(m_addKeyboards);
    keyButtons->addWidget(m_addLanguages);
    keyLay->addLayout(keyButtons);
    // activated is emitted only for a user's choice, not for setCurrentIndex. The combo items are
    // added in m_layouts order, so the index picks the layout whose id is stored. The bounds check
    // drops index -1 and any index past a list that has since changed.
    auto layoutChoice = [this](QComboBox *combo, int id) {
        connect(combo, &QComboBox::activated, this, [this, id](int index) {
            if (!m_filling && index >= 0 && index < m_layouts.size())
                WriteSetting(id, m_layouts[index].id);
        });
    };
    layoutChoice(m_ltrkeycmb, SetLtrKeyboardLayout);
    layoutChoice(m_rtlkeycmb, SetRtlKeyboardLayout);
    // Works like layoutChoice, but stores the dictionary's file, not the language name the combo
    // shows.
    auto dictChoice = [this](QComboBox *combo, int id) {
        connect(combo, &QComboBox::activated, this, [this, id](int index) {
            if (!m_filling && index >= 0 && index < m_dictionaries.size())
                WriteSetting(id, m_dictionaries[index].file);
        });
    };
    dictChoice(m_ltrdictcmb, SetLtrDictionary);
    dictChoice(m_rtldictcmb, SetRtlDictionary);
    connect(m_addKeyboards, &QPushButton::clicked, this, &Tqwhost_settings::addKeyboardsClick);
    connect(m_addLanguages, &QPushButton::clicked, this, &Tqwhost_settings::addLanguagesClick);

    // Composer Appearance
    auto *comBox = new QGroupBox(QStringLiteral("Composer Appearance"));
    auto *comForm = new QFormLayout(comBox);
    m_com_area = named(new QSlider(Qt::Horizontal), "com_area");
    // The slider's ticks are 5 apart; the stored area is always within
    // MinComposerArea..MaxComposerArea.
    m_com_area->setRange(MinComposerArea, MaxComposerArea);
    m_com_area->setTickPosition(QSlider::TicksBelow);
    m_com_area->setTickInterval(5);
    comForm->addRow(QStringLiteral("Area:"), m_com_area);
    m_com_bgcolorcmb = named(new TQWNDCombo, "com_bgcolorcmb");
    m_com_fgcolorcmb = named(new TQWNDCombo, "com_fgcolorcmb");
    comForm->addRow(QStringLiteral("Back color: "), m_com_bgcolorcmb);
    comForm->addRow(QStringLiteral("Text color: "), m_com_fgcolorcmb);
    m_com_ltrfontcmb = named(new QFontComboBox, "com_ltrfontcmb");
    m_com_ltrfontsizespin = named(new TQWSpinEdit, "com_ltrfontsizespin");
    m_com_rtlfontcmb = named(new QFontComboBox, "com_rtlfontcmb");
    m_com_rtlfontsizespin = named(new TQWSpinEdit, "com_rtlfontsizespin");
    for (TQWSpinEdit *spin : {m_com_ltrfontsizespin, m_com_rtlfontsizespin})
        spin->setRange(MinFontSize, MaxFontSize);
    // Only installed families can be chosen, never a typed name.
    for (QFontComboBox *combo : {m_com_ltrfontcmb, m_com_rtlfontcmb})
        combo->setEditable(false);
    // Only the right-to-left font list gets this delegate, which draws its items through
    // ThaanaSampleDelegate.
    m_com_rtlfontcmb->setItemDelegate(new ThaanaSampleDelegate(m_com_rtlfontcmb));
    comForm->addRow(QStringLiteral("Left to Right Font:"), m_com_ltrfontcmb);
    comForm->addRow(QStringLiteral("Size: "), m_com_ltrfontsizespin);
    comForm->addRow(QStringLiteral("Right to Left Font:"), m_com_rtlfontcmb);
    comForm->addRow(QStringLiteral("Size: "), m_com_rtlfontsizespin);
    // A drag writes once, when the handle is let go.
    connect(m_com_area, &QSlider::valueChanged, this, [this](int v) {
        if (!m_filling && !m_com_area->isSliderDown())
            WriteSetting(SetComposerArea, QString::number(v));
    });
    connect(m_com_area, &QSlider::sliderReleased, this, [this] {
        if (!m_filling)
            WriteSetting(SetComposerArea, QString::number(m_com_area->value()));
    });
    // Pairs each colour combo with its setting id and its fallback text, so one loop wires both
    // combos the same way.
    for (auto [combo, id, empty] : {std::tuple{m_com_bgcolorcmb, int(SetComposerBackColor), AutoBackColour},
                                    std::tuple{m_com_fgcolorcmb, int(SetComposerTextColor), AutoTextColour}}) {
        // The combo's drop-down request opens the shared colour picker placed under that combo.
        connect(combo, &TQWNDCombo::OnDropDown, this, [this, c = combo] { openColourDropDown(c); });
        connect(combo, &TQWNDCombo::OnChange, this, [this, c = combo, id, empty] { colourChosen(c, id, empty); });
    }
    // A font is stored by family name only; its size is stored separately by the spin boxes.
    auto fontChoice = [this](QFontComboBox *combo, int id) {
        connect(combo, &QComboBox::activated, this, [this, combo, id] {
            if (!m_filling)
                WriteSetting(id, combo->currentFont().family());
        });
    };
    fontChoice(m_com_ltrfontcmb, SetLtrFontName);
    fontChoice(m_com_rtlfontcmb, SetRtlFontName);
    // Sizes are stored as decimal text, for example 12 as "12".
    auto spinChoice = [this](TQWSpinEdit *spin, int id) {
        connect(spin, &TQWSpinEdit::OnChange, this, [this, spin, id] {
            if (!m_filling)
                WriteSetting(id, QString::number(spin->value()));
        });
    };
    spinChoice(m_com_ltrfontsizespin, SetLtrFontSize);
    spinChoice(m_com_rtlfontsizespin, SetRtlFontSize);

    // Application Appearance
    auto *appBox = new QGroupBox(QStringLiteral("Application Appearance"));
    auto *appForm = new QFormLayout(appBox);
    m_themecmb = named(new QComboBox, "themecmb");
    m_huebar = named(new TQWSpinEdit, "huebar");
    m_saturationbar = named(new TQWSpinEdit, "saturationbar");
    for (TQWSpinEdit *spin : {m_huebar, m_saturationbar})
        spin->setRange(MinSkinOffset, MaxSkinOffset);
    appForm->addRow(QStringLiteral("Theme: "), m_themecmb);
    appForm->addRow(QStringLiteral("Hue:"), m_huebar);
    appForm->addRow(QStringLiteral("Saturation"), m_saturationbar);
    // The skin manager is changed only after the row is stored, so the live look never shows a
    // theme that the file does not hold.
    connect(m_themecmb, &QComboBox::activated, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        const QString name = m_themecmb->itemText(index);
        if (WriteSetting(SetSkinName, name))
            skinManager().setSkinName(name);
    });
    // Hue and saturation follow the same rule: apply only after a successful write.
    connect(m_huebar, &TQWSpinEdit::OnChange, this, [this] {
        if (!m_filling && WriteSetting(SetSkinHue, QString::number(m_huebar->value())))
            skinManager().setHueOffset(m_huebar->value());
    });
    connect(m_saturationbar, &TQWSpinEdit::OnChange, this, [this] {
        if (!m_filling && WriteSetting(SetSkinSaturation, QString::number(m_saturationbar->value())))
            skinManager().setSaturation(m_saturationbar->value());
    });

    // Version and Updates
    auto *verBox = new QGroupBox(QStringLiteral("Version and Updates"));
    auto *verLay = new QFormLayout(verBox);
    m_vertext = named(new QLineEdit, "vertext");
    // Read-only because ShowSettings fills it with the program's version digits.
    m_vertext->setReadOnly(true);
    verLay->addRow(QStringLiteral("Version: "), m_vertext);
    auto *verButtons = new QHBoxLayout;
    auto *updbtn = named(new QPushButton(QStringLiteral("Check for Updates")), "updbtn");
    auto *crbtn = named(new QPushButton(QStringLiteral("Credits")), "crbtn");
    verButtons->addWidget(updbtn);
    verButtons->addWidget(crbtn);
    verLay->addRow(verButtons);
    connect(updbtn, &QPushButton::clicked, this, &Tqwhost_settings::updbtnClick);
    connect(crbtn, &QPushButton::clicked, this, &Tqwhost_settings::crbtnClick);

    // Personal Details
    auto *meBox = new QGroupBox(QStringLiteral("Personal Details"));
    auto *meForm = new QFormLayout(meBox);
    m_setmyname = named(new QLineEdit, "setmyname");
    m_setmycompany = named(new QLineEdit, "setmycompany");
    m_setmyaddress = named(new QPlainTextEdit, "setmyaddress");
    // With this set, Tab moves focus on instead of putting a tab character into the address.
    m_setmyaddress->setTabChangesFocus(true);
    m_setmyaddress->setMaximumHeight(80);
    meForm->addRow(QStringLiteral("My Name:"), m_setmyname);
    meForm->addRow(QStringLiteral("My Company:"), m_setmycompany);
    meForm->addRow(QStringLiteral("My Address:"), m_setmyaddress);
    auto *clearmrubtn = named(new QPushButton(QStringLiteral("Clear Recent Files List")), "clearmrubtn");
    meForm->addRow(clearmrubtn);
    // textEdited is not emitted by setText, so these two handlers need no m_filling guard.
    // textChanged below is emitted by setPlainText, so it is guarded.
    connect(m_setmyname, &QLineEdit::textEdited, this, [this](const QString &t) { WriteSetting(SetMyName, t); });
    connect(m_setmycompany, &QLineEdit::textEdited, this,
            [this](const QString &t) { WriteSetting(SetMyCompany, t); });
    connect(m_setmyaddress, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            WriteSetting(SetMyAddress, m_setmyaddress->toPlainText());
    });
    connect(clearmrubtn, &QPushButton::clicked, this, &Tqwhost_settings::clearRecentClick);

    // System
    auto *sysBox = new QGroupBox(QStringLiteral("System"));
    auto *sysLay = new QVBoxLayout(sysBox);
    auto *trim = named(new QPushButton(QStringLiteral("Trim Mirevo Memory Usage")), "sButton1");
    trim->setToolTip(QStringLiteral("Trims the memory used to minimal amount. Memory would be reallocated again as needed"));
    sysLay->addWidget(trim);
    // The button calls TrimWorkingSet directly; nothing on the page changes and nothing is stored.
    connect(trim, &QPushButton::clicked, this, [] { TrimWorkingSet(); });

    // The left column stacks the groups in rows 0 to 4. Composer Appearance spans rows 0 to 2 of
    // the right column. The stretch on the empty row 5 keeps all groups at the top of the scroll
    // area.
    grid->addWidget(autoBox, 0, 0);
    grid->addWidget(saveBox, 1, 0);
    grid->addWidget(keyBox, 2, 0);
    grid->addWidget(appBox, 3, 0);
    grid->addWidget(comBox, 0, 1, 3, 1);
    grid->addWidget(verBox, 3, 1);
    grid->addWidget(meBox, 4, 0);
    grid->addWidget(sysBox, 4, 1);
    grid->setRowStretch(5, 1);
}

// There are three outcomes. A false return from the store is reported as a refused value. A SQLite
// error meaning no write access is reported only once, until some later write succeeds. Any other
// SQLite error is reported every time. In every failing case the record is left unchanged and
// false is returned.
bool Tqwhost_settings::WriteSetting(int id, const QString &text)
{
    try {
        if (!mirevo::WriteSetting(m_settingsFile, id, text)) {
            emit hostMessage(QStringLiteral("The value \"%1\" can't be used for this setting.").arg(text));
            return false;
        }
    } catch (const SqliteError &e) {
        // A settings file that can't be written is told once, not at every key.
        if (e.code() == SQLITE_READONLY || e.code() == SQLITE_CANTOPEN || e.code() == SQLITE_PERM) {
            if (!m_writeRefusedTold)
                emit hostMessage(QStringLiteral("Mirevo can't write to its settings file %1, so changes made on the "
                                                "settings page are not kept.")
                                     .arg(QDir::toNativeSeparators(m_settingsFile)));
            m_writeRefusedTold = true;
        } else {
            emit hostMessage(QStringLiteral("The setting could not be saved: %1").arg(e.message()));
        }
        return false;
    }
    // Cleared after a success, so if access is lost again later, the next refusal is reported
    // again.
    m_writeRefusedTold = false;
    // Only now does the in-memory record take the new value, so it never holds a value the file
    // refused.
    m_record.setFromStored(id, text);
    return true;
}

// Spontaneous shows come from the window system, for example when a minimised window is restored.
// Skipping them means restoring the window does not reload the page and reset controls the user is
// looking at.
void Tqwhost_settings::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (!event->spontaneous())
        refresh();
}

void Tqwhost_settings::refresh()
{
    // Layouts are listed first because ShowSettings reads m_layouts. A read failure is reported,
    // but the controls are still filled from whatever the record already holds.
    ListKeyboardLayouts();
    try {
        LoadSettings(m_settingsFile, m_record);
    } catch (const SqliteError &e) {
        emit hostMessage(QStringLiteral("The settings could not be read: %1").arg(e.message()));
    }
    ShowSettings();
}

void Tqwhost_settings::ListKeyboardLayouts()
{
    const auto &backends = settingsPageBackends();
    // With no backend, the list is empty and no layout can be chosen.
    m_layouts = backends.listKeyboardLayouts ? backends.listKeyboardLayouts() : QList<tkeylayout>{};
}

// findText returns -1 when there is no exact match, so a stored name not in the list clears the
// selection instead of keeping an old one.
static void selectText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
}

// m_filling is set for the whole body and cleared at its end, with no return in between, so user
// handlers are silent only while the controls are filled.
void Tqwhost_settings::ShowSettings()
{
    const auto &backends = settingsPageBackends();
    m_filling = true;
    const TOndrelSettings &s = m_record;

    m_rtlautocorrectchk->setChecked(s.RtlAutoCorrect);
    m_ltrautocorrectchk->setChecked(s.LtrAutoCorrect);
    m_autocorrectaddchk->setChecked(s.AddSpellingChangesToAutoCorrect);
    m_defsaveloctxt->setText(s.DefaultSaveFolder);

    m_keyboardRows->setVisible(bool(backends.listKeyboardLayouts));
    m_addKeyboards->setVisible(bool(backends.addKeyboards));
    for (QComboBox *combo : {m_ltrkeycmb, m_rtlkeycmb}) {
        combo->clear();
        for (const tkeylayout &k : m_layouts)
            combo->addItem(k.name);
    }
    // Nothing is selected first, so a stored id missing from the list shows an empty combo. If two
    // layouts share an id, the later one ends up selected.
    m_ltrkeycmb->setCurrentIndex(-1);
    m_rtlkeycmb->setCurrentIndex(-1);
    for (int i = 0; i < m_layouts.size(); ++i) {
        if (m_layouts[i].id == s.LtrKeyboardLayout)
            m_ltrkeycmb->setCurrentIndex(i);
        if (m_layouts[i].id == s.RtlKeyboardLayout)
            m_rtlkeycmb->setCurrentIndex(i);
    }

    m_themecmb->clear();
    m_themecmb->addItems(SkinManager::internalSkins());
    selectText(m_themecmb, s.SkinName);

    // An empty stored colour shows the fallback text. The hash is prepended because colours are
    // stored as bare hex digits, for example "FF0000" becomes "#FF0000".
    auto showColour = [](TQWNDCombo *combo, const QString &stored, const char *empty) {
        combo->setCurrentIndex(0);
        const QString text = stored.isEmpty() ? QString::fromLatin1(empty) : stored;
        // Clears any no-colour state left from before, so the colour set just below is what the
        // combo shows.
        combo->setNoCol(false);
        combo->SetSelcolor(QColor(QLatin1Char('#') + text));
    };
    showColour(m_com_bgcolorcmb, s.ComposerBackColor, AutoBackColour);
    showColour(m_com_fgcolorcmb, s.ComposerTextColor, AutoTextColour);

    auto showFont = [](QFontComboBox *combo, const QString &family) {
        // MatchFixedString matches case-insensitively. A family that is not installed gives -1,
        // which leaves the combo with no selection.
        const int i = combo->findText(family, Qt::MatchFixedString);
        combo->setCurrentIndex(i);
    };
    // Reordering changes the item indices, so it must come before showFont looks up the stored
    // right-to-left family.
    PutThaanaFamiliesFirst(m_com_rtlfontcmb);
    showFont(m_com_ltrfontcmb, s.LtrFontName);
    showFont(m_com_rtlfontcmb, s.RtlFontName);
    m_com_ltrfontsizespin->setValue(s.LtrFontSize);
    m_com_rtlfontsizespin->setValue(s.RtlFontSize);
    m_com_area->setValue(s.ComposerArea);
    m_huebar->setValue(s.SkinHue);
    m_saturationbar->setValue(s.SkinSaturation);

    m_setmyname->setText(s.MyName);
    m_setmycompany->setText(s.MyCompany);
    m_setmyaddress->setPlainText(s.MyAddress);
    m_vertext->setText(GetFileVersionDigits());

    // The dictionary list is fetched again on each fill, unlike layouts, which refresh lists
    // before LoadSettings.
    m_dictionaryRows->setVisible(bool(backends.availableDictionaries));
    m_dictionaries = backends.availableDictionaries ? backends.availableDictionaries() : QList<AvailableDictionary>{};
    for (QComboBox *combo : {m_ltrdictcmb, m_rtldictcmb}) {
        combo->clear();
        for (const AvailableDictionary &d : m_dictionaries)
            combo->addItem(d.language);
        combo->setCurrentIndex(-1);
        // The combos are enabled unless a readiness check is set and returns false; with no
        // readiness check they are always enabled.
        combo->setEnabled(!backends.dictionariesReady || backends.dictionariesReady());
    }
    // Matched by file path, as stored by dictChoice; a file that is not in the list leaves the
    // combo empty.
    for (int i = 0; i < m_dictionaries.size(); ++i) {
        if (m_dictionaries[i].file == s.LtrDictionary)
            m_ltrdictcmb->setCurrentIndex(i);
        if (m_dictionaries[i].file == s.RtlDictionary)
            m_rtldictcmb->setCurrentIndex(i);
    }
    m_filling = false;
}

// The trimmed text is compared with the record first, so an unchanged folder writes nothing. An
// empty path, or one that is not an existing directory, is reported, and the box is reset to the
// stored folder. For example, typing " /tmp " stores "/tmp" if that directory exists.
void Tqwhost_settings::commitSaveFolder()
{
    const QString folder = m_defsaveloctxt->text().trimmed();
    if (folder == m_record.DefaultSaveFolder)
        return;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        emit hostMessage(QStringLiteral("The folder \"%1\" does not exist. The save location was not changed.")
                             .arg(folder));
        m_defsaveloctxt->setText(m_record.DefaultSaveFolder);
        return;
    }
    WriteSetting(SetDefaultSaveFolder, folder);
}

// Starts at the combo's bottom-left corner in screen coordinates. If the drop-down would pass the
// page's right edge, it is moved left so it ends 10 px inside. For example, with the page's right
// edge at 800, the combo at x 700 and a width of 200, 900 exceeds 800, so x becomes 590.
QPoint Tqwhost_settings::colourDropDownPosition(TQWNDCombo *combo, int dropDownWidth) const
{
    QPoint at = combo->mapToGlobal(QPoint(0, combo->height()));
    const int pageRight = mapToGlobal(QPoint(width(), 0)).x();
    if (at.x() + dropDownWidth > pageRight)
        at.setX(pageRight - dropDownWidth - 10);
    return at;
}

void Tqwhost_settings::openColourDropDown(TQWNDCombo *combo)
{
    // CreatePickers is called first because colordropdown is used right after it.
    CreatePickers();
    colordropdown->openFor(combo, colourDropDownPosition(combo, colordropdown->width()));
}

// A combo set to no colour stores the fallback text, not an empty string, so reading it back
// always gives a colour.
void Tqwhost_settings::colourChosen(TQWNDCombo *combo, int id, const char *emptyText)
{
    const QString text = combo->NoCol() ? QString::fromLatin1(emptyText) : combo->colourText();
    WriteSetting(id, text);
}

// Any earlier credits view is deleted before a new one is made. The view covers the whole page.
// processEvents lets it paint and start scrolling before the closing timer begins.
void Tqwhost_settings::crbtnClick()
{
    delete m_credits;
    m_credits = new Tcreditsfrm(this);
    m_credits->setGeometry(0, 0, width(), height());
    m_credits->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_credits->show();
    m_credits->raise();
    // Queued: the view is freed after the key or click that asked.
    connect(m_credits, &Tcreditsfrm::dismissRequested, this, &Tqwhost_settings::Timer2Timer, Qt::QueuedConnection);
    m_credits->startScroller();
    QCoreApplication::processEvents();
    m_timer2->start();
}

// m_credits is a QPointer and becomes null once the view is deleted. So when both the timer and a
// dismiss request arrive, the second call does nothing.
void Tqwhost_settings::Timer2Timer()
{
    if (m_credits) {
        delete m_credits;
        m_timer2->stop();
    }
}

void Tqwhost_settings::updbtnClick()
{
    // The updater is looked for as "tmwu" directly after ExeFolder. With no ExeFolder, or no such
    // file, only a host message is sent.
    const QString program = ExeFolder.isEmpty() ? QString() : ExeFolder + QStringLiteral("tmwu");
    if (program.isEmpty() || !QFileInfo(program).isFile()) {
        emit hostMessage(QStringLiteral("Update application not found."));
        return;
    }
    // Any non-zero result from RunHidden is treated as a failure and shown in an error box.
    if (RunHidden(program, {}) != 0)
        QMessageBox::critical(nullptr, Caption, QStringLiteral("Error executing update application. Please reinstall"));
}

void Tqwhost_settings::addKeyboardsClick()
{
    const auto &backends = settingsPageBackends();
    // With no backend the button does nothing. A backend that returns false gets an error box that
    // points to the system's language settings.
    if (backends.addKeyboards && !backends.addKeyboards())
        QMessageBox::critical(nullptr, Caption,
                              QStringLiteral("Error showing the keyboard settings. Please add new languages and "
                                             "keyboard layouts in the system's region and language settings."));
}

void Tqwhost_settings::addLanguagesClick()
{
    const QString page = QString::fromLatin1(LanguagePackPage);
    QString message;
    // OpenInWebBrowser fills message when it fails, and that text starts the error shown.
    if (!OpenInWebBrowser(QUrl(page), &message))
        QMessageBox::critical(nullptr, Caption,
                              QStringLiteral("%1. Please visit it to download language packs.").arg(message));
}

void Tqwhost_settings::clearRecentClick()
{
    try {
        // Clears the recent files kept in the same settings file; the record and the controls are
        // not touched.
        RecentFilesStore(m_settingsFile).ClearRecentFiles();
    } catch (const SqliteError &e) {
        emit hostMessage(QStringLiteral("The recent files list could not be cleared: %1").arg(e.message()));
        return;
    }
    emit hostMessage(QStringLiteral("The recent files list was cleared"));
    // Sent only after a successful clear, so the host can drop its own recent-files display.
    emit recentFilesCleared();
}

} // namespace mirevo
