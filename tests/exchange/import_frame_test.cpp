// Import into a frame as the program builds it: HTML and text files read
// directly, Word, OpenDocument and RTF files through the real converter,
// and stand-in converters that fail in every way a converter can.

#include "exchange/import/Import.h"

#include "services/FoundationFixture.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"
#include "services/AppFolders.h"
#include "shell/FrameParts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Right-to-left sample used in file contents and file names; documents led by it are expected to
// come out rtl.
const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8 \u0784\u07A6\u0790\u07B0");

// A stand-in program: a shell script.
void writeProgram(const QString &path, const QByteArray &script)
{
    // The script gets an sh first line and owner execute permission, so it can be started directly
    // as the converter program; a failed write returns from this helper only.
    ASSERT_TRUE(writeFile(path, "#!/bin/sh\n" + script));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// The text the compose body shows, picture captions aside, without any
// blanks: what can be compared with the source whatever the converter did
// with line breaks.
void gatherText(const engine::Element *e, QString &out)
{
    // Skips the whole subtree of a caption element; otherwise it walks children in order and
    // descends depth first, so the gathered text keeps document order.
    if (e->getAttribute(u"class") == u"objectcaptions")
        return;
    for (const engine::Node *n = e->firstChild(); n; n = n->nextSibling()) {
        if (n->isText())
            out += n->asText()->data();
        else if (const engine::Element *c = n->asElement())
            gatherText(c, out);
    }
}

// Removes every whitespace character and no-break space, so "Last words" compares as "Lastwords"
// whatever breaks the converter added.
QString squeezed(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}]")));
    return text;
}

// Converts in to the given type, working in folder, where the source page's picture lives. Success
// needs the process to end within 60 seconds and leave a non-empty output; its exit code is not
// looked at.
bool runAbiword(const QString &abiword, const QString &folder, const char *type, const QString &out, const QString &in)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(abiword, {QStringLiteral("--to=") + QLatin1String(type), QStringLiteral("-o"), out, in});
    return p.waitForFinished(60000) && QFileInfo(out).size() > 0;
}

// Points the program's global folders at scratch folders, builds a document frame and records its
// messages and the importer's done and failed signals. Members are destroyed in reverse order, so
// the scratch folders outlive both the frame and the restored globals.
struct ImportFrame {
    ScratchDir docs, rec, user, files;
    // Read when the fixture is built, before the constructor body overwrites the globals, and
    // written back in the destructor.
    const QString oldRecovered = RecoveredDocsFolder, oldDocuments = DocumentsFolder, oldSettings = SettingsFile,
                  oldUser = UserDataFolder, oldConverter = UserConverterFolder;
    std::unique_ptr<TQWDocFrm> frame;
    Importer *importer = nullptr;
    QStringList messages;
    bool done = false;
    QString failed;

    ImportFrame()
    {
        RecoveredDocsFolder = rec.path() + u'/';
        DocumentsFolder = docs.path() + u'/';
        SettingsFile = docs.file(QStringLiteral("no-settings.set"));
        UserDataFolder = user.path() + u'/';
        // The converter's work folder sits inside the scratch user folder; workLeft lists it to
        // check that an import cleans up.
        UserConverterFolder = UserDataFolder + QStringLiteral("cvertworks/");
        QDir().mkpath(UserConverterFolder);
        frame.reset(BuildDocFrame());
        frame->resize(1100, 800);
        frame->show();
        // Not owned here; it is taken from the frame, and no test uses it after the frame is
        // reset.
        importer = frame->Part<Importer>();
        QObject::connect(frame.get(), &TQWDocFrm::DocMessageShown, [this](const QString &l) { messages << l; });
        QObject::connect(importer, &Importer::importDone, [this] { done = true; });
        QObject::connect(importer, &Importer::importFailed, [this](const QString &m) { failed = m; });
    }
    ~ImportFrame()
    {
        // The frame goes first, while the globals still name the scratch folders, so its teardown
        // works in them.
        frame.reset();
        RecoveredDocsFolder = oldRecovered;
        DocumentsFolder = oldDocuments;
        SettingsFile = oldSettings;
        UserDataFolder = oldUser;
        UserConverterFolder = oldConverter;
    }

    // Imports and waits for the end; false when it did not end.
    bool import(const QString &path)
    {
        // Results of an earlier import through the same fixture are cleared, so they can't satisfy
        // the wait.
        done = false;
        failed.clear();
        messages.clear();
        importer->ImportFile(path);
        // Processes events for up to 120 seconds until either signal arrives; a failed import
        // still returns true, so callers check failed themselves.
        return QTest::qWaitFor([this] { return done || !failed.isEmpty(); }, 120000);
    }
    // Shown messages are stored as MessageLine gives them, so the text goes through it before
    // comparing.
    bool said(const QString &text) const { return messages.contains(TQWDocFrm::MessageLine(text)); }
    QStringList workLeft() const
    {
        // Hidden entries count too, so dot-files left in the work folder show up.
        return QDir(UserConverterFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QString text() const
    {
        QString out;
        if (const engine::Element *body = frame->ComposeBody())
            gatherText(body, out);
        return out;
    }
    // Empty when there is no compose root, as after an import that failed before opening a
    // template.
    QString rootDir() const { return frame->ComposeRoot() ? frame->ComposeRoot()->getAttribute(u"dir") : QString(); }
};

} // namespace

// Text and HTML files are read without the converter. The cases are a UTF-8 file with a byte order
// mark and CRLF lines, which comes out rtl, and a file that is not UTF-8, whose single byte must
// still read as é. Then come a page in English and a page whose first words after a blank are
// right-to-left. The upper-case .TXT extension is still read directly.
TEST(ImportFrame, HtmlAndTextFilesOpenAsNewDocumentsInTheirDirection)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool rtl;
        QStringList texts;
    } cases[] = {
        {"notes.TXT", "\xEF\xBB\xBF" + (Thaana + QStringLiteral("\r\nsecond line\r\n")).toUtf8(), true,
         {Thaana, QStringLiteral("second line")}},
        {"latin.txt", "caf\xE9 au lait\nline two", false, {QStringLiteral(u"caf\u00E9 au lait"), QStringLiteral("line two")}},
        {"page.html",
         "<html><head><meta charset=\"utf-8\"><title>T</title></head><body>Hello <b>bold</b> end<p>Para two</p></body></html>",
         false,
         {QStringLiteral("Hello bold end"), QStringLiteral("Para two")}},
        {"thaana.htm", "<html><body><p> " + Thaana.toUtf8() + " English</p><ul><li>one</li></ul></body></html>", true,
         {Thaana + QStringLiteral(" English"), QStringLiteral("one")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImportFrame f;
        // Files read directly never reach the converter.
        const QString marker = f.files.file(QStringLiteral("converter-ran"));
        const QString standIn = f.files.file(QStringLiteral("converter"));
        writeProgram(standIn, "touch '" + marker.toUtf8() + "'\nexit 1\n");
        f.importer->SetConverterProgram(standIn);
        const QString path = f.files.file(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(path, c.bytes));

        ASSERT_TRUE(f.import(path));
        ASSERT_TRUE(f.failed.isEmpty()) << f.failed.toStdString();
        EXPECT_FALSE(QFileInfo::exists(marker));
        EXPECT_TRUE(f.said(QStringLiteral("Working")));
        // Done must be the last message, after Working.
        EXPECT_EQ(f.messages.last(), TQWDocFrm::MessageLine(QStringLiteral("Done")));
        EXPECT_EQ(f.rootDir(), c.rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
        EXPECT_EQ(f.frame->File().IsRtl(), c.rtl);
        const QString shown = f.frame->ComposeBody()->innerText();
        for (const QString &t : c.texts)
            EXPECT_TRUE(shown.contains(t)) << shown.toStdString();
        // The markup's own line breaks became no text.
        const QString markup = f.frame->ComposeRoot()->innerHTML();
        EXPECT_FALSE(markup.contains(u'\n') || markup.contains(u'\r')) << markup.toStdString();
        // A new document: no file yet, changed, and the import is one undo step.
        EXPECT_TRUE(f.frame->File().DocumentPath().isEmpty());
        EXPECT_EQ(f.frame->File().OpenKind(), 'i');
        EXPECT_TRUE(f.frame->Modified());
        ComposeEditor *editor = f.frame->Part<ComposeEditor>();
        ASSERT_TRUE(editor->CanUndoCompose());
        // One undo removes the imported text, so the whole import is a single undo step with
        // nothing before it.
        editor->UndoCompose();
        EXPECT_FALSE(editor->CanUndoCompose());
        EXPECT_FALSE(f.frame->ComposeBody()->innerText().contains(c.texts.first()));
    }
}

// Both CRLF and LF endings come back as CRLF in innerText: one\r\ntwo\nthree shows as
// one\r\ntwo\r\nthree.
TEST(ImportFrame, TheLinesOfATextFileStayLines)
{
    ImportFrame f;
    const QString path = f.files.file(QStringLiteral("lines.txt"));
    ASSERT_TRUE(writeFile(path, "one\r\ntwo\nthree"));
    ASSERT_TRUE(f.import(path));
    const QString shown = f.frame->ComposeBody()->innerText();
    EXPECT_TRUE(shown.contains(QStringLiteral("one\r\ntwo\r\nthree"))) << shown.toStdString();
}

// Every case must end in importFailed with its reason, with no template opened, no work folder
// left and no import still running. An empty script leaves the converter path pointing at a file
// never made, and that is reported as abiword not installed. The hang case runs past the
// one-second limit set below.
TEST(ImportFrame, StandInConvertersFailWithTheirReasonAndLeaveNothing)
{
    struct Case {
        const char *what;
        QByteArray script; // after the line that records the arguments; empty: no converter at all
        QString reason;
    } cases[] = {
        {"missing", {}, QStringLiteral("the converter abiword is not installed")},
        {"exit 1", "echo broken >&2\nexit 1\n", QStringLiteral("the converter failed (exit code 1)")},
        {"writes nothing", "exit 0\n", QStringLiteral("the converter wrote nothing")},
        {"writes garbage", "printf 'PK\\003\\004\\000garbage' > \"$3\"\n", QStringLiteral("the converter's result is not HTML")},
        {"hangs", "exec sleep 30\n", QStringLiteral("the converter did not finish within 1 seconds")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ImportFrame f;
        const QString args = f.files.file(QStringLiteral("args"));
        QString standIn = f.files.file(QStringLiteral("missing-converter"));
        if (!c.script.isEmpty()) {
            standIn = f.files.file(QStringLiteral("converter"));
            writeProgram(standIn, "printf '%s\\n' \"$@\" > '" + args.toUtf8() + "'\n" + c.script);
        }
        f.importer->SetConverterProgram(standIn);
        f.importer->SetConverterTimeLimit(1000);
        // Blanks and Thaana in the name reach the converter whole.
        const QString name = QStringLiteral("my ") + Thaana + QStringLiteral(" letter.docx");
        const QString path = f.files.file(name);
        ASSERT_TRUE(writeFile(path, "PK\x03\x04 not really a document"));

        ASSERT_TRUE(f.import(path));
        // The reason names the file by its name alone, not its full path.
        EXPECT_EQ(f.failed, QStringLiteral("Could not import %1: %2").arg(name, c.reason));
        EXPECT_TRUE(f.said(f.failed));
        EXPECT_FALSE(f.said(QStringLiteral("Done")));
        EXPECT_FALSE(f.importer->IsImporting());
        // No template was opened; the work folder is gone.
        EXPECT_EQ(f.frame->ComposeRoot(), nullptr);
        EXPECT_EQ(f.workLeft(), QStringList());
        if (!c.script.isEmpty()) {
            // Four lines mean the blanks in the names did not split any argument. The converter
            // writes coutput.htm inside the work folder and reads a file named coutput.docx, not
            // the user's name.
            const QStringList given = QString::fromUtf8(readFile(args)).split(u'\n', Qt::SkipEmptyParts);
            ASSERT_EQ(given.size(), 4) << given.join(u'|').toStdString();
            EXPECT_EQ(given[0], QStringLiteral("--to=html"));
            EXPECT_EQ(given[1], QStringLiteral("-o"));
            EXPECT_TRUE(given[2].endsWith(QStringLiteral("/coutput.htm")));
            EXPECT_TRUE(given[2].startsWith(UserConverterFolder));
            EXPECT_EQ(QFileInfo(given[3]).fileName(), QStringLiteral("coutput.docx"));
        }
    }
}

TEST(ImportFrame, ClosingTheTabWhileTheConverterRunsStopsIt)
{
    ImportFrame f;
    const QString pidFile = f.files.file(QStringLiteral("pid"));
    const QString standIn = f.files.file(QStringLiteral("converter"));
    writeProgram(standIn, "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 30\n");
    f.importer->SetConverterProgram(standIn);
    const QString path = f.files.file(QStringLiteral("a.odt"));
    ASSERT_TRUE(writeFile(path, "odt"));
    f.importer->ImportFile(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(pidFile).trimmed().toInt() > 0; }, 10000));
    EXPECT_EQ(f.workLeft().size(), 1);
    const int pid = readFile(pidFile).trimmed().toInt();
    // Only the frame is reset; the fixture's destructor later resets it again, which does nothing
    // on an empty pointer.
    f.frame.reset();
    EXPECT_EQ(f.workLeft(), QStringList());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(pid))
                                             || readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).isEmpty(); },
                                10000));
}

// Points both the MIREVO_SHARE_DIR variable and CommonDataFolder at a folder holding one template.
// EnvScope undoes the variable when it ends, while CommonDataFolder is restored by hand after the
// inner block, once both fixtures are gone.
TEST(ImportFrame, WithoutARightToLeftTemplateTheLeftToRightOneServes)
{
    // A shared folder holding only the left-to-right template.
    ScratchDir share;
    const QString plate = QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate");
    QDir(share.path()).mkpath(QStringLiteral("Templates/Blank Documents"));
    // BlankTemplatePath(false) is copied in under the left-to-right name; no right-to-left
    // template is placed.
    ASSERT_TRUE(QFile::copy(BlankTemplatePath(false), share.file(plate)));
    EnvScope env;
    env.set("MIREVO_SHARE_DIR", share.path());
    const QString oldCommon = CommonDataFolder;
    CommonDataFolder = share.path() + u'/';
    {
        ImportFrame f;
        const QString path = f.files.file(QStringLiteral("t.txt"));
        ASSERT_TRUE(writeFile(path, Thaana.toUtf8()));
        ASSERT_TRUE(f.import(path));
        // Right-to-left text asks for the missing template; the import warns twice and still
        // completes into the other one.
        EXPECT_TRUE(f.said(QStringLiteral("Right to left template is missing")));
        EXPECT_TRUE(f.said(QStringLiteral("Some functions may not work")));
        EXPECT_TRUE(f.said(QStringLiteral("Done")));
        EXPECT_TRUE(f.frame->ComposeBody()->innerText().contains(Thaana));

        // Without any template there is nothing to import into.
        QFile::remove(share.file(plate));
        ImportFrame g;
        ASSERT_TRUE(g.import(path));
        EXPECT_EQ(g.failed, QStringLiteral("Could not import t.txt: the blank document template is missing"));
    }
    CommonDataFolder = oldCommon;
}

// Skipped without abiword. A source page with a right-to-left paragraph, a list, a table, a
// picture and closing words is turned into each format and then imported. The imported text, with
// captions aside and blanks removed, must equal the source body's text.
TEST(ImportFrame, WordOpenDocumentAndRtfKeepTheirTextInOrder)
{
    const QString abiword = QStandardPaths::findExecutable(QStringLiteral("abiword"));
    if (abiword.isEmpty())
        GTEST_SKIP() << "abiword is not installed";
    ScratchDir src;
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(src.file(QStringLiteral("pic.png")), "PNG"));
    const QString html = src.file(QStringLiteral("source.html"));
    const QString body = QStringLiteral("<p dir=\"rtl\">") + Thaana + QStringLiteral(" first</p><p>English paragraph two</p>"
                                                                             "<ul><li>item one</li><li>item two</li></ul>"
                                                                             "<table border=\"1\"><tr><td>cell a</td><td>12</td></tr>"
                                                                             "<tr><td>cell c</td><td>")
        + Thaana + QStringLiteral("</td></tr></table><p><img src=\"pic.png\" width=\"16\" height=\"12\"></p><p>Last words</p>");
    ASSERT_TRUE(writeFile(html, "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head><body>"
                        + body.toUtf8() + "</body></html>"));
    const auto source = engine::Document::fromHtml(body);
    // The expected text comes from this program's own parse of the body fragment, squeezed the
    // same way as the imported text.
    const QString expected = squeezed(source->body()->innerText());

    for (const char *ext : {"docx", "odt", "rtf"}) {
        SCOPED_TRACE(ext);
        const QString file = src.file(QStringLiteral("Made by abiword.") + QLatin1String(ext));
        // abiword now and then writes an OpenDocument file whose text after
        // a table it can't read back itself: such a file is made again.
        bool readable = false;
        // At most ten tries: each writes the file, reads it back as plain text and accepts it when
        // that text ends with Lastwords.
        for (int attempt = 0; attempt < 10 && !readable; ++attempt) {
            QFile::remove(file);
            ASSERT_TRUE(runAbiword(abiword, src.path(), ext, file, html));
            const QString text = src.file(QStringLiteral("back.txt"));
            ASSERT_TRUE(runAbiword(abiword, src.path(), "txt", text, file));
            readable = squeezed(QString::fromUtf8(readFile(text))).endsWith(QStringLiteral("Lastwords"));
        }
        ASSERT_TRUE(readable) << "abiword can't read back the file it made";

        ImportFrame f;
        ASSERT_FALSE(f.importer->ConverterProgram().isEmpty());
        ASSERT_TRUE(f.import(file));
        ASSERT_TRUE(f.failed.isEmpty()) << f.failed.toStdString();
        EXPECT_EQ(squeezed(f.text()), expected) << f.frame->ComposeBody()->innerHTML().toStdString();
        // The source's first paragraph is right-to-left, and the imported root must be rtl too.
        EXPECT_EQ(f.rootDir(), QStringLiteral("rtl"));
        EXPECT_EQ(f.workLeft(), QStringList());
        // The picture came along as a picture of its own.
        const engine::ElementList imgs = f.frame->ComposeBody()->getElementsByTagName(u"img");
        ASSERT_EQ(imgs.size(), 1);
        // The source is a file URL of a copy on disk; its 16 by 12 size must match the source
        // picture.
        const QString copy = QUrl(imgs[0]->getAttribute(u"src")).toLocalFile();
        EXPECT_EQ(QImage(copy).size(), picture.size()) << imgs[0]->getAttribute(u"src").toStdString();
        // The table must survive as a table, not only as its text.
        EXPECT_FALSE(f.frame->ComposeBody()->getElementsByTagName(u"table").empty());
    }
}


