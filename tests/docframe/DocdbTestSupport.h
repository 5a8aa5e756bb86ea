/*
 * Builds fixtures for the document database tests: small encoded pictures, whole-file reads and
 * writes, a text dump of a database file and a document content with every stream filled. dumpRows
 * reads the properties, docstreams and resources tables into comparable lines, so two files can be
 * checked for equality row by row. richContent starts from BlankDocumentContent(true) and gives
 * each stream a value distinct from the others, with right-to-left text in several of them. None
 * of these helpers keeps state between calls.
 */
#pragma once
// Small fixtures shared by the document database tests.
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentContent.h"
#include "services/SqliteDb.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QStringList>

#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace mirevo::test {

// A small picture in the given format ("png", "jpeg", "gif"), coloured so
// that different seeds give different bytes.
inline QByteArray pictureBytes(const char *format, int seed = 0, QSize size = QSize(8, 6))
{
    QImage img(size, QImage::Format_RGB32);
    // Red and green come from the seed and blue is fixed. Seed 0 gives rgb(0, 0, 200) and seed 1
    // gives rgb(37, 91, 200), so pictures with different seeds encode to different bytes.
    img.fill(QColor::fromRgb(qRgb(seed * 37 % 256, seed * 91 % 256, 200)));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    w.write(img);
    return bytes;
}

// An unreadable or missing file gives an empty array, so a failed read can't be told apart from an
// empty file.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Gives true only when the file opens and every byte is written. Because of the && short
    // circuit, nothing is written if the open fails.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every row of the three tables, as text (blobs as their SHA-256), so two
// files can be compared row by row.
inline QStringList dumpRows(const QString &path)
{
    QStringList out;
    // Opened read only, so dumping a file never changes it.
    SqliteDatabase db(path, SqliteDatabase::ReadOnly);
    for (const char *table : {"properties", "docstreams", "resources"}) {
        // Ordering by rowid makes the output stable, so two dumps line up row for row.
        SqliteStatement st(db, QStringLiteral("select rowid, * from %1 order by rowid").arg(QLatin1String(table)));
        while (st.step()) {
            // Each line starts with the table's name, which keeps rows of different tables apart.
            // A properties row with rowid 1, a text cell "x" and a NULL cell reads
            // "properties|1|x|NULL".
            QStringList cells{QString::fromLatin1(table)};
            for (int i = 0; i < st.columnCount(); ++i) {
                const QVariant v = st.value(i);
                // Blobs are written as "blob:" plus their hex SHA-256, so large pictures compare
                // without being printed.
                if (v.typeId() == QMetaType::QByteArray)
                    cells << QStringLiteral("blob:") +
                                 QString::fromLatin1(QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha256).toHex());
                else if (!v.isValid())
                    cells << QStringLiteral("NULL");
                else
                    cells << v.toString();
            }
            out << cells.join(u'|');
        }
    }
    return out;
}

// A document whose every stream holds something of its own.
inline DocumentContent richContent()
{
    // Starts from the blank content and then overwrites each stream, so a stream left blank in a
    // round trip shows up as a difference.
    DocumentContent c = BlankDocumentContent(true);
    const QString thaana = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
    c.editorHtml[0] = QStringLiteral("<HTML><BODY><DIV id=qwd_comtmplt dir=rtl><P>%1 compose</P></DIV></BODY></HTML>").arg(thaana);
    c.editorHtml[1] = QStringLiteral("<HTML><BODY><P>layout</P></BODY></HTML>");
    c.editorHtml[2] = QStringLiteral("<HTML><BODY>top</BODY></HTML>");
    c.editorHtml[3] = QStringLiteral("<HTML><BODY>bottom</BODY></HTML>");
    c.editorHtml[4] = QStringLiteral("<HTML><BODY>left</BODY></HTML>");
    c.editorHtml[5] = QStringLiteral("<HTML><BODY>right</BODY></HTML>");
    c.topMarginNote = QStringLiteral("<B>top note</B>");
    c.bottomMarginNote = QStringLiteral("bottom note ") + thaana;
    c.rightMarginNote = QStringLiteral("right note");
    c.leftMarginNote = QStringLiteral("left note");
    c.pageTemplate.Landscape = 1;
    c.pageTemplate.PaperName = QStringLiteral("Letter");
    c.pageTemplate.Scale = 125.0;
    // Ten bookmarks at positions 7, 107, … 907. Bookmark 3, for example, sits at 307, and its name
    // ends in "3".
    for (int i = 0; i < 10; ++i)
        c.bookmarks.append(Bookmark{i * 100 + 7, thaana + QString::number(i), 0});
    c.outlineCount = 7;
    // Eleven slots. Only slots 0 and 3 are filled, so empty entries between filled ones are also
    // tested.
    c.researchAddresses = QStringList(11, QString());
    c.researchAddresses[0] = QStringLiteral("http://example.com/search?q=a%20b");
    c.researchAddresses[3] = QStringLiteral("https://dv.wikipedia.org/wiki/") + thaana;
    c.documentPassword = QStringLiteral("secret ") + thaana;
    c.reservedText18 = QStringLiteral("eighteen");
    c.reservedText19 = QStringLiteral("nineteen");
    c.planData = QStringLiteral("<map><node TEXT=\"plan\"/></map>");
    c.properties.author = QStringLiteral("Aminath");
    c.properties.company = QStringLiteral("Tarvol");
    c.properties.version = QStringLiteral("2");
    c.properties.docTitle = thaana;
    c.properties.summary = QStringLiteral("a summary\r\nof two lines");
    c.properties.keyword = QStringLiteral("keys");
    c.properties.curView = 4;
    c.properties.isRtl = true;
    return c;
}

} // namespace mirevo::test
