/*
 * Builds and replaces document database files on disk so that the target never holds a
 * half-written database. WriteDocumentDatabase writes the plate bytes into a new file from
 * FileReplacement, fills it through fill in one transaction, closes and syncs it, rereads it with
 * check, and only then commits the replacement over the target. CopyDocumentFile and
 * SeparateDocumentFile both go through copyOver, which streams bytes into a replacement file the
 * same way, after rollBack has dealt with any hot journal of the file being read. LinkDocumentFile
 * instead makes the target a second name of the source by renaming a hard link into place.
 */
#include "docframe/docdb/DocumentFileWriter.h"

#include "docframe/docdb/DocBinderStore.h"

#include "docframe/docdb/BookmarkCodec.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/ResearchAddressCodec.h"
#include "services/FileReplacement.h"
#include "services/ReadOnlyDocument.h"
#include "services/SqliteDb.h"
#include "services/TextCipher.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mirevo {

namespace {

const QString CreationError = QStringLiteral("File creation error");
// Picture bytes from which a new file gets 64 KB pages.
constexpr qint64 LargePagesFrom = qint64(4) << 20;
const QString SaveFailed = QStringLiteral("Save failed");

// Fills the empty tables of db in one deferred transaction, committed only after every stage. The
// rows go in the order check() later verifies: pictures first, then binder files, twenty
// docstreams and one properties row. stamp becomes the sdate of every picture and docstream row,
// while binder files keep their own sdate. A throw from hook or from any statement happens before
// tx.commit.
void fill(SqliteDatabase &db, const DocumentWriteData &data, const QString &stamp,
          const std::function<void(const QString &)> &hook)
{
    const DocumentContent &c = data.content;
    SqliteTransaction tx(db, "BEGIN DEFERRED TRANSACTION");

    {
        SqliteStatement ins(db, QStringLiteral("insert into resources (rectype,sdate,data) values (?,?,?);"));
        for (int i = 0; i < data.resources.size(); ++i) {
            ins.reset();
            // A null array is passed as an empty string so that the row gets a zero-length blob:
            // SQLite binds NULL for a null pointer, and check() compares length(data) with the
            // byte count.
            const QByteArray &bytes = data.resources.at(i).data;
            ins.bind(1, data.resources.at(i).rectype).bind(2, stamp);
            // The bytes outlive the statement's step: SQLite need not copy them.
            db.check(sqlite3_bind_blob(ins.handle(), 3, bytes.isNull() ? "" : bytes.constData(), int(bytes.size()),
                                       SQLITE_STATIC));
            ins.exec();
            // The empty table hands out row ids 1, 2, 3 in order, so picture i must land in row i
            // + 1. Any other id, such as 5 for the first picture, breaks the numbering by position
            // and stops the save.
            if (db.lastInsertRowId() != i + 1)
                throw DocFileError(SaveFailed, QStringLiteral("Picture %1 got row %2").arg(i + 1).arg(db.lastInsertRowId()));
        }
    }
    // Binder rows come after the pictures, so their ids start at resources.size() + 1. The resid
    // they had in their old file is not written.
    if (!data.binderFiles.isEmpty()) {
        SqliteStatement ins(db, QStringLiteral(
                                    "insert into resources (filename,rectype,sdate,data,comment) values (?,?,?,?,?);"));
        for (const BinderFile &f : data.binderFiles) {
            ins.reset();
            ins.bind(1, f.filename).bind(2, ResourceType::BinderFile).bind(3, f.sdate).bindBlob(4, f.data);
            if (f.comment)
                ins.bind(5, *f.comment);
            else
                ins.bindNull(5);
            ins.exec();
        }
    }
    if (hook)
        hook(QStringLiteral("resources"));

    {
        SqliteStatement ins(db, QStringLiteral("insert into docstreams (rectype,content,sdate) values (?,?,?);"));
        auto text = [&](int rectype, const QString &value) {
            ins.reset();
            ins.bind(1, rectype).bind(2, value).bind(3, stamp);
            ins.exec();
        };
        // An empty value is stored as NULL rather than as a zero-length blob, which is how
        // Unused15 always ends up NULL.
        auto blob = [&](int rectype, const QByteArray &value) {
            ins.reset();
            ins.bind(1, rectype);
            if (value.isEmpty())
                ins.bindNull(2);
            else
                ins.bindBlob(2, value);
            ins.bind(3, stamp);
            ins.exec();
        };
        // check() demands rowid == rectype for all twenty rows, so these inserts and the calls
        // below must keep rising rectype order into the empty table.
        for (int i = 0; i < 6; ++i)
            text(i + 1, c.editorHtml[size_t(i)]);
        text(DocStream::TopMarginNote, c.topMarginNote);
        text(DocStream::BottomMarginNote, c.bottomMarginNote);
        text(DocStream::RightMarginNote, c.rightMarginNote);
        text(DocStream::LeftMarginNote, c.leftMarginNote);
        blob(DocStream::PageTemplate, EncodeLayoutPage(c.pageTemplate));
        // The count stream is derived from the list itself, so it always agrees with the Bookmarks
        // stream written next.
        blob(DocStream::BookmarkCount, EncodeCountStream(int(c.bookmarks.size())));
        blob(DocStream::Bookmarks, EncodeBookmarks(c.bookmarks));
        blob(DocStream::OutlineCount, EncodeCountStream(c.outlineCount));
        blob(DocStream::Unused15, QByteArray());
        blob(DocStream::ResearchAddresses, EncodeResearchStream(c));
        // Only EncryptText's result of the password reaches the file.
        text(DocStream::Password, EncryptText(c.documentPassword));
        text(DocStream::Reserved18, c.reservedText18);
        text(DocStream::Reserved19, c.reservedText19);
        text(DocStream::PlanData, c.planData);
    }
    if (hook)
        hook(QStringLiteral("streams"));

    const DocumentProperties &p = c.properties;
    // With a thumbnail, docver holds RTL or LTR and the generator is GeneratorWithThumbnail.
    // Without one, docver repeats version and the thumb column is left out. In both cases authorid
    // is an empty string.
    if (!data.thumbnailJpeg.isEmpty()) {
        SqliteStatement ins(db, QStringLiteral("insert into properties (author,company,version,authorid,generator,"
                                               "doctitle,docver,summary,keyword,curview,thumb) values "
                                               "(?,?,?,?,?,?,?,?,?,?,?);"));
        ins.bind(1, p.author).bind(2, p.company).bind(3, p.version).bind(4, QString(""));
        ins.bind(5, QString::fromLatin1(GeneratorWithThumbnail)).bind(6, p.docTitle);
        ins.bind(7, p.isRtl ? QStringLiteral("RTL") : QStringLiteral("LTR"));
        ins.bind(8, p.summary).bind(9, p.keyword).bind(10, p.curView).bindBlob(11, data.thumbnailJpeg);
        ins.exec();
    } else {
        SqliteStatement ins(db, QStringLiteral("insert into properties (author,company,version,authorid,generator,"
                                               "doctitle,docver,summary,keyword,curview) values "
                                               "(?,?,?,?,?,?,?,?,?,?);"));
        ins.bind(1, p.author).bind(2, p.company).bind(3, p.version).bind(4, QString(""));
        ins.bind(5, QString::fromLatin1(GeneratorPlain)).bind(6, p.docTitle).bind(7, p.version);
        ins.bind(8, p.summary).bind(9, p.keyword).bind(10, p.curView);
        ins.exec();
    }
    // The created column is added to the plate's table only when there is a value to store. The
    // update without a where clause touches the single properties row inserted just above.
    if (!p.created.isEmpty()) {
        if (!db.columnExists(QStringLiteral("properties"), QStringLiteral("created")))
            db.exec(QStringLiteral("alter table properties add column created text"));
        SqliteStatement set(db, QStringLiteral("update properties set created=?;"));
        set.bind(1, p.created);
        set.exec();
    }
    if (hook)
        hook(QStringLiteral("properties"));
    tx.commit();
}

// The whole template database is read into memory, to become the first bytes of the new file. An
// unreadable plate is a creation error.
QByteArray readPlate(const QString &platePath)
{
    QFile plate(platePath);
    if (!plate.open(QIODevice::ReadOnly))
        throw DocFileError(CreationError, QStringLiteral("The empty document database %1 can't be read: %2")
                                              .arg(platePath, plate.errorString()));
    return plate.readAll();
}

// Reopens the synced file read-only and compares it with data. quick_check must report ok,
// docstreams must be rows 1 to DocStream::Count with rowid equal to rectype, and properties must
// hold exactly one row. Non-binder resource rows must match data.resources in position, rectype
// and byte length, while binder rows are only counted.
void check(const QString &path, const DocumentWriteData &data)
{
    SqliteDatabase db(path, SqliteDatabase::ReadOnly);
    // The new file is this process's own until it is renamed: mapped, the
    // check reads its pages without copying them.
    db.exec(QStringLiteral("PRAGMA mmap_size=1073741824;"));
    const QVariant ok = db.scalar(QStringLiteral("PRAGMA quick_check"));
    if (ok.toString() != QLatin1String("ok"))
        throw DocFileError(SaveFailed, QStringLiteral("The new file fails its check: %1").arg(ok.toString()));
    {
        SqliteStatement st(db, QStringLiteral("select rowid, rectype from docstreams order by rowid;"));
        // expected walks 1, 2, 3 and so on. A missing stream 7 shows up as row 7 holding rectype 8
        // and fails at once, and a short table ends with expected below Count + 1.
        int expected = 1;
        while (st.step()) {
            if (st.int64(0) != expected || st.int64(1) != expected)
                throw DocFileError(SaveFailed, QStringLiteral("Docstream row %1 holds rectype %2")
                                                   .arg(st.int64(0))
                                                   .arg(st.int64(1)));
            ++expected;
        }
        if (expected != DocStream::Count + 1)
            throw DocFileError(SaveFailed, QStringLiteral("The new file holds %1 docstreams").arg(expected - 1));
    }
    if (db.scalar(QStringLiteral("select count(*) from properties;")).toLongLong() != 1)
        throw DocFileError(SaveFailed, QStringLiteral("The new file does not hold one properties row"));
    {
        SqliteStatement st(db, QStringLiteral("select rowid, rectype, length(data) from resources order by rowid;"));
        qsizetype pictures = 0;
        qsizetype binder = 0;
        while (st.step()) {
            const int rectype = st.int32(1);
            if (rectype == ResourceType::BinderFile) {
                ++binder;
                continue;
            }
            // Pictures must be rows 1..n. With two pictures and one binder file, rows 1 and 2 are
            // checked against resources[0] and resources[1], and row 3 is only counted. A binder
            // row between two pictures would shift the later picture's id and fail. The first test
            // keeps at() within data.resources when there are extra picture rows.
            if (pictures >= data.resources.size() || st.int64(0) != pictures + 1
                || rectype != data.resources.at(pictures).rectype
                || st.int64(2) != data.resources.at(pictures).data.size())
                throw DocFileError(SaveFailed, QStringLiteral("Picture row %1 does not match").arg(st.int64(0)));
            ++pictures;
        }
        if (pictures != data.resources.size() || binder != data.binderFiles.size())
            throw DocFileError(SaveFailed, QStringLiteral("The new file holds %1 of %2 pictures and %3 of %4 attached files")
                                               .arg(pictures)
                                               .arg(data.resources.size())
                                               .arg(binder)
                                               .arg(data.binderFiles.size()));
    }
}

} // namespace

// An empty target is refused before any file is made. Inside the try block every error becomes
// DocFileError, and file.commit runs only when nothing threw.
void WriteDocumentDatabase(const QString &target, const DocumentWriteData &data, const DocumentWriteOptions &options)
{
    if (target.isEmpty())
        throw DocFileError(CreationError, QStringLiteral("No file name"));
    // An empty platePath falls back to PlateDatPath(), and an invalid stamp falls back to the
    // current time.
    const QString platePath = options.platePath.isEmpty() ? PlateDatPath() : options.platePath;
    const QString stamp = DocTimeStamp(options.stamp.isValid() ? options.stamp : QDateTime::currentDateTime());
    const auto &hook = options.stageHook;

    FileReplacement file(target);
    file.setReplacesDatabase(true);
    const QByteArray plate = readPlate(platePath);
    QString why;
    // write runs only after create succeeds; either failure leaves its reason in why.
    if (!file.create(&why) || !file.write(plate, &why))
        throw DocFileError(CreationError, why);
    const QString &fresh = file.path();
    try {
        if (hook)
            hook(QStringLiteral("created"));
        {
            // The connection lives only in this block, so it is closed before sync and before
            // check opens the file again.
            SqliteDatabase db(fresh, SqliteDatabase::ReadWrite);
            // The file is new and thrown away on failure, so the journal can
            // stay in memory; durability comes from the sync below.
            const auto unjournalled = [&db] {
                db.exec(QStringLiteral("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;"));
            };
            unjournalled();
            // Pictures of many megabytes are stored in far fewer, larger
            // pages; a small document keeps the plate's page size.
            qint64 pictureBytes = 0;
            for (const DocResource &r : data.resources)
                pictureBytes += r.data.size();
            // LargePagesFrom is 4194304 bytes. Three pictures of 1.5 MB each (4500000 bytes)
            // switch to 64 KB pages, while 4000000 bytes keeps the plate's page size. The VACUUM
            // rebuilds the file so that the new page size takes effect.
            if (pictureBytes >= LargePagesFrom) {
                db.exec(QStringLiteral("PRAGMA page_size=65536; VACUUM;"));
                // After the VACUUM this connection's page cache holds as many
                // of the large pages as it held small ones, so the whole
                // document would sit in fresh memory until the commit; a new
                // connection keeps the usual small cache and writes as it goes
                // (about four times faster for 20 MB).
                db.open(fresh, SqliteDatabase::ReadWrite);
                unjournalled();
            }
            // A plate missing any of the three tables is refused before anything is written into
            // it.
            if (!db.tableExists(QStringLiteral("docstreams")) || !db.tableExists(QStringLiteral("resources"))
                || !db.tableExists(QStringLiteral("properties")))
                throw DocFileError(SaveFailed, QStringLiteral("%1 is not an empty document database").arg(platePath));
            // fill's row-id test and check() both count from row 1, so the plate must not bring
            // rows of its own.
            if (db.scalar(QStringLiteral("select count(*) from docstreams;")).toLongLong() != 0
                || db.scalar(QStringLiteral("select count(*) from resources;")).toLongLong() != 0
                || db.scalar(QStringLiteral("select count(*) from properties;")).toLongLong() != 0)
                throw DocFileError(SaveFailed, QStringLiteral("%1 is not empty").arg(platePath));
            // The binder's columns are always there (listing the binder of a
            // file just saved never changes it), its bytes last.
            EnsureBinderLayout(db);
            fill(db, data, stamp, hook);
            if (hook)
                hook(QStringLiteral("committed"));
        }
        // The data has reached the disk before check rereads it, so the check sees what a later
        // reader would see.
        if (!file.sync(&why))
            throw DocFileError(SaveFailed, why);
        if (hook)
            hook(QStringLiteral("synced"));
        check(fresh, data);
        if (hook)
            hook(QStringLiteral("checked"));
    } catch (const DocFileError &) {
        // A DocFileError already carries its kind and passes unchanged. SQLite errors and other
        // standard exceptions become Save failed with their message.
        throw;
    } catch (const SqliteError &e) {
        throw DocFileError(SaveFailed, e.message());
    } catch (const std::exception &e) {
        throw DocFileError(SaveFailed, QString::fromLocal8Bit(e.what()));
    }
    // The rename over the target happens only after the file has been synced and checked.
    if (!file.commit(&why))
        throw DocFileError(SaveFailed, why);
}

bool LinkDocumentFile(const QString &source, const QString &target)
{
    if (source.isEmpty() || target.isEmpty())
        return false;
    const QString finalTarget = FileReplacement::resolvedTarget(target);
    RemoveStaleReplacements(finalTarget);
    // The file itself: a link to a symbolic link would be one too.
    const QByteArray from = QFile::encodeName(FileReplacement::resolvedTarget(source));
    // Each attempt takes a fresh name from newNameBeside. EEXIST means the name is taken, and
    // after 50 taken names the function returns false. Any other link error, such as EXDEV across
    // devices, returns false at once.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Named as a save's new file, so a crash before the rename leaves
        // nothing the next save or start-up sweep would not remove.
        const QByteArray link = QFile::encodeName(FileReplacement::newNameBeside(finalTarget));
        if (::link(from.constData(), link.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // The journal files belong to the name, not the file. Leftovers of the file the target
        // named before would otherwise be taken for the linked file's journal.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(finalTarget + QLatin1String(suffix));
        // rename replaces the target in one step. On failure the extra name is removed, so the
        // source keeps its former link count.
        if (::rename(link.constData(), QFile::encodeName(finalTarget).constData()) != 0) {
            ::unlink(link.constData());
            return false;
        }
        return true;
    }
    return false;
}

namespace {

// Writes the bytes of source over finalTarget, crash-safe, checked for
// size before the rename.
void copyOver(const QString &source, const QString &finalTarget)
{
    QString why;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DocFileError(SaveFailed, QStringLiteral("%1 can't be read: %2").arg(source, in.errorString()));
    FileReplacement file(finalTarget);
    file.setReplacesDatabase(true);
    if (!file.create(&why))
        throw DocFileError(CreationError, why);
    // In pieces: a document holding large attached files is never held
    // whole in memory.
    qint64 copied = 0;
    // One buffer of 1 MiB is reused for every read, and fromRawData wraps its first n bytes
    // without copying them.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        // read returns -1 on error and 0 at end of file.
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0)
            throw DocFileError(SaveFailed, QStringLiteral("%1 can't be read: %2").arg(source, in.errorString()));
        if (n == 0)
            break;
        if (!file.write(QByteArray::fromRawData(chunk.constData(), n), &why))
            throw DocFileError(CreationError, why);
        copied += n;
    }
    if (!file.sync(&why))
        throw DocFileError(SaveFailed, why);
    // The byte count must equal both the new file's size and the source's current size. A short
    // write, or a source that changed size during the copy, stops before the rename.
    if (QFileInfo(file.path()).size() != copied || copied != QFileInfo(source).size())
        throw DocFileError(SaveFailed, QStringLiteral("The copy of %1 is incomplete").arg(source));
    if (!file.commit(&why))
        throw DocFileError(SaveFailed, why);
}

void rollBack(const QString &path)
{
    // A copy of a file that a crash left half-written would carry the
    // damage without the journal that repairs it.
    try {
        RollBackHotJournal(path);
    } catch (const SqliteError &e) {
        // Only SQLite errors are converted, so callers see DocFileError as for every other failure
        // here.
        throw DocFileError(SaveFailed, e.message());
    }
}

} // namespace

void CopyDocumentFile(const QString &source, const QString &target)
{
    if (target.isEmpty())
        throw DocFileError(CreationError, QStringLiteral("No file name"));
    // Hot journals are dealt with before the source's bytes are read, as rollBack's comment
    // requires.
    rollBack(source);
    const QString finalTarget = FileReplacement::resolvedTarget(target);
    // canonicalFilePath follows links, so a target that is a link to source, or the same file
    // under another path, is left alone instead of being replaced by a copy of itself.
    // canonicalFilePath is empty for a missing file, and without the exists test a missing source
    // would match a missing target.
    if (QFileInfo::exists(source) && QFileInfo(source).canonicalFilePath() == QFileInfo(finalTarget).canonicalFilePath())
        return;
    copyOver(source, finalTarget);
}

void SeparateDocumentFile(const QString &path)
{
    const QString finalTarget = FileReplacement::resolvedTarget(path);
    struct stat st {};
    // st_nlink counts the file's names: it is 1 for a file that already has only this name, and 2
    // after LinkDocumentFile added one. A path that can't be stat'ed is left as it is.
    if (::stat(QFile::encodeName(finalTarget).constData(), &st) != 0 || st.st_nlink < 2)
        return;
    rollBack(finalTarget);
    // Reading and writing the same name works because copyOver fills a new file and renames it
    // over the path. The path then names a new file with one link, while the other names keep the
    // old bytes.
    copyOver(finalTarget, finalTarget);
}

} // namespace mirevo
