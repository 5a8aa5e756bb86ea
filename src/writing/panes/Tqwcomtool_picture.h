#pragma once
#include "docframe/ComposePane.h"

#include <QSize>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace mirevo {

namespace engine {
class Element;
}

// The Picture pane: the file of the picture selected in the compose
// editor, replaced by another file (Assign), set back to its natural size
// (Reset) or deleted with its cover (Delete).
class Tqwcomtool_picture : public ComposePane {
    Q_OBJECT
public:
    Tqwcomtool_picture(TQWDocFrm *docFrame, QWidget *parent);

    void RefreshSelection(int code) override;
    void RefreshPicturePane();
    void cppicassignbtnClick();
    void cppicresetbtnClick();
    void cppicdeletebtnClick();
    void BrowseClick();

    // The picture the pane acts on: the frame's selected picture while it
    // is what the compose editor has selected.
    engine::Element *Picture() const;

    // The browse dialog (parent, start folder, filter) → the chosen file or
    // empty; replaceable for tests.
    using Browser = std::function<QString(QWidget *, const QString &, const QString &)>;
    Browser BrowseForPicture;
    QString BrowseFolder;
    static const QString PictureFilter;

    QLineEdit *cppicfilename = nullptr;
    QToolButton *cppicbrowse = nullptr;
    QPushButton *cppicassignbtn = nullptr, *cppicresetbtn = nullptr, *cppicdeletebtn = nullptr;
};

// The size a picture file's header gives; invalid when the file is no PNG,
// JPEG, BMP or GIF picture that decodes.
QSize PictureFileSize(const QString &path);

} // namespace mirevo
