#include "Audio/MicrophonePermission.h"

#include "Audio/AudioLog.h"
#include "Support/WorkerPool.h"

#include <qcoro/qcorofuture.h>

namespace MicrophonePermission {

Status authorizationStatus(AudioServer &server)
{
    const std::optional<QString> source = server.defaultSourceName();
    if (!source)
        return Status::NotDetermined;
    try {
        server.openRecordStream(*source, {});
        return Status::Authorized;
    } catch (const AudioServerError &e) {
        return e.accessDenied ? Status::Denied : Status::NotDetermined;
    }
}

QCoro::Task<bool> request(std::shared_ptr<AudioServer> server)
{
    auto probe = WorkerPool::run([server] { return authorizationStatus(*server); });
    const Status status = co_await probe;
    if (status == Status::Authorized)
        co_return true;
    if (status != Status::NotDetermined)
        co_return false;
    // No server or no input yet: ask once more, as a first prompt would.
    auto retry = WorkerPool::run([server] { return authorizationStatus(*server); });
    const bool granted = co_await retry == Status::Authorized;
    qCInfo(Log::audio(), "Microphone permission prompt answered: %d", int(granted));
    co_return granted;
}

} // namespace MicrophonePermission
