#pragma once

#include "Audio/AudioServer.h"

#include <qcoro/qcorotask.h>

#include <memory>

// Whether the application may record. The sound server is the only gate on
// Linux: access counts as granted unless it refuses a record stream.
namespace MicrophonePermission {

enum class Status { Authorized, NotDetermined, Denied, Restricted };

// Probes the default input with a stream that never starts. Blocking.
Status authorizationStatus(AudioServer &server);

// True when the application may record from the microphone.
QCoro::Task<bool> request(std::shared_ptr<AudioServer> server);

} // namespace MicrophonePermission
