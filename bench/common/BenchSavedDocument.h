#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mirevo::bench {

// A photo-like JPEG of about 400 KB: noise does not compress.
QByteArray BenchPhoto(int seed);

// The compose body of the saved-document benchmarks: pages of mixed
// Thaana and English paragraphs (about 500 words a page), a picture
// (the next address of pictures) every fourth page.
QString BenchBodyHtml(const QStringList &pictures, int pageCount);

} // namespace mirevo::bench
