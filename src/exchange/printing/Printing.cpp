/*
 * Carries the frame's print commands from button or menu to a finished job. Each entry point picks
 * a target, brings the layout up to date, builds a QPrinter at the page set-up's full paper, may
 * run the print dialog for range and copies, and hands a 0-based page list to print(), which
 * paints it with one PagePainter. The printer list, printer factory, dialog run, copy support and
 * PDF availability are replaceable functions, given real Qt behaviour in the constructor. Every
 * public entry returns NoJob while m_busy is set, and a finished job is also announced through
 * printed().
 */
#include "exchange/printing/Printing.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "exchange/export/Export.h"
#include "exchange/printing/PagePainter.h"
#include "exchange/printing/PrintPlan.h"
#include "layoutpage/LayoutView.h"
#include "services/AppFolders.h"
#include "services/BusyFlag.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolButton>

#include <exception>

namespace mirevo {

const char *const Printing::PdfOutputVariable = "MIREVO_PRINT_TO_PDF";

namespace {

QString pdfOutput() { return qEnvironmentVariable(Printing::PdfOutputVariable); }

} // namespace

Printing::Printing(TQWDocFrm &frame) : QObject(&frame), FramePart(frame)
{
    // When MIREVO_PRINT_TO_PDF names a file, the one-name list "PDF" makes target() return
    // Printer, and the maker below points every printer at that file, so no dialog is forced.
    m_printerList = [] {
        if (!pdfOutput().isEmpty())
            return QStringList{QStringLiteral("PDF")};
        return QPrinterInfo::availablePrinterNames();
    };
    m_printerMaker = [] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (const QString pdf = pdfOutput(); !pdf.isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
        }
        return printer;
    };
    m_dialogRunner = [](QPrintDialog &dialog) { return dialog.exec() == QDialog::Accepted; };
    m_copySupport = [](const QPrinter &printer) { return printer.supportsMultipleCopies(); };
    // PDF printing is offered only when a default QPrinter takes the PDF format and reports itself
    // valid.
    m_pdfPrinting = [] {
        QPrinter pdf;
        pdf.setOutputFormat(QPrinter::PdfFormat);
        return pdf.outputFormat() == QPrinter::PdfFormat && pdf.isValid();
    };

    TQWDocFrm &f = frame;
    m_menu = new QMenu(f.ltprint);
    m_menu->setObjectName(QStringLiteral("printmnu"));
    connect(m_menu->addAction(tr("Print All")), &QAction::triggered, this, &Printing::PrintAll1Click);
    connect(m_menu->addAction(tr("Print Current Page")), &QAction::triggered, this, &Printing::PrintCurrentPage1Click);
    connect(m_menu->addAction(tr("Print Options")), &QAction::triggered, this, &Printing::PrintOptions1Click);
    // MenuButtonPopup keeps a click on the button itself, which prints every page, apart from the
    // arrow that opens printmnu.
    f.ltprint->setMenu(m_menu);
    f.ltprint->setPopupMode(QToolButton::MenuButtonPopup);
    connect(f.ltprint, &QToolButton::clicked, this, &Printing::ltprintClick);
    connect(f.ctprint, &QToolButton::clicked, this, &Printing::ctprintClick);
    for (QToolButton *b : {f.ltprint, f.ctprint}) {
        TQWDocFrm::MarkButtonWired(b);
        b->setEnabled(true);
    }
}

Printing::~Printing() = default;

// ---- handlers ----

void Printing::ltprintClick() { PrintPages(AllPages); }

void Printing::ctprintClick()
{
    TQWDocFrm &f = Frame();
    if (DocumentLifecycle *life = Lifecycle(f))
        life->CheckMemoryLoad();
    f.PrepareOutput(FramePart::Output::Print);
    // click() emits clicked on the enabled ltprint, so Compose printing ends in ltprintClick after
    // the memory check and PrepareOutput.
    f.ltprint->click();
}

void Printing::PrintAll1Click() { PrintWithOptions(AllPages, false); }
void Printing::PrintCurrentPage1Click() { PrintWithOptions(CurrentPage, false); }
// The mode is ignored here: with the dialog shown, the range comes from the dialog.
void Printing::PrintOptions1Click() { PrintWithOptions(0, true); }

// ---- printing ----

Printing::Target Printing::target()
{
    if (!m_printerList().isEmpty())
        return Target::Printer;
    // m_pdfPrinting can be cleared through SetPdfPrinting, hence the null test before calling it.
    if (m_pdfPrinting && m_pdfPrinting())
        return Target::PdfFile;
    Frame().ShowDocMessage(tr("There are no printers installed"));
    return Target::None;
}

bool Printing::layoutReady()
{
    TQWDocFrm &f = Frame();
    // The layout is synced only when it is not built or has no pages; if it still has no pages
    // afterwards, no job starts.
    if (!f.LayoutState().LayoutBuilt() || f.LayoutState().Pages().isEmpty())
        if (LayoutView *layout = f.Part<LayoutView>())
            layout->SyncLayoutView();
    return !f.LayoutState().Pages().isEmpty();
}

QString Printing::titleOr(const QString &fallback) const
{
    const QString title = Frame().titletxt ? Frame().titletxt->text() : QString();
    return title.isEmpty() ? fallback : title;
}

std::unique_ptr<QPrinter> Printing::makePrinter(const QString &jobName, Target target)
{
    std::unique_ptr<QPrinter> printer = m_printerMaker();
    if (printer) {
        printer->setFullPage(true);
        printer->setPageLayout(PaperLayout(Frame().LayoutState().PageTemplate()));
        printer->setDocName(jobName);
        if (target == Target::PdfFile) {
            // The dialog proposes a PDF named after the document, as the
            // exports do.
            printer->setOutputFormat(QPrinter::PdfFormat);
            // The file goes into the documents folder under the document's base name plus ".pdf".
            printer->setOutputFileName(DocumentsFolder + DocumentFileBaseName(Frame()) + QStringLiteral(".pdf"));
        }
    }
    return printer;
}

void Printing::fail(const QString &reason) { Frame().ShowDocMessage(tr("Could not print: %1").arg(reason)); }

Printing::Outcome Printing::PrintPages(int mode)
{
    // Only the two mode constants pass; anything else, or a call while m_busy is set, returns
    // NoJob before any message.
    if (m_busy || (mode != AllPages && mode != CurrentPage))
        return Outcome::NoJob;
    const Target to = target();
    if (to == Target::None)
        return Outcome::NoJob;
    // Without a printer the dialog asks for the PDF file.
    if (to == Target::PdfFile)
        return PrintWithOptions(mode, true);
    BusyFlag busy(m_busy);
    if (!layoutReady())
        return Outcome::NoJob;
    const PageLayoutState &st = Frame().LayoutState();
    QList<int> range;
    if (mode == AllPages)
        for (int i = 0; i < st.Pages().size(); ++i)
            range.append(i);
    else
        range.append(std::clamp(st.CurrentPage(), 0, int(st.Pages().size() - 1)));
    const QString job = titleOr(tr("New Document"));
    std::unique_ptr<QPrinter> printer = makePrinter(job, to);
    if (!printer)
        return Outcome::NoJob;
    return print(range, 1, false, job, *printer);
}

Printing::Outcome Printing::PrintWithOptions(int mode, bool showDialog)
{
    if (m_busy || (!showDialog && mode != AllPages && mode != CurrentPage))
        return Outcome::NoJob;
    const Target to = target();
    if (to == Target::None)
        return Outcome::NoJob;
    // presetCurrent is taken before a PDF target forces the dialog, so "Print Current Page"
    // without a printer opens the dialog with only the page on view in its range.
    const bool presetCurrent = mode == CurrentPage && !showDialog;
    if (to == Target::PdfFile)
        showDialog = true;
    BusyFlag busy(m_busy);
    if (!layoutReady())
        return Outcome::NoJob;
    TQWDocFrm &f = Frame();
    const PageLayoutState &st = f.LayoutState();
    const int count = int(st.Pages().size());
    const int current = std::clamp(st.CurrentPage(), 0, count - 1);
    const QString label = f.File().DocumentPath().isEmpty() ? tr("New Document") : f.File().DocumentPath();
    const QString job = titleOr(label);
    std::unique_ptr<QPrinter> printer = makePrinter(job, to);
    if (!printer)
        return Outcome::NoJob;

    int first = 0, last = count - 1, copies = 1;
    bool collate = false;
    if (showDialog) {
        printer->setCopyCount(1);
        printer->setCollateCopies(false);
        printer->setPrintRange(QPrinter::PageRange);
        // The dialog counts pages from 1: with current page index 2 the preset range is 3 to 3.
        if (presetCurrent)
            printer->setFromTo(current + 1, current + 1);
        else
            printer->setFromTo(1, count);
        QPrintDialog dialog(printer.get(), &f);
        dialog.setObjectName(QStringLiteral("PrintDialog1"));
        dialog.setMinMax(1, count);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (!m_dialogRunner(dialog))
            return Outcome::Cancelled;
        switch (printer->printRange()) {
        case QPrinter::PageRange:
            // fromPage 0 means the dialog gave no range, which keeps every page. With 5 pages and
            // 2 to 9: first = clamp(2,1,5) - 1 = 1, last = clamp(9,2,5) - 1 = 4; the lower bound
            // first + 1 keeps last from falling below first, and toPage 0 means to the end.
            if (printer->fromPage() > 0) {
                first = std::clamp(printer->fromPage(), 1, count) - 1;
                last = std::clamp(printer->toPage() > 0 ? printer->toPage() : count, first + 1, count) - 1;
            }
            break;
        case QPrinter::CurrentPage:
            first = last = current;
            break;
        case QPrinter::AllPages:
        // Selection, like AllPages, keeps the whole range.
        case QPrinter::Selection:
            break;
        }
        // The dialog's copies and collation are only requests: print() rewrites both on the
        // printer from the copy plan.
        copies = printer->copyCount();
        collate = printer->collateCopies();
    } else if (mode == CurrentPage) {
        first = last = current;
    }
    QList<int> range;
    for (int i = first; i <= last; ++i)
        range.append(i);
    return print(range, copies, collate, job, *printer);
}

Printing::Outcome Printing::print(const QList<int> &range, int copies, bool collate, const QString &jobName,
                                  QPrinter &printer)
{
    TQWDocFrm &f = Frame();
    PagePainter pages(f);
    // The template is prepared before the painter begins, so a failure here leaves no job open on
    // the printer.
    if (!pages.Prepare()) {
        fail(pages.Error());
        return Outcome::Failed;
    }
    // When the printer makes copies it gets the count and each page is painted once; otherwise it
    // is set to one copy and the plan repeats the pages.
    const CopyPlan plan = PlanCopies(range, copies, collate, m_copySupport(printer));
    printer.setCopyCount(plan.printerCopies);
    printer.setCollateCopies(plan.printerCollate);
    printer.setDocName(jobName);

    QPainter painter;
    if (!painter.begin(&printer)) {
        // An output file name means a PDF file that could not be opened; without one, the named
        // printer refused the job.
        fail(printer.outputFileName().isEmpty()
                 ? tr("the printer %1 did not accept the job").arg(printer.printerName())
                 : tr("%1 cannot be written").arg(printer.outputFileName()));
        return Outcome::Failed;
    }
    // Logical DPI maps the page's CSS pixels: at 1200 dpi one CSS pixel is 12.5 device pixels, and
    // origin 0,0 is the paper's corner because the printer was set to full page.
    const QTransform toDevice = PageTransform(QPointF(0, 0), printer.logicalDpiX(), printer.logicalDpiY());
    try {
        bool firstPage = true;
        for (int page : plan.painted) {
            // newPage comes only between pages, never before the first; if it fails the job is
            // aborted and the painter ended before the message.
            if (!firstPage && !printer.newPage()) {
                printer.abort();
                painter.end();
                fail(tr("the printer did not start a new page"));
                return Outcome::Failed;
            }
            firstPage = false;
            pages.PaintPage(painter, page, toDevice);
        }
    } catch (const std::exception &e) {
        printer.abort();
        painter.end();
        fail(QString::fromUtf8(e.what()));
        return Outcome::Failed;
    }
    // Even after every page is painted, a failing end() or an Error or Aborted printer state
    // counts as a failed job.
    if (!painter.end() || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        fail(tr("the printer reported an error"));
        return Outcome::Failed;
    }
    // pagesPainted counts the painted pages, so copies made by the printer itself are not counted.
    emit printed(jobName, int(plan.painted.size()));
    return Outcome::Printed;
}

} // namespace mirevo
