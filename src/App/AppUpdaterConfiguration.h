#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// Whether this build checks for updates, read from the build's information
// (the CMake settings VELMORA_UPDATE_FEED_URL, VELMORA_UPDATE_PUBLIC_KEY and
// VELMORA_BUILD_NUMBER, under the keys below). Pure functions.
namespace AppUpdaterConfiguration {

inline constexpr const char *feedURLKey = "VelmoraUpdateFeedURL";
inline constexpr const char *publicKeyKey = "VelmoraUpdatePublicKey";
inline constexpr const char *buildNumberKey = "CFBundleVersion";
inline constexpr const char *versionKey = "CFBundleShortVersionString";

// An http or https URL with a host, spaces and tabs around it removed.
std::optional<QUrl> webURL(const QString &text);
// The trimmed key unless empty, "REPLACE_ME" or an unfilled "$(…)".
std::optional<QString> publicKey(const QVariantMap &info);
// The 32 bytes of an Ed25519 public key given in base64; none otherwise.
std::optional<QByteArray> publicKeyBytes(const QVariantMap &info);
// The build number when it is all ASCII digits and fits 64 bits.
std::optional<qint64> buildNumber(const QVariantMap &info);
// "1.4.2 (57)", "1.4.2" without a numeric build, "? (57)" without a version.
QString versionString(const QVariantMap &info);
// A usable feed URL, a usable key, and a build number other than exactly 1.
bool isConfigured(const QVariantMap &info);

} // namespace AppUpdaterConfiguration
