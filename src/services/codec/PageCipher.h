#pragma once
#include <QByteArray>

#include <nettle/aes.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace mirevo {

// The key of an enciphered database and the page transform under it:
// AES-256 in CBC mode over each whole page, no padding; the IV is the page
// number as a 32-bit little-endian integer written four times.
class PageCipher {
public:
    static constexpr int KeyMaterialSize = 60;
    static constexpr int Iterations = 1024;
    static constexpr int BlockSize = 16;
    static const std::array<uint8_t, 16> Salt;

    // PBKDF2-HMAC-SHA-256 over the password's bytes; 60 bytes of material.
    static QByteArray deriveKeyMaterial(const QByteArray &password);

    // Key schedules are built once here, never per page.
    explicit PageCipher(const QByteArray &keyMaterial);
    static std::shared_ptr<const PageCipher> fromPassword(const QByteArray &password);

    // All 60 bytes identify the key.
    const QByteArray &keyMaterial() const { return m_material; }

    static void pageIv(uint32_t pageNumber, uint8_t iv[16]);

    // length is a multiple of 16; dst may not overlap src.
    void encipher(uint32_t pageNumber, const uint8_t *src, uint8_t *dst, size_t length) const;
    // Deciphers in place. A prefix of a page deciphers correctly alone.
    void decipher(uint32_t pageNumber, uint8_t *data, size_t length) const;
    // Deciphers blocks that start past the page's first block: chain is the
    // cipher block that precedes them in the page.
    void decipherChained(const uint8_t chain[16], uint8_t *data, size_t length) const;

private:
    QByteArray m_material;
    aes256_ctx m_encrypt;
    aes256_ctx m_decrypt;
};

} // namespace mirevo
