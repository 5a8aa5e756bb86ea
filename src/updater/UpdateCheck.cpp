/*
 * Builds the addresses the update checker asks and checks what comes back. UpdateBaseUrl picks the
 * server base from the environment variable, then the settings database, then the built-in
 * default, and turns any base that IsAcceptableBase refuses into an empty URL. The other URL
 * helpers append fixed paths to that base through under. AnswerWord pulls the server's reply word
 * out of the answer page. VerifyPackageSignature checks a downloaded package against its detached
 * Ed25519 signature with nettle, normally under BuiltInUpdateKey.
 */
#include "updater/UpdateCheck.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "services/SqliteDb.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QUrlQuery>

#include <nettle/eddsa.h>

namespace mirevo::updater {

namespace {

// The signing key's public half. Its private half is kept off this
// repository by the maker; nothing here can sign an update.
const unsigned char UpdateKey[ED25519_KEY_SIZE] = {
    0x42, 0x9e, 0xaa, 0x1f, 0x1d, 0x28, 0xde, 0xee, 0x33, 0x7f, 0xe9, 0x17, 0x2e, 0x15, 0x5e, 0x5e,
    0x9e, 0x80, 0xa0, 0xf3, 0xa0, 0xa3, 0x63, 0x1d, 0x71, 0x0d, 0xa7, 0x2c, 0x12, 0x72, 0x98, 0xaf,
};

} // namespace

bool IsAcceptableBase(const QUrl &base)
{
    if (!base.isValid() || base.host().isEmpty())
        return false;
    const QString scheme = base.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    const QString host = base.host().toLower();
    if (host == QStringLiteral("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

QUrl UpdateBaseUrl(const QString &settingsFile)
{
    // The environment variable wins; the settings database is opened read-only, and only when the
    // variable is empty and the file exists.
    QString base = qEnvironmentVariable("MIREVO_UPDATE_BASE");
    if (base.isEmpty() && QFileInfo(settingsFile).isFile()) {
        try {
            SqliteDatabase db(settingsFile, SqliteDatabase::ReadOnly);
            SqliteStatement q(db, QStringLiteral("select value from settings where name=?;"));
            q.bind(1, SettingUpdateBase);
            if (q.step())
                base = q.text(0).trimmed();
        } catch (const SqliteError &) {
            // An unreadable settings file leaves the default.
        }
    }
    if (base.isEmpty())
        base = QString::fromLatin1(DefaultUpdateBase);
    QUrl url(base, QUrl::StrictMode);
    if (!IsAcceptableBase(url))
        return {};
    // One trailing slash is dropped so that under does not double it: a base path of "/" becomes
    // empty, and the query then goes to "/ve/vercheck.php".
    if (url.path().endsWith(u'/'))
        url.setPath(url.path().chopped(1));
    return url;
}

static QUrl under(const QUrl &base, const QString &path)
{
    QUrl url = base;
    url.setPath(base.path() + path);
    return url;
}

QUrl VersionQueryUrl(const QUrl &base, const QDateTime &now, const QString &dottedVersion)
{
    QString digits = dottedVersion;
    digits.remove(u'.');
    QUrl url = under(base, QStringLiteral("/ve/vercheck.php"));
    QUrlQuery q;
    const QDate d = now.date();
    q.addQueryItem(QStringLiteral("day"), QString::number(d.day()));
    q.addQueryItem(QStringLiteral("month"), QString::number(d.month()));
    q.addQueryItem(QStringLiteral("year"), QString::number(d.year()));
    q.addQueryItem(QStringLiteral("hour"), QString::number(now.time().hour()));
    q.addQueryItem(QStringLiteral("mv"), digits);
    q.addQueryItem(QStringLiteral("ver"), dottedVersion);
    url.setQuery(q);
    return url;
}

QUrl PackageUrl(const QUrl &base)
{
    return under(base, QStringLiteral("/ve/binimages/") + QString::fromLatin1(PackageFileName));
}

QUrl SignatureUrl(const QUrl &base)
{
    return under(base, QStringLiteral("/ve/binimages/") + QString::fromLatin1(PackageFileName) + QStringLiteral(".sig"));
}

QString AnswerWord(const QByteArray &page)
{
    const auto doc = engine::Document::fromHtml(QString::fromUtf8(page));
    const engine::Element *e = doc->getElementById(u"procdone");
    return e ? e->innerText().trimmed() : QString();
}

QByteArray BuiltInUpdateKey()
{
    return QByteArray(reinterpret_cast<const char *>(UpdateKey), ED25519_KEY_SIZE);
}

bool VerifyPackageSignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    // Wrong sizes or empty data fail before nettle runs, since nettle reads key and signature
    // buffers of fixed size; nettle returns 1 only for a valid signature.
    if (signature.size() != ED25519_SIGNATURE_SIZE || publicKey.size() != ED25519_KEY_SIZE || data.isEmpty())
        return false;
    return ed25519_sha512_verify(reinterpret_cast<const uint8_t *>(publicKey.constData()), size_t(data.size()),
                                 reinterpret_cast<const uint8_t *>(data.constData()),
                                 reinterpret_cast<const uint8_t *>(signature.constData()))
        == 1;
}

} // namespace mirevo::updater
