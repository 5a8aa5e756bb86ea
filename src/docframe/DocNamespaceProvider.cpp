/*
 * Serves the internal document namespace to the views by reading the frame's document file. fetch
 * sorts each URL into a local file, the program placeholder, a document picture or a document
 * stream. Pictures are cached per provider up to a byte limit, while streams are read fresh each
 * time. The fallback page and picture are read once into process-wide storage and returned for
 * every miss.
 */
#include "docframe/DocNamespaceProvider.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocResourceReader.h"
#include "services/AppFolders.h"
#include "services/InternalHost.h"
#include "services/LocalPictureRegistry.h"
#include "services/ReadOnlyDocument.h"
#include "services/ShareDir.h"

#include <QFile>

#include <sqlite3.h>

#include <optional>

namespace mirevo {

namespace {

// Pictures kept per provider; beyond this the cache starts again.
constexpr qint64 kPictureCacheBytes = 64 * 1024 * 1024;

// One instance for the whole process, shared by every provider.
struct Fallbacks {
    bool loaded = false;
    QByteArray page;
    QByteArray picture;
};

Fallbacks &fallbacks()
{
    static Fallbacks f;
    return f;
}

QByteArray readShared(const char *name)
{
    // CommonDataFolder overrides the shared data folder when set; the name is appended with no
    // separator added.
    const QString folder = CommonDataFolder.isEmpty() ? sharedDataFolder() : CommonDataFolder;
    QFile f(folder + QLatin1String(name));
    // A missing or unreadable file gives an empty array, which callers treat as absent.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const Fallbacks &loadedFallbacks()
{
    Fallbacks &f = fallbacks();
    // Read once. The page gets a built-in text when empty, but the picture may stay empty.
    if (!f.loaded) {
        f.page = readShared("seekerror.htm");
        if (f.page.isEmpty()) // a broken installation still gets a page
            f.page = "<html><body><p>Not found</p></body></html>";
        f.picture = readShared("errorimg.png");
        f.loaded = true;
    }
    return f;
}

// A whole decimal number and nothing else ("1", not "1.htm", "x" or "-1").
std::optional<qint64> decimal(const QString &text)
{
    // At most 18 digits, so toLongLong cannot overflow qint64 (18 nines still fit). Leading zeros
    // pass, and "007" reads as 7.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return text.toLongLong();
}

// found is set even for empty data, so the view takes the answer as final.
engine::ResourceProvider::Resource answer(const QByteArray &data, const QString &mimeType = QString())
{
    engine::ResourceProvider::Resource r;
    r.found = true;
    r.data = data;
    r.mimeType = mimeType;
    return r;
}

// The stream's bytes exactly as stored, read through the incremental BLOB
// interface so a large stream is not converted first.
QByteArray streamBytes(SqliteDatabase &db, qint64 rowId)
{
    sqlite3_blob *blob = nullptr;
    // Flags 0 open the blob read-only; a failed open is handed to db.check.
    db.check(sqlite3_blob_open(db.handle(), "main", "docstreams", "content", rowId, 0, &blob));
    const int size = sqlite3_blob_bytes(blob);
    QByteArray bytes(size, Qt::Uninitialized);
    // A zero-length value skips the read.
    const int rc = size > 0 ? sqlite3_blob_read(blob, bytes.data(), size, 0) : SQLITE_OK;
    // The blob is closed before the read result is checked, so it is released even when that check
    // reports a failure.
    sqlite3_blob_close(blob);
    db.check(rc);
    return bytes;
}

} // namespace

DocNamespaceProvider::DocNamespaceProvider(const QString &documentFile)
    : m_documentFile(documentFile)
{
}

void DocNamespaceProvider::setDocumentFile(const QString &path)
{
    // Row numbers belong to the old file, so cached pictures must go.
    m_documentFile = path;
    dropCache();
}

void DocNamespaceProvider::dropCache()
{
    // Drops every cached picture at once; there is no per-entry eviction.
    m_pictures.clear();
    m_cachedBytes = 0;
}

engine::ResourceProvider::Resource DocNamespaceProvider::fetch(const QUrl &url)
{
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        QFile f(path);
        // Only pictures that IsEmbeddableLocalPicture accepts are read; any other local path gets
        // an empty but found answer.
        if (IsEmbeddableLocalPicture(path) && f.open(QIODevice::ReadOnly))
            return answer(f.readAll());
        return answer(QByteArray()); // found, so the view reads nothing itself
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"res")
        return fetchProgramResource(url);
    // Anything outside http or https on InternalHost is declined with a default Resource.
    if ((scheme != u"http" && scheme != u"https") ||
        url.host().compare(QLatin1String(InternalHost), Qt::CaseInsensitive) != 0)
        return {};

    // "/folder/identifier": the identifier is everything after the folder.
    QString path = url.path(QUrl::FullyDecoded);
    // Example: "/resources/12.png" gives folder "resources" and identifier "12.png".
    // "/docstreams/5" gives identifier "5". Every folder other than resources goes to fetchStream.
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    const int slash = path.indexOf(u'/');
    const QString folder = slash < 0 ? path : path.left(slash);
    const QString identifier = slash < 0 ? QString() : path.mid(slash + 1);
    if (folder.compare(u"resources", Qt::CaseInsensitive) == 0)
        return fetchPicture(identifier);
    return fetchStream(identifier);
}

engine::ResourceProvider::Resource DocNamespaceProvider::fetchProgramResource(const QUrl &url)
{
    // The program's one picture resource, the placeholder a new picture
    // shows (type 23, PLACEHOLDER.JPG); any other is declined.
    if (url.host().compare(QLatin1String("mirevo.exe"), Qt::CaseInsensitive) != 0
        || url.path().compare(QLatin1String("/23/placeholder.jpg"), Qt::CaseInsensitive) != 0)
        return {};
    const QByteArray bytes = readShared("placeholder.jpg");
    // Without the file on disk, the fallback picture goes out with no MIME type.
    return bytes.isEmpty() ? answer(loadedFallbacks().picture) : answer(bytes, QStringLiteral("image/jpeg"));
}

engine::ResourceProvider::Resource DocNamespaceProvider::fetchPicture(const QString &identifier)
{
    // The extension is dropped, so "12.png" and "0012.gif" both become 12 and share one cache key.
    const auto number = decimal(identifier.section(u'.', 0, 0));
    if (!number)
        return answer(loadedFallbacks().picture);
    const QString key = QString::number(*number);
    if (auto it = m_pictures.constFind(key); it != m_pictures.cend())
        return *it;

    ResourceRef ref;
    // Numbers at or above BackgroundAddressOffset address background rows, counted from that
    // offset; smaller numbers address picture rows directly.
    ref.rowId = *number >= BackgroundAddressOffset ? *number - BackgroundAddressOffset : *number;
    ref.rectype = *number >= BackgroundAddressOffset ? ResourceType::Background : ResourceType::Picture;
    std::optional<QByteArray> bytes;
    // Any exception while opening, checking the table or reading makes the fallback picture the
    // answer.
    try {
        ReadOnlyDocument doc(m_documentFile);
        doc.requireTable("resources", {"rectype", "data"});
        bytes = ReadDocResource(doc.db(), ref);
    } catch (const std::exception &) {
        bytes.reset();
    }
    // A miss is cached as the fallback picture too, so it is not retried until the cache is
    // dropped.
    const Resource r = answer(bytes ? *bytes : loadedFallbacks().picture);
    // Adding beyond the limit empties the whole cache first. The new entry is still stored even if
    // it alone exceeds the limit.
    if (m_cachedBytes + r.data.size() > kPictureCacheBytes)
        dropCache();
    m_pictures.insert(key, r);
    m_cachedBytes += r.data.size();
    return r;
}

engine::ResourceProvider::Resource DocNamespaceProvider::fetchStream(const QString &identifier)
{
    // Built up front, because several exits below return it.
    const Resource missing = answer(loadedFallbacks().page, QStringLiteral("text/html; charset=utf-8"));
    const auto rowId = decimal(identifier);
    if (!rowId)
        return missing;
    try {
        ReadOnlyDocument doc(m_documentFile);
        doc.requireTable("docstreams", {"content"});
        SqliteStatement kind(doc.db(), QStringLiteral("select typeof(content) from docstreams where rowid=?;"));
        kind.bind(1, *rowId);
        // No such row gives the fallback page.
        if (!kind.step())
            return missing;
        const QString type = kind.text(0);
        // A NULL content is a found, empty page, not a miss.
        if (type == u"null")
            return answer(QByteArray(), QStringLiteral("text/html"));
        QByteArray bytes = streamBytes(doc.db(), *rowId);
        // Text is stored in the file's own encoding; a blob goes as it is.
        if (type != u"text")
            return answer(bytes, QStringLiteral("text/html"));
        // Stored text is labelled with the file's own encoding, lowercased, e.g. "text/html;
        // charset=utf-8".
        return answer(bytes, QStringLiteral("text/html; charset=") + doc.textEncoding().toLower());
    } catch (const std::exception &) {
        return missing;
    }
}

void RegisterNamespaceHandler()
{
    // Clearing the flag forces a fresh read even if a provider loaded the files earlier.
    fallbacks().loaded = false;
    loadedFallbacks();
}

// Both return the shared fallbacks and load them on first call.
QByteArray NamespaceErrorPage() { return loadedFallbacks().page; }
QByteArray NamespaceErrorPicture() { return loadedFallbacks().picture; }

} // namespace mirevo
