#pragma once
#include "docframe/ComposePane.h"
#include "services/keyboard/KeyboardLayouts.h"

#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QPointer>

class QFontComboBox;
class QListWidget;
class QPushButton;
class QSlider;

namespace mirevo {

class LanguageTools;
class TQWNDCombo;
class TQWSpinEdit;

// The compose pane "Language and Settings": the input languages and
// keyboard layouts (switching one reports what its language supports), the
// desktop's tools for adding layouts and for an on-screen keyboard, and the
// composer defaults of the document (font, size, colours, width).
class Tqwcomtool_language : public ComposePane {
    Q_OBJECT
public:
    Tqwcomtool_language(TQWDocFrm *docFrame, QWidget *parent, LanguageTools &tools);
    ~Tqwcomtool_language() override;

    // One line of the layout table: a layout and the line of its language.
    struct tkeylayout {
        int languageLine = -1;
        QString name;
        QString id;
        KeyboardLayout layout;
    };

    void FillLanguagePane();
    QString KeyboardLayoutDisplayName(const QString &id) const;
    // Six upper-case hexadecimal digits RRGGBB, and back.
    static QString ColorToHex(const QColor &colour);
    static QColor HexToColor(const QString &text);

    void lclanguagelistClick();
    void lckeylayoutlistClick();
    void lccolorDropDown(TQWNDCombo *combo);
    // Where the colour drop-down of width dropDownWidth opens for combo.
    QPoint ColorDropDownPosition(TQWNDCombo *combo, int dropDownWidth) const;
    void lccolorChange();
    void lccolortextChange();
    void lcfontnameChange();
    void lcfontsizeChange();
    void lcareaChange();
    void lcresetbtnClick();
    void sSpeedButton1Click();
    void sSpeedButton2Click();

    const QList<tkeylayout> &LayoutTable() const { return m_table; }
    // The message box the last failed start showed (tests).
    QMessageBox *LastMessage() const { return m_lastMessage; }

    QListWidget *lclanguagelist = nullptr, *lckeylayoutlist = nullptr;
    QPushButton *sSpeedButton1 = nullptr, *sSpeedButton2 = nullptr, *lcresetbtn = nullptr;
    QFontComboBox *lcfontname = nullptr;
    TQWSpinEdit *lcfontsize = nullptr;
    TQWNDCombo *lccolortext = nullptr, *lccolor = nullptr;
    QSlider *lcarea = nullptr;

private:
    void build();
    void writeRule(short code, const QString &value);
    QString readRule(short code) const;
    void showError(const QString &text);

    LanguageTools &m_tools;
    QList<tkeylayout> m_table;
    QPointer<QMessageBox> m_lastMessage;
};

// The pane factory of ComposePaneBar::LanguageSettings (needs the frame's
// LanguageTools part).
ComposePane *MakeLanguagePane(TQWDocFrm &frame, QWidget *parent);

} // namespace mirevo
