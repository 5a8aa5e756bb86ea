/*
 * Works out, before a save writes anything, which picture bytes go into resource rows and what
 * address each editor reference gets. A Resolver sorts each address into an outcome and fetches
 * its bytes. make() runs it over the references, once for pictures and once for backgrounds,
 * merges duplicates by key and records each problem message once. The address changes are kept as
 * setter calls, so apply() and revert() can switch the editors between the new and old addresses.
 */
#include "docframe/docdb/PicturePlan.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocResourceReader.h"
#include "services/FileUrlToPath.h"
#include "services/InternalHost.h"
#include "services/LocalPictureRegistry.h"
#include "services/ReadOnlyDocument.h"
#include "services/ShareDir.h"
#include "services/SqliteDb.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QUrl>

#include <memory>

namespace mirevo {

QString PictureExtension(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // With no file name, the format comes from the bytes' content; canRead also checks that the
    // data can be read.
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || !reader.canRead())
        return {};
    // Qt names the format jpeg while the extension used is .jpg. Other formats are used by name,
    // so png gives .png.
    if (format == "jpeg")
        return QStringLiteral(".jpg");
    return u'.' + QString::fromLatin1(format);
}

namespace {

// The extension part of an internal identifier ("12.jpg" gives ".jpg").
QString identifierExtension(const QString &address)
{
    const auto parts = SplitInternalAddress(address);
    if (!parts)
        return {};
    // The extension is everything from the first dot on, so "12.jpg" gives ".jpg".
    const qsizetype dot = parts->identifier.indexOf(u'.');
    return dot < 0 ? QString() : parts->identifier.mid(dot);
}

// A data: address decoded; nullopt when it is malformed.
std::optional<QByteArray> decodeDataAddress(const QString &address)
{
    const qsizetype comma = address.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QString header = address.left(comma);
    const QByteArray payload = address.mid(comma + 1).toLatin1();
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
        // Percent escapes are undone and all whitespace is removed before base64 decoding. Any
        // invalid base64 character makes the whole address malformed.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload).simplified().replace(' ', ""),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    // Without ";base64" the payload is only percent-decoded into raw bytes.
    return QByteArray::fromPercentEncoding(payload);
}

// Keep leaves an address untouched, Embed supplies bytes for a new row, and Missing points the
// address at row 0.
struct Resolved {
    enum Outcome { Keep, Embed, Missing };
    Outcome outcome = Keep;
    QString key;         // one row per distinct key
    QByteArray bytes;    // Embed
    QString extension;   // Embed and Missing
    QString problem;     // Missing, or a note for Keep
};

class Resolver {
public:
    explicit Resolver(const PictureSources &sources) : m_sources(sources) {}

    // The checks run in a fixed order: internal addresses, then data:, res:, file: and absolute
    // paths. Anything else falls through unchanged.
    Resolved resolve(const QString &rawAddress)
    {
        Resolved r;
        const QString address = rawAddress.trimmed();
        // An empty or blank address is kept and no problem is noted.
        if (address.isEmpty())
            return r;

        if (SplitInternalAddress(address)) {
            const auto ref = ParseResourceAddress(address);
            if (!ref)
                return r; // a docstream or other internal address: not a picture row
            // Two internal addresses naming the same type and row share this key, so they collapse
            // into one new row.
            r.key = QStringLiteral("internal:%1:%2").arg(ref->rectype).arg(ref->rowId);
            r.extension = identifierExtension(address);
            const auto bytes = readSource(*ref);
            // An unreadable source file and an empty row are both treated as a missing picture.
            if (!bytes || bytes->isEmpty()) {
                r.outcome = Resolved::Missing;
                r.problem = QStringLiteral("Picture not found: %1").arg(address);
                return r;
            }
            r.outcome = Resolved::Embed;
            r.bytes = *bytes;
            if (r.extension.isEmpty())
                r.extension = PictureExtension(r.bytes);
            return r;
        }

        if (address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
            const auto bytes = decodeDataAddress(address);
            const QString ext = bytes ? PictureExtension(*bytes) : QString();
            // A malformed data: address, or one whose bytes are no picture, stays as written and
            // is reported.
            if (ext.isEmpty()) {
                r.problem = QStringLiteral("A picture written into the document is not a picture and was kept as it is");
                return r;
            }
            r.outcome = Resolved::Embed;
            r.bytes = *bytes;
            r.extension = ext;
            // Identical decoded bytes give the same SHA-256 key, so a repeated inline picture is
            // stored once.
            r.key = QStringLiteral("data:") +
                    QString::fromLatin1(QCryptographicHash::hash(r.bytes, QCryptographicHash::Sha256).toHex());
            return r;
        }

        if (address.startsWith(QLatin1String("res:"), Qt::CaseInsensitive)) {
            const QString path = m_sources.placeholderPath.isEmpty()
                                     ? sharedDataFolder() + QStringLiteral("placeholder.jpg")
                                     : m_sources.placeholderPath;
            // Every res: address shares one key, so the placeholder is stored at most once per
            // kind.
            return embedFile(path, QStringLiteral("res:placeholder"), address, r);
        }

        QString path;
        if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            path = FileUrlToPath(address);
        else if (address.startsWith(u'/'))
            path = address;
        if (path.isEmpty())
            return r; // http, https, relative and other addresses stay
        // Only files the program made or the user chose are read.
        if (!IsEmbeddableLocalPicture(path))
            return r;
        // canonicalFilePath resolves links and dot segments, so two spellings of one file share a
        // key. It is empty for a file that doesn't exist, and then the raw path is used.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return embedFile(path, QStringLiteral("file:") + (canonical.isEmpty() ? path : canonical), address, r);
    }

private:
    // Unlike an internal address, a missing or unreadable file gives Keep, not Missing: the
    // address stays as written and only a problem is noted.
    Resolved &embedFile(const QString &path, const QString &key, const QString &address, Resolved &r)
    {
        r.key = key;
        QFile f(path);
        if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
            r.outcome = Resolved::Keep;
            r.problem = QStringLiteral("Picture not found: %1").arg(address);
            return r;
        }
        const QByteArray bytes = f.readAll();
        const QString detected = PictureExtension(bytes);
        if (detected.isEmpty()) {
            r.outcome = Resolved::Keep;
            r.problem = QStringLiteral("Not a picture: %1").arg(address);
            return r;
        }
        r.outcome = Resolved::Embed;
        r.bytes = bytes;
        const QString suffix = QFileInfo(path).suffix();
        // The file's own suffix wins over the detected format, so photo.jpeg keeps ".jpeg".
        r.extension = suffix.isEmpty() ? detected : u'.' + suffix;
        return r;
    }

    std::optional<QByteArray> readSource(const ResourceRef &ref)
    {
        // The source document is opened at most once per plan, on the first internal address. If
        // opening fails or the table check throws, m_source stays null and every later read
        // returns nullopt.
        if (!m_sourceTried) {
            m_sourceTried = true;
            if (!m_sources.sourceFile.isEmpty() && QFileInfo(m_sources.sourceFile).isFile()) {
                try {
                    m_source = std::make_unique<ReadOnlyDocument>(m_sources.sourceFile);
                    m_source->requireTable("resources", {"rectype", "data"});
                } catch (const SqliteError &) {
                    m_source.reset();
                }
            }
        }
        if (!m_source)
            return std::nullopt;
        try {
            return ReadDocResource(m_source->db(), ref);
        } catch (const SqliteError &) {
            return std::nullopt;
        }
    }

    // This is held by reference, so the sources must outlive the Resolver. In make() both live on
    // the same stack frame.
    const PictureSources &m_sources;
    std::unique_ptr<ReadOnlyDocument> m_source;
    bool m_sourceTried = false;
};

} // namespace

PicturePlan PicturePlan::make(const QList<PictureRef> &refs, const PictureSources &sources)
{
    PicturePlan plan;
    Resolver resolver(sources);
    // Problems are merged by their text across both kinds.
    QSet<QString> reported;
    // Pictures are planned before backgrounds, so all picture rows come first in the resource
    // list.
    for (const PictureRef::Kind kind : {PictureRef::Picture, PictureRef::Background}) {
        const int rectype = kind == PictureRef::Picture ? ResourceType::Picture : ResourceType::Background;
        // This map is made anew for each kind, so a file used both as an image and as a background
        // gets one row of each type.
        QHash<QString, QString> addressOfKey; // one row per distinct picture
        for (const PictureRef &ref : refs) {
            if (ref.kind != kind)
                continue;
            Resolved r = resolver.resolve(ref.address);
            if (!r.problem.isEmpty() && !reported.contains(r.problem)) {
                reported.insert(r.problem);
                plan.m_problems.append(r.problem);
            }
            QString newAddress;
            switch (r.outcome) {
            case Resolved::Keep:
                continue;
            case Resolved::Missing:
                // A missing reference points at row 0 but keeps its extension, and no row is
                // added.
                newAddress = ResourceAddress(0, rectype, r.extension);
                break;
            case Resolved::Embed: {
                const auto it = addressOfKey.constFind(r.key);
                if (it != addressOfKey.constEnd()) {
                    newAddress = *it;
                    break;
                }
                plan.m_resources.append(DocResource{rectype, r.bytes});
                // Row numbers start at 1 and count across both kinds, because m_resources is
                // shared: the first embedded resource is row 1, the next row 2.
                newAddress = ResourceAddress(plan.m_resources.size(), rectype, r.extension);
                addressOfKey.insert(r.key, newAddress);
                break;
            }
            }
            // A reference without a setter can still add a row, but it changes nothing in the
            // editors.
            if (ref.setAddress)
                plan.m_changes.append(Change{ref.setAddress, ref.address, newAddress});
        }
    }
    return plan;
}

void PicturePlan::apply()
{
    // The m_applied flag makes a second apply, or a revert without an apply, do nothing.
    if (m_applied)
        return;
    for (const Change &c : std::as_const(m_changes))
        c.set(c.newAddress);
    m_applied = true;
}

void PicturePlan::revert()
{
    if (!m_applied)
        return;
    for (const Change &c : std::as_const(m_changes))
        c.set(c.oldAddress);
    m_applied = false;
}

} // namespace mirevo
