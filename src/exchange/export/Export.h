#pragma once
// Export of the document frame: the eight buttons of the File page's
// Export sheet under "Export To Format:".
//
// Every export works from the Layout view's document, brought up to date
// first (LayoutView::SyncLayoutView); nothing of the document changes.
//  - Unicode Text / UTF 8 Text: the layout body's text, UTF-16LE with a
//    byte-order mark, or UTF-8 without one.
//  - HTML: a work copy of the layout document with its list covers as
//    OL/UL, its pictures written into "<name>_files/" beside the file.
//  - MS Word, Open Document, Open Office, Latex: the same HTML in a private
//    work folder, turned into the target by the outside converter
//    (abiword, run with an argument list and a time limit). The converter
//    runs without blocking the window: the sheet shows "Working" with a
//    Cancel while it runs, and the export ends when it does.
//  - PDF: the Layout view's pages painted by the printing page painter.
// A target is replaced only by a complete result, renamed over it.
//
// Seams for tests: the file question (SetFileAsker) and the converter
// (SetConverterProgram; MIREVO_CONVERTER names another program at start).
//
// Installed from src/shell (InstallFrameParts) after Printing.
#include "docframe/FramePart.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QToolButton;

namespace mirevo {

class TQWDocFrm;

// The name a file made from the document is proposed under (no extension):
// its own file's name, else one made from its title or its first words,
// else "New Document".
QString DocumentFileBaseName(TQWDocFrm &frame);

class Exporter : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit Exporter(TQWDocFrm &frame);
    ~Exporter() override;

    // Tags of the buttons.
    enum Kind { UnicodeText = 0, Utf8Text = 1, Html = 3, Word = 4, OpenDocument = 5, OpenOffice = 6, Latex = 7, Pdf = 8 };

    // What the save dialog is asked: its name, filter in the dialog's own
    // form ("HTML Files (*.html *.htm)"), default suffix ("html") and the
    // file name it proposes (the document's, with that suffix). Returns
    // the chosen path, empty on Cancel.
    struct FileQuestion {
        QString dialogName, filter, defaultSuffix, proposedName;
    };
    using FileAsker = std::function<QString(const FileQuestion &)>;
    void SetFileAsker(FileAsker asker) { m_asker = std::move(asker); }

    // The converter; empty when none was found.
    void SetConverterProgram(const QString &program) { m_converter = program; }
    QString ConverterProgram() const { return m_converter; }
    void SetConverterTimeLimit(int ms) { m_timeLimitMs = ms; }

    // Handlers: the Tag of the pressed button chooses.
    void unicodetextexpobtnClick(int tag);
    void htmlexpobtnClick(int tag);
    void pdfexpobtnClick();

    // The export itself, after the question: true on success (with "Done"
    // to follow from the caller), false with the error shown.
    bool ExportText(const QString &target, bool utf16);
    bool ExportPdf(const QString &target);
    // HTML at once; any other type starts the converter and ends later
    // (exportEnded, "Done" or the error shown then). False, with the error
    // shown, when it could not start.
    bool ExportThroughConverter(const QString &target);
    // Whether a conversion is running; Cancel stops it.
    bool Converting() const { return m_conversion != nullptr; }
    void CancelConversion();
    QWidget *WorkingBar() const { return m_working; }

    QToolButton *Button(Kind kind) const;

    static const char *const ConverterVariable;

signals:
    // After an export ended well.
    void exported(const QString &target);
    // An export through the converter ended, well or not.
    void exportEnded(bool ok);

private:
    QString ask(FileQuestion q);
    bool syncLayout();
    bool writeHtml(const QString &htmlFile, bool forConverter, QString *why);
    bool startConversion(const QString &target, QString *why);
    void conversionEnded();
    void endExport(const QString &target, bool ok, const QString &why);
    void fail(const QString &why);
    void showWorking(bool on);

    struct Conversion;
    FileAsker m_asker;
    QString m_converter;
    int m_timeLimitMs = 120 * 1000;
    bool m_busy = false;
    std::unique_ptr<Conversion> m_conversion;
    QWidget *m_working = nullptr;
};

} // namespace mirevo
