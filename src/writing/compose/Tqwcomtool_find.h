#pragma once
#include "docframe/ComposePane.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace mirevo {

// The Find and Replace pane: each action is one call on the frame's
// compose objects (the find state lives there).
class Tqwcomtool_find : public ComposePane {
    Q_OBJECT
public:
    Tqwcomtool_find(TQWDocFrm *docFrame, QWidget *parent);

    void findnextbtnClick();
    void replacebtnClick();
    void findhilitebtnClick();

    QLineEdit *findwrdcmb = nullptr;
    QLineEdit *replacewrdcmb = nullptr;
    QCheckBox *wholewrdchk = nullptr;
    QCheckBox *allwrdchk = nullptr;
    QPushButton *findnextbtn = nullptr;
    QPushButton *replacebtn = nullptr;
    QPushButton *findhilitebtn = nullptr;
};

} // namespace mirevo
