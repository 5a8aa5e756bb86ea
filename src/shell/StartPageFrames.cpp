/*
 * Widgets of the start page. DocPropertiesPanel shows one document's metadata. ThumbnailFrame is a
 * scroll area that lays document buttons out in wrapping rows; Tqwhost_blanktype fills it with
 * recent files or templates, and Tqwhost_adrtype with unsaved recovery files. Tqwhost_disktype is
 * a file browser with a folder tree, icon, list and detail views, a name field with completion,
 * and favourite folders kept in a text file. Every frame reaches the rest of the program only
 * through its StartPageActions callbacks, skipping any that are empty, and each thumbnail frame
 * rebuilds its list on every show.
 */
#include "shell/StartPageFrames.h"
#include "docframe/lifecycle/RecoveryFiles.h"

#include "services/FileReplacement.h"
#include "services/FileTextHelpers.h"
#include "services/ShareDir.h"
#include "services/UserTrash.h"
#include "services/Vocabulary.h"
#include "services/settings/OndrelSettings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// Buttons beyond this many are not made: a folder of thousands of
// templates must not stall the window.
constexpr int MaxThumbnails = 300;

// A copy of the given font in ThaanaFontFamily at 12 points, used for captions ContainsThaana
// reports on.
QFont thaanaFont(const QFont &base)
{
    QFont f = base;
    f.setFamily(QString::fromLatin1(ThaanaFontFamily));
    f.setPointSize(12);
    return f;
}

// Upper-case suffix after the last dot, with the dot: "a/b.QWDoc" gives ".QWDOC", "x.tar.gz" gives
// ".GZ", "notes" gives empty. Callers compare against upper-case literals, so matching ignores the
// file's own case.
QString extensionOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix.toUpper();
}

} // namespace

// ---- properties panel ----

DocPropertiesPanel::DocPropertiesPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("docpropspnl"));
    auto *form = new QFormLayout(this);
    // Each field is a selectable, wrapping label with an object name, added as one form row.
    auto field = [this, form](const char *name, const QString &label) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        form->addRow(label, l);
        return l;
    };
    titletxt = field("titletxt", tr("Title:"));
    summarytxt = field("summarytxt", tr("Summary:"));
    versiontxt = field("versiontxt", tr("Version:"));
    authortxt = field("authortxt", tr("Author:"));
    createdatetxt = field("createdatetxt", tr("Created:"));
    accesseddatetxt = field("accesseddatetxt", tr("Accessed:"));
    filepathtxt = field("filepathtxt", tr("Path:"));
}

void DocPropertiesPanel::ShowDocumentProperties(const TDocproperties &entry)
{
    // A title with any character beyond Latin-1 gets RtlFontName at 12 points; otherwise the
    // panel's font is set back, so a wide title's font does not stay for the next document.
    bool wide = false;
    for (QChar c : entry.title)
        wide = wide || c.unicode() > 0xFF;
    if (wide) {
        QFont f = font();
        f.setFamily(HostSettings().RtlFontName);
        f.setPointSize(12);
        titletxt->setFont(f);
    } else {
        titletxt->setFont(font());
    }
    // Dates use the default locale's short format; an invalid date shows as empty text.
    const QLocale locale;
    titletxt->setText(entry.title);
    summarytxt->setText(entry.summary);
    versiontxt->setText(entry.version);
    authortxt->setText(entry.author);
    createdatetxt->setText(entry.created.isValid() ? locale.toString(entry.created, QLocale::ShortFormat) : QString());
    accesseddatetxt->setText(entry.accessed.isValid() ? locale.toString(entry.accessed, QLocale::ShortFormat)
                                                      : QString());
    filepathtxt->setText(entry.path);
}

void DocPropertiesPanel::Clear()
{
    // Shows a default-constructed entry, which empties every field the same way a real entry would
    // fill it.
    ShowDocumentProperties(TDocproperties());
}

// ---- thumbnail frames ----

ThumbnailFrame::ThumbnailFrame(StartPageActions actions, QWidget *parent)
    : QScrollArea(parent), m_actions(std::move(actions)), m_panel(new QWidget)
{
    // The panel is sized by FrameResize, not by the scroll area; rows wrap at the viewport width,
    // so no horizontal bar is needed.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panel->setObjectName(QStringLiteral("LayoutPanel"));
    setWidget(m_panel);
}

void ThumbnailFrame::clear()
{
    // Buttons and entries go together: each button's click handler and "entry" property hold an
    // index into m_entries.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_entries.clear();
}

void ThumbnailFrame::AddThumbnail(TDocproperties entry, bool thaanaCaptions)
{
    // The index is the position the entry is about to take, so a button's name and property match
    // m_entries even when earlier entries got no button, for example entry 0 without a thumbnail
    // leaves the next button as "thumb1".
    const int index = int(m_entries.size());
    const std::optional<DocumentPreview> preview = ReadDocumentPreview(entry.path);
    // The preview's metadata replaces whatever the caller filled in; without a preview the
    // caller's fields are kept.
    if (preview) {
        entry.author = preview->author;
        entry.title = preview->title;
        entry.version = preview->version;
        entry.summary = preview->summary;
    }
    m_entries.append(entry);
    // Entries without a readable preview or thumbnail, or past MaxThumbnails buttons, are still
    // stored, so openAll and the hover lookup see them, but get no button.
    if (!preview || !preview->hasThumbnail || m_buttons.size() >= MaxThumbnails)
        return;
    const QImage glyph = DecorateThumbnail(preview->thumbnail);
    auto *button = new QToolButton(m_panel);
    button->setObjectName(QStringLiteral("thumb%1").arg(index));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setIcon(QIcon(QPixmap::fromImage(glyph)));
    button->setIconSize(glyph.size());
    const QString caption = QFileInfo(entry.path).completeBaseName();
    button->setText(caption);
    if (thaanaCaptions && ContainsThaana(caption))
        button->setFont(thaanaFont(button->font()));
    // Fixed size is the glyph plus room for the caption under it; FrameResize flows buttons by
    // these sizes.
    button->setFixedSize(glyph.width() + 26, glyph.height() + 40);
    // Read back by eventFilter to find the entry under the pointer.
    button->setProperty("entry", index);
    button->setAttribute(Qt::WA_Hover);
    button->installEventFilter(this);
    // Each subclass decides in openEntry how the document is opened.
    connect(button, &QToolButton::clicked, this, [this, index] { openEntry(m_entries.at(index)); });
    button->show();
    m_buttons.append(button);
    button->setToolTip(entry.title.isEmpty() ? caption : entry.title);
}

bool ThumbnailFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Pointing at a button shows its document's properties.
    if (event->type() == QEvent::Enter && m_actions.showProperties) {
        // Objects without the "entry" property, or with an index past the stored entries, show
        // nothing.
        const QVariant index = watched->property("entry");
        if (index.isValid() && index.toInt() < m_entries.size())
            m_actions.showProperties(m_entries.at(index.toInt()));
    }
    return QScrollArea::eventFilter(watched, event);
}

void ThumbnailFrame::FrameResize()
{
    // Flow layout: with width 300 and buttons 120 wide, the first two sit at x 0 and 120, the
    // third would end at 360 and wraps to x 0 one row lower. The x > 0 test keeps a button wider
    // than the viewport at the start of its own row instead of leaving an empty row.
    const int width = viewport()->width();
    int x = 0, y = 0, rowHeight = 0;
    for (QToolButton *b : std::as_const(m_buttons)) {
        if (x > 0 && x + b->width() > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        b->move(x, y);
        x += b->width();
        rowHeight = qMax(rowHeight, b->height());
    }
    // The marker below the last row: the scroll range reaches past it.
    m_panel->resize(width, y + rowHeight + 50);
}

void ThumbnailFrame::resizeEvent(QResizeEvent *e)
{
    // The base class first, so the viewport already has its new width when the buttons are flowed.
    QScrollArea::resizeEvent(e);
    FrameResize();
}

void ThumbnailFrame::showEvent(QShowEvent *e)
{
    // The list is rebuilt on every show, so files added or removed meanwhile appear.
    QScrollArea::showEvent(e);
    Refresh();
}

Tqwhost_blanktype::Tqwhost_blanktype(Mode mode, QString folder, StartPageActions actions, QWidget *parent)
    : ThumbnailFrame(std::move(actions), parent), m_mode(mode), m_folder(std::move(folder))
{
    // The object name tells the two modes apart.
    setObjectName(mode == RecentMode ? QStringLiteral("recentframe") : QStringLiteral("templateframe"));
}

void Tqwhost_blanktype::Refresh()
{
    // Recent mode takes paths and access times from recentFiles when it is set and skips paths
    // that are no longer files; template mode lists the QWPlate files of m_folder sorted by name,
    // ignoring case.
    clear();
    if (m_mode == RecentMode) {
        const auto recent = recentFiles ? recentFiles() : QList<QPair<QString, QDateTime>>{};
        for (const auto &r : recent) {
            TDocproperties e;
            e.path = r.first;
            e.accessed = r.second;
            if (QFileInfo(e.path).isFile())
                AddThumbnail(e, true);
        }
    } else {
        const QFileInfoList files =
            QDir(m_folder).entryInfoList({QStringLiteral("*.QWPlate")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &fi : files) {
            TDocproperties e;
            e.path = QDir(m_folder).filePath(fi.fileName());
            e.created = FileCreated(e.path);
            e.accessed = FileAccessed(e.path);
            AddThumbnail(e, true);
        }
    }
    // After the list is rebuilt and flowed, listedButtons, when set, gets buttonCount().
    m_listed = true;
    FrameResize();
    if (listedButtons)
        listedButtons(buttonCount());
}

void Tqwhost_blanktype::openEntry(const TDocproperties &entry)
{
    // A ".QWDOC" file is opened as 'e' and anything else, templates included, as 'f'; for example
    // "b.qwdoc" gives ".QWDOC" and so 'e'.
    if (m_actions.open)
        m_actions.open(entry.path, extensionOf(entry.path) == QStringLiteral(".QWDOC") ? 'e' : 'f', false);
}

Tqwhost_adrtype::Tqwhost_adrtype(QString folder, StartPageActions actions, QWidget *parent)
    : ThumbnailFrame(std::move(actions), parent), m_folder(std::move(folder))
{
    setObjectName(QStringLiteral("unsavedframe"));
    openallbtn = new QPushButton(tr("Open All"));
    openallbtn->setToolTip(tr("Open all the unsaved files"));
    deleteallbtn = new QPushButton(tr("Delete All"));
    deleteallbtn->setToolTip(tr("Delete all the unsaved files"));
    // Both buttons are made here but placed by the code that builds the page.
    connect(openallbtn, &QPushButton::clicked, this, &Tqwhost_adrtype::openAll);
    connect(deleteallbtn, &QPushButton::clicked, this, &Tqwhost_adrtype::deleteAll);
}

void Tqwhost_adrtype::Refresh()
{
    clear();
    // Recovery files that belong to documents open now, as openRecoveryFiles reports them, are
    // left out; captions here never switch to the Thaana font.
    const QStringList open = m_actions.openRecoveryFiles ? m_actions.openRecoveryFiles() : QStringList{};
    for (const QString &path : UnsavedRecoveryFiles(m_folder, open)) {
        TDocproperties e;
        e.path = path;
        e.created = FileCreated(e.path);
        e.accessed = FileAccessed(e.path);
        AddThumbnail(e, false);
    }
    m_listed = true;
    FrameResize();
    // An empty list after a refresh tells the page, through unsavedFilesGone, that nothing is left
    // to recover.
    if (entries().isEmpty() && m_actions.unsavedFilesGone)
        m_actions.unsavedFilesGone();
}

void Tqwhost_adrtype::openEntry(const TDocproperties &entry)
{
    // Every recovery file is opened as 'f' with the third flag true.
    if (m_actions.open)
        m_actions.open(entry.path, 'f', true);
}

void Tqwhost_adrtype::openAll()
{
    // The loop works on a copy, so it stays valid even if the open callbacks cause m_entries to
    // change.
    const QList<TDocproperties> all = entries();
    for (const TDocproperties &e : all)
        openEntry(e);
}

void Tqwhost_adrtype::deleteAll()
{
    // The folder is scanned directly rather than the listed entries, so files past the button
    // limit are included; the suffix test ignores case. With three files of which one is open,
    // doomed gets two and spared is 1.
    const QStringList open = m_actions.openRecoveryFiles ? m_actions.openRecoveryFiles() : QStringList{};
    QStringList doomed;
    int spared = 0;
    for (const QFileInfo &fi : QDir(m_folder).entryInfoList(QDir::Files)) {
        const QString ext = fi.suffix().toLower();
        if (ext != QStringLiteral("qwdoc") && ext != QStringLiteral("qwplate"))
            continue;
        if (open.contains(fi.absoluteFilePath()))
            ++spared;
        else
            doomed << fi.absoluteFilePath();
    }
    // Nothing to delete: a message only when files were spared, silence for an empty folder.
    if (doomed.isEmpty()) {
        if (spared && m_actions.message)
            m_actions.message(tr("Nothing was deleted: every unsaved file belongs to a document that is open now"));
        return;
    }
    // Without a confirmDeleteAll callback the deletion goes ahead unasked.
    if (m_actions.confirmDeleteAll && !m_actions.confirmDeleteAll(int(doomed.size())))
        return;
    // Into the user's trash, from where they can come back; nowhere else.
    QStringList stuck;
    // Only the first failure's reason is kept and shown.
    QString reason;
    for (const QString &path : std::as_const(doomed)) {
        QString why;
        if (!MoveToUserTrash(path, &why)) {
            stuck << path;
            if (reason.isEmpty())
                reason = why;
        }
    }
    if (!stuck.isEmpty()) {
        // Files the trash refused are removed for good only when confirmDeleteForGood exists and
        // agrees; otherwise they stay and the user is told how many.
        const bool forGood = m_actions.confirmDeleteForGood && m_actions.confirmDeleteForGood(int(stuck.size()), reason);
        if (forGood) {
            for (const QString &path : std::as_const(stuck)) {
                QFile file(path);
                if (!file.remove() && m_actions.message)
                    m_actions.message(tr("%1 could not be deleted: %2").arg(path, file.errorString()));
            }
        } else if (m_actions.message) {
            m_actions.message(tr("%n unsaved file(s) were kept: they could not be moved to the trash (%1)", nullptr,
                                 int(stuck.size()))
                                  .arg(reason));
        }
    }
    // Refreshing shows what is left and, when nothing is, calls unsavedFilesGone.
    Refresh();
}

// ---- disk browser ----

const QList<QPair<QString, QString>> &Tqwhost_disktype::FileTypes()
{
    // Each type is a display label and its patterns, separated by semicolons; the combo box lists
    // them in this order, so a combo index is an index here.
    static const QList<QPair<QString, QString>> types{
        {QStringLiteral("Mirevo Files (*.QWDoc)"), QStringLiteral("*.QWDoc")},
        {QStringLiteral("Mirevo Templates (*.QWPlate)"), QStringLiteral("*.QWPlate")},
        {QStringLiteral("Unicode / UTF 8 Text Files (*.txt, *.text)"), QStringLiteral("*.txt;*.text")},
        {QStringLiteral("HTML Files (*.html, *.htm)"), QStringLiteral("*.html;*.htm")},
        {QStringLiteral("MS Word 2007 / 2010 (*.docx)"), QStringLiteral("*.docx")},
        {QStringLiteral("MS Word 2003 / earlier (*.doc)"), QStringLiteral("*.doc")},
        {QStringLiteral("Open Document (*.odt)"), QStringLiteral("*.odt")},
        {QStringLiteral("Open Office (*.sxw)"), QStringLiteral("*.sxw")},
        {QStringLiteral("Latex (*.latex, *.tex)"), QStringLiteral("*.latex;*.tex")},
        {QStringLiteral("Word Perfect (*.wpd)"), QStringLiteral("*.wpd")},
    };
    return types;
}

Tqwhost_disktype::Tqwhost_disktype(QString documentsFolder, StartPageActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_documents(std::move(documentsFolder))
{
    setObjectName(QStringLiteral("diskframe"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("File Name:")));
    filenametxt = new QLineEdit;
    filenametxt->setObjectName(QStringLiteral("filenametxt"));
    filenametxt->installEventFilter(this);
    top->addWidget(filenametxt, 1);
    fileopenbtn = new QPushButton(tr("Open"));
    top->addWidget(fileopenbtn);
    filetypecmb = new QComboBox;
    for (const auto &t : FileTypes())
        filetypecmb->addItem(t.first);
    top->addWidget(filetypecmb);
    outer->addLayout(top);

    auto *bar = new QToolBar;
    auto tool = [bar](const QString &text) {
        auto *b = new QToolButton;
        b->setText(text);
        bar->addWidget(b);
        return b;
    };
    ToolButton2 = tool(tr("My Documents "));
    tlbback = tool(tr("Back"));
    tlbicon = tool(tr("Icons"));
    tlblist = tool(tr("List"));
    tlbdetails = tool(tr("Details "));
    outer->addWidget(bar);

    // Two models: folders only for the tree, folders and files for the views. With
    // setNameFilterDisables(false), files not matching the type filter are hidden rather than
    // greyed.
    folderModel = new QFileSystemModel(this);
    folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folderModel->setRootPath(QDir::rootPath());
    fileModel = new QFileSystemModel(this);
    fileModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    fileModel->setNameFilterDisables(false);
    fileModel->setRootPath(QDir::rootPath());

    auto *split = new QSplitter;
    filetree = new QTreeView;
    filetree->setModel(folderModel);
    // The tree shows the name column only.
    for (int c = 1; c < folderModel->columnCount(); ++c)
        filetree->hideColumn(c);
    filetree->setHeaderHidden(true);
    filelist = new QListView;
    filelist->setModel(fileModel);
    filelist->setViewMode(QListView::IconMode);
    filelist->setResizeMode(QListView::Adjust);
    filelist->setWrapping(true);
    filedetails = new QTreeView;
    filedetails->setModel(fileModel);
    filedetails->setRootIsDecorated(false);
    filedetails->setItemsExpandable(false);
    // Icon view shows at first; the details view takes its place through the Details button.
    filedetails->hide();
    split->addWidget(filetree);
    split->addWidget(filelist);
    split->addWidget(filedetails);
    outer->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("Favourites:")));
    favouritecmb = new QComboBox;
    bottom->addWidget(favouritecmb, 1);
    favouritebtn = new QPushButton(tr("Add to Favourites"));
    bottom->addWidget(favouritebtn);
    outer->addLayout(bottom);

    // Path completion from the file system, always offered.
    auto *completer = new QCompleter(this);
    // The completion model belongs to the completer, separate from the browsing models.
    auto *completionModel = new QFileSystemModel(completer);
    completionModel->setRootPath(QDir::rootPath());
    completer->setModel(completionModel);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    filenametxt->setCompleter(completer);
    // While the suggestions show, their popup takes the keys and the next
    // click; Enter and a click on Open still act at once.
    completer->popup()->installEventFilter(this);

    connect(filetree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { filetreeChange(folderModel->filePath(current)); });
    // An invalid index, as when the selection is cleared, is ignored.
    auto fileChosen = [this](const QModelIndex &current) {
        if (current.isValid())
            filelistChange(fileModel->filePath(current));
    };
    connect(filelist->selectionModel(), &QItemSelectionModel::currentChanged, this, fileChosen);
    connect(filedetails->selectionModel(), &QItemSelectionModel::currentChanged, this, fileChosen);
    // Activating a folder browses into it; activating a file puts its path in the field and opens
    // it as the Open button would.
    auto activated = [this](const QModelIndex &index) {
        const QString path = fileModel->filePath(index);
        if (fileModel->isDir(index))
            showFolder(path);
        else {
            filenametxt->setText(path);
            fileopenbtnClick();
        }
    };
    connect(filelist, &QListView::activated, this, activated);
    connect(filedetails, &QTreeView::activated, this, activated);
    connect(fileopenbtn, &QPushButton::clicked, this, &Tqwhost_disktype::fileopenbtnClick);
    // Index 2, for example, gives "*.txt;*.text", split into the two patterns.
    connect(filetypecmb, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < FileTypes().size())
            fileModel->setNameFilters(FileTypes().at(i).second.split(u';'));
    });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { showFolder(m_documents); });
    connect(tlbback, &QToolButton::clicked, this, [this] {
        // With history [A, B, C], C is dropped and B taken, leaving [A]; showFolder(B) adds it
        // back, giving [A, B]. At least two entries are needed.
        if (m_history.size() > 1) {
            m_history.removeLast();
            const QString previous = m_history.takeLast();
            showFolder(previous);
        }
    });
    connect(tlbicon, &QToolButton::clicked, this, [this] {
        filedetails->hide();
        filelist->show();
        filelist->setViewMode(QListView::IconMode);
    });
    connect(tlblist, &QToolButton::clicked, this, [this] {
        filedetails->hide();
        filelist->show();
        filelist->setViewMode(QListView::ListMode);
    });
    connect(tlbdetails, &QToolButton::clicked, this, [this] {
        filelist->hide();
        filedetails->show();
    });
    connect(favouritebtn, &QPushButton::clicked, this, &Tqwhost_disktype::favouritebtnClick);
    connect(favouritecmb, &QComboBox::activated, this, [this](int i) { showFolder(favouritecmb->itemText(i)); });

    // Favourites are loaded before the first folder is shown, so filetreeChange can mark it. The
    // combo selected its first type while being filled, before its signal was connected, so that
    // filter is set here by hand.
    loadFavourites();
    fileModel->setNameFilters({QStringLiteral("*.QWDoc")});
    showFolder(m_documents);
}

QString Tqwhost_disktype::currentFolder() const
{
    // The last history entry, or empty before any folder has been shown.
    return m_history.isEmpty() ? QString() : m_history.last();
}

void Tqwhost_disktype::showFolder(const QString &folder)
{
    // Anything that is not an existing folder is ignored; showing the current folder again adds no
    // history entry.
    const QString path = QDir::cleanPath(folder);
    if (!QFileInfo(path).isDir())
        return;
    if (m_history.isEmpty() || m_history.last() != path)
        m_history.append(path);
    const QModelIndex treeIndex = folderModel->index(path);
    // Moving the tree's current item may reach filetreeChange through its signal as well; the
    // history check there keeps the folder from being added twice.
    filetree->setCurrentIndex(treeIndex);
    filetree->scrollTo(treeIndex);
    const QModelIndex root = fileModel->index(path);
    filelist->setRootIndex(root);
    filedetails->setRootIndex(root);
    filetreeChange(path);
}

void Tqwhost_disktype::filetreeChange(const QString &folder)
{
    // Called for clicks in the tree too: a folder that differs from the top of the history is
    // added and the views are re-rooted there. The field shows the folder, the favourites combo
    // selects it or nothing, and the button offers to add or delete it.
    if (m_busy || folder.isEmpty())
        return;
    if (currentFolder() != QDir::cleanPath(folder)) {
        m_history.append(QDir::cleanPath(folder));
        const QModelIndex root = fileModel->index(folder);
        filelist->setRootIndex(root);
        filedetails->setRootIndex(root);
    }
    filenametxt->setText(folder);
    const int fav = favourites().indexOf(QDir::cleanPath(folder));
    favouritecmb->setCurrentIndex(fav);
    favouritebtn->setText(fav >= 0 ? tr("Delete Path") : tr("Add to Favourites"));
}

void Tqwhost_disktype::filelistChange(const QString &path)
{
    if (m_busy)
        return;
    // Any chosen file goes into the field, but only QWDOC and QWPLATE files have properties to
    // show.
    filenametxt->setText(path);
    const QString ext = extensionOf(path);
    if (ext != QStringLiteral(".QWDOC") && ext != QStringLiteral(".QWPLATE"))
        return;
    const std::optional<DocumentPreview> preview = ReadDocumentPreview(path);
    if (!preview) {
        if (m_actions.message)
            m_actions.message(QStringLiteral("Corrupt file"));
        return;
    }
    TDocproperties e;
    e.author = preview->author;
    e.title = preview->title;
    e.version = preview->version;
    e.summary = preview->summary;
    e.created = FileCreated(path);
    e.accessed = FileAccessed(path);
    e.path = path;
    if (m_actions.showProperties)
        m_actions.showProperties(e);
}

void Tqwhost_disktype::fileopenbtnClick()
{
    // The field must name an existing file. Kinds: ".QWDOC" is 'e', ".QWPLATE" is 'f', an
    // extension in ImportExtensions (in the same dotted upper-case form, such as ".DOCX") is 'i';
    // any other is refused.
    const QString path = filenametxt->text().trimmed();
    if (!QFileInfo(path).isFile()) {
        if (m_actions.message)
            m_actions.message(QStringLiteral("Can't find it"));
        return;
    }
    const QString ext = extensionOf(path);
    char kind = 0;
    if (ext == QStringLiteral(".QWDOC"))
        kind = 'e';
    else if (ext == QStringLiteral(".QWPLATE"))
        kind = 'f';
    else if (ImportExtensions.contains(ext))
        kind = 'i';
    if (!kind) {
        if (m_actions.message)
            m_actions.message(QStringLiteral("Unsupported file type"));
        return;
    }
    if (m_actions.open)
        m_actions.open(path, kind, false);
}

void Tqwhost_disktype::filenameEnter()
{
    if (m_busy)
        return;
    // m_busy is cleared before handing on, so filetreeChange still runs when showFolder calls it.
    m_busy = true;
    const QString text = filenametxt->text().trimmed();
    if (QFileInfo(text).isFile()) {
        m_busy = false;
        fileopenbtnClick();
        return;
    }
    if (QFileInfo(text).isDir()) {
        m_busy = false;
        // A folder typed in is browsed into and the field emptied.
        showFolder(text);
        filenametxt->clear();
        return;
    }
    m_busy = false;
    if (m_actions.message)
        m_actions.message(QStringLiteral("Can't find it"));
}

bool Tqwhost_disktype::eventFilter(QObject *watched, QEvent *event)
{
    // Removing and reinstalling moves this filter to the front of the popup's filters on every
    // show.
    QAbstractItemView *popup = filenametxt->completer() ? filenametxt->completer()->popup() : nullptr;
    if (popup && watched == popup && event->type() == QEvent::Show) {
        // Ahead of the completer's own filter, which the completer puts
        // back first whenever its model changes.
        popup->removeEventFilter(this);
        popup->installEventFilter(this);
    }
    if (popup && watched == popup && popup->isVisible()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The field already shows the suggestion picked, if any.
                popup->hide();
                filenameEnter();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // Only a press outside the popup that lands on the Open button is taken over; any
            // other click goes to the popup.
            if (!popup->rect().contains(popup->mapFromGlobal(at))
                && fileopenbtn->rect().contains(fileopenbtn->mapFromGlobal(at))) {
                popup->hide();
                fileopenbtn->click();
                return true;
            }
        }
    }
    if (watched == filenametxt && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the field is handled here and consumed, so it goes no further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            filenameEnter();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QStringList Tqwhost_disktype::favourites() const
{
    // The combo box itself holds the favourites; its items, in order, are the list that is saved.
    QStringList list;
    for (int i = 0; i < favouritecmb->count(); ++i)
        list << favouritecmb->itemText(i);
    return list;
}

void Tqwhost_disktype::favouritebtnClick()
{
    const QString folder = currentFolder();
    if (folder.isEmpty())
        return;
    // An existing favourite is removed and nothing stays selected; a new one goes to the top and
    // is selected. The file is rewritten after each change.
    const int at = favourites().indexOf(folder);
    if (at >= 0) {
        favouritecmb->removeItem(at);
        favouritecmb->setCurrentIndex(-1);
    } else {
        favouritecmb->insertItem(0, folder);
        favouritecmb->setCurrentIndex(0);
    }
    saveFavourites();
}

void Tqwhost_disktype::loadFavourites()
{
    favouritecmb->clear();
    // One folder per line in favfolders.txt of the documents folder; blank lines are skipped and a
    // missing file leaves the list empty.
    QFile f(QDir(m_documents).filePath(QStringLiteral("favfolders.txt")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            favouritecmb->addItem(line);
    }
    favouritecmb->setCurrentIndex(-1);
}

void Tqwhost_disktype::saveFavourites()
{
    // Every favourite is written as a UTF-8 line ending in a newline, the file replaced as a
    // whole; a failure is reported through message with its reason.
    QString text;
    for (const QString &fav : favourites())
        text += fav + u'\n';
    QString why;
    if (!ReplaceFileContents(QDir(m_documents).filePath(QStringLiteral("favfolders.txt")), text.toUtf8(), &why)
        && m_actions.message)
        m_actions.message(tr("The favourites could not be saved: %1").arg(why));
}

} // namespace mirevo
