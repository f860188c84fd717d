#include "Platform/Audio/PulseAudioServer.h"

#include "Audio/AudioLog.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <unistd.h>

namespace {

class MainloopLock
{
public:
    explicit MainloopLock(pa_threaded_mainloop *loop)
        : m_loop(loop)
    {
        pa_threaded_mainloop_lock(loop);
    }
    ~MainloopLock() { pa_threaded_mainloop_unlock(m_loop); }
    MainloopLock(const MainloopLock &) = delete;
    MainloopLock &operator=(const MainloopLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

// Waits (lock held) until the operation ends, then releases it.
void awaitOperation(pa_threaded_mainloop *loop, pa_operation *operation)
{
    if (!operation)
        return;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop);
    pa_operation_unref(operation);
}

struct Request
{
    pa_threaded_mainloop *loop;
    void *result;
};

void signalLoop(pa_threaded_mainloop *loop)
{
    pa_threaded_mainloop_signal(loop, 0);
}

QString property(pa_proplist *list, const char *key)
{
    const char *value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

bool isBuiltIn(const pa_source_info *info)
{
    if (property(info->proplist, PA_PROP_DEVICE_FORM_FACTOR) == QLatin1String("internal"))
        return true;
    return info->active_port && std::strstr(info->active_port->name, "internal-mic");
}

AudioSourceInfo sourceInfo(const pa_source_info *info)
{
    AudioSourceInfo source;
    source.index = info->index;
    source.name = QString::fromUtf8(info->name);
    source.description = QString::fromUtf8(info->description ? info->description : "");
    source.productName = property(info->proplist, "device.product.name");
    if (source.productName.isEmpty())
        source.productName = property(info->proplist, "alsa.card_name");
    source.isBuiltIn = isBuiltIn(info);
    source.channels = info->sample_spec.channels;
    source.sampleRate = static_cast<int>(info->sample_spec.rate);
    source.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    return source;
}

void contextStateChanged(pa_context *, void *userdata)
{
    signalLoop(static_cast<pa_threaded_mainloop *>(userdata));
}

void subscriptionEvent(pa_context *, pa_subscription_event_type_t type, uint32_t index,
                       void *userdata)
{
    auto *server = static_cast<PulseAudioServer *>(userdata);
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    const bool addedOrRemoved =
        kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT ||
        facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) {
        if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
            auto processes = server->processes();
            if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT)
                processes->removeSinkInput(index);
            else
                processes->removeSourceOutput(index);
        } else {
            server->refreshStream(facility, index);
        }
    } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
        if (kind == PA_SUBSCRIPTION_EVENT_REMOVE)
            server->processes()->removeSource(index);
        else
            server->refreshSource(index);
        if (addedOrRemoved)
            server->notify(AudioServer::Change::Sources);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
        server->refreshDefaultOutput();
        server->notify(AudioServer::Change::Sinks);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        server->refreshDefaultOutput();
        server->notify(AudioServer::Change::DefaultSource);
        server->notify(AudioServer::Change::DefaultSink);
    }
}

int clientPid(pa_proplist *list)
{
    bool ok = false;
    const int pid = property(list, PA_PROP_APPLICATION_PROCESS_ID).toInt(&ok);
    return ok ? pid : -1;
}

template<typename Info>
CoreAudioProcesses::Process processOf(const Info *info)
{
    CoreAudioProcesses::Process process;
    process.index = info->index;
    process.pid = clientPid(info->proplist);
    process.corked = info->corked != 0;
    process.applicationName = property(info->proplist, PA_PROP_APPLICATION_NAME);
    process.binary = property(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
    process.appID = property(info->proplist, "pipewire.access.portal.app_id");
    if constexpr (std::is_same_v<Info, pa_source_output_info>)
        process.source = info->source;
    return process;
}

void sourceAnswered(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    if (!eol && info)
        static_cast<CoreAudioProcesses *>(userdata)->setSource(info->index, info->monitor_of_sink !=
                                                                                PA_INVALID_INDEX);
}

void sinkInputAnswered(pa_context *, const pa_sink_input_info *info, int eol, void *userdata)
{
    if (!eol && info)
        static_cast<CoreAudioProcesses *>(userdata)->setSinkInput(processOf(info));
}

void sourceOutputAnswered(pa_context *, const pa_source_output_info *info, int eol, void *userdata)
{
    if (!eol && info)
        static_cast<CoreAudioProcesses *>(userdata)->setSourceOutput(processOf(info));
}

void defaultSinkAnswered(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    if (eol || !info)
        return;
    CoreAudioProcesses::OutputRoute route;
    route.sink = QString::fromUtf8(info->name);
    route.formFactor = property(info->proplist, PA_PROP_DEVICE_FORM_FACTOR);
    route.bus = property(info->proplist, PA_PROP_DEVICE_BUS);
    if (info->active_port && info->active_port->name)
        route.activePort = QString::fromUtf8(info->active_port->name);
    static_cast<CoreAudioProcesses *>(userdata)->setDefaultOutput(route);
}

void serverAnsweredForRoute(pa_context *context, const pa_server_info *info, void *userdata)
{
    if (!info || !info->default_sink_name)
        return;
    if (pa_operation *operation = pa_context_get_sink_info_by_name(context, info->default_sink_name,
                                                                   defaultSinkAnswered, userdata))
        pa_operation_unref(operation);
}

// ---------------------------------------------------------------------------

class PulseRecordStream final : public AudioRecordStream
{
public:
    PulseRecordStream(pa_threaded_mainloop *loop, pa_context *context,
                      const AudioSourceInfo &source, Callbacks callbacks);
    ~PulseRecordStream() override;
    PulseRecordStream(const PulseRecordStream &) = delete;
    PulseRecordStream &operator=(const PulseRecordStream &) = delete;

    RecordFormat format() const override { return m_format; }
    void start() override { cork(false); }
    void stop() override { cork(true); }
    bool isRunning() const override;
    bool isAlive() const override;

private:
    static void stateChanged(pa_stream *stream, void *userdata);
    static void readable(pa_stream *stream, size_t bytes, void *userdata);
    static void operationDone(pa_stream *, int success, void *userdata);
    void deliver();
    void cork(bool corked);

    pa_threaded_mainloop *m_loop;
    pa_context *m_context;
    pa_stream *m_stream = nullptr;
    RecordFormat m_format;
    Callbacks m_callbacks;
    bool m_lostReported = false;
    bool m_corked = true;
    int m_lastSuccess = 0;
    std::vector<float> m_aligned;
};

PulseRecordStream::PulseRecordStream(pa_threaded_mainloop *loop, pa_context *context,
                                     const AudioSourceInfo &source, Callbacks callbacks)
    : m_loop(loop)
    , m_context(context)
    , m_format{source.sampleRate, source.channels}
    , m_callbacks(std::move(callbacks))
{
    pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(source.sampleRate),
                                static_cast<uint8_t>(source.channels)};
    pa_channel_map map;
    pa_channel_map_init_auto(&map, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    m_stream = pa_stream_new(context, "Velmora take", &sampleFormat, &map);
    if (!m_stream)
        throw AudioServerError(pa_strerror(pa_context_errno(context)));
    pa_stream_set_state_callback(m_stream, stateChanged, this);
    pa_stream_set_read_callback(m_stream, readable, this);

    pa_buffer_attr attributes;
    std::memset(&attributes, 0xff, sizeof attributes);
    // A monitor asked for very short fragments makes its output render in
    // tiny blocks, which a loaded machine cannot keep up with: 100 ms there.
    const uint32_t fragmentFrames =
        source.isMonitor ? std::max<uint32_t>(2048, sampleFormat.rate / 10) : 2048;
    attributes.fragsize =
        static_cast<uint32_t>(fragmentFrames * sizeof(float) * sampleFormat.channels);
    // A monitor stream that starts corked gets its first audio only about a
    // second after the uncork; it runs from the start instead and drops what
    // arrives before start().
    const auto flags =
        static_cast<pa_stream_flags_t>((source.isMonitor ? 0 : PA_STREAM_START_CORKED) |
                                       PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    const QByteArray name = source.name.toUtf8();
    if (pa_stream_connect_record(m_stream, name.constData(), &attributes, flags) < 0) {
        AudioServerError error(pa_strerror(pa_context_errno(context)));
        pa_stream_unref(m_stream);
        throw error;
    }
    pa_stream_state_t state;
    while ((state = pa_stream_get_state(m_stream)) == PA_STREAM_CREATING)
        pa_threaded_mainloop_wait(loop);
    if (state != PA_STREAM_READY) {
        const int code = pa_context_errno(context);
        AudioServerError error(pa_strerror(code));
        error.accessDenied = code == PA_ERR_ACCESS;
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_unref(m_stream);
        throw error;
    }
}

PulseRecordStream::~PulseRecordStream()
{
    MainloopLock lock(m_loop);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
}

void PulseRecordStream::stateChanged(pa_stream *stream, void *userdata)
{
    auto *self = static_cast<PulseRecordStream *>(userdata);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !self->m_lostReported) {
        self->m_lostReported = true;
        if (self->m_callbacks.lost)
            self->m_callbacks.lost();
    }
    signalLoop(self->m_loop);
}

void PulseRecordStream::readable(pa_stream *, size_t, void *userdata)
{
    static_cast<PulseRecordStream *>(userdata)->deliver();
}

void PulseRecordStream::deliver()
{
    const size_t frameBytes = sizeof(float) * static_cast<size_t>(m_format.channels);
    while (pa_stream_readable_size(m_stream) > 0) {
        const void *data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(m_stream, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data && !m_corked && m_callbacks.frames) {
            const size_t frames = bytes / frameBytes;
            if (reinterpret_cast<uintptr_t>(data) % alignof(float) == 0) {
                m_callbacks.frames(static_cast<const float *>(data), frames);
            } else {
                m_aligned.resize(frames * static_cast<size_t>(m_format.channels));
                std::memcpy(m_aligned.data(), data, frames * frameBytes);
                m_callbacks.frames(m_aligned.data(), frames);
            }
        }
        pa_stream_drop(m_stream);
    }
}

void PulseRecordStream::operationDone(pa_stream *, int success, void *userdata)
{
    auto *self = static_cast<PulseRecordStream *>(userdata);
    self->m_lastSuccess = success;
    signalLoop(self->m_loop);
}

void PulseRecordStream::cork(bool corked)
{
    MainloopLock lock(m_loop);
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
        throw AudioServerError("the record stream is no longer connected");
    m_lastSuccess = 0;
    m_corked = corked;
    awaitOperation(m_loop, pa_stream_cork(m_stream, corked ? 1 : 0, operationDone, this));
    if (!m_lastSuccess)
        throw AudioServerError(pa_strerror(pa_context_errno(m_context)));
    if (corked)
        awaitOperation(m_loop, pa_stream_flush(m_stream, operationDone, this));
}

bool PulseRecordStream::isRunning() const
{
    MainloopLock lock(m_loop);
    return pa_stream_get_state(m_stream) == PA_STREAM_READY && !m_corked;
}

bool PulseRecordStream::isAlive() const
{
    MainloopLock lock(m_loop);
    return pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

} // namespace

// ---------------------------------------------------------------------------

std::shared_ptr<AudioServer> PulseAudioServer::shared()
{
    static std::mutex mutex;
    static std::weak_ptr<AudioServer> current;
    std::lock_guard guard(mutex);
    auto server = current.lock();
    if (!server) {
        server = std::make_shared<PulseAudioServer>();
        current = server;
    }
    return server;
}

PulseAudioServer::PulseAudioServer()
    : m_processes(std::make_shared<CoreAudioProcesses>(int(getpid())))
{
    m_mainloop = pa_threaded_mainloop_new();
    pa_threaded_mainloop_set_name(m_mainloop, "velmora-pulse");
    pa_threaded_mainloop_start(m_mainloop);
    MainloopLock lock(m_mainloop);
    ensureConnectedLocked();
}

PulseAudioServer::~PulseAudioServer()
{
    {
        MainloopLock lock(m_mainloop);
        disconnectLocked();
    }
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
}

void PulseAudioServer::disconnectLocked()
{
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

bool PulseAudioServer::ensureConnectedLocked()
{
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    disconnectLocked();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "Velmora");
    pa_context_set_state_callback(m_context, contextStateChanged, m_mainloop);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        qCWarning(Log::audio(), "PulseAudio connection failed: %s",
                  pa_strerror(pa_context_errno(m_context)));
        disconnectLocked();
        return false;
    }
    pa_context_state_t state;
    while ((state = pa_context_get_state(m_context)) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(state))
        pa_threaded_mainloop_wait(m_mainloop);
    if (state != PA_CONTEXT_READY) {
        qCWarning(Log::audio(), "PulseAudio connection failed: %s",
                  pa_strerror(pa_context_errno(m_context)));
        disconnectLocked();
        return false;
    }
    pa_context_set_subscribe_callback(m_context, subscriptionEvent, this);
    const auto mask = static_cast<pa_subscription_mask_t>(
        PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER |
        PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT);
    awaitOperation(m_mainloop, pa_context_subscribe(
                                   m_context, mask,
                                   [](pa_context *, int, void *loop) {
                                       signalLoop(static_cast<pa_threaded_mainloop *>(loop));
                                   },
                                   m_mainloop));
    listStreamsLocked();
    return true;
}

// Lists every stream once; from then on the change events keep the cache.
void PulseAudioServer::listStreamsLocked()
{
    m_processes->clearStreams();
    struct Listing
    {
        pa_threaded_mainloop *loop;
        CoreAudioProcesses *processes;
    } listing{m_mainloop, m_processes.get()};
    awaitOperation(m_mainloop,
                   pa_context_get_sink_input_info_list(
                       m_context,
                       [](pa_context *, const pa_sink_input_info *info, int eol, void *userdata) {
                           auto *listing = static_cast<Listing *>(userdata);
                           if (eol || !info) {
                               signalLoop(listing->loop);
                               return;
                           }
                           listing->processes->setSinkInput(processOf(info));
                       },
                       &listing));
    awaitOperation(m_mainloop, pa_context_get_source_output_info_list(
                                   m_context,
                                   [](pa_context *, const pa_source_output_info *info, int eol,
                                      void *userdata) {
                                       auto *listing = static_cast<Listing *>(userdata);
                                       if (eol || !info) {
                                           signalLoop(listing->loop);
                                           return;
                                       }
                                       listing->processes->setSourceOutput(processOf(info));
                                   },
                                   &listing));
    awaitOperation(m_mainloop,
                   pa_context_get_source_info_list(
                       m_context,
                       [](pa_context *, const pa_source_info *info, int eol, void *userdata) {
                           auto *listing = static_cast<Listing *>(userdata);
                           if (eol || !info) {
                               signalLoop(listing->loop);
                               return;
                           }
                           listing->processes->setSource(info->index,
                                                         info->monitor_of_sink != PA_INVALID_INDEX);
                       },
                       &listing));
    refreshDefaultOutput();
}

void PulseAudioServer::refreshSource(uint32_t index)
{
    if (pa_operation *operation = pa_context_get_source_info_by_index(
            m_context, index, sourceAnswered, m_processes.get()))
        pa_operation_unref(operation);
}

void PulseAudioServer::refreshStream(uint32_t facility, uint32_t index)
{
    pa_operation *operation =
        facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT
            ? pa_context_get_sink_input_info(m_context, index, sinkInputAnswered, m_processes.get())
            : pa_context_get_source_output_info(m_context, index, sourceOutputAnswered,
                                                m_processes.get());
    if (operation)
        pa_operation_unref(operation);
}

void PulseAudioServer::refreshDefaultOutput()
{
    if (pa_operation *operation =
            pa_context_get_server_info(m_context, serverAnsweredForRoute, m_processes.get()))
        pa_operation_unref(operation);
}

std::vector<AudioSourceInfo> PulseAudioServer::sources()
{
    MainloopLock lock(m_mainloop);
    std::vector<AudioSourceInfo> result;
    if (!ensureConnectedLocked())
        return result;
    for (AudioSourceInfo &source : allSourcesLocked()) {
        if (!source.isMonitor)
            result.push_back(std::move(source));
    }
    return result;
}

std::vector<AudioSourceInfo> PulseAudioServer::allSourcesLocked()
{
    std::vector<AudioSourceInfo> result;
    Request request{m_mainloop, &result};
    auto callback = [](pa_context *, const pa_source_info *info, int eol, void *userdata) {
        auto *request = static_cast<Request *>(userdata);
        if (eol || !info) {
            signalLoop(request->loop);
            return;
        }
        if (info->sample_spec.channels > 0)
            static_cast<std::vector<AudioSourceInfo> *>(request->result)
                ->push_back(sourceInfo(info));
    };
    awaitOperation(m_mainloop, pa_context_get_source_info_list(m_context, callback, &request));
    return result;
}

namespace {

struct ServerDefaults
{
    std::optional<QString> source;
    std::optional<QString> sink;
};

} // namespace

static ServerDefaults readServerDefaults(pa_threaded_mainloop *loop, pa_context *context)
{
    ServerDefaults defaults;
    Request request{loop, &defaults};
    auto callback = [](pa_context *, const pa_server_info *info, void *userdata) {
        auto *request = static_cast<Request *>(userdata);
        auto *out = static_cast<ServerDefaults *>(request->result);
        if (info && info->default_source_name && *info->default_source_name)
            out->source = QString::fromUtf8(info->default_source_name);
        if (info && info->default_sink_name && *info->default_sink_name)
            out->sink = QString::fromUtf8(info->default_sink_name);
        signalLoop(request->loop);
    };
    awaitOperation(loop, pa_context_get_server_info(context, callback, &request));
    return defaults;
}

std::optional<QString> PulseAudioServer::defaultSourceName()
{
    MainloopLock lock(m_mainloop);
    if (!ensureConnectedLocked())
        return std::nullopt;
    return readServerDefaults(m_mainloop, m_context).source;
}

std::optional<QString> PulseAudioServer::defaultSinkName()
{
    MainloopLock lock(m_mainloop);
    if (!ensureConnectedLocked())
        return std::nullopt;
    return readServerDefaults(m_mainloop, m_context).sink;
}

std::vector<QString> PulseAudioServer::sinkNames()
{
    MainloopLock lock(m_mainloop);
    std::vector<QString> names;
    if (!ensureConnectedLocked())
        return names;
    Request request{m_mainloop, &names};
    auto callback = [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
        auto *request = static_cast<Request *>(userdata);
        if (eol || !info) {
            signalLoop(request->loop);
            return;
        }
        static_cast<std::vector<QString> *>(request->result)
            ->push_back(QString::fromUtf8(info->name));
    };
    awaitOperation(m_mainloop, pa_context_get_sink_info_list(m_context, callback, &request));
    return names;
}

std::optional<bool> PulseAudioServer::sinkMuted(const QString &sink)
{
    MainloopLock lock(m_mainloop);
    std::optional<bool> muted;
    if (!ensureConnectedLocked())
        return muted;
    Request request{m_mainloop, &muted};
    auto callback = [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
        auto *request = static_cast<Request *>(userdata);
        if (eol || !info) {
            signalLoop(request->loop);
            return;
        }
        *static_cast<std::optional<bool> *>(request->result) = info->mute != 0;
    };
    const QByteArray name = sink.toUtf8();
    awaitOperation(m_mainloop, pa_context_get_sink_info_by_name(m_context, name.constData(),
                                                                callback, &request));
    return muted;
}

bool PulseAudioServer::setSinkMuted(const QString &sink, bool muted)
{
    MainloopLock lock(m_mainloop);
    if (!ensureConnectedLocked())
        return false;
    int success = 0;
    Request request{m_mainloop, &success};
    auto callback = [](pa_context *, int ok, void *userdata) {
        auto *request = static_cast<Request *>(userdata);
        *static_cast<int *>(request->result) = ok;
        signalLoop(request->loop);
    };
    const QByteArray name = sink.toUtf8();
    awaitOperation(m_mainloop, pa_context_set_sink_mute_by_name(m_context, name.constData(),
                                                                muted ? 1 : 0, callback, &request));
    return success != 0;
}

int PulseAudioServer::addChangeListener(std::function<void(Change)> listener)
{
    std::lock_guard guard(m_listenersMutex);
    const int token = m_nextToken++;
    m_listeners.emplace(token, std::move(listener));
    return token;
}

void PulseAudioServer::removeChangeListener(int token)
{
    // Taking the main-loop lock too waits out a notification in progress.
    MainloopLock lock(m_mainloop);
    std::lock_guard guard(m_listenersMutex);
    m_listeners.erase(token);
}

void PulseAudioServer::notify(Change change)
{
    std::lock_guard guard(m_listenersMutex);
    for (const auto &[token, listener] : m_listeners)
        listener(change);
}

std::optional<QString> PulseAudioServer::monitorSourceName(const QString &sink)
{
    MainloopLock lock(m_mainloop);
    std::optional<QString> monitor;
    if (!ensureConnectedLocked())
        return monitor;
    Request request{m_mainloop, &monitor};
    auto callback = [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
        auto *request = static_cast<Request *>(userdata);
        if (eol || !info) {
            signalLoop(request->loop);
            return;
        }
        if (info->monitor_source_name)
            *static_cast<std::optional<QString> *>(request->result) =
                QString::fromUtf8(info->monitor_source_name);
    };
    const QByteArray name = sink.toUtf8();
    awaitOperation(m_mainloop, pa_context_get_sink_info_by_name(m_context, name.constData(),
                                                                callback, &request));
    return monitor;
}

std::unique_ptr<AudioRecordStream>
PulseAudioServer::openRecordStream(const QString &source, AudioRecordStream::Callbacks callbacks)
{
    MainloopLock lock(m_mainloop);
    if (!ensureConnectedLocked())
        throw AudioServerError("the sound server is not reachable");
    std::optional<AudioSourceInfo> info;
    for (const auto &candidate : allSourcesLocked()) {
        if (candidate.name == source)
            info = candidate;
    }
    if (!info)
        throw AudioServerError("no such input device: " + source.toStdString());
    return std::make_unique<PulseRecordStream>(m_mainloop, m_context, *info, std::move(callbacks));
}
