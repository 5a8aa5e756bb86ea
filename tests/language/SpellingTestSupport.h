/*
 * Sets up a full document frame for tests, with every program folder and the host settings pointed
 * at scratch places, and gives helpers that read underlines and drive the editor the way a user
 * would. Building a SpellFixture saves the global folders and settings, redirects them, creates an
 * empty user word list and writes the document. open() then builds the frame, waits for it to load
 * and finds its LiveSpelling and ComposeEditor parts, which most helpers need. The frame's
 * messages are collected in lines, which said() searches. Destruction tears down the frame and
 * workers before the saved globals are put back.
 */
#pragma once
// A whole document frame with live spelling, as the program builds it, on a
// document, dictionary folders and type-assist folder of the test's own.
#include "TypeAssistTestSupport.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextFlow.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "language/spelling/LiveSpelling.h"
#include "language/typeassist/TypeAssist.h"
#include "services/AppFolders.h"
#include "services/settings/OndrelSettings.h"
#include "services/spell/DictionaryLending.h"
#include "services/spell/UserWordList.h"
#include "shell/FrameParts.h"
#include "shell/ProgramWorkers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <ostream>

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace mirevo::test {

// A small Thaana pair: ދިވެހި, ބަސް, ރާއްޖެ and ކަރަ.
inline QString writeThaanaPair(const QString &dir)
{
    // The .aff declares UTF-8 and a TRY line; the .dic gives the word count, 4, then one word per
    // line, written as UTF-8.
    const QString aff = dir + QStringLiteral("/dvtest.aff");
    QFile a(aff);
    a.open(QIODevice::WriteOnly);
    a.write("SET UTF-8\nTRY \xde\x80\xde\x81\xde\x82\xde\xa6\xde\xa8\xde\xb0\n");
    a.close();
    QFile d(dir + QStringLiteral("/dvtest.dic"));
    d.open(QIODevice::WriteOnly);
    d.write(QStringLiteral("4\n\u078B\u07A8\u0788\u07AC\u0780\u07A8\n\u0784\u07A6\u0790\u07B0\n"
                           "\u0783\u07A7\u0787\u07B0\u0796\u07AC\n\u0786\u07A6\u0783\u07A6\n")
                .toUtf8());
    d.close();
    // The .aff path is the value RtlDictionary takes.
    return aff;
}

struct SpellFixture
{
    TypeAssistFolder files;
    ScratchDir docs, dicts;
    // These initializers capture the globals before the constructor body overwrites them, and the
    // destructor puts them back.
    QString oldTypeAssist = UserTypeAssistFolder, oldRecovered = RecoveredDocsFolder,
            oldDocuments = DocumentsFolder, oldSettings = SettingsFile, oldCommon = CommonDataFolder,
            oldCommonDict = CommonDictFolder, oldUserDict = UserDictFolder;
    TOndrelSettings oldHost = HostSettings();
    // Declared before frame, so the workers already exist when open() builds the frame.
    std::unique_ptr<ProgramWorkers> workers = std::make_unique<ProgramWorkers>();
    std::unique_ptr<TQWDocFrm> frame;
    LiveSpelling *ls = nullptr;
    ComposeEditor *ed = nullptr;
    // Every message line the frame shows, filled by the connection made in openFrame.
    QStringList lines;
    QString path;
    bool rtl;

    // body: the compose root's inner HTML.
    explicit SpellFixture(const QString &body, bool rtl = false) : rtl(rtl)
    {
        UserTypeAssistFolder = files.folder();
        CommonDataFolder = shareDir();
        CommonDictFolder = CommonDataFolder + QStringLiteral("dictionaries/");
        UserDictFolder = dicts.path() + u'/';
        UserWordList::Create(UserDictFolder + QStringLiteral("user.tmd"));
        HostSettings().LtrDictionary.clear();
        HostSettings().RtlDictionary.clear();
        // The rec folder is made before RecoveredDocsFolder names it; the folder globals end with
        // a slash.
        QDir().mkpath(docs.path() + QStringLiteral("/rec"));
        RecoveredDocsFolder = docs.path() + QStringLiteral("/rec/");
        DocumentsFolder = docs.path() + u'/';
        // The settings file is a path in the scratch folder that the fixture never writes.
        SettingsFile = docs.file(QStringLiteral("no-settings.set"));
        writeDocument(QStringLiteral("Notes.QWDoc"), body);
        path = docs.file(QStringLiteral("Notes.QWDoc"));
    }
    ~SpellFixture()
    {
        // The frame goes first because its message handler writes into lines, which as a later
        // member would otherwise be destroyed before it; frame and workers both go before the
        // globals they used are restored.
        frame.reset();
        workers.reset();
        UserTypeAssistFolder = oldTypeAssist;
        RecoveredDocsFolder = oldRecovered;
        DocumentsFolder = oldDocuments;
        SettingsFile = oldSettings;
        CommonDataFolder = oldCommon;
        CommonDictFolder = oldCommonDict;
        UserDictFolder = oldUserDict;
        HostSettings() = oldHost;
    }
    void writeDocument(const QString &name, const QString &body) const
    {
        DocumentWriteData data;
        data.content = TemplateDocumentContent(rtl, QStringLiteral("Notes"), body);
        WriteDocumentDatabase(docs.file(name), data);
    }
    // Uses the test's Thaana pair for right-to-left text.
    void useThaanaPair() { HostSettings().RtlDictionary = writeThaanaPair(dicts.path()); }

    static std::unique_ptr<TQWDocFrm> openFrame(const QString &file, QStringList *lines)
    {
        std::unique_ptr<TQWDocFrm> f(BuildDocFrame());
        // The connection is made before OpenDocument so messages raised while loading are caught
        // too; lines must outlive the frame.
        if (lines)
            QObject::connect(f.get(), &TQWDocFrm::DocMessageShown, [lines](const QString &l) { *lines << l; });
        DocumentLifecycle *life = Lifecycle(*f);
        // The spy exists before OpenDocument so a quick loadFinished is not missed. A failed wait
        // is recorded, but the frame is still returned.
        QSignalSpy loaded(life, &DocumentLifecycle::loadFinished);
        life->OpenDocument(file, 'e', false);
        EXPECT_TRUE(loaded.wait(10000));
        // Resizing and showing gives the view a layout for caret rectangles and screen points.
        f->resize(1000, 700);
        f->show();
        QApplication::processEvents();
        return f;
    }
    void open()
    {
        frame = openFrame(path, &lines);
        ls = frame->Part<LiveSpelling>();
        ed = frame->Part<ComposeEditor>();
        ASSERT_NE(ls, nullptr);
    }
    // Presses "Spell" and lets the check finish.
    void spellOn()
    {
        frame->ctspellhilite->click();
        ls->FinishCheck();
    }
    engine::Document *doc() const { return frame->com_le->document(); }
    engine::Element *root() const { return frame->ComposeRoot(); }

    QStringList words() const
    {
        QStringList out;
        for (const auto &b : ls->BadSpellings())
            out << b.word;
        return out;
    }
    // The text under each underline, in order.
    static QString textUnder(engine::Element *root, const engine::HighlightSegment *s)
    {
        engine::TextFlow flow(root);
        // Both ends become flat offsets into the root's text. For "The wrold", a segment from
        // offset 4 to offset 9 of its text node gives "wrold".
        const int a = flow.indexOf({s->start().container(), s->start().offset()});
        const int b = flow.indexOf({s->end().container(), s->end().offset()});
        return flow.text().mid(a, b - a);
    }
    QStringList underlined() const
    {
        QList<engine::HighlightSegment *> segs;
        for (engine::HighlightSegment *s : doc()->markupServices().segments())
            if (!s->isEmpty() && s->style().underline == engine::RenderStyle::Underline::Single
                && s->style().priority == 0)
                segs << s;
        // Sorting by start makes the result follow the text, whatever order segments() returns.
        std::sort(segs.begin(), segs.end(), [](auto *a, auto *b) { return a->start().compare(b->start()) < 0; });
        QStringList out;
        const engine::TextFlow flow(root());
        for (engine::HighlightSegment *s : segs) {
            const int a = flow.indexOf({s->start().container(), s->start().offset()});
            const int b = flow.indexOf({s->end().container(), s->end().offset()});
            out << flow.text().mid(a, b - a);
        }
        return out;
    }

    void key(int qtKey, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
        // Both events go straight to the compose view, whatever has focus.
        QApplication::sendEvent(frame->com_le, &press);
        QApplication::sendEvent(frame->com_le, &release);
    }
    void type(const QString &text)
    {
        for (QChar c : text) {
            if (c == u'\n')
                key(Qt::Key_Return, QStringLiteral("\r"));
            else
                key(c == u' ' ? Qt::Key_Space : 0, QString(c));
        }
    }
    // Puts the caret at flat position `index` of the compose root's text.
    void caretAt(int index)
    {
        engine::TextFlow flow(root());
        const engine::DomPosition p = flow.position(index);
        // A collapsed range selected at p becomes the caret.
        engine::TextRange r(doc(), root(), frame->com_le);
        r.setRange(p, p);
        r.select();
    }
    // The screen point of the character at flat position index (a right
    // click there).
    QPoint screenPointAt(int index) const
    {
        engine::TextFlow flow(root());
        // The caret after the character is at its right edge, and 2 pixels left of that lands
        // inside it. For index 4 in "The wrold", the caret at 5 sits between w and r, so the point
        // falls on w.
        const QRectF r = frame->com_le->caretRectAt(flow.position(index + 1));
        return frame->com_le->viewport()->mapToGlobal(QPointF(r.left() - 2, r.center().y()).toPoint());
    }
    QString text() const { return engine::TextFlow(root()).text(); }
    // Lines are compared in the frame's message-line form, so plain text is wrapped by MessageLine
    // first.
    bool said(const QString &line) const { return lines.contains(TQWDocFrm::MessageLine(line)); }
};

} // namespace mirevo::test
