#pragma once
#include <QString>

namespace mirevo::bench {

// The generated long document the engine benchmarks share: about 100k
// words (200 pages) of mixed Thaana and English paragraphs with spans,
// headings, tables and 600 class rules. Made once per process.
const QString &bigDocument();

} // namespace mirevo::bench
