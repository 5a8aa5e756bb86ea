#pragma once
// A document frame for the benchmarks that work on the Layout page.
#include <QString>

#include <memory>

class QTemporaryDir;

namespace mirevo {
class TQWDocFrm;
}

namespace mirevo::bench {

// A 1200x900 document frame, shown, with docPath open, its folders in
// scratch and the Layout page's first-visit tip already seen. The document
// leaves the recovery list when the frame goes.
struct OpenDocumentFrame {
    enum Page { StayOnCompose, ShowLayoutPage };
    std::unique_ptr<TQWDocFrm> frame;

    OpenDocumentFrame(const QString &docPath, const QTemporaryDir &scratch, Page page);
    ~OpenDocumentFrame();
    OpenDocumentFrame(const OpenDocumentFrame &) = delete;
    OpenDocumentFrame &operator=(const OpenDocumentFrame &) = delete;
};

// The generated 200-page document saved as Pages.QWDoc in scratch (once per
// process), its body inside the compose template's DIV; with "Page n of m"
// fields in the top margin note when pageNumbers. Its path.
QString WriteBigLayoutDocument(const QTemporaryDir &scratch, bool pageNumbers);

// The layout editor's own document painted page by page into a PDF at dpi:
// the engine alone, no page template. Milliseconds taken.
double EnginePaintToPdfMs(TQWDocFrm &frame, const QString &pdfPath, int dpi);

} // namespace mirevo::bench
