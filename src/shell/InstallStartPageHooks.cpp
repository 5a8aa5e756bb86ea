/*
 * Builds the start page's side bar and keeps its frames current. The builder first recovers
 * interrupted saves and tidies recovery copies. It then adds Unsaved Files (only when unsaved
 * documents remain), Recent Files, one item per template category and Browse Disks, each made by a
 * factory when first opened. After that it runs the earlier builder and picks the opening item.
 * Every frame gets hostActions, which send opening, properties, messages and confirmations to the
 * host. The frames made are held in QPointers, so the save, refresh and close hooks find null once
 * a frame is gone.
 */
#include "shell/InstallStartPageHooks.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/lifecycle/InterruptedSaves.h"
#include "docframe/lifecycle/RecoveryFiles.h"
#include "services/AppFolders.h"
#include "services/FileTextHelpers.h"
#include "services/ShareDir.h"
#include "services/SqliteDb.h"
#include "services/recent/RecentFiles.h"
#include "shell/StartPageFrames.h"
#include "shell/StartPageSideBar.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mirevo {

namespace {

const QString UnsavedFilesCaption = QStringLiteral("Unsaved Files");
const QString RecentFilesCaption = QStringLiteral("Recent Files");
const QString BrowseDisksCaption = QStringLiteral("Browse Disks");

// The frames made so far, for refreshing and closing.
QPointer<Tqwhost_blanktype> g_recentFrame;
QPointer<Tqwhost_adrtype> g_unsavedFrame;
QPointer<Tqwhost_disktype> g_diskFrame;

// The properties panel; made on first use unless make is false.
DocPropertiesPanel *propertiesPanel(bool make = true)
{
    // With no host window there is nowhere to show properties, so callers get null.
    if (!QWHost)
        return nullptr;
    QVBoxLayout *area = QWHost->startPagePropertiesArea();
    QWidget *owner = QWHost->startPage();
    // The panel is searched for among all descendants of the start page, so later calls reuse the
    // one made first.
    auto *panel = owner->findChild<DocPropertiesPanel *>();
    if (!panel && make) {
        panel = new DocPropertiesPanel(owner);
        area->addWidget(panel);
    }
    return panel;
}

QStringList openRecoveryFiles()
{
    QStringList files;
    if (!QWHost)
        return files;
    QTabWidget *tabs = QWHost->documentTabs();
    for (int i = 1; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        auto *frame = qobject_cast<TQWDocFrm *>(page);
        if (!frame && page)
            frame = page->findChild<TQWDocFrm *>();
        // Both the recovery copy and the document of each open frame are listed as absolute paths;
        // HasUnsavedFiles passes this list to UnsavedRecoveryFiles along with the folder.
        if (frame && !frame->File().RecoveryPath().isEmpty())
            files << QFileInfo(frame->File().RecoveryPath()).absoluteFilePath();
        if (frame && !frame->File().DocumentPath().isEmpty())
            files << QFileInfo(frame->File().DocumentPath()).absoluteFilePath();
    }
    return files;
}

StartPageActions hostActions()
{
    StartPageActions a;
    a.open = [](const QString &path, char kind, bool recovered) {
        // The hook is looked up when a file is opened, not when the actions are made, so any
        // openDocumentTab set later is the one used; with none set, nothing opens.
        const StartupHooks &h = startupHooks();
        if (h.openDocumentTab)
            h.openDocumentTab(path, kind, recovered);
    };
    a.showProperties = [](const TDocproperties &e) {
        if (DocPropertiesPanel *p = propertiesPanel())
            p->ShowDocumentProperties(e);
    };
    a.message = [](const QString &text) {
        if (QWHost)
            QWHost->HostMessage(text);
    };
    a.openRecoveryFiles = openRecoveryFiles;
    a.confirmDeleteAll = [](int count) {
        return QMessageBox::question(QWHost, QStringLiteral("Unsaved Files"),
                                     QStringLiteral("Move the %1 unsaved file(s) to the trash?").arg(count))
            == QMessageBox::Yes;
    };
    a.confirmDeleteForGood = [](int count, const QString &reason) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved Files"),
                        QStringLiteral("%1 unsaved file(s) can't be moved to the trash: %2.").arg(count).arg(reason),
                        QMessageBox::Yes | QMessageBox::No, QWHost);
        box.setInformativeText(QStringLiteral("Delete them for good? They can't be brought back."));
        // No is the default, so pressing Enter alone never deletes files for good.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    a.unsavedFilesGone = [] {
        if (!QWHost || !QWHost->unsavedFilesItem)
            return;
        // The flag is cleared at once, so a second empty listing does nothing more; the item
        // itself is removed later.
        QWHost->unsavedFilesItem = false;
        // RemoveUnsavedFilesItem: later, outside the listing that found nothing.
        QWHost->DeferAction([] {
            if (!QWHost)
                return;
            if (StartPageSideBar *bar = startPageSideBar(QWHost->startPageSideBar())) {
                // Only when the item was really removed does the bar go back to its first item.
                if (bar->removeItem(UnsavedFilesCaption))
                    bar->setCurrentIndex(0);
            }
        });
    };
    return a;
}

QList<QPair<QString, QDateTime>> recentFiles()
{
    QList<QPair<QString, QDateTime>> list;
    // A SqliteError is shown in the host's messages instead of escaping into the side bar; the
    // list then holds only the entries appended before it.
    try {
        for (const RecentFile &r : RecentFilesStore(SettingsFile).LoadRecentFiles())
            list.append({r.location, r.lastUpdateTime()});
    } catch (const SqliteError &e) {
        if (QWHost)
            QWHost->HostMessage(e.message());
    }
    return list;
}

QWidget *makeUnsavedFrame(QWidget *container)
{
    auto *box = new QWidget(container);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame is made without a parent; adding it to box's layout below makes box its parent.
    // Its open-all and delete-all buttons are moved into a bar above it.
    auto *frame = new Tqwhost_adrtype(RecoveredDocsFolder, hostActions());
    auto *bar = new QHBoxLayout;
    bar->addWidget(frame->openallbtn);
    bar->addWidget(frame->deleteallbtn);
    bar->addStretch();
    layout->addLayout(bar);
    // Stretch 1 gives the frame all the spare height under the button bar.
    layout->addWidget(frame, 1);
    g_unsavedFrame = frame;
    return box;
}

Tqwhost_blanktype *makeRecentFrame(QWidget *container)
{
    auto *frame = new Tqwhost_blanktype(Tqwhost_blanktype::RecentMode, QString(), hostActions(), container);
    frame->recentFiles = recentFiles;
    // The number of recent thumbnails listed is kept on the host, which the builder checks when
    // picking the opening item.
    frame->listedButtons = [](int n) {
        if (QWHost)
            QWHost->recentThumbnailCount = n;
    };
    g_recentFrame = frame;
    return frame;
}

} // namespace

QStringList TemplateCategories(const QString &templatesFolder)
{
    QStringList names;
    const QFileInfoList entries = QDir(templatesFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entries)
        if (!fi.isHidden() && fi.fileName().size() >= 3)
            names << fi.fileName();
    return names;
}

bool HasUnsavedFiles(const QString &recoveredDocsFolder)
{
    // Only recovery files that UnsavedRecoveryFiles still finds unsaved, once the files open now
    // are set aside, make this true.
    return !UnsavedRecoveryFiles(recoveredDocsFolder, openRecoveryFiles()).isEmpty();
}

void InstallStartPageHooks(StartupHooks &hooks)
{
    auto previous = hooks.buildStartPageSideBar;
    // Unlike the settings hook, this builder runs the earlier one after its own items, so anything
    // the earlier builder adds comes after Browse Disks.
    hooks.buildStartPageSideBar = [previous](TQWHost &host) {
        StartPageSideBar *bar = startPageSideBar(host.startPageSideBar());
        if (!bar)
            return;
        // Saves a crash cut short left new files: the folders are known
        // now; what may be the only copy of some work is offered below.
        RecoverInterruptedSaves(RecoveredDocsFolder);
        // Copies that hold nothing beyond the document or a newer copy go.
        TidyRecoveryCopies(RecoveredDocsFolder);
        // Only documents count: a stray file never makes the item flicker.
        host.unsavedFilesItem = HasUnsavedFiles(RecoveredDocsFolder);
        if (host.unsavedFilesItem) {
            bar->addItem(UnsavedFilesCaption, makeUnsavedFrame);
            host.HostMessage(QStringLiteral("You have unsaved files from the last session"));
        }
        bar->addItem(RecentFilesCaption, [](QWidget *c) -> QWidget * { return makeRecentFrame(c); });
        host.templateFolders = TemplateCategories(CommonDocsFolder);
        for (const QString &name : std::as_const(host.templateFolders)) {
            const QString folder = CommonDocsFolder + name + u'/';
            // The caption is trimmed, but the folder keeps the untrimmed name so the path still
            // matches the folder on disk.
            const int index = bar->addItem(name.trimmed(), [folder](QWidget *c) -> QWidget * {
                return new Tqwhost_blanktype(Tqwhost_blanktype::TemplateMode, folder, hostActions(), c);
            });
            // A category named in Thaana gets the program's Thaana font at size 12 on its item.
            if (ContainsThaana(name))
                bar->setItemFont(index, QString::fromLatin1(ThaanaFontFamily), 12);
        }
        bar->addItem(BrowseDisksCaption, [](QWidget *c) -> QWidget * {
            auto *disk = new Tqwhost_disktype(DocumentsFolder, hostActions(), c);
            g_diskFrame = disk;
            return disk;
        });
        // another item shows none of the documents pointed at before
        QObject::connect(bar, &QToolBox::currentChanged, bar, [] {
            if (DocPropertiesPanel *p = propertiesPanel(false))
                p->Clear();
        });
        if (previous)
            previous(host);
        // Item 0 is open; with no recent thumbnails and no unsaved files the
        // first template category (or Browse Disks) is opened instead.
        bar->setCurrentIndex(0);
        // Opening item 0 may make the recent frame; listing it now, if it has not listed yet, sets
        // recentThumbnailCount before the check below.
        if (g_recentFrame && !g_recentFrame->listed())
            g_recentFrame->Refresh();
        // With no recent thumbnails and no Unsaved Files item, item 0 is Recent Files, so index 1
        // opens the first template category, or Browse Disks when there are no categories.
        if (host.recentThumbnailCount == 0 && !host.unsavedFilesItem && bar->count() > 1)
            bar->setCurrentIndex(1);
    };
    hooks.documentSaved = [](QObject *) {
        // Every save lists the recent files again so the saved document shows there; which object
        // was saved is not used.
        if (g_recentFrame)
            g_recentFrame->Refresh();
    };
    hooks.refreshUnsavedFiles = [] {
        if (g_unsavedFrame)
            g_unsavedFrame->Refresh();
    };
    // When the frame is already gone the QPointer holds null, and deleting null does nothing.
    hooks.closeBrowseDisks = [] { delete g_diskFrame.data(); };
}

} // namespace mirevo
