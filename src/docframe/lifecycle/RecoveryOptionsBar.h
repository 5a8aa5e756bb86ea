#pragma once
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace mirevo {

class DocumentLifecycle;
class TQWDocFrm;

// The recovery options shown above the compose editor of a frame opened
// from a recovered file: where the user last saved the document, and
// Delete This, Save This As, Open and Over write.
class Tqw_adroptionsfrm : public QWidget {
    Q_OBJECT
public:
    Tqw_adroptionsfrm(TQWDocFrm &frame, DocumentLifecycle &lifecycle, const QString &userSavedPath,
                      QWidget *parent = nullptr);

    // The path the user last saved the document to; "FN" when that file is
    // gone; empty when it was never saved.
    QString UserSavedPath;
    QLineEdit *ufilenameEdit = nullptr;
    QToolButton *deletebtn = nullptr, *saveasbtn = nullptr, *openbtn = nullptr, *overwritebtn = nullptr;

    void ShowRecoveredFileInfo();

    // Asked before "Delete This" throws away edits made after the file was
    // recovered: true to go on. By default a message box; tests replace it.
    std::function<bool()> ConfirmDiscardEdits;

private:
    void done();
    TQWDocFrm &m_frame;
    DocumentLifecycle &m_lifecycle;
};

// What the recovery list says about a recovered file: its document, "FN"
// when that file no longer exists, empty when none is listed.
QString RecoveredFileOwner(const QString &recoveryPath, const QString &recoveredDocsFolder);

// Puts the options in the frame's top panel comletop and shows it.
void ShowRecoveryOptions(TQWDocFrm &frame, DocumentLifecycle &lifecycle);

} // namespace mirevo
