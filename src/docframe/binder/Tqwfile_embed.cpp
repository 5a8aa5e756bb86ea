/*
 * Lists the files stored inside the saved document's binder and lets the user add, remove, remove
 * all, save one out, and edit a file's comment. Each change opens a fresh DocBinderStore on the
 * document's path, announces the rewrite to the document's lifecycle through fileRewritten, and
 * then refills the grid. The grid is also refilled after a save, after a load, and when the
 * document file changes. m_files counts the real rows below the placeholder row, and m_loading
 * keeps the refill's own item changes from being taken as edits.
 */
#include "docframe/binder/Tqwfile_embed.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/docdb/DocBinderStore.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "services/AppFolders.h"
#include "services/SqliteDb.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace mirevo {

namespace {
// "SQLite Error 5 - database is locked" says "database is locked".
QString reasonOf(const SqliteError &e)
{
    const QString text = e.message();
    const int dash = text.indexOf(QLatin1String(" - "));
    // Only the first " - " splits the text, so a reason that itself contains " - " is kept whole;
    // a message without one is returned unchanged.
    return dash >= 0 ? text.mid(dash + 3) : text;
}

// Pushes the wait cursor for the object's lifetime and restores it when the scope ends, including
// when that happens by an exception.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Clearing the editable flag leaves the comment cells as the only ones the grid's edit
    // triggers can open.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}
} // namespace

// Reduces a stored name, which may carry a path, to a plain file name. For example,
// "C:\tmp\.notes\r.txt" becomes "C:/tmp/.notes\r.txt", then ".notes\r.txt", then ".notes.txt" once
// the control character is dropped, and finally "notes.txt". A name like "..." ends empty and
// gives "attachment".
QString BinderSaveOutName(const QString &storedName)
{
    QString name = storedName;
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    QString clean;
    for (const QChar c : std::as_const(name))
        if (c.category() != QChar::Other_Control)
            clean += c;
    while (clean.startsWith(u'.'))
        clean.remove(0, 1);
    // Trimming only decides the fallback; the returned name keeps its outer spaces.
    return clean.trimmed().isEmpty() ? QStringLiteral("attachment") : clean;
}

Tqwfile_embed::Tqwfile_embed(TQWDocFrm &frame, QWidget *parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("Tqwfile_embed"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    // Each call creates one button, names it and adds it to the button row in call order.
    auto button = [&](QPushButton *&b, const char *name, const QString &text, const QString &hint) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        buttons->addWidget(b);
    };
    button(addembed, "addembed", tr("Add File"), tr("Adds a file from the disk into the file binder"));
    button(Removeembed, "Removeembed", tr("Remove File"), QString());
    button(removeallbtn, "removeallbtn", tr("Remove All"), tr("Deletes all files in the binder"));
    button(saveoutbtn, "saveoutbtn", tr("Save Out"), tr("Saves the selected file to the disk"));
    buttons->addStretch(1);
    column->addLayout(buttons);

    binderfiles = new QTableWidget(this);
    binderfiles->setObjectName(QStringLiteral("binderfiles"));
    binderfiles->setColumnCount(4);
    binderfiles->setHorizontalHeaderLabels({tr("File Name"), tr("Date"), tr("Comment"), QString()});
    // The hidden column holds each row's binder id as decimal text, which residOf reads back.
    binderfiles->setColumnHidden(ResidColumn, true);
    binderfiles->horizontalHeader()->setSectionResizeMode(CommentColumn, QHeaderView::Stretch);
    binderfiles->setColumnWidth(NameColumn, 180);
    binderfiles->setColumnWidth(DateColumn, 130);
    binderfiles->verticalHeader()->hide();
    binderfiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    binderfiles->setSelectionMode(QAbstractItemView::SingleSelection);
    binderfiles->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    column->addWidget(binderfiles, 1);

    // AddFile and SaveOut reach the file dialogs only through these two members.
    m_openDialog = [this](const QString &folder) {
        return QFileDialog::getOpenFileNames(this, tr("Add to Binder"), folder, tr("All Files (*)"));
    };
    m_saveDialog = [this](const QString &proposed) {
        return QFileDialog::getSaveFileName(this, tr("Save File As"), proposed, tr("All Files (*)"));
    };

    connect(addembed, &QPushButton::clicked, this, &Tqwfile_embed::AddFile);
    connect(Removeembed, &QPushButton::clicked, this, &Tqwfile_embed::RemoveFile);
    connect(removeallbtn, &QPushButton::clicked, this, &Tqwfile_embed::RemoveAll);
    connect(saveoutbtn, &QPushButton::clicked, this, &Tqwfile_embed::SaveOut);
    // itemChanged also fires for the items that reload itself sets, which commentEdited skips
    // while m_loading is set.
    connect(binderfiles, &QTableWidget::itemChanged, this, &Tqwfile_embed::commentEdited);

    // A save writes a new file (its binder rows get new ids); a first save
    // or Save As names another one. Listed once the change is over, never
    // in the middle of a save.
    connect(&frame.File(), &DocumentFile::changed, this, [this] {
        if (documentPath() != m_listedPath)
            QTimer::singleShot(0, this, [this] {
                if (documentPath() != m_listedPath)
                    LoadBinderList();
            });
    });
    // Without a lifecycle, only the file's changed signal refreshes the list.
    if (DocumentLifecycle *life = Lifecycle(frame)) {
        connect(life, &DocumentLifecycle::saved, this, &Tqwfile_embed::LoadBinderList);
        connect(life, &DocumentLifecycle::loadFinished, this, &Tqwfile_embed::LoadBinderList);
    }
    LoadBinderList();
}

QString Tqwfile_embed::documentPath() const { return m_frame.File().DocumentPath(); }

void Tqwfile_embed::say(const QString &text) { m_frame.ShowDocMessage(text); }

void Tqwfile_embed::changeFailed(const QString &reason)
{
    say(tr("Could not change the binder: %1").arg(reason));
    // The grid is reset to what the store holds, with no second message if that read also fails.
    reload(false);
}

void Tqwfile_embed::fileRewritten()
{
    if (DocumentLifecycle *life = Lifecycle(m_frame))
        life->DocumentFileRewritten();
}

qint64 Tqwfile_embed::residOf(int row) const
{
    const QTableWidgetItem *item = row >= 0 ? binderfiles->item(row, ResidColumn) : nullptr;
    // Returns 0 for a negative row or a missing item, and also when the text does not parse as a
    // number.
    return item ? item->text().toLongLong() : 0;
}

int Tqwfile_embed::selectedRow() const
{
    const int row = binderfiles->currentRow();
    // Rows at or beyond m_files are the blank placeholder row. With no files there is one row,
    // m_files is 0, and selecting row 0 gives -1.
    return row >= 0 && row < m_files ? row : -1;
}

void Tqwfile_embed::reload(bool sayFailure)
{
    const QString path = documentPath();
    // Set before reading, and even if the read fails, so the changed handler does not retry the
    // same path.
    m_listedPath = path;
    QList<DocBinderStore::Entry> files;
    QString failure;
    // An unsaved or missing document gives no entries and leaves the grid with only its blank row.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        try {
            bool altered = false;
            files = DocBinderStore(path).entries(&altered);
            // Reading may itself rewrite the file, and that rewrite is announced the same way as
            // an edit.
            if (altered)
                fileRewritten();
        } catch (const SqliteError &e) {
            failure = reasonOf(e);
        } catch (const DocFileError &e) {
            failure = e.detail().isEmpty() ? e.message() : e.detail();
        }
    }

    if (!failure.isEmpty()) {
        if (sayFailure)
            say(tr("Could not read the binder: %1").arg(failure));
        // When the read fails, the grid keeps whatever it showed before.
        return;
    }

    m_loading = true;
    binderfiles->clearContents();
    // Clearing the current cell keeps an old selection from pointing into the new rows.
    binderfiles->setCurrentCell(-1, -1);
    m_files = int(files.size());
    // The header and at least one (empty) row, as with no files.
    binderfiles->setRowCount(std::max(1, m_files));
    // Row 0 starts as blank read-only items, so the placeholder row cannot be edited; the loop
    // overwrites them when there are files.
    for (int c = 0; c < 4; ++c)
        binderfiles->setItem(0, c, readOnlyItem(QString()));
    const QLocale locale = QLocale::system();
    for (int row = 0; row < m_files; ++row) {
        const DocBinderStore::Entry &e = files.at(row);
        binderfiles->setItem(row, NameColumn, readOnlyItem(e.filename));
        binderfiles->setItem(row, DateColumn,
                             readOnlyItem(e.added.isValid() ? locale.toString(e.added, QLocale::ShortFormat) : QString()));
        binderfiles->setItem(row, CommentColumn, new QTableWidgetItem(e.comment));
        binderfiles->setItem(row, ResidColumn, readOnlyItem(QString::number(e.resid)));
    }
    m_loading = false;
}

void Tqwfile_embed::AddFile()
{
    const QString path = documentPath();
    if (path.isEmpty()) {
        say(tr("Please save the file first"));
        return;
    }
    if (m_openFolder.isEmpty())
        m_openFolder = DocumentsFolder;
    // On the first use the dialog opens in the documents folder; after that it opens in the folder
    // of the first file chosen.
    const QStringList chosen = m_openDialog(m_openFolder);
    if (chosen.isEmpty())
        return;
    m_openFolder = QFileInfo(chosen.first()).absolutePath();

    int added = 0;
    QString failure;
    {
        BusyCursor busy;
        // One store serves the whole batch, and each file's failure is caught separately.
        DocBinderStore store(path);
        for (const QString &file : chosen) {
            const QString name = QFileInfo(file).fileName();
            try {
                store.add(file);
                ++added;
            } catch (const BinderTooLarge &) {
                say(tr("%1 is too large for the binder").arg(name));
            } catch (const BinderNotRegularFile &) {
                say(tr("%1 is not a regular file").arg(name));
            } catch (const DocFileError &e) {
                // A file that can't be read stops the adding there.
                const QString detail = e.detail();
                const int colon = detail.lastIndexOf(QLatin1String(": "));
                // Uses the text after the last ": " of the detail, so "a: b: c" gives "c".
                failure = tr("Could not read %1: %2").arg(name, colon >= 0 ? detail.mid(colon + 2) : e.message());
                break;
            } catch (const SqliteError &e) {
                failure = tr("Could not change the binder: %1").arg(reasonOf(e));
                break;
            }
        }
    }
    // Files added before a failure stay in the binder, so the rewrite is announced once for the
    // whole batch.
    if (added > 0) {
        fileRewritten();
        // 1 gives "1 File Added"; 3 gives "3 Files Added".
        say(tr("%1 File%2 Added").arg(added).arg(added > 1 ? QStringLiteral("s") : QString()));
    }
    if (!failure.isEmpty())
        say(failure);
    // After a reported failure, a second read failure is not announced.
    reload(failure.isEmpty());
}

void Tqwfile_embed::RemoveFile()
{
    const int row = selectedRow();
    // A selected placeholder row, or no selection with no files, asks for a selection. With no
    // selection but some files, the method goes on to the save check and then to the "click to
    // select" message.
    if (row >= 0 ? binderfiles->item(row, NameColumn)->text().isEmpty() : m_files == 0) {
        say(tr("Please select a file"));
        return;
    }
    if (documentPath().isEmpty()) {
        say(tr("Please save the file first"));
        return;
    }
    if (row < 0) {
        say(tr("Please click to select a file to remove"));
        return;
    }
    try {
        DocBinderStore(documentPath()).remove(residOf(row));
        fileRewritten();
        say(tr("File Removed"));
    } catch (const SqliteError &e) {
        // changeFailed already reloads the grid, so returning here skips LoadBinderList.
        return changeFailed(reasonOf(e));
    } catch (const DocFileError &e) {
        return changeFailed(e.detail().isEmpty() ? e.message() : e.detail());
    }
    LoadBinderList();
}

void Tqwfile_embed::RemoveAll()
{
    if (documentPath().isEmpty()) {
        say(tr("Please save the file first"));
        return;
    }
    try {
        DocBinderStore(documentPath()).removeAll();
        fileRewritten();
        say(tr("All Files Removed"));
    } catch (const SqliteError &e) {
        return changeFailed(reasonOf(e));
    } catch (const DocFileError &e) {
        return changeFailed(e.detail().isEmpty() ? e.message() : e.detail());
    }
    LoadBinderList();
}

void Tqwfile_embed::SaveOut()
{
    const int row = selectedRow();
    // The placeholder row's empty name counts as nothing selected.
    const QString stored = row >= 0 ? binderfiles->item(row, NameColumn)->text() : QString();
    if (stored.isEmpty()) {
        say(tr("Please select a file"));
        return;
    }
    const QString path = documentPath();
    // An unsaved document ends the action silently.
    if (path.isEmpty())
        return;
    const qint64 resid = residOf(row);
    if (m_saveFolder.isEmpty())
        m_saveFolder = DocumentsFolder;
    // The dialog proposes the cleaned stored name inside the last folder used for saving.
    const QString target = m_saveDialog(QDir(m_saveFolder).filePath(BinderSaveOutName(stored)));
    if (target.isEmpty())
        return;
    m_saveFolder = QFileInfo(target).absolutePath();
    const QString name = QFileInfo(target).fileName();
    QString why;
    bool ok = false;
    // canonicalFilePath is empty for a file that does not exist, so the exists check keeps a new
    // target from comparing equal. Comparing canonical paths catches links and relative paths that
    // lead to the document itself.
    if (QFileInfo(target).exists() && QFileInfo(target).canonicalFilePath() == QFileInfo(path).canonicalFilePath()) {
        why = tr("it is this document's own file");
    } else {
        BusyCursor busy;
        ok = DocBinderStore(path).saveOut(resid, target, &why);
    }
    say(ok ? tr("Saved Out") : tr("Could not save %1: %2").arg(name, why));
    // A failed save has already been reported, so the reload stays quiet.
    reload(ok);
}

void Tqwfile_embed::commentEdited(QTableWidgetItem *item)
{
    // Refill changes, other columns and the placeholder row are ignored.
    if (m_loading || !item || item->column() != CommentColumn || item->row() >= m_files)
        return;
    const QString path = documentPath();
    if (path.isEmpty())
        return;
    // The row that was edited, which need not be the selected one.
    const qint64 resid = residOf(item->row());
    try {
        DocBinderStore(path).setComment(resid, item->text());
        fileRewritten();
        say(tr("Updated"));
    } catch (const SqliteError &e) {
        say(tr("Could not change the binder: %1").arg(reasonOf(e)));
    } catch (const DocFileError &e) {
        say(tr("Could not change the binder: %1").arg(e.detail().isEmpty() ? e.message() : e.detail()));
    }
    // The grid shows the file again (the old comment, when this failed),
    // not inside the item's own change.
    QTimer::singleShot(0, this, [this] { reload(false); });
}

// The new widget is returned with the given parent.
QWidget *MakeFileBinder(TQWDocFrm &frame, QWidget *parent) { return new Tqwfile_embed(frame, parent); }

} // namespace mirevo
