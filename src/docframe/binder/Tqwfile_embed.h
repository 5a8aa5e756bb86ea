#pragma once
// The file binder of the File page: files kept inside the saved document
// file, listed with the time they were added and a comment, added, saved
// out and removed. It works on the saved file alone (a connection per
// action) and shows what that file holds after every action.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace mirevo {

class TQWDocFrm;

class Tqwfile_embed : public QWidget {
    Q_OBJECT
public:
    enum Column { NameColumn, DateColumn, CommentColumn, ResidColumn };

    explicit Tqwfile_embed(TQWDocFrm &frame, QWidget *parent = nullptr);

    QTableWidget *binderfiles = nullptr;
    QPushButton *addembed = nullptr, *Removeembed = nullptr, *removeallbtn = nullptr, *saveoutbtn = nullptr;

    // Fills the grid from the saved file (empty for an unsaved document).
    void RefreshBinder() { LoadBinderList(); }
    void LoadBinderList() { reload(true); }

    void AddFile();
    void RemoveFile();
    void RemoveAll();
    void SaveOut();

    // The open dialog (the chosen files; none when cancelled) and the save
    // dialog (the chosen file or empty; it asks before overwriting). Tests
    // and scripts replace them.
    using OpenFilesDialog = std::function<QStringList(const QString &folder)>;
    using SaveFileDialog = std::function<QString(const QString &proposedPath)>;
    void SetOpenFilesDialog(OpenFilesDialog dialog) { m_openDialog = std::move(dialog); }
    void SetSaveFileDialog(SaveFileDialog dialog) { m_saveDialog = std::move(dialog); }

private:
    // A listing that fails keeps the grid as it was; after an action that
    // already reported a failure it says nothing more.
    void reload(bool sayFailure);
    void commentEdited(QTableWidgetItem *item);
    QString documentPath() const;
    qint64 residOf(int row) const;
    // The row the user picked; -1 when none.
    int selectedRow() const;
    void say(const QString &text);
    void fileRewritten();
    void changeFailed(const QString &reason);

    TQWDocFrm &m_frame;
    OpenFilesDialog m_openDialog;
    SaveFileDialog m_saveDialog;
    QString m_listedPath;
    QString m_openFolder, m_saveFolder;
    int m_files = 0;
    bool m_loading = false;
};

// The name Save Out proposes for a stored file name: its last part only,
// without control characters or leading dots ("attachment" when nothing
// is left), so that a received document can't aim the dialog elsewhere.
QString BinderSaveOutName(const QString &storedName);

// The binder maker the frame is given (SetBinderFactory).
QWidget *MakeFileBinder(TQWDocFrm &frame, QWidget *parent);

} // namespace mirevo
