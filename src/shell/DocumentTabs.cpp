#include "shell/DocumentTabs.h"

#include "docframe/docdb/DocumentFileReader.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/lifecycle/RecoveryList.h"
#include "services/AppFolders.h"
#include "services/ReadOnlyDocument.h"
#include "services/SqliteDb.h"
#include "services/TaskDialog.h"
#include "services/TextCipher.h"
#include "services/recent/RecentFiles.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"
#include "shell/Ttmpasswordfrm.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>

#include <exception>
#include <vector>

#include <sys/stat.h>

namespace mirevo {

namespace {

const char ErrorCreatingDocument[] = "Error creating Document";

// The frame did not take the file.
struct OpenFailed : std::exception {};
// The stored password of the file can't be deciphered.
struct PasswordUnreadable : std::exception {};

// Why path is no file a tab can be made from; empty for a regular file.
QString notARegularFile(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder, not a document");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("it is a named pipe (FIFO), not a document file");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("it is a socket, not a document file");
    return QStringLiteral("it is a device, not a document file");
}

// Why a file could not become a document: looks at the file itself, so
// that the user learns whether it is unreadable, no document at all or a
// damaged one.
QString openFailureCause(const QString &path, const std::exception &e)
{
    if (const auto *file = dynamic_cast<const DocFileError *>(&e);
        file && file->message() != QLatin1String(CorruptFileMessage))
        return file->message();
    if (dynamic_cast<const PasswordUnreadable *>(&e))
        return QStringLiteral("its stored password is damaged");
    if (const QString special = notARegularFile(path); !special.isEmpty())
        return special;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("the file can't be read (%1)").arg(f.errorString());
    if (f.size() == 0)
        return QStringLiteral("the file is empty");
    if (f.read(16) != QByteArray("SQLite format 3", 16))
        return QStringLiteral("the file is not a Mirevo document");
    f.close();
    try {
        ReadOnlyDocument doc(path);
        SqliteStatement st(doc.db(),
                           QStringLiteral("select count(*) from sqlite_master where type='table' and name='docstreams';"));
        if (!st.step() || st.int64(0) == 0)
            return QStringLiteral("the file is not a Mirevo document (it is a database of another kind)");
        doc.requireDocumentTables();
    } catch (const SqliteError &error) {
        return QStringLiteral("the file is damaged (%1)").arg(error.message());
    }
    if (const auto *file = dynamic_cast<const DocFileError *>(&e); file && !file->detail().isEmpty())
        return QStringLiteral("the file is damaged (%1)").arg(file->detail());
    if (dynamic_cast<const OpenFailed *>(&e))
        return QStringLiteral("it could not be loaded");
    return QString::fromLocal8Bit(e.what());
}

bool isTemplatePath(const QString &path)
{
    return QFileInfo(path).suffix().toUpper() == QStringLiteral("QWPLATE");
}

// The documents behind files: each file itself, and for a recovery file
// the document the recovery list names for it, as same-file keys.
QSet<QString> documentKeys(const QStringList &files, const RecoveryList &list)
{
    QSet<QString> keys;
    for (const QString &file : files) {
        if (file.isEmpty())
            continue;
        keys.insert(SameFileKey(file));
        if (const QString doc = ListedDocumentOf(list, file); !doc.isEmpty())
            keys.insert(SameFileKey(doc));
    }
    return keys;
}

} // namespace

DocumentTabs::DocumentTabs(TQWHost &host, DocumentTabFactory factory)
    : QObject(&host), m_host(host), m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("documentTabs"));
}

DocumentTabs::~DocumentTabs() = default;

DocumentTab *DocumentTabs::tabOf(const QWidget *w) const
{
    for (; w; w = w->parentWidget())
        if (DocumentTab *tab = m_tabs.value(w))
            return tab;
    return nullptr;
}

DocumentTab *DocumentTabs::tabAt(int index) const
{
    return index > 0 ? m_tabs.value(m_host.documentTabs()->widget(index)) : nullptr;
}

QString DocumentTabs::storedPassword(const QString &path)
{
    // Read as every outside document is: read-only, bounded, nothing made beside it.
    const QString stored = ReadDocStreamText(path, DocStream::Password);
    if (stored.isEmpty())
        return {};
    const std::optional<QString> plain = DecryptText(stored);
    if (!plain)
        throw PasswordUnreadable();
    return *plain;
}

bool DocumentTabs::CheckDocumentPassword(const QString &path)
{
    const QString expected = storedPassword(path);
    if (expected.isEmpty())
        return true;
    Ttmpasswordfrm prompt(&m_host);
    if (prompt.exec() != QDialog::Accepted)
        return false;
    if (prompt.passwordedt()->text() == expected)
        return true;
    reportOpenFailure(QStringLiteral("Incorrect password"));
    return false;
}

bool DocumentTabs::isOpenInAnotherTab(const QString &path, const QWidget *except) const
{
    const QSet<QString> wanted{SameFileKey(path)};
    QTabWidget *tabs = m_host.documentTabs();
    for (int i = 1; i < tabs->count(); ++i) {
        if (tabs->widget(i) == except)
            continue;
        if (DocumentTab *open = tabAt(i); open && documentKeys(open->documentFiles(), RecoveryList()).intersects(wanted))
            return true;
    }
    return false;
}

void DocumentTabs::OpenDocumentTab(const QString &path, char kind, bool recovered, const QWidget *besides)
{
    QPointer<QWidget> page;
    try {
        const QFileInfo fi(path);
        if (!fi.exists()) {
            reportOpenFailure(QStringLiteral("File not found"));
            return;
        }
        if (const QString special = notARegularFile(path); !special.isEmpty()) {
            reportOpenFailure(QStringLiteral("%1 from %2: %3").arg(QString::fromLatin1(ErrorCreatingDocument), path, special));
            return;
        }
        if (kind == TQWHost::OpenDocumentKind || recovered) {
            // A document is open once: a second tab for it, its recovery copy
            // or the recovered file it came from would write it too.
            const RecoveryList list = RecoveryList::load(RecoveryListPath(CurrentRecoveryFolder()));
            const QSet<QString> wanted = documentKeys({path}, list);
            QTabWidget *tabs = m_host.documentTabs();
            for (int i = 1; i < tabs->count(); ++i) {
                if (tabs->widget(i) == besides)
                    continue;
                if (DocumentTab *open = tabAt(i); open && documentKeys(open->documentFiles(), list).intersects(wanted)) {
                    tabs->setCurrentIndex(i);
                    return;
                }
            }
        }
        if (kind != TQWHost::OpenImportKind && !CheckDocumentPassword(path))
            return;

        ++m_counter;
        DocumentTab *tab = m_factory();
        page = tab->widget();
        page->setObjectName(QStringLiteral("_QDoc"));
        m_tabs.insert(page, tab);
        const QWidget *key = page;
        connect(page, &QObject::destroyed, this, [this, key] { m_tabs.remove(key); });

        const QString caption = isTemplatePath(path) ? QStringLiteral("Document %1").arg(m_counter) : fi.fileName();
        QTabWidget *tabs = m_host.documentTabs();
        tabs->setUpdatesEnabled(false);
        tabs->setCurrentIndex(tabs->addTab(page, caption));
        tabs->setUpdatesEnabled(true);
        // A document saved under a (new) name shows it on its tab.
        connect(page, &QWidget::windowTitleChanged, this, [this, key](const QString &title) {
            QTabWidget *tabs = m_host.documentTabs();
            const int index = tabs->indexOf(const_cast<QWidget *>(key));
            if (index > 0 && !title.isEmpty())
                tabs->setTabText(index, title);
        });

        if (kind == TQWHost::OpenImportKind) {
            // The frame converts the file and reports a failure itself
            // (importFailed); an import is no recent document.
            tab->ImportFile(path);
            return;
        }
        if (!tab->OpenDocument(path, kind, recovered))
            throw OpenFailed();
        // A file the frame could not read leaves a new blank document in
        // its place: that is no recent document.
        if (!isTemplatePath(path) && !recovered && !tab->openedBlankInstead()) {
            try {
                RecentFilesStore(SettingsFile).AddRecentFile(tab->documentTitle(), fi.fileName(), path);
            } catch (const SqliteError &e) {
                m_host.HostMessage(e.message());
            }
        }
    } catch (const std::exception &e) {
        // No half-made tab stays behind.
        if (page)
            removeTab(page);
        reportOpenFailure(QStringLiteral("%1 from %2: %3")
                              .arg(QString::fromLatin1(ErrorCreatingDocument), path, openFailureCause(path, e)));
    }
}

void DocumentTabs::importFailed(const QWidget *page, const QString &message)
{
    DocumentTab *tab = tabOf(page);
    if (!tab)
        return;
    tab->RemoveFromRecoveryList();
    reportOpenFailure(message);
    // After the frame's own signal has been handled.
    m_host.CloseTabDeferred(tab->widget());
}

void DocumentTabs::reportOpenFailure(const QString &text)
{
    m_host.HostMessage(text);
    // Opened from another program or a second start, the request may come
    // while a document is in front, which would hide the message.
    m_host.documentTabs()->setCurrentIndex(0);
}

int DocumentTabs::askSaveChanges(int index) const
{
    return TaskDialogOrMessage(&m_host, QStringLiteral("Save Changes"),
                               QStringLiteral("The contents of ") + m_host.documentTabs()->tabText(index)
                                   + QStringLiteral(" have changed"),
                               QStringLiteral("Would you like to save your changes?"), TdIconQuestion,
                               TdButtonYes | TdButtonNo | TdButtonCancel);
}

void DocumentTabs::removeTab(QWidget *page)
{
    QTabWidget *tabs = m_host.documentTabs();
    const int index = tabs->indexOf(page);
    if (index > 0)
        tabs->removeTab(index);
    delete page;
}

bool DocumentTabs::closeTab(int index)
{
    DocumentTab *tab = tabAt(index);
    if (!tab)
        return false;
    QPointer<QWidget> page = tab->widget();
    if (tab->isModified()) {
        const int answer = askSaveChanges(index);
        if (!page)
            return false;
        if (answer != TdResultYes && answer != TdResultNo)
            return false;
        // Whatever stops the save keeps the tab, its text and its recovery file.
        if (answer == TdResultYes && (tab->save() != DocumentSaveResult::Saved || !page))
            return false;
    }
    tab->RemoveFromRecoveryList();
    removeTab(page);
    return true;
}

bool DocumentTabs::closeQuery()
{
    QTabWidget *tabs = m_host.documentTabs();
    struct Answer {
        QPointer<QWidget> page;
        bool save;
    };
    std::vector<Answer> answers;
    // First every question; nothing changes until all were answered.
    for (int i = 1; i < tabs->count(); ++i) {
        DocumentTab *tab = tabAt(i);
        if (!tab || !tab->isModified())
            continue;
        tabs->setCurrentIndex(i);
        const int answer = askSaveChanges(i);
        if (answer != TdResultYes && answer != TdResultNo)
            return false;
        answers.push_back({tab->widget(), answer == TdResultYes});
    }
    // Then the saves; one that does not succeed keeps the program open.
    for (const Answer &a : answers) {
        DocumentTab *tab = tabOf(a.page);
        if (!a.save || !tab)
            continue;
        if (tab->save() != DocumentSaveResult::Saved) {
            if (a.page)
                tabs->setCurrentWidget(a.page);
            return false;
        }
    }
    // A clean quit leaves no recovery files: saved documents' copies are
    // second names of the documents, discarded ones were declined.
    for (int i = 1; i < tabs->count(); ++i) {
        if (DocumentTab *tab = tabAt(i)) {
            tab->prepareClose();
            tab->RemoveFromRecoveryList();
        }
    }
    return true;
}

namespace {
DocumentTabFactory &installedFactory()
{
    static DocumentTabFactory factory;
    return factory;
}
} // namespace

DocumentTabs *hostDocumentTabs()
{
    if (!QWHost || !installedFactory())
        return nullptr;
    if (auto *tabs = QWHost->findChild<DocumentTabs *>(QStringLiteral("documentTabs"), Qt::FindDirectChildrenOnly))
        return tabs;
    return new DocumentTabs(*QWHost, installedFactory());
}

void InstallDocumentTabHooks(StartupHooks &hooks, DocumentTabFactory factory)
{
    installedFactory() = std::move(factory);
    hooks.openDocumentTab = [](const QString &path, char kind, bool recovered) {
        if (DocumentTabs *tabs = hostDocumentTabs())
            tabs->OpenDocumentTab(path, kind, recovered);
    };
    hooks.closeDocumentTab = [](int index) {
        if (DocumentTabs *tabs = hostDocumentTabs())
            tabs->closeTab(index);
    };
    hooks.closeQuery = [] {
        DocumentTabs *tabs = hostDocumentTabs();
        return !tabs || tabs->closeQuery();
    };
}

} // namespace mirevo
