#pragma once
// Printing of the document frame: the Layout view's pages on paper.
//
// ltprint (Layout tool bar) prints every page; its menu printmnu has
// "Print All", "Print Current Page" and "Print Options" (the print dialog
// with a page range and copies). ctprint and Ctrl+P on the Compose page
// check the memory load, bring the layout in step and click ltprint.
// Pages are painted by PagePainter at the page set-up's paper size.
//
// Without an installed printer every print opens the print dialog with
// the PDF file printer (its file named after the document), as desktop
// programs here do; "There are no printers installed" only when even that
// is not available.
//
// Seams: the printer list, the printer and the dialog are replaceable;
// with MIREVO_PRINT_TO_PDF set to a file name, the program prints into
// that PDF file instead of a printer.
//
// Installed from src/shell (InstallFrameParts) after LayoutView.
#include "docframe/FramePart.h"

#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class QPrintDialog;
class QPrinter;

namespace mirevo {

class Printing : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit Printing(TQWDocFrm &frame);
    ~Printing() override;

    // Print modes.
    static constexpr int AllPages = 101;
    static constexpr int CurrentPage = 102;

    enum class Outcome { Printed, NoJob, Cancelled, Failed };

    // 101 every page, 102 the page on view; any other mode starts no job.
    Outcome PrintPages(int mode);
    // With the dialog, its range and copies (mode unused); without it, 101
    // every page and 102 the page on view.
    Outcome PrintWithOptions(int mode, bool showDialog);

    // Handlers of the buttons and menu items.
    void ltprintClick();
    void ctprintClick();
    void PrintAll1Click();
    void PrintCurrentPage1Click();
    void PrintOptions1Click();

    QMenu *printmnu() const { return m_menu; }

    // ---- seams ----
    using PrinterList = std::function<QStringList()>;
    using PrinterMaker = std::function<std::unique_ptr<QPrinter>()>;
    // Runs the dialog: true when the user asked to print.
    using DialogRunner = std::function<bool(QPrintDialog &dialog)>;
    void SetPrinterList(PrinterList list) { m_printerList = std::move(list); }
    void SetPrinterMaker(PrinterMaker maker) { m_printerMaker = std::move(maker); }
    void SetDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    // Whether printing into a PDF file can be offered (the print dialog's
    // "Print to File (PDF)") when no printer is installed.
    using PdfPrinting = std::function<bool()>;
    void SetPdfPrinting(PdfPrinting available) { m_pdfPrinting = std::move(available); }
    // Whether the printer makes the copies itself (QPrinter's answer by
    // default).
    using CopySupport = std::function<bool(const QPrinter &printer)>;
    void SetCopySupport(CopySupport support) { m_copySupport = std::move(support); }

    // The environment variable that sends every print into a PDF file.
    static const char *const PdfOutputVariable;

signals:
    // A job was handed to the printer: its name and the pages painted.
    void printed(const QString &jobName, int pagesPainted);

private:
    Outcome print(const QList<int> &range, int copies, bool collate, const QString &jobName, QPrinter &printer);
    // Where a print goes: an installed printer, a PDF file chosen in the
    // print dialog when there is no printer, or nowhere (said so).
    enum class Target { Printer, PdfFile, None };
    Target target();
    bool layoutReady();
    std::unique_ptr<QPrinter> makePrinter(const QString &jobName, Target target);
    QString titleOr(const QString &fallback) const;
    void fail(const QString &reason);

    QMenu *m_menu = nullptr;
    PrinterList m_printerList;
    PrinterMaker m_printerMaker;
    DialogRunner m_dialogRunner;
    CopySupport m_copySupport;
    PdfPrinting m_pdfPrinting;
    bool m_busy = false;
};

} // namespace mirevo
