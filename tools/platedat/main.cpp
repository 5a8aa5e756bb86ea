// Makes the shared data folder's empty document database plate.dat and the
// two blank templates, at build time. Usage: mirevo_platedat <share folder>
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/docdb/DocumentThumbnail.h"
#include "engine/dom/Document.h"
#include "engine/layout/RenderedDocument.h"
#include "services/ShareDir.h"
#include "services/SqliteDb.h"

#include <QGuiApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

using namespace mirevo;

static void makePlate(const QString &path)
{
    // Any earlier file is removed first, so the schema runs on an empty database rather than on
    // tables left by an earlier run.
    QFile::remove(path);
    SqliteDatabase db(path, SqliteDatabase::ReadWriteCreate);
    db.exec(QStringLiteral("PRAGMA encoding='UTF-8';"));
    db.exec(PlateSchemaSql());
}

// A letter in each direction: the second template category, so that a
// fresh installation shows more than blank pages.
struct LetterTemplate {
    bool rtl;
    const char *fileName;
    const char *title;
    const char *paragraphs;
};
// Each entry becomes one template file in Templates/Letters, named by fileName as it stands; title
// and paragraphs go to TemplateDocumentContent as UTF-8 text.
const LetterTemplate Letters[] = {
    {false, "Formal Letter.QWPlate", "Formal Letter",
     "<P dir=ltr>[Your name]<BR>[Street address]<BR>[City and post code]</P>"
     "<P dir=ltr>[Date]</P>"
     "<P dir=ltr>[Recipient's name]<BR>[Title]<BR>[Organisation]<BR>[Address]</P>"
     "<P dir=ltr>Dear [Recipient's name],</P>"
     "<P dir=ltr>[Write the body of your letter here.]</P>"
     "<P dir=ltr>Yours sincerely,</P>"
     "<P dir=ltr>[Your name]</P>"},
    {true, "\u0790\u07A8\u0793\u07A9.QWPlate", "\u0790\u07A8\u0793\u07A9",
     "<P dir=rtl>[\u0782\u07A6\u0782\u07B0]<BR>[\u0787\u07AC\u0791\u07B0\u0783\u07AC\u0790\u07B0]</P>"
     "<P dir=rtl>[\u078C\u07A7\u0783\u07A9\u079A\u07B0]</P>"
     "<P dir=rtl>\u0790\u07A6\u078D\u07A7\u0789\u07B0\u060C</P>"
     "<P dir=rtl>[\u0790\u07A8\u0793\u07A9\u078E\u07AC \u0784\u07A6\u0787\u07A8 "
     "\u0789\u07A8\u078C\u07A7 \u078D\u07A8\u0794\u07AA\u0787\u07B0\u0788\u07A7]</P>"
     "<P dir=rtl>\u0787\u07A8\u079A\u07B0\u078D\u07A7\u079E\u07B0\u078C\u07AC\u0783\u07A8"
     "\u0786\u07A6\u0789\u07A7\u0787\u07AC\u0786\u07AA\u060C</P>"
     "<P dir=rtl>[\u0782\u07A6\u0782\u07B0]</P>"},
};

// The first page of a compose document as a start-page thumbnail.
QByteArray letterThumbnail(const QString &composeHtml, const LayoutPage &page)
{
    // The compose HTML is laid out on a page the size of the template's content area, with the
    // fractional pixel sizes truncated to int, so the thumbnail shows that content at full size
    // before encoding.
    auto doc = engine::Document::fromHtml(composeHtml);
    const QSize size(int(page.ContentWidthPx), int(page.ContentHeightPx));
    engine::RenderedDocument rendered(doc.get(), QSizeF(size));
    return EncodeThumbnailJpeg(RenderDocumentThumbnail(rendered.layout(), size, size.height()));
}

int main(int argc, char **argv)
{
    // The GUI application has to exist before fonts are registered and before any text is laid out
    // or painted.
    QGuiApplication app(argc, argv);
    registerThaanaFonts();
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirevo_platedat <share folder>\n");
        return 2;
    }
    // The share path is made absolute and ends in a slash, so every later path is plain
    // concatenation.
    const QString share = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    try {
        const QString plate = share + QStringLiteral("plate.dat");
        // The plate is written first because every document write below is pointed at it through
        // options.platePath.
        makePlate(plate);

        const QString folder = share + QStringLiteral("Templates/") + BlankTemplateFolderName() + u'/';
        QDir().mkpath(folder);
        // A fixed stamp keeps the build reproducible.
        DocumentWriteOptions options;
        options.platePath = plate;
        options.stamp = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        // Two blank templates are made, left-to-right and then right-to-left, and
        // BlankTemplateFileName gives each its own file name.
        for (const bool rtl : {false, true}) {
            DocumentWriteData data;
            data.content = BlankDocumentContent(rtl);
            // A blank page: the content area of A4 at a quarter of its size.
            const LayoutPage &page = data.content.pageTemplate;
            QImage white(page.ContentWidthPx, page.ContentHeightPx, QImage::Format_RGB32);
            white.fill(Qt::white);
            data.thumbnailJpeg = EncodeThumbnailJpeg(
                MakeDocumentThumbnail(white, QSize(page.ContentWidthPx / 4, page.ContentHeightPx / 4)));
            WriteDocumentDatabase(folder + BlankTemplateFileName(rtl), data, options);
        }
        const QString letters = share + QStringLiteral("Templates/Letters/");
        QDir().mkpath(letters);
        for (const LetterTemplate &t : Letters) {
            DocumentWriteData data;
            data.content = TemplateDocumentContent(t.rtl, QString::fromUtf8(t.title), QString::fromUtf8(t.paragraphs));
            // editorHtml[0] is the first page's compose HTML, so the thumbnail shows the letter's
            // first page.
            data.thumbnailJpeg = letterThumbnail(data.content.editorHtml[0], data.content.pageTemplate);
            WriteDocumentDatabase(letters + QString::fromUtf8(t.fileName), data, options);
        }
    } catch (const DocFileError &e) {
        // A DocFileError is caught ahead of the general case so its detail text is printed as
        // well; any failure exits with 1, while a usage error exits with 2.
        std::fprintf(stderr, "mirevo_platedat: %s (%s)\n", e.what(), qPrintable(e.detail()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mirevo_platedat: %s\n", e.what());
        return 1;
    }
    return 0;
}
