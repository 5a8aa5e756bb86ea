/*
 * Turns a password into key material with PBKDF2-HMAC-SHA-256 and enciphers or deciphers database
 * pages with AES-256-CBC, the IV derived from the page number alone. Both key schedules are built
 * once in the constructor and fromPassword chains derivation and construction, so each per-page
 * call only builds an IV and runs CBC.
 */
#include "services/codec/PageCipher.h"

#include <nettle/cbc.h>
#include <nettle/pbkdf2.h>

#include <cstring>
#include <stdexcept>

namespace mirevo {

const std::array<uint8_t, 16> PageCipher::Salt = {0x9e, 0x3d, 0x71, 0xa0, 0xc4, 0xb8, 0x2f, 0x56,
                                                  0xd1, 0xe0, 0x7a, 0x3c, 0x95, 0xb4, 0xf6, 0x82};

QByteArray PageCipher::deriveKeyMaterial(const QByteArray &password)
{
    QByteArray out(KeyMaterialSize, '\0');
    pbkdf2_hmac_sha256(size_t(password.size()), reinterpret_cast<const uint8_t *>(password.constData()), Iterations,
                       Salt.size(), Salt.data(), size_t(out.size()), reinterpret_cast<uint8_t *>(out.data()));
    return out;
}

PageCipher::PageCipher(const QByteArray &keyMaterial) : m_material(keyMaterial)
{
    if (keyMaterial.size() != KeyMaterialSize)
        throw std::invalid_argument("page cipher: key material must be 60 bytes");
    const auto *key = reinterpret_cast<const uint8_t *>(keyMaterial.constData());
    // Nettle's AES-256 key setup reads the first 32 bytes of the material.
    aes256_set_encrypt_key(&m_encrypt, key);
    aes256_set_decrypt_key(&m_decrypt, key);
}

std::shared_ptr<const PageCipher> PageCipher::fromPassword(const QByteArray &password)
{
    return std::make_shared<const PageCipher>(deriveKeyMaterial(password));
}

void PageCipher::pageIv(uint32_t pageNumber, uint8_t iv[16])
{
    // Example: page 0x01020304 gives the bytes 04 03 02 01 repeated four times, so each page
    // number yields its own 16-byte IV.
    for (int i = 0; i < 4; ++i) {
        iv[i * 4 + 0] = uint8_t(pageNumber);
        iv[i * 4 + 1] = uint8_t(pageNumber >> 8);
        iv[i * 4 + 2] = uint8_t(pageNumber >> 16);
        iv[i * 4 + 3] = uint8_t(pageNumber >> 24);
    }
}

void PageCipher::encipher(uint32_t pageNumber, const uint8_t *src, uint8_t *dst, size_t length) const
{
    uint8_t iv[16];
    pageIv(pageNumber, iv);
    // No padding is added, so length must be a whole number of 16-byte blocks.
    cbc_aes256_encrypt(&m_encrypt, iv, length, dst, src);
}

void PageCipher::decipher(uint32_t pageNumber, uint8_t *data, size_t length) const
{
    uint8_t iv[16];
    pageIv(pageNumber, iv);
    cbc_decrypt(&m_decrypt, reinterpret_cast<nettle_cipher_func *>(aes256_decrypt), BlockSize, iv, length, data, data);
}

void PageCipher::decipherChained(const uint8_t chain[16], uint8_t *data, size_t length) const
{
    uint8_t iv[16];
    // Copied because cbc_decrypt advances the IV it is given, and chain is const.
    std::memcpy(iv, chain, 16);
    cbc_decrypt(&m_decrypt, reinterpret_cast<nettle_cipher_func *>(aes256_decrypt), BlockSize, iv, length, data, data);
}

} // namespace mirevo
