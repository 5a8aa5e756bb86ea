/*
 * A document frame is built the way the program builds it, against folders that belong to one
 * test. The constructor points the program's global folder and settings variables at scratch
 * directories and writes a one-paragraph document there. The destructor puts those globals back
 * after the frame and workers are gone. Tests construct the fixture, fill files with type-assist
 * data, call open(), and then press the toggle, type keys, and wait on the suggester or learner.
 * The collected message lines and the grid rows are what the tests check.
 */
#pragma once
// A whole document frame with type assist, as the program builds it, on a
// document and type-assist folder of the test's own.
#include "TypeAssistTestSupport.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/Caret.h"
#include "engine/editing/Editor.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "language/typeassist/SuggestionGrid.h"
#include "language/typeassist/TypeAssist.h"
#include "services/AppFolders.h"
#include "shell/FrameParts.h"
#include "shell/ProgramWorkers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

namespace mirevo::test {

// The existing file is truncated. Because ASSERT_TRUE returns from this void function, a file that
// cannot be opened ends the helper without writing.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The folders of one test and a frame as the program builds it, on a
// document of its own that holds `paragraph`, with the program's learner.
struct FrameFixture
{
    TypeAssistFolder files;
    ScratchDir docs;
    // These members are initialised before the constructor body overwrites the globals, so they
    // hold the values the program had before the test.
    QString oldTypeAssist = UserTypeAssistFolder, oldRecovered = RecoveredDocsFolder,
            oldDocuments = DocumentsFolder, oldSettings = SettingsFile, oldCommon = CommonDataFolder;
    // The workers are created before the frame and are destroyed after it in the destructor.
    std::unique_ptr<ProgramWorkers> workers = std::make_unique<ProgramWorkers>();
    std::unique_ptr<TQWDocFrm> frame;
    TypeAssist *ta = nullptr;
    ComposeEditor *ed = nullptr;
    QStringList lines;
    QString path;
    bool rtl;

    explicit FrameFixture(bool rtl = false, const QString &paragraph = QString()) : rtl(rtl)
    {
        UserTypeAssistFolder = files.folder();
        // The shared data folder holds the locale table the language report reads.
        CommonDataFolder = shareDir();
        // The recovered and documents folder values end in a slash, like the folder() value used
        // for type assist.
        QDir().mkpath(docs.path() + QStringLiteral("/rec"));
        RecoveredDocsFolder = docs.path() + QStringLiteral("/rec/");
        DocumentsFolder = docs.path() + u'/';
        SettingsFile = docs.file(QStringLiteral("no-settings.set"));
        path = docs.file(QStringLiteral("Notes.QWDoc"));
        // The dir attribute matches rtl. The paragraph is HTML-escaped, so its text reaches the
        // document as written.
        const QString dir = rtl ? QStringLiteral("rtl") : QStringLiteral("ltr");
        DocumentWriteData data;
        data.content = TemplateDocumentContent(rtl, QStringLiteral("Notes"),
                                               QStringLiteral("<p dir=%1>%2</p>").arg(dir, paragraph.toHtmlEscaped()));
        WriteDocumentDatabase(path, data);
    }
    ~FrameFixture()
    {
        // The frame is destroyed before the workers it was built with. The globals are restored
        // only after both are gone.
        frame.reset();
        workers.reset();
        UserTypeAssistFolder = oldTypeAssist;
        RecoveredDocsFolder = oldRecovered;
        DocumentsFolder = oldDocuments;
        SettingsFile = oldSettings;
        CommonDataFolder = oldCommon;
    }

    // Opens the document in a new frame with the caret at the end of its text.
    void open()
    {
        // BuildDocFrame returns a raw pointer, which the unique_ptr takes over.
        frame.reset(BuildDocFrame());
        // Every message line the frame shows is appended to lines, which said() and saidStarting()
        // search.
        QObject::connect(frame.get(), &TQWDocFrm::DocMessageShown, [this](const QString &l) { lines << l; });
        ta = frame->Part<TypeAssist>();
        ed = frame->Part<ComposeEditor>();
        ASSERT_NE(ta, nullptr);
        DocumentLifecycle *life = Lifecycle(*frame);
        // The spy is made before OpenDocument, so a loadFinished emitted during that call is still
        // caught. A timeout after ten seconds ends open() through the assertion.
        QSignalSpy loaded(life, &DocumentLifecycle::loadFinished);
        life->OpenDocument(path, 'e', false);
        ASSERT_TRUE(loaded.wait(10000));
        frame->resize(1000, 700);
        frame->show();
        QApplication::processEvents();
        caretToEnd();
    }
    void caretToEnd()
    {
        engine::HtmlView *le = frame->com_le;
        // The caret goes to the end of the last paragraph: the range moves to its text,
        // collapse(false) keeps the end, and select() makes that the caret.
        engine::Element *p = frame->ComposeRoot()->getElementsByTagName(u"p").last();
        engine::TextRange r(le->document(), le->document()->body(), le);
        r.moveToElementText(p);
        r.collapse(false);
        r.select();
        QApplication::processEvents();
    }
    // Presses the toolbar's "Type".
    void toggle() { frame->cttypeassist->click(); }

    void key(int qtKey, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Press and release go straight to the compose view. type() passes key 0 with the
        // character as text, so plain characters need no key code.
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
        QApplication::sendEvent(frame->com_le, &press);
        QApplication::sendEvent(frame->com_le, &release);
    }
    void type(const QString &text)
    {
        for (QChar c : text)
            key(0, QString(c));
    }
    // Types text and waits for the grid's answer to its last key.
    bool typeAndWait(const QString &text)
    {
        // Settling first keeps an answer from earlier typing from satisfying the spy. The spy is
        // made before typing, so the first grid shown afterwards ends the wait.
        settle();
        QSignalSpy answered(ta, &TypeAssist::suggestionGridShown);
        type(text);
        return answered.wait(10000);
    }
    // Lets every job end and every answer arrive.
    void settle()
    {
        // Processing events can start further jobs, so waiting and processing repeat until the
        // suggester is no longer busy. The final pass delivers answers that were queued by the
        // last jobs.
        do {
            ta->suggester().WaitForDone();
            QApplication::processEvents();
        } while (ta->suggester().Busy());
        QApplication::processEvents();
    }
    bool boxShown() const { return ta->tasuggestbox()->isVisible(); }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < ta->tasuggestgrid()->RowCount(); ++i)
            out << ta->tasuggestgrid()->RowText(i);
        return out;
    }
    QString text() const { return frame->ComposeRoot()->innerText().trimmed(); }
    // said() compares whole lines formatted through MessageLine. saidStarting() accepts any line
    // with that prefix.
    bool said(const QString &line) const { return lines.contains(TQWDocFrm::MessageLine(line)); }
    bool saidStarting(const QString &text) const
    {
        for (const QString &l : lines)
            if (l.startsWith(TQWDocFrm::MessageLine(text)))
                return true;
        return false;
    }
    QRectF caretRect() const { return frame->com_le->caret()->rect(); }
    // The line is taken at the caret's display pointer, and tests use its top and height to check
    // where the box is placed.
    engine::LineInfo caretLine() const
    {
        engine::HtmlView *le = frame->com_le;
        return le->editor()->lineInfo(le->caret()->displayPointer());
    }
    // Waits for the learner runs of this document.
    bool learnt()
    {
        // With no run going this returns true at once. Otherwise it waits for learnFinished until
        // no run is left, and returns false if any single wait exceeds twenty seconds.
        if (!ta->LearnerRunning())
            return true;
        QSignalSpy done(ta, &TypeAssist::learnFinished);
        while (ta->LearnerRunning())
            if (!done.wait(20000))
                return false;
        return true;
    }
};

} // namespace mirevo::test
