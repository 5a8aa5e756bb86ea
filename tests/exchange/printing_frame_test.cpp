// Printing a whole frame's layout into PDF files: the pages, their text
// and fields, the entry points, the dialog, copies and failures.
#include "docframe/compose/ComposeEditor.h"
#include "engine/editing/MarkupServices.h"
#include "exchange/export/Export.h"
#include "exchange/printing/PagePainter.h"
#include "exchange/printing/Printing.h"
#include "layoutpage/Paginator.h"
#include "layoutpage/TableOfContents.h"

#include "layoutpage/LayoutFrameFixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");

QString run(const QString &program, const QStringList &args)
{
    // findExecutable returns an empty string when the tool is not on the PATH. The process then
    // fails to start, the output is empty, and the helpers below return -1 or an empty string, so
    // checks fail instead of crashing. Standard error is ignored.
    QProcess p;
    p.start(QStandardPaths::findExecutable(program), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(u'\n'))
        if (line.startsWith(u"Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString pdfField(const QString &pdf, const QString &field)
{
    for (const QString &line : run(QStringLiteral("pdfinfo"), {pdf}).split(u'\n'))
        if (line.startsWith(field + u':'))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

QString pageText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    // Giving the same page to -f and -l limits the text to that one page, and "-" sends it to
    // standard output.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

// Pictures drawn on a page (pdfimages -list: two header lines).
int pageImages(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QStringLiteral("-f"), n,
                                                               QStringLiteral("-l"), n, pdf})
                                  .split(u'\n', Qt::SkipEmptyParts);
    // Dropping empty parts removes the piece after the final newline, so each remaining line is
    // either a header or one picture. For example, three lines mean one picture.
    return int(lines.size()) - 2;
}

QByteArray redSquare()
{
    // 60 × 60 PNG bytes built in memory. The first print test gives them to the document as
    // resource 1, and the picture paragraph there refers to resource 1.
    QImage img(60, 60, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

// A document of headings, spaced paragraphs, a table that runs across a
// page break, a picture and Thaana; every piece carries a token of its own.
QString richContent()
{
    // Each id is "tok-" followed by the visible text with hyphens in place of spaces, and
    // tokenPages turns it back. The three-digit zero padding makes every token unique as a
    // substring, so "Para 001" is never found inside "Para 010".
    QString out = QStringLiteral("<H1 dir=ltr id=tok-Heading-One>Heading One</H1>");
    for (int i = 1; i <= 40; ++i)
        out += QStringLiteral("<P dir=ltr id=tok-Para-%1>Para %1</P>").arg(i, 3, 10, QChar(u'0'));
    out += QStringLiteral("<P dir=ltr id=tok-Picture-Here>Picture Here</P>"
                          "<P dir=ltr><IMG src=\"http://mirevo.invalid/resources/1.png\"></P>");
    // Forty table rows, enough for the test to require that the table runs across a page break.
    out += QStringLiteral("<H2 dir=ltr id=tok-Second-Part>Second Part</H2><TABLE dir=ltr border=1>");
    for (int r = 1; r <= 40; ++r)
        out += QStringLiteral("<TR><TD id=tok-Cell-%1a>Cell %1a</TD><TD id=tok-Cell-%1b>Cell %1b</TD></TR>")
                   .arg(r, 3, 10, QChar(u'0'));
    out += QStringLiteral("</TABLE>");
    // This token becomes the key "thaana", which the first print test checks in its own way.
    out += QStringLiteral("<P dir=rtl id=tok-thaana>%1</P>").arg(Thaana);
    for (int i = 41; i <= 60; ++i)
        out += QStringLiteral("<P dir=ltr id=tok-Para-%1>Para %1</P>").arg(i, 3, 10, QChar(u'0'));
    return out;
}

struct PrintFrame : LayoutFrame {
    ScratchDir out;
    // Set from out, which is declared above it and therefore constructed first.
    QString pdf = out.file(QStringLiteral("out.pdf"));
    // The hooks installed by attach read printers, makesCopies and pdf each time they are called,
    // so a test may change these after construction and later jobs will see the change.
    Printing *printing = nullptr;
    QStringList messages;
    QStringList printers{QStringLiteral("Test Printer")};
    bool makesCopies = false;

    explicit PrintFrame(const QString &content, const std::function<void(DocumentWriteData &)> &adjust = {})
        : LayoutFrame(content, HeaderWithFields, adjust)
    {
        attach();
    }
    // The same content as a document not saved yet, made from it as from a
    // template.
    void openAsNew()
    {
        // Leaves the recovery list before reopening the content as a new document. attach then
        // runs again so that the hooks are set on the Printing part fetched after the reopen.
        life->RemoveFromRecoveryList();
        open('f');
        attach();
    }
    void attach()
    {
        printing = frame->Part<Printing>();
        printing->SetPrinterList([this] { return printers; });
        // Each job gets a fresh high-resolution printer writing PDF to the pdf path. A test can
        // replace this maker, as the failure test does.
        printing->SetPrinterMaker([this] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return p;
        });
        printing->SetCopySupport([this](const QPrinter &) { return makesCopies; });
        // Every message the frame shows is collected, so tests can require either no message or an
        // exact list of them.
        QObject::connect(frame.get(), &TQWDocFrm::DocMessageShown, [this](const QString &l) { messages << l; });
    }
    int pages() const { return int(state().Pages().size()); }
};

// The tokens (ids "tok-...") of the layout and the page each starts on,
// as the Layout view cuts its pages.
QMap<QString, int> tokenPages(PrintFrame &pf)
{
    QMap<QString, int> out;
    engine::RenderedDocument *r = pf.frame->lay_le->rendered();
    for (engine::Element *e : pf.layoutDoc()->body()->all()) {
        const QString id = e->id();
        if (!id.startsWith(u"tok-"))
            continue;
        // The key is the id without "tok-" and with spaces in place of hyphens; for example,
        // "tok-Cell-001a" becomes "Cell 001a". The page is the one holding the element's top
        // offset. Two equal ids would share one key.
        out[id.mid(4).replace(u'-', u' ')] = PageOfOffset(pf.state().Pages(), HeadingTop(*r, e));
    }
    return out;
}

} // namespace

TEST(PrintingFrame, EachPrintedPageHoldsWhatTheLayoutShowsOnIt)
{
    PrintFrame pf(richContent(), [](DocumentWriteData &d) { d.resources = {DocResource{1, redSquare()}}; });
    pf.showLayout();
    ASSERT_GE(pf.pages(), 3);
    const QMap<QString, int> where = tokenPages(pf);
    // The table runs across a break.
    ASSERT_NE(where.value(QStringLiteral("Cell 001a")), where.value(QStringLiteral("Cell 040a")));

    pf.printing->PrintAll1Click();
    ASSERT_EQ(pdfPages(pf.pdf), pf.pages());
    const QString total = QString::number(pf.pages());
    int picturePage = 0;
    for (int p = 1; p <= pf.pages(); ++p) {
        const QString text = pageText(pf.pdf, p);
        // Every page must carry its own header and footer fields, such as "Page 2 of 5" and "foot
        // 2", with the total taken from the layout.
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(p).arg(total))) << p << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("foot %1").arg(p))) << p;
        for (auto it = where.begin(); it != where.end(); ++it) {
            // The Thaana token is checked only on the page where it was laid out, and only by its
            // first character.
            if (it.key() == u"thaana") {
                if (it.value() == p) {
                    EXPECT_TRUE(text.contains(Thaana.left(1))) << "Thaana on page " << p;
                }
                continue;
            }
            // Every other token must be on its own layout page and on no other page of the PDF.
            EXPECT_EQ(text.contains(it.key()), it.value() == p)
                << qPrintable(it.key()) << " laid out on page " << it.value() << ", looked for on " << p;
        }
        if (pageImages(pf.pdf, p) > 0)
            picturePage = p;
    }
    EXPECT_EQ(picturePage, where.value(QStringLiteral("Picture Here")));
}

TEST(PrintingFrame, CurrentPageAloneWithItsNumbers)
{
    PrintFrame pf(numberedParagraphs(560));
    pf.showLayout();
    ASSERT_EQ(pf.pages(), 20);
    // Current pages count from zero here: going to page 2 prints the third page, so the header
    // reads "Page 3 of 20".
    pf.view->GoToPage(2);
    pf.printing->PrintCurrentPage1Click();
    ASSERT_EQ(pdfPages(pf.pdf), 1);
    const QString text = pageText(pf.pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Page 3 of 20"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("foot 3")));
}

TEST(PrintingFrame, PrintingChangesNothingOfTheDocument)
{
    PrintFrame pf(numberedParagraphs(90));
    pf.showLayout();
    pf.view->GoToPage(1);
    const QString layoutBefore = pf.layoutDoc()->body()->innerHTML();
    const QString headerBefore = pf.frame->topmarginle->document()->body()->innerHTML();
    struct CountSink : engine::ChangeSink {
        int records = 0;
        void changesRecorded(engine::ChangeLog *) override { ++records; }
    } sink;
    // Held for the rest of the test so that recording covers the print that follows.
    auto log = pf.layoutDoc()->markupServices().createChangeLog(&sink);
    pf.frame->ltprint->click();
    EXPECT_EQ(pdfPages(pf.pdf), pf.pages());
    EXPECT_EQ(pf.layoutDoc()->body()->innerHTML(), layoutBefore);
    EXPECT_EQ(pf.frame->topmarginle->document()->body()->innerHTML(), headerBefore);
    EXPECT_EQ(sink.records, 0);
    EXPECT_FALSE(pf.frame->Modified());
    // The current page is still the one set before printing.
    EXPECT_EQ(pf.state().CurrentPage(), 1);
    // The hidden view is empty again.
    EXPECT_FALSE(pf.frame->silentle->document()->body() && pf.frame->silentle->document()->body()->hasChildNodes());
}

TEST(PrintingFrame, ComposePrintBringsTheLayoutInStepFirst)
{
    PrintFrame pf(numberedParagraphs(30));
    // Never on the Layout page: Ctrl+P on Compose builds and paginates it.
    ASSERT_FALSE(pf.state().LayoutBuilt());
    ASSERT_TRUE(pf.frame->ctprint->isEnabled());
    pf.frame->ctprint->click();
    ASSERT_GE(pf.pages(), 2);
    EXPECT_EQ(pdfPages(pf.pdf), pf.pages());
    EXPECT_TRUE(pageText(pf.pdf, 2).contains(QStringLiteral("Page 2 of")));
    EXPECT_FALSE(pf.frame->Modified());
}

TEST(PrintingFrame, ButtonsAndMenu)
{
    PrintFrame pf(numberedParagraphs(3));
    QToolButton *lt = pf.frame->ltprint;
    EXPECT_TRUE(TQWDocFrm::ButtonWired(lt));
    EXPECT_TRUE(TQWDocFrm::ButtonWired(pf.frame->ctprint));
    ASSERT_TRUE(lt->menu());
    EXPECT_EQ(lt->menu()->objectName(), QStringLiteral("printmnu"));
    QStringList items;
    for (QAction *a : lt->menu()->actions())
        items << a->text();
    // The menu entries must appear in this order.
    EXPECT_EQ(items, (QStringList{"Print All", "Print Current Page", "Print Options"}));
}

TEST(PrintingFrame, JobNameFromTitleElseNewDocumentOrTheFileLabel)
{
    PrintFrame pf(numberedParagraphs(3));
    pf.showLayout();
    QStringList jobs;
    // Records the job name of each print in order.
    QObject::connect(pf.printing, &Printing::printed, [&](const QString &job, int) { jobs << job; });
    pf.frame->ltprint->click();
    pf.frame->titletxt->setText(QString());
    pf.frame->ltprint->click();
    pf.printing->PrintAll1Click();
    ASSERT_EQ(jobs.size(), 3);
    // The fixture's title gives the first job its name. With the title emptied, the Layout button
    // gives "New Document", while PrintAll1Click gives the file's path, which also becomes the
    // PDF's Title.
    EXPECT_EQ(jobs[0], QStringLiteral("Pages"));
    EXPECT_EQ(jobs[1], QStringLiteral("New Document"));
    EXPECT_EQ(jobs[2], pf.path);
    EXPECT_EQ(pdfField(pf.pdf, QStringLiteral("Title")), pf.path);
}

TEST(PrintingFrame, LandscapePaper)
{
    PrintFrame pf(numberedParagraphs(3), [](DocumentWriteData &d) {
        LayoutPage &t = d.content.pageTemplate;
        t.WidthCm = 29.7;
        t.HeightCm = 21;
        // A4 turned sideways. 29.7 cm ÷ 2.54 × 72 = 841.9 points and 21 cm gives 595.3 points,
        // which round to 842 x 595.
        t.Landscape = 1;
    });
    pf.showLayout();
    pf.frame->ltprint->click();
    // 29.7 x 21 cm in whole points.
    EXPECT_TRUE(pdfField(pf.pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("842 x 595")))
        << qPrintable(pdfField(pf.pdf, QStringLiteral("Page size")));
}

TEST(PrintingFrame, NoJobForOtherModesOrWithoutPrinters)
{
    PrintFrame pf(numberedParagraphs(3));
    pf.showLayout();
    // None of these mode numbers starts a job, and none of them writes a file or shows a message.
    for (int mode : {0, 100, 103})
        EXPECT_EQ(pf.printing->PrintPages(mode), Printing::Outcome::NoJob) << mode;
    EXPECT_EQ(pf.printing->PrintWithOptions(0, false), Printing::Outcome::NoJob);
    EXPECT_FALSE(QFile::exists(pf.pdf));
    EXPECT_TRUE(pf.messages.isEmpty());

    // Neither a printer nor the PDF file printer.
    pf.printers.clear();
    // With no printers and PDF printing turned off, each of the two calls below fails the same way
    // and adds the same message, hence two equal entries.
    pf.printing->SetPdfPrinting([] { return false; });
    EXPECT_EQ(pf.printing->PrintPages(Printing::AllPages), Printing::Outcome::NoJob);
    EXPECT_EQ(pf.printing->PrintWithOptions(0, true), Printing::Outcome::NoJob);
    EXPECT_FALSE(QFile::exists(pf.pdf));
    EXPECT_EQ(pf.messages, QStringList(2, TQWDocFrm::MessageLine(QStringLiteral("There are no printers installed"))));
}

// With no printer installed every print opens the dialog with the PDF file
// printer, its file named after the document; the writer's file gets the
// pages asked for.
TEST(PrintingFrame, WithoutAPrinterTheDialogOffersThePdfFile)
{
    PrintFrame pf(numberedParagraphs(140));
    pf.showLayout();
    const int count = pf.pages();
    ASSERT_GE(count, 3);
    pf.printers.clear();
    // Each case names its entry point and the page range the dialog must start with. Current pages
    // count from zero, so the current page case expects CurrentPage() + 1 for both ends.
    const struct {
        const char *what;
        std::function<Printing::Outcome()> print;
        int from, to;
    } cases[] = {
        {"Print", [&] { return pf.printing->PrintPages(Printing::AllPages); }, 1, count},
        {"Print Current Page", [&] { return pf.printing->PrintWithOptions(Printing::CurrentPage, false); },
         pf.state().CurrentPage() + 1, pf.state().CurrentPage() + 1},
        {"Print Options", [&] { return pf.printing->PrintWithOptions(0, true); }, 1, count},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before each case so that the page count read afterwards comes from this job
        // alone.
        QFile::remove(pf.pdf);
        int asked = 0;
        pf.printing->SetDialogRunner([&](QPrintDialog &d) {
            ++asked;
            QPrinter *p = d.printer();
            EXPECT_EQ(p->outputFormat(), QPrinter::PdfFormat);
            // The proposed file is named after the title "Pages" and placed in the documents
            // folder. The runner then moves it to the test's own path so pdfPages can read it.
            EXPECT_EQ(p->outputFileName(), DocumentsFolder + QStringLiteral("Pages.pdf"));
            EXPECT_EQ(p->fromPage(), c.from);
            EXPECT_EQ(p->toPage(), c.to);
            p->setOutputFileName(pf.pdf); // the writer's choice
            return true;
        });
        EXPECT_EQ(c.print(), Printing::Outcome::Printed);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(pdfPages(pf.pdf), c.to - c.from + 1);
    }
    EXPECT_TRUE(pf.messages.isEmpty()) << pf.messages.join(u'|').toStdString();
}

// A document not saved yet: the PDF file is named as the exports name
// theirs, after its title, else its first words (English or Thaana).
TEST(PrintingFrame, WithoutAPrinterAnUnsavedDocumentsPdfIsNamedAsItsExports)
{
    const struct {
        const char *what;
        QString content, title, name;
    } cases[] = {
        {"title", QStringLiteral("<P dir=ltr>Island news</P>"), QStringLiteral("Island News"),
         QStringLiteral("Island News")},
        {"English words", QStringLiteral("<P dir=ltr>Island news</P>"), QString(), QStringLiteral("Island news")},
        {"Thaana words", QStringLiteral(u"<P dir=rtl>\u078B\u07A8\u0788\u07AC\u0780\u07A8</P>"), QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PrintFrame pf(c.content);
        pf.openAsNew();
        pf.showLayout();
        pf.printers.clear();
        ASSERT_TRUE(pf.frame->File().DocumentPath().isEmpty());
        pf.frame->titletxt->setText(c.title);
        QString exported;
        Exporter *exporter = pf.frame->Part<Exporter>();
        ASSERT_NE(exporter, nullptr);
        // Catches the name the exporter would propose and answers with an empty string, so no
        // export happens. The proposed name is the reference for the print dialog.
        exporter->SetFileAsker([&](const Exporter::FileQuestion &q) {
            exported = q.proposedName;
            return QString();
        });
        exporter->Button(Exporter::Pdf)->click();
        ASSERT_TRUE(exported.endsWith(u".pdf")) << exported.toStdString();
        // For Thaana only the .pdf ending is checked, together with the rule that the name is not
        // "New Document.pdf".
        if (!c.name.isEmpty()) {
            EXPECT_EQ(exported, c.name + QStringLiteral(".pdf"));
        }
        EXPECT_NE(exported, QStringLiteral("New Document.pdf"));
        QString printed;
        // Reads the proposed output file and then declines, so nothing is printed.
        pf.printing->SetDialogRunner([&](QPrintDialog &d) {
            printed = d.printer()->outputFileName();
            return false;
        });
        pf.printing->PrintPages(Printing::AllPages);
        EXPECT_EQ(printed, DocumentsFolder + exported);
    }
}

TEST(PrintingFrame, DialogDefaultsRangeAndCopies)
{
    PrintFrame pf(numberedParagraphs(140));
    pf.showLayout();
    const int count = pf.pages();
    ASSERT_GE(count, 4);
    struct Case {
        int from, to, copies;
        bool collate, printerCopies;
        QList<int> pagesOnPaper; // 1-based page numbers in the PDF's order
    };
    // With two copies the pages repeat: uncollated as 2,2,3,3 and collated as 2,3,2,3. When the
    // printer makes its own copies, the pages are painted only once, as 2,3.
    const Case cases[] = {
        {2, 3, 1, false, false, {2, 3}},
        {2, 3, 2, false, false, {2, 2, 3, 3}},
        {2, 3, 2, true, false, {2, 3, 2, 3}},
        {2, 3, 2, true, true, {2, 3}},
    };
    for (const Case &c : cases) {
        QFile::remove(pf.pdf);
        pf.makesCopies = c.printerCopies;
        // Every case first checks the dialog's untouched defaults (the whole range, one copy, no
        // collation) and then sets the case's choices.
        pf.printing->SetDialogRunner([&](QPrintDialog &d) {
            QPrinter *p = d.printer();
            EXPECT_EQ(d.objectName(), QStringLiteral("PrintDialog1"));
            EXPECT_EQ(d.minPage(), 1);
            EXPECT_EQ(d.maxPage(), count);
            EXPECT_TRUE(d.testOption(QAbstractPrintDialog::PrintPageRange));
            EXPECT_EQ(p->fromPage(), 1);
            EXPECT_EQ(p->toPage(), count);
            EXPECT_EQ(p->copyCount(), 1);
            EXPECT_FALSE(p->collateCopies());
            EXPECT_EQ(p->printRange(), QPrinter::PageRange);
            p->setFromTo(c.from, c.to);
            p->setCopyCount(c.copies);
            p->setCollateCopies(c.collate);
            return true;
        });
        int painted = 0;
        // Disconnected after each case because the lambda holds a reference to painted, which is a
        // new variable in every pass of the loop.
        auto conn = QObject::connect(pf.printing, &Printing::printed, [&](const QString &, int n) { painted = n; });
        EXPECT_EQ(pf.printing->PrintWithOptions(0, true), Printing::Outcome::Printed);
        QObject::disconnect(conn);
        ASSERT_EQ(pdfPages(pf.pdf), c.pagesOnPaper.size()) << c.copies << c.collate << c.printerCopies;
        // The count reported by the printed signal must equal the number of sheets in the PDF.
        EXPECT_EQ(painted, c.pagesOnPaper.size());
        for (int i = 0; i < c.pagesOnPaper.size(); ++i)
            EXPECT_TRUE(pageText(pf.pdf, i + 1).contains(QStringLiteral("Page %1 of").arg(c.pagesOnPaper[i])))
                << "sheet " << i + 1 << " copies " << c.copies << " collate " << c.collate;
    }
}

TEST(PrintingFrame, CancelledDialogPrintsNothingAndSaysNothing)
{
    PrintFrame pf(numberedParagraphs(3));
    pf.showLayout();
    pf.printing->SetDialogRunner([](QPrintDialog &) { return false; });
    // A refused dialog is not a failure: no file is made and no message is shown.
    EXPECT_EQ(pf.printing->PrintWithOptions(0, true), Printing::Outcome::Cancelled);
    EXPECT_FALSE(QFile::exists(pf.pdf));
    EXPECT_TRUE(pf.messages.isEmpty());
}

namespace {
// A printer that accepts the job but refuses every new page.
class NoNewPagePrinter : public QPrinter {
public:
    using QPrinter::QPrinter;
    // The first page can be painted, but every request for another page fails.
    bool newPage() override { return false; }
};
} // namespace

TEST(PrintingFrame, FailingPrinterIsReportedAndNeverCountsAsPrinted)
{
    PrintFrame pf(numberedParagraphs(60));
    pf.showLayout();
    int printed = 0;
    QObject::connect(pf.printing, &Printing::printed, [&](const QString &, int) { ++printed; });
    // Refuses to begin: the file cannot be made.
    const QString unwritable = pf.out.file(QStringLiteral("missing/folder/out.pdf"));
    pf.printing->SetPrinterMaker([&] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(unwritable);
        return p;
    });
    EXPECT_EQ(pf.printing->PrintPages(Printing::AllPages), Printing::Outcome::Failed);
    ASSERT_EQ(pf.messages.size(), 1);
    EXPECT_TRUE(pf.messages[0].contains(QStringLiteral("Could not print: "))) << qPrintable(pf.messages[0]);
    // The message names the file that could not be written.
    EXPECT_TRUE(pf.messages[0].contains(unwritable));

    // Refuses the second page.
    pf.printing->SetPrinterMaker([&] {
        auto p = std::make_unique<NoNewPagePrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pf.pdf);
        // The printer is returned as a pointer to QPrinter so that this lambda returns the same
        // type as the other printer makers.
        return std::unique_ptr<QPrinter>(std::move(p));
    });
    EXPECT_EQ(pf.printing->PrintPages(Printing::AllPages), Printing::Outcome::Failed);
    ASSERT_EQ(pf.messages.size(), 2);
    EXPECT_TRUE(pf.messages[1].contains(QStringLiteral("Could not print: the printer did not start a new page")));
    // Neither failed job emitted printed.
    EXPECT_EQ(printed, 0);
}
