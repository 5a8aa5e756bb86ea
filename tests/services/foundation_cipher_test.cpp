/*
 * Checks the text cipher against fixed vectors and its round trip on every byte value. The pass
 * phrase is process-wide state, so each test that changes it holds a PassPhraseScope.
 */
#include "services/TextCipher.h"

#include <gtest/gtest.h>

using namespace mirevo;

namespace {
// Restores the default pass phrase whatever a test did.
struct PassPhraseScope {
    ~PassPhraseScope() { SetTextCipherPassPhrase(QString()); }
};
} // namespace

// Vectors made with an independent RC4 written from the published algorithm:
//   key = hashlib.sha1(pass_phrase).digest(); base64(rc4(key, utf8(text)))
TEST(TextCipher, MatchesIndependentVectors)
{
    // Destroying the scope at the end of the test resets the pass phrase even when an expectation
    // fails.
    PassPhraseScope scope;
    struct Case {
        const char *passPhrase;
        QString text;
        QString cipher;
    } cases[] = {
        {"Tarvol", QStringLiteral("secret"), QStringLiteral("ZoDX+imX")},
        {"Tarvol", QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8 pass"), QStringLiteral("y25qIJJrhdOhZ4oBQRWZt3s=")},
        {"other", QStringLiteral("secret"), QStringLiteral("hFApeXzg")},
    };
    for (const auto &c : cases) {
        // Each case sets its own pass phrase, so the same text gives a different cipher under
        // another phrase.
        SetTextCipherPassPhrase(QString::fromLatin1(c.passPhrase));
        EXPECT_EQ(EncryptText(c.text), c.cipher) << c.passPhrase;
        EXPECT_EQ(DecryptText(c.cipher), c.text) << c.passPhrase;
    }
}

TEST(TextCipher, DefaultPassPhraseKeepsStoredPasswordsReadable)
{
    PassPhraseScope scope;
    EXPECT_EQ(TextCipherPassPhrase(), QStringLiteral("Tarvol"));
    SetTextCipherPassPhrase(QString()); // an empty setting falls back to the default
    EXPECT_EQ(DecryptText(QStringLiteral("ZoDX+imX")), QStringLiteral("secret"));
}

TEST(TextCipher, RoundTripsEveryByteAndEachCallStartsAfresh)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    // Encrypting the same input twice gives the same bytes, so no cipher state carries over from
    // one call to the next.
    const QByteArray once = EncryptText(all);
    EXPECT_EQ(EncryptText(all), once);
    EXPECT_EQ(DecryptText(once), all);
    // The output differs from plain Base64 of the input, so the bytes really were enciphered.
    EXPECT_NE(once, all.toBase64());

    // Empty input gives empty output both ways, and decrypting empty yields a present empty value
    // rather than no value.
    EXPECT_TRUE(EncryptText(QByteArray()).isEmpty());
    EXPECT_EQ(DecryptText(QByteArray()), QByteArray());
}

TEST(TextCipher, InvalidBase64IsNoPassword)
{
    // Malformed Base64 yields no value at all, for byte input and for string input alike.
    EXPECT_FALSE(DecryptText(QByteArray("not*base64!")).has_value());
    EXPECT_FALSE(DecryptText(QStringLiteral("%%%")).has_value());
}
