#pragma once
// A document frame as the program builds it, with folders of its own, for
// the tests of the document lifecycle.
#include "DocdbTestSupport.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Element.h"
#include "services/AppFolders.h"
#include "shell/FrameParts.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace mirevo::test {

inline const QString Thaana = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");

// Folders of one test: documents and recovered documents of their own.
struct Folders {
    ScratchDir docs;
    ScratchDir rec;
    QString oldRecovered = RecoveredDocsFolder, oldDocuments = DocumentsFolder, oldSettings = SettingsFile;
    Folders()
    {
        RecoveredDocsFolder = rec.path() + u'/';
        DocumentsFolder = docs.path() + u'/';
        SettingsFile = docs.file(QStringLiteral("no-settings.set"));
    }
    ~Folders()
    {
        RecoveredDocsFolder = oldRecovered;
        DocumentsFolder = oldDocuments;
        SettingsFile = oldSettings;
    }
    QString doc(const QString &name) const { return docs.file(name); }
    QStringList recoveryFiles() const { return QDir(rec.path()).entryList({QStringLiteral("*.QWDoc"), QStringLiteral("*.QWPlate")}, QDir::Files, QDir::Name); }
};

// A document made by the test: English and Thaana text, a heading, a
// picture, bookmarks and a landscape page.
inline QString writeDocument(const QString &path, const QString &text = QStringLiteral("Hello world"))
{
    DocumentWriteData data;
    data.content = BlankDocumentContent(false);
    data.content.editorHtml[0] = QStringLiteral(
        "<HTML><HEAD><STYLE id=mastercomposersheet>*[dir=ltr] {color: #000000}</STYLE></HEAD><BODY>"
        "<DIV id=qwd_comtmplt dir=ltr><H1 dir=ltr>%1</H1><P dir=rtl>%2</P>"
        "<IMG src=\"http://mirevo.invalid/resources/1.png\"></DIV></BODY></HTML>").arg(text, Thaana);
    data.content.bookmarks = {Bookmark{12, QStringLiteral("near the start"), 0}};
    data.content.pageTemplate.Landscape = 1;
    data.content.researchAddresses = QStringList(11, QStringLiteral("http://research.example/trail"));
    data.content.properties.author = QStringLiteral("Aminath");
    data.content.properties.docTitle.clear();
    data.resources = {DocResource{1, pictureBytes("png", 9)}};
    WriteDocumentDatabase(path, data);
    return path;
}

// A frame as the program builds it (the compose editor tells the changes).
struct Frame {
    std::unique_ptr<TQWDocFrm> owner{BuildDocFrame()};
    TQWDocFrm &frame = *owner;
    DocumentLifecycle &life = *Lifecycle(frame);
    QStringList lines;
    QString dialogAnswer; // what the save dialog "chooses"
    QStringList dialogProposals;
    std::function<void()> whileDialogOpen;
    // What the failed-save and changed-on-disk questions were asked, and answer.
    QStringList saveFailedAsked;
    bool saveFailedAnswer = false;
    QStringList changedOnDiskAsked;
    DocumentLifecycle::ChangedOnDisk changedOnDiskAnswer = DocumentLifecycle::ChangedOnDisk::Cancel;
    Frame()
    {
        life.SetSaveFailedQuestion([this](const QString &path, const QString &reason) {
            saveFailedAsked << path + QStringLiteral(": ") + reason;
            const bool answer = saveFailedAnswer;
            saveFailedAnswer = false; // once, so that a failing Save As ends
            return answer;
        });
        life.SetChangedOnDiskQuestion([this](const QString &path) {
            changedOnDiskAsked << path;
            return changedOnDiskAnswer;
        });
        QObject::connect(&frame, &TQWDocFrm::DocMessageShown, [this](const QString &l) { lines << l; });
        life.SetSaveDialog([this](const QString &, const QString &proposed) {
            dialogProposals << proposed;
            if (whileDialogOpen)
                whileDialogOpen();
            return dialogAnswer;
        });
    }
    bool open(const QString &path, char kind, bool recovered = false)
    {
        QSignalSpy loaded(&life, &DocumentLifecycle::loadFinished);
        life.OpenDocument(path, kind, recovered);
        return loaded.wait(5000);
    }
    bool said(const char *text) const { return lines.contains(TQWDocFrm::MessageLine(QString::fromUtf8(text))); }
    bool saidStarting(const QString &text) const
    {
        for (const QString &l : lines)
            if (l.startsWith(TQWDocFrm::MessageLine(text)))
                return true;
        return false;
    }
};

inline QString composeText(TQWDocFrm &f) { return f.ComposeRoot() ? f.ComposeRoot()->innerText() : QString(); }

} // namespace mirevo::test
