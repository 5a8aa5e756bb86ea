#include "shell/DocumentTabs.h"

#include "docframe/docdb/DocumentFileReader.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/lifecycle/RecoveryList.h"
#include "services/AppFolders.h"
#include "services/SqliteDb.h"
#include "services/TaskDialog.h"
#include "services/TextCipher.h"
#include "services/recent/RecentFiles.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"
#include "shell/Ttmpasswordfrm.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>

#include <exception>
#include <vector>

namespace mirevo {

namespace {

const char ErrorCreatingDocument[] = "Error creating Document";

// The file is no readable document database, or its stored password is.
struct OpenFailed : std::exception {};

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
        throw OpenFailed();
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

void DocumentTabs::OpenDocumentTab(const QString &path, char kind, bool recovered)
{
    QPointer<QWidget> page;
    try {
        const QFileInfo fi(path);
        if (!fi.isFile()) {
            reportOpenFailure(QStringLiteral("File not found"));
            return;
        }
        if (kind == TQWHost::OpenDocumentKind || recovered) {
            // A document is open once: a second tab for it, its recovery copy
            // or the recovered file it came from would write it too.
            const RecoveryList list = RecoveryList::load(RecoveryListPath(CurrentRecoveryFolder()));
            const QSet<QString> wanted = documentKeys({path}, list);
            QTabWidget *tabs = m_host.documentTabs();
            for (int i = 1; i < tabs->count(); ++i) {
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
            tab->ImportFile(path);
            return;
        }
        if (!tab->OpenDocument(path, kind, recovered))
            throw OpenFailed();
        if (!isTemplatePath(path) && !recovered) {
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
        reportOpenFailure(QString::fromLatin1(ErrorCreatingDocument));
        // Said when it is more than a damaged file.
        if (const auto *file = dynamic_cast<const DocFileError *>(&e);
            file && file->message() != QLatin1String(CorruptFileMessage))
            m_host.HostMessage(file->message());
    }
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
    for (const Answer &a : answers) {
        if (DocumentTab *tab = tabOf(a.page)) {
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
