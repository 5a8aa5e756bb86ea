// Exports of a whole frame's layout: text, HTML with its pictures, the
// outside converter (real and stand-ins), PDF, and what a failure leaves.
#include "engine/dom/HtmlParser.h"
#include "exchange/export/Export.h"
#include "services/zip/TZipRead.h"

#include "layoutpage/LayoutFrameFixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Two Thaana words with a blank between them, used as right-to-left content in several tests.
const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8 \u0784\u07A6\u0790\u07B0");

// A 20×20 single-colour PNG. Tests compare exported picture files against a fresh call with the
// same colour, so the colour identifies which resource row was written.
QByteArray picture(Qt::GlobalColor color)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(color);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

// Returns an empty array when the file can't be opened, so a missing file reads the same as an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT here returns only from this helper, not from the calling test. The execute bits
// let the scripts written this way be run as converter programs.
void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// The program is looked up on PATH; only standard output is returned, after waiting up to 30
// seconds, and it is empty if the program is missing or prints nothing.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(program), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads "Field: value" lines from pdfinfo, so "Pages:   3" gives "3"; a field that isn't found
// gives an empty string.
QString pdfField(const QString &pdf, const QString &field)
{
    for (const QString &line : run(QStringLiteral("pdfinfo"), {pdf}).split(u'\n'))
        if (line.startsWith(field + u':'))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

// The temporary folder of the test alone, so its work folders can be counted.
struct OwnTempFolder {
    ScratchDir dir;
    // Members are initialised before the constructor body runs, so the earlier TMPDIR is saved
    // before it is pointed at the scratch folder; the destructor restores it, or unsets it when it
    // was empty.
    const QByteArray old = qgetenv("TMPDIR");
    OwnTempFolder() { qputenv("TMPDIR", dir.path().toLocal8Bit()); }
    ~OwnTempFolder()
    {
        if (old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old);
    }
    // Hidden entries are listed too, so dot-named work folders are counted as leftovers.
    QStringList left() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
};

// A layout frame whose save dialog is answered from answer, with every question asked and every
// message shown recorded for the checks.
struct ExportFrame : LayoutFrame {
    ScratchDir out;
    Exporter *exporter = nullptr;
    QStringList messages;
    QString answer; // what the save dialog gives; empty: Cancel
    // One entry per dialog shown, in order; tests index into it by press order.
    QList<Exporter::FileQuestion> asked;

    explicit ExportFrame(const QString &content, const std::function<void(DocumentWriteData &)> &adjust = {})
        : LayoutFrame(content, HeaderWithFields, adjust)
    {
        exporter = frame->Part<Exporter>();
        // Each question is recorded before the answer is returned, so even a cancelled export
        // leaves a trace here.
        exporter->SetFileAsker([this](const Exporter::FileQuestion &q) {
            asked << q;
            return answer;
        });
        // Every message line the frame shows is collected, so tests can check the sequence an
        // export reports.
        QObject::connect(frame.get(), &TQWDocFrm::DocMessageShown, [this](const QString &l) { messages << l; });
    }
    // Presses the button and waits for the export's end (the converter's
    // exports end from the event loop).
    void press(Exporter::Kind kind, const QString &target)
    {
        answer = target;
        // Cleared on each press so saidDone and saidError only reflect this export.
        messages.clear();
        // The spy is made before the click so an end signalled during the click isn't missed; it
        // is only waited on when a conversion is still running afterwards.
        QSignalSpy ended(exporter, &Exporter::exportEnded);
        exporter->Button(kind)->click();
        if (exporter->Converting()) {
            EXPECT_TRUE(ended.wait(120000)) << "the converter export never ended";
        }
    }
    // Messages are compared in the frame's own formatted form, not as raw text.
    bool saidDone() const { return messages.contains(TQWDocFrm::MessageLine(QStringLiteral("Done"))); }
    bool saidError() const
    {
        return messages.contains(TQWDocFrm::MessageLine(QStringLiteral("An error occured during processing")));
    }
};

// A document with picture row 5, a numbered list from 5 in letters, a
// bullet list and Thaana.
QString listsAndPicture()
{
    return QStringLiteral(R"(<P dir=ltr>Before</P><P dir=ltr><IMG src="http://mirevo.invalid/resources/5.png"></P>)"
                          R"(<DIV dir=ltr id=listcover olist="1" lvl="1" lstart="5" ltype="2" lseperator=".">)"
                          R"(<P dir=ltr listitem bval="e.">Alpha</P><P dir=ltr listitem bval="f.">Beta</P></DIV>)"
                          R"(<DIV dir=ltr id=listcover lvl="1" lbullet="&#9679;" ltype="1" lseperator>)"
                          R"(<P dir=ltr listitem bval="&#9679;">Gamma</P></DIV><P dir=rtl>%1</P>)")
        .arg(Thaana);
}

// Four blue pictures, then one red one, so only resource row 5 is red; an export that took the
// wrong row would write a blue file.
void fivePictures(DocumentWriteData &d)
{
    for (int i = 1; i <= 4; ++i)
        d.resources.append(DocResource{1, picture(Qt::blue)});
    d.resources.append(DocResource{1, picture(Qt::red)});
}

} // namespace

TEST(ExportFrame, ButtonsOnTheExportSheet)
{
    ExportFrame ef(numberedParagraphs(2));
    const QList<QPair<Exporter::Kind, QString>> expected = {
        {Exporter::UnicodeText, QStringLiteral("Unicode Text")}, {Exporter::Utf8Text, QStringLiteral("UTF 8 Text")},
        {Exporter::Html, QStringLiteral("HTML")},                {Exporter::Word, QStringLiteral("MS Word")},
        {Exporter::OpenDocument, QStringLiteral("Open Document")}, {Exporter::OpenOffice, QStringLiteral("Open Office")},
        {Exporter::Latex, QStringLiteral("Latex")},              {Exporter::Pdf, QStringLiteral("PDF")}};
    // Each button must sit inside the export sheet, not just exist.
    QWidget *sheet = ef.frame->FileActivitySheet(TQWDocFrm::FileActivity::Export);
    for (const auto &[kind, caption] : expected) {
        QToolButton *b = ef.exporter->Button(kind);
        ASSERT_TRUE(b) << caption.toStdString();
        EXPECT_EQ(b->text(), caption);
        EXPECT_TRUE(sheet->isAncestorOf(b));
    }
    // The dialogs' filters and default extensions.
    const QList<QPair<Exporter::Kind, QString>> suffixes = {
        {Exporter::UnicodeText, QStringLiteral("txt")}, {Exporter::Html, QStringLiteral("html")},
        {Exporter::Word, QStringLiteral("docx")},       {Exporter::OpenDocument, QStringLiteral("odt")},
        {Exporter::OpenOffice, QStringLiteral("sxw")},  {Exporter::Latex, QStringLiteral("latex")},
        {Exporter::Pdf, QStringLiteral("pdf")}};
    // An empty answer cancels, and each press adds exactly one question, so the list's order
    // follows this loop.
    for (const auto &[kind, suffix] : suffixes) {
        ef.press(kind, QString());
        ASSERT_FALSE(ef.asked.isEmpty());
        EXPECT_EQ(ef.asked.last().defaultSuffix, suffix);
        // The document's name is proposed.
        EXPECT_EQ(ef.asked.last().proposedName, QStringLiteral("Pages.") + suffix);
        EXPECT_TRUE(ef.asked.last().filter.contains(QStringLiteral("*.") + suffix));
        // Cancel: nothing written, no "Done".
        EXPECT_FALSE(ef.saidDone());
        EXPECT_FALSE(ef.saidError());
    }
    // Question 2 is Word's and question 5 is LaTeX's, so their filters also accept "*.doc" and
    // "*.tex" as the last pattern in the list.
    EXPECT_TRUE(ef.asked[2].filter.contains(u"*.doc)"));
    EXPECT_TRUE(ef.asked[5].filter.contains(u"*.tex)"));
}

TEST(ExportFrame, TextAsUtf16WithMarkOrUtf8WithoutOne)
{
    ExportFrame ef(QStringLiteral("<P dir=rtl>%1</P>").arg(Thaana));
    const QString name = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8.txt");
    ef.press(Exporter::UnicodeText, ef.out.file(name));
    EXPECT_TRUE(ef.messages.contains(TQWDocFrm::MessageLine(QStringLiteral("Exporting to Text..."))));
    EXPECT_TRUE(ef.saidDone());
    const QByteArray utf16 = fileBytes(ef.out.file(name));
    ASSERT_GE(utf16.size(), 2);
    // FF FE is the UTF-16 little-endian byte order mark.
    EXPECT_EQ(utf16.left(2), QByteArray("\xFF\xFE", 2));
    // "ދ" is U+078B: 8B 07 in little-endian order.
    EXPECT_EQ(utf16.mid(2, 2), QByteArray("\x8B\x07", 2));
    // Skips the 2-byte mark and reads the remaining bytes as 16-bit units.
    const QString back = QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData() + 2), (utf16.size() - 2) / 2);
    EXPECT_EQ(back.trimmed(), Thaana);

    ef.press(Exporter::Utf8Text, ef.out.file(QStringLiteral("u.txt")));
    const QByteArray utf8 = fileBytes(ef.out.file(QStringLiteral("u.txt")));
    // U+078B in UTF-8 is DE 8B, so the file starts with the letter itself and no byte order mark.
    EXPECT_TRUE(utf8.startsWith("\xDE\x8B")) << utf8.toHex().toStdString();
    EXPECT_EQ(QString::fromUtf8(utf8).trimmed(), Thaana);
    // Exporting does not mark the document as changed.
    EXPECT_FALSE(ef.frame->Modified());
}

TEST(ExportFrame, HtmlWithPicturesAndStandardLists)
{
    ExportFrame ef(listsAndPicture(), fivePictures);
    ef.frame->titletxt->setText(QStringLiteral(u"\u078B title"));
    const QString target = ef.out.file(QStringLiteral("doc.html"));
    ef.press(Exporter::Html, target);
    ASSERT_TRUE(ef.saidDone()) << ef.messages.join(u'|').toStdString();
    EXPECT_TRUE(ef.messages.contains(TQWDocFrm::MessageLine(QStringLiteral("Select file to export to"))));
    EXPECT_TRUE(ef.messages.contains(TQWDocFrm::MessageLine(QStringLiteral("Working"))));

    const QString html = QString::fromUtf8(fileBytes(target));
    // Pictures are written into a folder named after the page, with each file named by its
    // resource row; the bytes must be the red row 5.
    EXPECT_EQ(fileBytes(ef.out.file(QStringLiteral("doc_files/5.png"))), picture(Qt::red));
    EXPECT_TRUE(html.contains(u"src=\"doc_files/5.png\"")) << html.toStdString();
    // ltype 2 with lstart 5 becomes a lettered list starting at 5.
    EXPECT_TRUE(html.contains(u"<ol start=\"5\" type=\"a\" dir=\"ltr\">")) << html.toStdString();
    EXPECT_TRUE(html.contains(u"<ul dir=\"ltr\">"));
    EXPECT_TRUE(html.contains(u"<meta charset=\"utf-8\">"));
    EXPECT_TRUE(html.contains(Thaana));
    EXPECT_FALSE(html.contains(u"contenteditable", Qt::CaseInsensitive));

    // Read back with our parser.
    auto doc = engine::Document::fromHtml(html);
    EXPECT_EQ(doc->getElementsByTagName(u"li").size(), 3);
    // Bookkeeping for the editor's lists must not reach the exported page.
    for (engine::Element *e : doc->all()) {
        EXPECT_FALSE(e->hasAttribute(u"bval")) << e->outerHTML().toStdString();
        EXPECT_FALSE(e->hasAttribute(u"listitem")) << e->outerHTML().toStdString();
        EXPECT_NE(e->id(), u"listcover");
    }
    EXPECT_EQ(doc->getElementsByTagName(u"title").first()->innerText(), QStringLiteral(u"\u078B title"));
    // The live document is untouched.
    EXPECT_FALSE(ef.layoutDoc()->body()->innerHTML().contains(u"doc_files"));
    EXPECT_FALSE(ef.frame->Modified());

    // A second document into the same folder keeps the first one's pictures.
    ExportFrame other(QStringLiteral(R"(<P><IMG src="http://mirevo.invalid/resources/1.png"></P>)"),
                      [](DocumentWriteData &d) { d.resources.append(DocResource{1, picture(Qt::green)}); });
    other.press(Exporter::Html, ef.out.file(QStringLiteral("second.htm")));
    ASSERT_TRUE(other.saidDone());
    EXPECT_EQ(fileBytes(ef.out.file(QStringLiteral("second_files/1.png"))), picture(Qt::green));
    EXPECT_EQ(fileBytes(ef.out.file(QStringLiteral("doc_files/5.png"))), picture(Qt::red));
}

// A page that can't be written takes back the pictures written for it;
// a picture folder that was there before keeps what it held.
TEST(ExportFrame, AFailedHtmlExportLeavesNoPicturesWithoutAPage)
{
    ExportFrame ef(listsAndPicture(), fivePictures);
    // A folder where the page should go: the page can't replace it.
    ASSERT_TRUE(QDir().mkpath(ef.out.file(QStringLiteral("doc.html"))));
    ef.press(Exporter::Html, ef.out.file(QStringLiteral("doc.html")));
    EXPECT_TRUE(ef.saidError()) << ef.messages.join(u'|').toStdString();
    EXPECT_FALSE(ef.saidDone());
    EXPECT_FALSE(QFileInfo::exists(ef.out.file(QStringLiteral("doc_files"))));

    // The pictures folder exists beforehand and holds a green 5.png, where the export would put a
    // red one.
    ASSERT_TRUE(QDir().mkpath(ef.out.file(QStringLiteral("old.htm"))));
    ASSERT_TRUE(QDir().mkpath(ef.out.file(QStringLiteral("old_files"))));
    writeFile(ef.out.file(QStringLiteral("old_files/5.png")), picture(Qt::green));
    ef.press(Exporter::Html, ef.out.file(QStringLiteral("old.htm")));
    EXPECT_TRUE(ef.saidError());
    // After the failure the folder holds only its old file, still green, so nothing written for
    // the failed page stays.
    EXPECT_EQ(QDir(ef.out.file(QStringLiteral("old_files"))).entryList(QDir::Files), QStringList{QStringLiteral("5.png")});
    EXPECT_EQ(fileBytes(ef.out.file(QStringLiteral("old_files/5.png"))), picture(Qt::green));

    // Once the page can be written, the same export goes through.
    ASSERT_TRUE(QDir(ef.out.file(QStringLiteral("doc.html"))).removeRecursively());
    ef.press(Exporter::Html, ef.out.file(QStringLiteral("doc.html")));
    ASSERT_TRUE(ef.saidDone()) << ef.messages.join(u'|').toStdString();
    EXPECT_EQ(fileBytes(ef.out.file(QStringLiteral("doc_files/5.png"))), picture(Qt::red));
}

TEST(ExportFrame, ConverterMakesOdtAndDocx)
{
    const QString abiword = QStandardPaths::findExecutable(QStringLiteral("abiword"));
    ASSERT_FALSE(abiword.isEmpty()) << "scripts/install-deps installs abiword";
    ExportFrame ef(listsAndPicture(), fivePictures);
    ef.exporter->SetConverterProgram(abiword);
    // A Thaana paragraph keeps its right alignment (the converter drops
    // the direction itself).
    struct Case {
        Exporter::Kind kind;
        QString file, entry, rightAligned;
    };
    const Case cases[] = {{Exporter::OpenDocument, QStringLiteral("x.odt"), QStringLiteral("content.xml"),
                           QStringLiteral("fo:text-align=\"end\"")},
                          {Exporter::Word, QStringLiteral(u"\u078B\u07A8.docx"), QStringLiteral("word\\document.xml"),
                           QStringLiteral("<w:jc w:val=\"right\"/>")}};
    // Made after the frame so the temporary folder only sees the export's own work folders, and
    // destroyed first so TMPDIR is restored before the frame goes.
    OwnTempFolder temp;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ef.press(c.kind, ef.out.file(c.file));
        ASSERT_TRUE(ef.saidDone()) << ef.messages.join(u'|').toStdString();
        TZipRead zip(ef.out.file(c.file), false);
        const int at = zip.FindEntry(c.entry);
        ASSERT_GE(at, 0);
        const QString xml = QString::fromUtf8(zip.ExtractEntry(at));
        EXPECT_TRUE(xml.contains(u"Alpha"));
        // Only the first three Thaana letters are searched for; they are enough to show that the
        // Thaana text reached the file.
        EXPECT_TRUE(xml.contains(Thaana.left(3)));
        EXPECT_TRUE(xml.contains(c.rightAligned)) << xml.toStdString();
    }
    // The work folders are gone.
    EXPECT_EQ(temp.left(), QStringList());
}

// Word and OpenDocument files keep the formatting the format commands
// wrote as class rules, and each list's own numbering, as a second reader
// (pandoc, and the files' own XML for what it does not show) finds them.
TEST(ExportFrame, WordAndOpenDocumentKeepFormattingAndListNumbering)
{
    const QString abiword = QStandardPaths::findExecutable(QStringLiteral("abiword"));
    ASSERT_FALSE(abiword.isEmpty()) << "scripts/install-deps installs abiword";
    // A missing pandoc skips the test, while a missing abiword fails it.
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        GTEST_SKIP() << "pandoc is not installed";
    const QString content =
        QStringLiteral(R"(<P dir=ltr><SPAN class=QW_BOLDRED>Bold red</SPAN> and <SPAN class=QW_ITALIC>slanted</SPAN> )"
                       R"(and <SPAN class=QW_BIGFACE>big</SPAN></P><P dir=ltr class=QW_CENTRED>Centred line</P>)")
        + listsAndPicture();
    ExportFrame ef(content, [](DocumentWriteData &d) {
        fivePictures(d);
        // The format classes used in the content are defined here as style rules; the export must
        // turn these rules into direct formatting that other readers see.
        d.content.editorHtml[1] = QStringLiteral(
            "<HTML><HEAD><STYLE id=masterlayoutsheet>.QW_BOLDRED {FONT-WEIGHT: bold; COLOR: #C00000}\n"
            ".QW_ITALIC {FONT-STYLE: italic}\n.QW_BIGFACE {FONT-SIZE: 20pt; FONT-FAMILY: Gentium, serif}\n"
            ".QW_CENTRED {TEXT-ALIGN: center}</STYLE></HEAD><BODY></BODY></HTML>");
    });
    ef.exporter->SetConverterProgram(abiword);
    const struct {
        Exporter::Kind kind;
        const char *file, *reader, *entry;
        QStringList inXml;
    } cases[] = {
        {Exporter::Word, "news.docx", "docx", "word\\document.xml",
         {QStringLiteral("w:val=\"c00000\""), QStringLiteral("<w:sz w:val=\"40\"/>"),
          QStringLiteral("<w:jc w:val=\"center\"/>"), QStringLiteral("Gentium")}},
        {Exporter::OpenDocument, "news.odt", "odt", "content.xml",
         {QStringLiteral("fo:color=\"#c00000\""), QStringLiteral("fo:font-size=\"20"),
          QStringLiteral("fo:text-align=\"center\""), QStringLiteral("Gentium")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString target = ef.out.file(QString::fromLatin1(c.file));
        ef.press(c.kind, target);
        ASSERT_TRUE(ef.saidDone()) << ef.messages.join(u'|').toStdString();
        const QString html = run(QStringLiteral("pandoc"), {QStringLiteral("-f"), QString::fromLatin1(c.reader),
                                                            QStringLiteral("-t"), QStringLiteral("html"), target});
        EXPECT_TRUE(html.contains(QStringLiteral("<strong>Bold red</strong>"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("<em>slanted</em>"))) << html.toStdString();
        // Lettered from 5, as the document numbers them, and the bullet.
        for (const QString &item : {QStringLiteral("e. Alpha"), QStringLiteral("f. Beta"), QStringLiteral(u"\u25CF Gamma")})
            EXPECT_TRUE(html.contains(item)) << item.toStdString() << "\n" << html.toStdString();
        // With no <ol> in pandoc's output, the letters are kept as text in each item rather than
        // left to a reader that would number the list from 1.
        EXPECT_FALSE(html.contains(QStringLiteral("<ol"))) << html.toStdString();
        TZipRead zip(target, false);
        const int at = zip.FindEntry(QString::fromLatin1(c.entry));
        ASSERT_GE(at, 0);
        const QString xml = QString::fromUtf8(zip.ExtractEntry(at));
        for (const QString &mark : c.inXml)
            EXPECT_TRUE(xml.contains(mark, Qt::CaseInsensitive)) << mark.toStdString();
    }
}

TEST(ExportFrame, FailingConverterLeavesTheTargetAsItWas)
{
    ExportFrame ef(numberedParagraphs(3));
    ScratchDir bin;
    const QString writes = bin.file(QStringLiteral("writes"));
    // The arguments: --to=TYPE -o OUT IN.
    writeFile(writes, "#!/bin/sh\nprintf converted > \"$3\"\n", true);
    const QString fails = bin.file(QStringLiteral("fails"));
    writeFile(fails, "#!/bin/sh\nprintf partial > \"$3\"\nexit 1\n", true);
    const QString silent = bin.file(QStringLiteral("silent"));
    writeFile(silent, "#!/bin/sh\nexit 0\n", true);
    const QString hangs = bin.file(QStringLiteral("hangs"));
    writeFile(hangs, "#!/bin/sh\nexec sleep 60\n", true);

    const QString target = ef.out.file(QStringLiteral("x.odt"));
    // A first successful conversion sets the target to "converted", which every later failure must
    // leave untouched.
    ef.exporter->SetConverterProgram(writes);
    ef.press(Exporter::OpenDocument, target);
    ASSERT_TRUE(ef.saidDone());
    ASSERT_EQ(fileBytes(target), QByteArray("converted"));

    // The limit is in milliseconds (300 is 0.3 s), short enough for the hanging script to be
    // stopped.
    ef.exporter->SetConverterTimeLimit(300);
    OwnTempFolder temp;
    // A program that doesn't exist, one that writes partial output and then fails, one that exits
    // 0 without writing, and one that runs past the limit: each must end in an error with the
    // target and the temporary folder unchanged.
    for (const QString &program : {bin.file(QStringLiteral("missing")), fails, silent, hangs}) {
        SCOPED_TRACE(program.toStdString());
        ef.exporter->SetConverterProgram(program);
        ef.press(Exporter::OpenDocument, target);
        EXPECT_TRUE(ef.saidError()) << ef.messages.join(u'|').toStdString();
        EXPECT_FALSE(ef.saidDone());
        EXPECT_EQ(fileBytes(target), QByteArray("converted"));
        EXPECT_EQ(temp.left(), QStringList());
    }
    // A folder that can't take the file.
    ef.exporter->SetConverterProgram(writes);
    // A plain file where the target's folder should be, so the converted output can't be put in
    // place.
    writeFile(ef.out.file(QStringLiteral("notafolder")), "x");
    ef.press(Exporter::OpenDocument, ef.out.file(QStringLiteral("notafolder/y.odt")));
    EXPECT_TRUE(ef.saidError());
    EXPECT_FALSE(ef.saidDone());
}

// A converter that hangs leaves the window working: the sheet shows
// "Working" with a Cancel, and Cancel stops it and leaves the target and
// no work folder; without Cancel the time limit ends it.
TEST(ExportFrame, AHangingConverterRunsBesideTheWindowAndCancelStopsIt)
{
    ExportFrame ef(numberedParagraphs(3));
    ScratchDir bin;
    const QString hangs = bin.file(QStringLiteral("hangs"));
    writeFile(hangs, "#!/bin/sh\nexec sleep 60\n", true);
    ef.exporter->SetConverterProgram(hangs);
    const QString target = ef.out.file(QStringLiteral("x.odt"));
    writeFile(target, "old");
    OwnTempFolder temp;

    QSignalSpy ended(ef.exporter, &Exporter::exportEnded);
    ef.answer = target;
    // The button is clicked directly rather than through press, so the test can act while the
    // conversion is still running.
    ef.exporter->Button(Exporter::OpenDocument)->click();
    ASSERT_TRUE(ef.exporter->Converting());
    ASSERT_NE(ef.exporter->WorkingBar(), nullptr);
    EXPECT_FALSE(ef.exporter->WorkingBar()->isHidden());
    // Other exports are disabled while a conversion runs.
    EXPECT_FALSE(ef.exporter->Button(Exporter::Pdf)->isEnabled());
    // The window goes on: its events are handled while the converter runs.
    bool ticked = false;
    // The timer can only fire if the event loop keeps running during the conversion.
    QTimer::singleShot(50, [&] { ticked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 5000));
    EXPECT_TRUE(ended.isEmpty());
    auto *cancel = ef.exporter->WorkingBar()->findChild<QPushButton *>(QStringLiteral("exportcancelbtn"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    ASSERT_TRUE(ended.wait(10000));
    // The first argument of exportEnded is false for a cancelled export.
    EXPECT_EQ(ended.first().first().toBool(), false);
    EXPECT_TRUE(ef.messages.contains(TQWDocFrm::MessageLine(QStringLiteral("Export cancelled"))))
        << ef.messages.join(u'|').toStdString();
    EXPECT_FALSE(ef.saidDone());
    EXPECT_TRUE(ef.exporter->WorkingBar()->isHidden());
    EXPECT_TRUE(ef.exporter->Button(Exporter::Pdf)->isEnabled());
    EXPECT_EQ(fileBytes(target), QByteArray("old"));
    EXPECT_EQ(temp.left(), QStringList());

    // The time limit, said in seconds.
    ef.exporter->SetConverterTimeLimit(300);
    ef.press(Exporter::OpenDocument, target);
    EXPECT_TRUE(ef.saidError());
    // The 300 ms limit is reported in seconds.
    EXPECT_TRUE(ef.messages.contains(TQWDocFrm::MessageLine(QStringLiteral("The converter did not finish within 0.3 seconds"))))
        << ef.messages.join(u'|').toStdString();
    EXPECT_EQ(fileBytes(target), QByteArray("old"));
    EXPECT_EQ(temp.left(), QStringList());

    // A frame closed during a conversion stops the converter with it.
    ef.exporter->SetConverterTimeLimit(120000);
    ef.answer = target;
    ef.exporter->Button(Exporter::OpenDocument)->click();
    ASSERT_TRUE(ef.exporter->Converting());
    ef.frame.reset();
    EXPECT_EQ(temp.left(), QStringList());
}

TEST(ExportFrame, ConverterInputCarriesItsCharsetInsideHeadAndTheDirection)
{
    ExportFrame ef(listsAndPicture(), fivePictures);
    ScratchDir bin;
    const QString copies = bin.file(QStringLiteral("copies"));
    // The script copies its input file ($4) to the output ($3), so the target holds exactly the
    // HTML the converter was given.
    writeFile(copies, "#!/bin/sh\ncp \"$4\" \"$3\"\n", true);
    ef.exporter->SetConverterProgram(copies);
    const QString target = ef.out.file(QStringLiteral("in.odt"));
    ef.press(Exporter::OpenDocument, target);
    ASSERT_TRUE(ef.saidDone());
    const QString html = QString::fromUtf8(fileBytes(target));
    EXPECT_TRUE(html.contains(QStringLiteral(R"(<head><meta http-equiv="content-type" content="text/html;charset=UTF-8">)")))
        << html.toStdString();
    // The converter's input references its pictures through a work folder of its own, not through
    // the target's folder.
    EXPECT_TRUE(html.contains(u"src=\"cwork_files/5.png\""));
    auto doc = engine::Document::fromHtml(html);
    int rtl = 0;
    for (engine::Element *e : doc->body()->all())
        if (e->getAttribute(u"dir") == u"rtl" && e->innerText().contains(Thaana)) {
            ++rtl;
            EXPECT_TRUE(e->getAttribute(u"style").contains(u"direction: rtl")) << e->outerHTML().toStdString();
            EXPECT_TRUE(e->getAttribute(u"style").contains(u"text-align: right")) << e->outerHTML().toStdString();
        }
    EXPECT_GE(rtl, 1) << html.toStdString();
    // Nothing of it is left in the target's folder.
    EXPECT_FALSE(QFileInfo::exists(ef.out.file(QStringLiteral("cwork_files"))));
}

TEST(ExportFrame, LatexForBothExtensions)
{
    ExportFrame ef(numberedParagraphs(3));
    ScratchDir bin;
    const QString echo = bin.file(QStringLiteral("echo"));
    // The script writes its first argument, "--to=TYPE", into the output, which shows the type the
    // converter was asked for.
    writeFile(echo, "#!/bin/sh\nprintf '%s' \"$1\" > \"$3\"\n", true);
    ef.exporter->SetConverterProgram(echo);
    // The LaTeX button follows the target's extension: .latex and .tex both give latex, while .sxw
    // and .doc give their own types.
    for (const QString &name : {QStringLiteral("a.latex"), QStringLiteral("b.tex"), QStringLiteral("c.sxw"), QStringLiteral("d.doc")}) {
        ef.press(Exporter::Latex, ef.out.file(name));
        ASSERT_TRUE(ef.saidDone()) << name.toStdString();
    }
    EXPECT_EQ(fileBytes(ef.out.file(QStringLiteral("a.latex"))), "--to=latex");
    EXPECT_EQ(fileBytes(ef.out.file(QStringLiteral("b.tex"))), "--to=latex");
    EXPECT_EQ(fileBytes(ef.out.file(QStringLiteral("c.sxw"))), "--to=sxw");
    EXPECT_EQ(fileBytes(ef.out.file(QStringLiteral("d.doc"))), "--to=doc");
}

TEST(ExportFrame, PdfHasTheLayoutPagesAtThePaperSize)
{
    ExportFrame ef(numberedParagraphs(120), [](DocumentWriteData &d) {
        LayoutPage &t = d.content.pageTemplate;
        // A4 landscape in centimetres; 29.7 cm and 21 cm are about 842 and 595 points.
        t.WidthCm = 29.7;
        t.HeightCm = 21;
        t.Landscape = 1;
    });
    ef.frame->titletxt->setText(QStringLiteral("Paged"));
    const QString target = ef.out.file(QStringLiteral(u"\u078B\u07A8.pdf"));
    // An existing file at the target is replaced by the PDF.
    writeFile(target, "old");
    ef.press(Exporter::Pdf, target);
    ASSERT_TRUE(ef.saidDone()) << ef.messages.join(u'|').toStdString();
    // The PDF must have as many pages as the layout made.
    const int pages = int(ef.state().Pages().size());
    EXPECT_GT(pages, 1);
    EXPECT_EQ(pdfField(target, QStringLiteral("Pages")).toInt(), pages);
    EXPECT_TRUE(pdfField(target, QStringLiteral("Page size")).startsWith(QStringLiteral("842 x 595")))
        << qPrintable(pdfField(target, QStringLiteral("Page size")));
    EXPECT_EQ(pdfField(target, QStringLiteral("Title")), u"Paged");
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), target, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(u"Line 1"));
    // pdftotext gives Thaana in visual order; its letters are there.
    for (const QChar c : QStringLiteral(u"\u078B\u0788\u0780"))
        EXPECT_TRUE(text.contains(c)) << text.toStdString();
    EXPECT_FALSE(ef.frame->Modified());

    // A folder that can't take the file: an error, the old PDF stays.
    writeFile(ef.out.file(QStringLiteral("file")), "x");
    ef.press(Exporter::Pdf, ef.out.file(QStringLiteral("file/p.pdf")));
    EXPECT_TRUE(ef.saidError());
    EXPECT_FALSE(ef.saidDone());
}
