#pragma once
// "New Style Sheet Details": the name, author and comments a new style
// sheet is saved with. Save accepts, Cancel rejects.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace mirevo {

class Tqwfrm_newstylesheet : public QDialog {
    Q_OBJECT
public:
    explicit Tqwfrm_newstylesheet(QWidget *parent = nullptr);

    QLineEdit *sname = nullptr, *sauthor = nullptr, *scomments = nullptr;
    QPushButton *savebtn = nullptr, *cancelbtn = nullptr;
};

} // namespace mirevo
