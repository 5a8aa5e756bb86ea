#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

namespace mirevo::updater {

// Where updates come from. The base address is setting 123 of the user's
// settings database; MIREVO_UPDATE_BASE overrides it (tests).
inline constexpr int SettingUpdateBase = 123;
inline constexpr const char *DefaultUpdateBase = "https://update.tarvol.com";
// The package file on the server (under /ve/binimages/), with its detached
// Ed25519 signature beside it (".sig", 64 bytes).
inline constexpr const char *PackageFileName = "tmcu.deb";

// The base address to ask, or empty when it is not acceptable: only HTTPS,
// or plain HTTP to this machine's loopback address.
QUrl UpdateBaseUrl(const QString &settingsFile);
bool IsAcceptableBase(const QUrl &base);

// The version query: /ve/vercheck.php with day, month, year, hour (local,
// no leading zeros), mv (the version's digits run together) and ver (the
// dotted version).
QUrl VersionQueryUrl(const QUrl &base, const QDateTime &now, const QString &dottedVersion);
QUrl PackageUrl(const QUrl &base);
QUrl SignatureUrl(const QUrl &base);

// The answer word: the text of the element with id "procdone" of the
// answer page (no script of the page runs). Empty when there is none.
QString AnswerWord(const QByteArray &page);

// The public key updates are signed with (32 bytes).
QByteArray BuiltInUpdateKey();
// True when signature (64 bytes) is a valid Ed25519 signature of data under
// publicKey (32 bytes).
bool VerifyPackageSignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

} // namespace mirevo::updater
