/*
 * Gives each test a full document frame over a document written to disk for that test. The
 * constructor points the global folder settings at a scratch directory, optionally seeds an
 * emptied clips database, writes a document whose compose root holds the given HTML and opens it.
 * The destructor closes the frame before restoring the globals. The helpers find text by its index
 * in the editor's flat TextFlow text, turn those indexes into DOM positions for carets and
 * selections, and send key events to the view.
 */
#pragma once
// A document frame as the program builds it, with a document of the test's
// own opened in it, and helpers to select text by what it reads.
#include "docframe/DocdbTestSupport.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/Editor.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextFlow.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"
#include "services/SqliteDb.h"
#include "shell/FrameParts.h"
#include "writing/compose/ComposeObjects.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace mirevo::test {

// Six UTF-16 code units of Thaana script, used for the right-to-left cases.
inline const QString Thaana = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"); // dhivehi

struct ObjectsFixture {
    ScratchDir dir;
    // These globals are saved here and restored in the destructor, so one test's folders never
    // leak into the next.
    QString oldUser = UserDataFolder, oldDocuments = DocumentsFolder, oldRecovered = RecoveredDocsFolder,
            oldSettings = SettingsFile;
    // owner owns the frame. f and the part pointers borrow from it and are replaced on every
    // open().
    std::unique_ptr<TQWDocFrm> owner;
    TQWDocFrm *f = nullptr;
    DocumentLifecycle *life = nullptr;
    ComposeEditor *ed = nullptr;
    ComposeObjects *obj = nullptr;
    QStringList lines;
    QString path;

    // inner: the compose root's content. withClips: a clips database in the
    // user's folder.
    explicit ObjectsFixture(const QString &inner, bool rtl = false, bool withClips = true,
                            const std::function<void(DocumentWriteData &)> &adjust = {})
    {
        // The trailing slashes matter because file names are appended to these folders directly,
        // as the clips path below shows.
        UserDataFolder = dir.path() + QStringLiteral("/user/");
        DocumentsFolder = dir.path() + QStringLiteral("/");
        RecoveredDocsFolder = dir.path() + QStringLiteral("/");
        // A settings path inside the scratch directory, so no settings from outside the test are
        // read.
        SettingsFile = dir.file(QStringLiteral("no-settings.set"));
        QDir().mkpath(UserDataFolder);
        if (withClips) {
            // The shipped database, emptied: the tests start from no clips
            // (the shipped header fields have tests of their own).
            const QString clips = UserDataFolder + QStringLiteral("clippings.xdb");
            EXPECT_TRUE(QFile::copy(shareDir() + QStringLiteral("clippings.xdb"), clips));
            // QFile::copy keeps the source's permissions, so owner read and write are granted for
            // the delete below and for later inserts.
            QFile::setPermissions(clips, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            SqliteDatabase(clips).exec(QStringLiteral("delete from clips;"));
        }
        path = dir.file(QStringLiteral("Objects.QWDoc"));
        DocumentWriteData data;
        data.content = BlankDocumentContent(rtl);
        // The compose root is a DIV with id qwd_comtmplt whose dir follows rtl, and its inner HTML
        // is the test's own.
        data.content.editorHtml[0] =
            QStringLiteral("<HTML><HEAD><STYLE id=mastercomposersheet>*[dir=ltr] {font-size: 11pt}\n"
                           "*[dir=rtl] {font-family: \"Mirevo Thaana\"; font-size: 14pt}</STYLE></HEAD><BODY>"
                           "<DIV id=qwd_comtmplt dir=%1>%2</DIV></BODY></HTML>")
                .arg(rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"), inner);
        // adjust runs just before writing, so a test can put in stored bookmarks or resources.
        if (adjust)
            adjust(data);
        WriteDocumentDatabase(path, data);
        open();
    }
    ~ObjectsFixture()
    {
        owner.reset();
        UserDataFolder = oldUser;
        DocumentsFolder = oldDocuments;
        RecoveredDocsFolder = oldRecovered;
        SettingsFile = oldSettings;
    }

    // (Re)opens the document in a new frame.
    void open()
    {
        // The old frame is destroyed before the new one is built, so two frames never hold the
        // document at the same time.
        owner.reset();
        lines.clear();
        owner.reset(BuildDocFrame());
        f = owner.get();
        life = Lifecycle(*f);
        ed = f->Part<ComposeEditor>();
        obj = f->Part<ComposeObjects>();
        // Collects every message line the frame shows, for said().
        QObject::connect(f, &TQWDocFrm::DocMessageShown, [this](const QString &l) { lines << l; });
        f->com_le->resize(700, 500);
        // The spy exists before OpenDocument is called, so a load that finishes during the call is
        // still caught.
        QSignalSpy loaded(life, &DocumentLifecycle::loadFinished);
        life->OpenDocument(path, 'e', false);
        ASSERT_TRUE(loaded.wait(5000));
        ASSERT_NE(f->ComposeRoot(), nullptr);
        lines.clear(); // what the load said is no test's business
    }

    // The comparison uses MessageLine's form of the text, so tests can pass the plain message.
    bool said(const QString &text) const { return lines.contains(TQWDocFrm::MessageLine(text)); }
    engine::HtmlView *view() const { return f->com_le; }
    engine::Selection *sel() const { return view()->selection(); }
    const engine::TextFlow &flow() const { return view()->editor()->flow(); }
    engine::Document *doc() const { return view()->document(); }
    engine::Element *root() const { return f->ComposeRoot(); }
    QString text() const { return root()->innerText(); }
    QString selected() const { return sel()->createRange().text(); }

    // The flat index of the n-th occurrence of needle (from 0).
    int indexOf(const QString &needle, int n = 0) const
    {
        // Each round searches from one past the previous hit, so overlapping occurrences count: in
        // "aaa", "aa" is found at 0 for n = 0 and at 1 for n = 1. The result is -1 as soon as an
        // occurrence is missing.
        int at = -1;
        for (int i = 0; i <= n; ++i) {
            at = int(flow().text().indexOf(needle, at + 1));
            if (at < 0)
                return -1;
        }
        return at;
    }
    void select(const QString &needle, int n = 0)
    {
        const int at = indexOf(needle, n);
        ASSERT_GE(at, 0) << needle.toStdString();
        // Both ends are flat indexes (at and at plus the needle's length) that the flow maps to
        // DOM positions.
        sel()->setRange(flow().position(at), flow().position(at + int(needle.size())));
    }
    void selectSpan(const QString &from, const QString &to)
    {
        // Both ends use first occurrences: the selection runs from the start of from to the end of
        // to.
        const int a = indexOf(from), z = indexOf(to);
        ASSERT_GE(a, 0);
        ASSERT_GE(z, 0);
        sel()->setRange(flow().position(a), flow().position(z + int(to.size())));
    }
    // The caret just before (or after) the n-th occurrence of needle.
    void caret(const QString &needle, bool after = false, int n = 0)
    {
        const int at = indexOf(needle, n);
        ASSERT_GE(at, 0) << needle.toStdString();
        // With after set, the caret goes past the needle's last character.
        sel()->setCaret(flow().position(after ? at + int(needle.size()) : at));
    }
    // Reverses the mapping: turns the caret's DOM position back into a flat index that can be
    // compared with indexOf().
    int caretIndex() const { return flow().indexOf(sel()->focus()); }

    void type(const QString &chars)
    {
        view()->setFocus();
        for (QChar c : chars) {
            // Key code 0 with the character as the event text, so only the text says what was
            // typed.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(view(), &press);
            QApplication::sendEvent(view(), &release);
        }
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        view()->setFocus();
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(view(), &press);
        QApplication::sendEvent(view(), &release);
    }

    // The root's blocks as "TAG:text" (with "#id" when it has one).
    QStringList blocks() const
    {
        // Only the root's direct element children count; text nodes between blocks are skipped.
        // For example, <P id=bibliograph> Smith 2001</P> gives "P#bibliograph:Smith 2001".
        QStringList out;
        for (engine::Node *n = root()->firstChild(); n; n = n->nextSibling()) {
            if (!n->isElement())
                continue;
            engine::Element *e = n->asElement();
            QString s = e->tagName().toUpper();
            if (!e->id().isEmpty())
                s += u'#' + e->id();
            out << s + u':' + e->innerText().trimmed();
        }
        return out;
    }
};

} // namespace mirevo::test
