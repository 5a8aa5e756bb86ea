#pragma once
// A document frame for the benchmarks that work on the Layout page.
#include <QString>

#include <memory>

class QTemporaryDir;

namespace mirevo {
class TQWDocFrm;
}

namespace mirevo::bench {

// The folder the benchmark program writes into (made once per process,
// removed when it ends).
QTemporaryDir &BenchScratch();

// What the generated 200-page document carries besides its body.
enum class BigLayoutParts {
    BodyOnly,
    PageNumbers,           // "Page n of m" fields in the top margin note
    PageNumbersAndContents // and a table of contents at the body's start
};

// The generated 200-page document saved as Pages.QWDoc in BenchScratch()
// (once per process and kind), its body inside the compose template's DIV.
// Its path.
const QString &BigLayoutDocument(BigLayoutParts parts);

// A 1200x900 document frame, shown, with docPath open, its folders in
// scratch and the Layout page's first-visit tip already seen. The document
// leaves the recovery list when the frame goes.
struct OpenDocumentFrame {
    enum Page { StayOnCompose, ShowLayoutPage };
    std::unique_ptr<TQWDocFrm> frame;

    OpenDocumentFrame(const QString &docPath, const QTemporaryDir &scratch, Page page);
    // The generated 200-page document, its folders in BenchScratch().
    OpenDocumentFrame(BigLayoutParts parts, Page page);
    ~OpenDocumentFrame();
    int pages() const;
    OpenDocumentFrame(const OpenDocumentFrame &) = delete;
    OpenDocumentFrame &operator=(const OpenDocumentFrame &) = delete;
};

// The layout editor's own document painted page by page into a PDF at dpi:
// the engine alone, no page template. Milliseconds taken.
double EnginePaintToPdfMs(TQWDocFrm &frame, const QString &pdfPath, int dpi);

} // namespace mirevo::bench
