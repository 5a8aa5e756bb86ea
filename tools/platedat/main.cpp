// Makes the shared data folder's empty document database plate.dat and the
// two blank templates, at build time. Usage: mirevo_platedat <share folder>
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/docdb/DocumentThumbnail.h"
#include "services/SqliteDb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

using namespace mirevo;

static void makePlate(const QString &path)
{
    QFile::remove(path);
    SqliteDatabase db(path, SqliteDatabase::ReadWriteCreate);
    db.exec(QStringLiteral("PRAGMA encoding='UTF-8';"));
    db.exec(PlateSchemaSql());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirevo_platedat <share folder>\n");
        return 2;
    }
    const QString share = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    try {
        const QString plate = share + QStringLiteral("plate.dat");
        makePlate(plate);

        const QString folder = share + QStringLiteral("Templates/") + BlankTemplateFolderName() + u'/';
        QDir().mkpath(folder);
        // A fixed stamp keeps the build reproducible.
        DocumentWriteOptions options;
        options.platePath = plate;
        options.stamp = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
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
    } catch (const DocFileError &e) {
        std::fprintf(stderr, "mirevo_platedat: %s (%s)\n", e.what(), qPrintable(e.detail()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mirevo_platedat: %s\n", e.what());
        return 1;
    }
    return 0;
}
