/*
 * Builds a complete document frame over a document written for the test, so Layout page tests run
 * the program's own open path. The constructor points the application's folder globals at scratch
 * folders, writes a document database from blank content with the test's compose stream and margin
 * notes, then opens it. The destructor drops the frame before restoring those globals. open()
 * waits for the lifecycle's loadFinished and then settles the event queue, and showLayout() and
 * showCompose() also settle after switching page. The accessors read the frame's layout state, the
 * layout editor's document, or the file as it was last saved.
 */
#pragma once
// A whole document frame as the program builds it, over a document written
// for the test, for the Layout page's tests.
#include "docframe/TQWDocFrm.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/view/HtmlView.h"
#include "layoutpage/LayoutView.h"
#include "services/AppFolders.h"
#include "shell/FrameParts.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>

namespace mirevo::test {

// Deferred deletes are delivered first and then the rest of the queue, so objects released with
// deleteLater are gone before a test looks.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Paragraphs "Line 1" ... "Line n", every fifth one in Thaana.
inline QString numberedParagraphs(int n)
{
    QString out;
    for (int i = 1; i <= n; ++i)
        out += i % 5 == 0 ? QStringLiteral(u"<P dir=rtl>\u078B\u07A8\u0788\u07AC\u0780\u07A8 %1</P>").arg(i)
                          : QStringLiteral("<P dir=ltr>Line %1</P>").arg(i);
    return out;
}

// Puts the content inside the ltr qwd_comtmplt DIV of a full HTML page, the form the constructor
// stores as the first editor stream.
inline QString composeStream(const QString &content)
{
    return QStringLiteral("<HTML><HEAD></HEAD><BODY><DIV id=qwd_comtmplt dir=ltr>%1</DIV></BODY></HTML>").arg(content);
}

// The default top margin note: a page number span qwpno and a total pages span qwtotpages.
const QString HeaderWithFields =
    QStringLiteral("<P dir=ltr>Page <SPAN id=qwpno>[pageno]</SPAN> of <SPAN id=qwtotpages>[totpages]</SPAN></P>");

struct LayoutFrame {
    // Scratch folders for documents, recovered documents and user data.
    ScratchDir docs, rec, user;
    // Declared after the scratch folders and initialised before the constructor body runs, so
    // these hold the globals' values from before the test.
    const QString oldRecovered = RecoveredDocsFolder, oldDocuments = DocumentsFolder, oldSettings = SettingsFile,
                  oldUser = UserDataFolder;
    QString path;
    // Owns the frame; life and view point into it and are set again by each open().
    std::unique_ptr<TQWDocFrm> frame;
    DocumentLifecycle *life = nullptr;
    LayoutView *view = nullptr;

    // adjust, when given, can change the write data after the defaults are filled in and before
    // the file is written.
    explicit LayoutFrame(const QString &content, const QString &topNote = HeaderWithFields,
                         const std::function<void(DocumentWriteData &)> &adjust = {})
    {
        RecoveredDocsFolder = rec.path() + u'/';
        DocumentsFolder = docs.path() + u'/';
        SettingsFile = docs.file(QStringLiteral("no-settings.set"));
        // The first-visit tip has been seen.
        UserDataFolder = user.path() + u'/';
        // Creates an empty marker file in the scratch user folder.
        QFile marker(UserDataFolder + QStringLiteral("layout.mrk"));
        marker.open(QIODevice::WriteOnly);
        marker.close();
        path = docs.file(QStringLiteral("Pages.QWDoc"));
        DocumentWriteData data;
        data.content = BlankDocumentContent(false);
        // Only the first editor stream is replaced; the other blank content stays.
        data.content.editorHtml[0] = composeStream(content);
        data.content.topMarginNote = topNote;
        data.content.bottomMarginNote = QStringLiteral("<P dir=ltr>foot <SPAN id=qwpno>[pageno]</SPAN></P>");
        data.content.properties.docTitle = QStringLiteral("Pages");
        if (adjust)
            adjust(data);
        // Written before open(), so the lifecycle reads this file.
        WriteDocumentDatabase(path, data);
        open();
    }
    // The frame is destroyed while the globals still point at the scratch folders; only after that
    // are the saved values put back.
    ~LayoutFrame()
    {
        frame.reset();
        RecoveredDocsFolder = oldRecovered;
        DocumentsFolder = oldDocuments;
        SettingsFile = oldSettings;
        UserDataFolder = oldUser;
    }

    // kind as the lifecycle takes it: 'e' the document, 'f' a new one made
    // from it as from a template.
    void open(char kind = 'e')
    {
        // Each call builds a fresh frame and destroys the previous one, so pointers taken from the
        // old frame must not be used afterwards.
        frame.reset(BuildDocFrame());
        frame->resize(1200, 900);
        frame->show();
        life = Lifecycle(*frame);
        view = frame->Part<LayoutView>();
        // The spy is created before OpenDocument so a signal sent during the call is still caught.
        // wait gives up after 5000 ms, and its result is not checked.
        QSignalSpy loaded(life, &DocumentLifecycle::loadFinished);
        life->OpenDocument(path, kind, false);
        loaded.wait(5000);
        settle();
    }
    void reopen()
    {
        // Takes the document off the recovery list, then opens the same path again with kind 'e'.
        life->RemoveFromRecoveryList();
        open();
    }

    void showLayout()
    {
        frame->ShowPage(TQWDocFrm::PageLayout);
        settle();
    }
    void showCompose()
    {
        frame->ShowPage(TQWDocFrm::PageCompose);
        settle();
    }

    const PageLayoutState &state() const { return frame->LayoutState(); }
    engine::Document *layoutDoc() const { return frame->lay_le->document(); }
    engine::Document *marginDoc(engine::HtmlView *v) const { return v->document(); }
    // Reads the file from disk on every call, so it shows what was last written, not the editor's
    // state.
    DocumentContent saved() const { return ReadDocumentFile(path).content; }
};

} // namespace mirevo::test
