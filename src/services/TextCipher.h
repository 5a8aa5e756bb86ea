#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

namespace mirevo {

// The cipher of stored document passwords: RC4 keyed with the SHA-1 digest
// of the pass phrase, written as Base64. The pass phrase is a setting whose
// default keeps existing documents readable.
inline constexpr const char *DefaultTextCipherPassPhrase = "Tarvol";
void SetTextCipherPassPhrase(const QString &passPhrase);
QString TextCipherPassPhrase();

// Bytes in, Base64 out. An empty input gives an empty result.
QByteArray EncryptText(const QByteArray &plain);
// Base64 in, bytes out; nothing when the input is not valid Base64.
std::optional<QByteArray> DecryptText(const QByteArray &base64);

// The same over the UTF-8 form of a text.
QString EncryptText(const QString &text);
std::optional<QString> DecryptText(const QString &base64);

} // namespace mirevo
