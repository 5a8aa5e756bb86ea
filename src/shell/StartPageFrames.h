#pragma once
// The frames of the start page's side bar: thumbnail lists of recent
// documents, of one template category and of unsaved files, the disk
// browser, and the document properties panel they fill.
#include "shell/StartPageThumbnails.h"

#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <functional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class QTreeView;

namespace mirevo {

// The document properties of the start page (right-hand side).
class DocPropertiesPanel : public QWidget {
    Q_OBJECT
public:
    explicit DocPropertiesPanel(QWidget *parent = nullptr);
    void ShowDocumentProperties(const TDocproperties &entry);
    // Shows no document.
    void Clear();

    QLabel *titletxt, *summarytxt, *versiontxt, *authortxt, *createdatetxt, *accesseddatetxt, *filepathtxt;
};

// Where the frames send their requests (the host fills them; tests too).
struct StartPageActions {
    std::function<void(const QString &path, char kind, bool recovered)> open;
    std::function<void(const TDocproperties &)> showProperties;
    std::function<void(const QString &)> message;
    // The recovery files and document files of the documents open right now.
    std::function<QStringList()> openRecoveryFiles;
    // Asked before "Delete All"; true to go on.
    std::function<bool(int count)> confirmDeleteAll;
    // Asked when count files can't go to the trash (for reason): true to
    // delete them for good. Without it they are kept.
    std::function<bool(int count, const QString &reason)> confirmDeleteForGood;
    // The Unsaved Files frame listed nothing.
    std::function<void()> unsavedFilesGone;
};

// A scroll box of thumbnail buttons that flow in rows.
class ThumbnailFrame : public QScrollArea {
    Q_OBJECT
public:
    ThumbnailFrame(StartPageActions actions, QWidget *parent);
    // Lists again from scratch.
    virtual void Refresh() = 0;
    int buttonCount() const { return int(m_buttons.size()); }
    const QList<QToolButton *> &buttons() const { return m_buttons; }
    const QList<TDocproperties> &entries() const { return m_entries; }
    bool listed() const { return m_listed; }

protected:
    void clear();
    // Adds the entry; makes its button when the file has a thumbnail.
    void AddThumbnail(TDocproperties entry, bool thaanaCaptions);
    virtual void openEntry(const TDocproperties &entry) = 0;
    void FrameResize();
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    StartPageActions m_actions;
    bool m_listed = false;

private:
    QWidget *m_panel;
    QList<QToolButton *> m_buttons;
    QList<TDocproperties> m_entries;
};

// Recent documents (103) or one template category (104).
class Tqwhost_blanktype : public ThumbnailFrame {
    Q_OBJECT
public:
    enum Mode { RecentMode = 103, TemplateMode = 104 };
    Tqwhost_blanktype(Mode mode, QString folder, StartPageActions actions, QWidget *parent = nullptr);
    void Refresh() override;
    Mode mode() const { return m_mode; }

    // The recent documents, oldest first (path and last use); the host sets it.
    std::function<QList<QPair<QString, QDateTime>>()> recentFiles;
    // Told the number of buttons after each listing.
    std::function<void(int)> listedButtons;

protected:
    void openEntry(const TDocproperties &entry) override;

private:
    Mode m_mode;
    QString m_folder;
};

// The unsaved files of the recovered-documents folder.
class Tqwhost_adrtype : public ThumbnailFrame {
    Q_OBJECT
public:
    Tqwhost_adrtype(QString folder, StartPageActions actions, QWidget *parent = nullptr);
    void Refresh() override;
    void openAll();
    void deleteAll();
    QPushButton *openallbtn, *deleteallbtn;

protected:
    void openEntry(const TDocproperties &entry) override;

private:
    QString m_folder;
};

// The disk browser.
class Tqwhost_disktype : public QWidget {
    Q_OBJECT
public:
    Tqwhost_disktype(QString documentsFolder, StartPageActions actions, QWidget *parent = nullptr);

    // The type masks of filetypecmb, in order.
    static const QList<QPair<QString, QString>> &FileTypes();

    void showFolder(const QString &folder);
    QString currentFolder() const;
    void fileopenbtnClick();
    void filenameEnter();
    void favouritebtnClick();
    QStringList favourites() const;

    QLineEdit *filenametxt;
    QPushButton *fileopenbtn;
    QComboBox *filetypecmb, *favouritecmb;
    QToolButton *ToolButton2, *tlbback, *tlbicon, *tlblist, *tlbdetails;
    QPushButton *favouritebtn;
    QTreeView *filetree;
    QListView *filelist;
    QTreeView *filedetails; // the "Details" view of the same files
    QFileSystemModel *folderModel, *fileModel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filetreeChange(const QString &folder);
    void filelistChange(const QString &path);
    void saveFavourites();
    void loadFavourites();

    StartPageActions m_actions;
    QString m_documents;
    QStringList m_history;
    bool m_busy = false;
};

} // namespace mirevo
