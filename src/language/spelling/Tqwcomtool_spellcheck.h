#pragma once
#include "docframe/ComposePane.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace mirevo {

class LiveSpelling;

// The compose pane "Spell Check": walks the document's misspellings one at
// a time (change, ignore, add to the dictionary, explain), picks the
// document's dictionary among the installed ones, and decides whether
// changes are also stored as autocorrections. Works only through the
// frame's live spelling part.
class Tqwcomtool_spellcheck : public ComposePane {
    Q_OBJECT
public:
    Tqwcomtool_spellcheck(TQWDocFrm *docFrame, QWidget *parent, LiveSpelling &spelling);
    ~Tqwcomtool_spellcheck() override;

    void FillDictionaryList();
    void ShowNextMisspelling();

    void spchangeClick();
    void spignoreClick();
    void spexplainClick();
    void spaddwordClick();
    void suggestedwrdlstClick(QListWidgetItem *item);
    void sprestartbtnClick();
    void addtoautocorrectchkClick();
    void cmbdictionaryChange();

    void PaneClosing() override;

    QComboBox *cmbdictionary = nullptr;
    QLineEdit *miswordedit = nullptr, *replacewrdedit = nullptr;
    QListWidget *suggestedwrdlst = nullptr;
    QPushButton *spchange = nullptr, *spignore = nullptr, *spexplain = nullptr, *spaddword = nullptr,
                *sprestartbtn = nullptr;
    QCheckBox *addtoautocorrectchk = nullptr;

signals:
    // A misspelling (or the end) is on show after a check.
    void misspellingShown();

private:
    void build();
    // Checks again, then shows the next misspelling.
    void recheckThenShow(bool full);
    void setActionsEnabled(bool on);
    void message(const QString &text);

    QPointer<LiveSpelling> m_spelling;
    bool m_explained = false;
    bool m_showPending = false;
};

ComposePane *MakeSpellCheckPane(TQWDocFrm &frame, QWidget *parent);

} // namespace mirevo
