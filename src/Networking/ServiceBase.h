#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

// Where a remote service is reached: its built-in HTTPS base, or a stand-in
// (a test's fake, a staging server) that an environment variable names. A
// named base is taken when it is an absolute http or https URL with a host,
// plain http only for a loopback host so that no key or token travels in
// the clear; trailing slashes go. Anything else is refused, logged, and the
// built-in base serves.
namespace ServiceBase {

// The account service and its relay.
inline constexpr char accountVariable[] = "VELMORA_API_BASE";
// The chat service of an own key, and its model list.
inline constexpr char aiVariable[] = "VELMORA_AI_BASE";
// The cloud speech service of an own key, and its key check.
inline constexpr char speechVariable[] = "VELMORA_STT_BASE";
// The hub the on-device model is downloaded from.
inline constexpr char hubVariable[] = "VELMORA_HUB_BASE";

QUrl resolve(const char *variable, const QUrl &builtIn, const QHash<QString, QString> &environment);
// Over the process environment.
QUrl resolve(const char *variable, const QUrl &builtIn);

bool isLoopbackHost(const QString &host);

} // namespace ServiceBase
