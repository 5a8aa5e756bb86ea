/*
 * Enciphers short texts with an RC4 stream and wraps the result in Base64. The RC4 key is the
 * SHA-1 digest of one process-wide pass phrase, held in a function-local static, so
 * SetTextCipherPassPhrase changes the key for every later call. The byte overloads do the work.
 * The QString overloads only convert through UTF-8 for the text and Latin-1 for the Base64.
 */
#include "services/TextCipher.h"

#include <nettle/arcfour.h>
#include <nettle/sha1.h>

#include <string.h>

namespace mirevo {

static QString &passPhrase()
{
    static QString phrase = QString::fromLatin1(DefaultTextCipherPassPhrase);
    return phrase;
}

void SetTextCipherPassPhrase(const QString &phrase)
{
    // An empty phrase puts the default back instead of being stored.
    passPhrase() = phrase.isEmpty() ? QString::fromLatin1(DefaultTextCipherPassPhrase) : phrase;
}

QString TextCipherPassPhrase()
{
    return passPhrase();
}

// A freshly keyed cipher for every call; key material is wiped afterwards.
static QByteArray rc4(const QByteArray &in)
{
    // RC4 is symmetric: applying the same keystream a second time restores the input, so this one
    // function serves both EncryptText and DecryptText.
    QByteArray phrase = passPhrase().toUtf8();
    uint8_t key[SHA1_DIGEST_SIZE];
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, size_t(phrase.size()), reinterpret_cast<const uint8_t *>(phrase.constData()));
    sha1_digest(&sha, sizeof key, key);

    arcfour_ctx ctx;
    arcfour_set_key(&ctx, sizeof key, key);
    QByteArray out(in.size(), Qt::Uninitialized);
    arcfour_crypt(&ctx, size_t(in.size()), reinterpret_cast<uint8_t *>(out.data()),
                  reinterpret_cast<const uint8_t *>(in.constData()));

    explicit_bzero(key, sizeof key);
    explicit_bzero(&ctx, sizeof ctx);
    explicit_bzero(&sha, sizeof sha);
    explicit_bzero(phrase.data(), size_t(phrase.size()));
    return out;
}

QByteArray EncryptText(const QByteArray &plain)
{
    if (plain.isEmpty())
        return {};
    return rc4(plain).toBase64();
}

std::optional<QByteArray> DecryptText(const QByteArray &base64)
{
    // With AbortOnBase64DecodingErrors, malformed input fails outright instead of giving a partly
    // decoded result.
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Valid but empty Base64 gives empty bytes rather than nullopt, matching the empty output of
    // EncryptText.
    if (decoded.decoded.isEmpty())
        return QByteArray();
    return rc4(decoded.decoded);
}

QString EncryptText(const QString &text)
{
    // Base64 output is pure ASCII, so Latin-1 converts it without change.
    return QString::fromLatin1(EncryptText(text.toUtf8()));
}

std::optional<QString> DecryptText(const QString &base64)
{
    // A string holding characters beyond Latin-1 is converted lossily, and the Base64 check then
    // rejects it.
    const auto bytes = DecryptText(base64.toLatin1());
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

} // namespace mirevo
