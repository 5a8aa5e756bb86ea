#pragma once
#include "shell/SettingsPageBackends.h"
#include "shell/creditsfrm.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace mirevo {

struct TOndrelSettings;
class TQWEdit;
class TQWNDCombo;
class TQWSpinEdit;


// The Application Settings page of the start page. Showing it reads the
// settings database into the record and the controls; every change the user
// makes is written at once, both to its row and to the record field.
class Tqwhost_settings : public QFrame {
    Q_OBJECT
public:
    Tqwhost_settings(const QString &settingsFile, TOndrelSettings &record, QWidget *parent = nullptr);
    ~Tqwhost_settings() override;

    // Stores one row; on success the record field follows. A refused value
    // or a database error is reported and changes nothing.
    bool WriteSetting(int id, const QString &text);

    // Keyboard layouts, then the record from the database, then the controls.
    void refresh();
    void ShowSettings();
    void ListKeyboardLayouts();

    // Closes the credits view (its timer's action).
    void Timer2Timer();
    Tcreditsfrm *creditsView() const { return m_credits; }
    QTimer *creditsTimer() const { return m_timer2; }

    // The page's colour combos open the shared colour drop-down here.
    QPoint colourDropDownPosition(TQWNDCombo *combo, int dropDownWidth) const;

signals:
    // A line for the host's message list.
    void hostMessage(const QString &text);
    // The recent-documents list was cleared.
    void recentFilesCleared();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void commitSaveFolder();
    void openColourDropDown(TQWNDCombo *combo);
    void colourChosen(TQWNDCombo *combo, int id, const char *emptyText);
    void crbtnClick();
    void updbtnClick();
    void addLanguagesClick();
    void addKeyboardsClick();
    void clearRecentClick();

    QString m_settingsFile;
    TOndrelSettings &m_record;
    bool m_filling = false;
    bool m_writeRefusedTold = false;
    QList<tkeylayout> m_layouts;
    QList<AvailableDictionary> m_dictionaries;

    QCheckBox *m_rtlautocorrectchk = nullptr, *m_ltrautocorrectchk = nullptr, *m_autocorrectaddchk = nullptr;
    TQWEdit *m_defsaveloctxt = nullptr;
    QComboBox *m_rtlkeycmb = nullptr, *m_ltrkeycmb = nullptr, *m_ltrdictcmb = nullptr, *m_rtldictcmb = nullptr;
    QWidget *m_keyboardRows = nullptr, *m_dictionaryRows = nullptr;
    QPushButton *m_addKeyboards = nullptr, *m_addLanguages = nullptr;
    QSlider *m_com_area = nullptr;
    TQWNDCombo *m_com_bgcolorcmb = nullptr, *m_com_fgcolorcmb = nullptr;
    QFontComboBox *m_com_ltrfontcmb = nullptr, *m_com_rtlfontcmb = nullptr;
    TQWSpinEdit *m_com_ltrfontsizespin = nullptr, *m_com_rtlfontsizespin = nullptr;
    QComboBox *m_themecmb = nullptr;
    TQWSpinEdit *m_huebar = nullptr, *m_saturationbar = nullptr;
    QLineEdit *m_vertext = nullptr;
    QLineEdit *m_setmyname = nullptr, *m_setmycompany = nullptr;
    QPlainTextEdit *m_setmyaddress = nullptr;

    QPointer<Tcreditsfrm> m_credits;
    QTimer *m_timer2 = nullptr;
};

// Where the maker's language packs can be downloaded.
inline constexpr const char *LanguagePackPage = "https://www.tarvol.com/mirevo/downloads/languages";

} // namespace mirevo
