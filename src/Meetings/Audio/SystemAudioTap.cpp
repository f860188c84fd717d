/*
 * Copies raw frames on the server's thread and does conversion, gap filling and delivery on a
 * serial queue, so the conversion stage needs no lock for its own state. start() opens a monitor,
 * has the stage adopt its format and then starts the record; a lost record or a change of outputs
 * posts a move that repeats these steps with a new record number. Two counters discard stale work:
 * the generation tells captures apart, the number tells the records within one capture apart.
 * Records are opened and stopped outside the lock that guards the handles.
 */
#include "Meetings/Audio/SystemAudioTap.h"

#include "App/Base/Log.h"
#include "Audio/AudioConversionPipeline.h"
#include "Audio/AudioLog.h"
#include "Audio/RecordStreamConverter.h"
#include "Meetings/Audio/TrackTimeline.h"
#include "Support/Clock/Uptime.h"

#include <algorithm>
#include <cmath>

// The conversion stage of one capture; touched only on the tap's queue.
class SystemAudioTap::Stream
{
public:
    Stream(std::shared_ptr<Level> level, OnSamples onSamples)
        : m_level(std::move(level))
        , m_onSamples(std::move(onSamples))
    {
        m_pending.reserve(3200);
    }

    // Takes a new record format; false when its audio cannot be converted.
    // After a move to another output, the time until its first audio is
    // filled with silence, so that the track stays on the clock.
    bool adopt(const RecordFormat &format, bool moved, int number)
    {
        if (m_finished)
            return false;
        // Samples converted from the old format go out before the converter is replaced. If none
        // can be created for the new format, receive() drops frames until a later call brings a
        // usable one.
        deliver();
        m_number = number;
        m_converter = RecordStreamConverter::create(format);
        m_rate = format.sampleRate;
        if (moved)
            m_timeline.interrupt();
        return m_converter != nullptr;
    }

    // `number`: the record stream the frames came from; an earlier one's
    // late frames are dropped.
    void receive(const std::vector<float> &frames, int channels, double at, int number)
    {
        if (m_finished || !m_converter || channels < 1 || m_rate <= 0 || number != m_number)
            return;
        const size_t count = frames.size() / size_t(channels);
        // The time stamp marks the arrival of the buffer, so its audio began one duration earlier:
        // 480 frames at 48,000 Hz last 0.01 s, and a buffer stamped 5.00 is placed at 4.99.
        const double duration = double(count) / m_rate;
        const bool moving = m_timeline.isInterrupted;
        const int64_t gap = m_timeline.place(at - duration, duration);
        // The gap is counted in output samples at 16 kHz and must go in ahead of the converted
        // audio to keep the track in order.
        if (gap > 0)
            m_pending.insert(m_pending.end(), size_t(gap), 0.0f);
        if (moving)
            qCInfo(Log::audio(),
                   "System audio tap: %.*f s without audio while moving filled "
                   "with silence",
                   2, double(gap) / 16000);
        const auto converted = m_converter->convert(frames.data(), count);
        if (!converted || converted->empty())
            return;
        m_pending.insert(m_pending.end(), converted->begin(), converted->end());
        // 1,600 samples are 0.1 s at 16 kHz. A smaller rest waits for more audio, a change of
        // format or the end.
        if (m_pending.size() >= 1600)
            deliver();
    }

    // Sends out the rest and ends the stage for good: later calls of receive() and adopt() see the
    // flag and do nothing, so no samples follow the last block.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        deliver();
        std::lock_guard guard(m_level->lock);
        m_level->value = 0;
    }

private:
    void deliver()
    {
        if (m_pending.empty())
            return;
        std::vector<float> samples;
        samples.reserve(3200);
        // Hands over the full buffer and leaves the freshly reserved one for the next samples.
        samples.swap(m_pending);
        {
            std::lock_guard guard(m_level->lock);
            const float rms =
                AudioConversionPipeline::rms(samples.data(), static_cast<int>(samples.size()));
            // Four times the RMS, capped at full scale: 0.1 shows as 0.4, and 0.25 or more as 1.
            m_level->value = std::min(4 * rms, 1.0f);
        }
        // Called after the level lock is released, so the receiver can read level() without
        // blocking itself.
        m_onSamples(samples);
    }

    std::shared_ptr<Level> m_level;
    OnSamples m_onSamples;
    std::unique_ptr<RecordStreamConverter> m_converter;
    int m_rate = 0;
    int m_number = 0;
    TrackTimeline m_timeline;
    std::vector<float> m_pending;
    bool m_finished = false;
};

SystemAudioTap::SystemAudioTap(std::shared_ptr<AudioServer> server)
    : m_server(std::move(server))
{}

SystemAudioTap::~SystemAudioTap()
{
    stop();
}

float SystemAudioTap::level() const
{
    std::lock_guard guard(m_level->lock);
    return m_level->value;
}

AudioRecordStream::Callbacks SystemAudioTap::callbacksFor(const std::shared_ptr<Stream> &stream,
                                                          std::shared_ptr<int> channels,
                                                          int generation, int number)
{
    AudioRecordStream::Callbacks callbacks;
    // Frames still queued do not keep the stage alive; once it is gone they are dropped.
    std::weak_ptr<Stream> weak = stream;
    callbacks.frames = [this, weak, channels, number](const float *frames, size_t count) {
        // The server's thread only copies; the work happens on the queue.
        std::vector<float> copy(frames, frames + count * size_t(*channels));
        // Taken before queueing, so that a busy queue does not shift the audio on the timeline.
        const double at = systemUptime();
        auto posted = m_queue.run([weak, copy = std::move(copy), channels = *channels, at, number] {
            if (auto stream = weak.lock())
                stream->receive(copy, channels, at, number);
        });
        Q_UNUSED(posted);
    };
    callbacks.lost = [this, generation] {
        auto posted = m_queue.run([this, generation] { followDefaultOutput(generation); });
        Q_UNUSED(posted);
    };
    return callbacks;
}

// Opens the monitor of `sink`, not yet delivering.
std::unique_ptr<AudioRecordStream>
SystemAudioTap::openMonitor(const QString &sink, const std::shared_ptr<Stream> &stream,
                            int generation, int number)
{
    const std::optional<QString> monitor = m_server->monitorSourceName(sink);
    if (!monitor)
        throw AudioServerError("the output " + sink.toStdString() + " has no monitor");
    // The callbacks are needed to open the record, but the channel count is known only afterwards.
    // Both share this integer, which must be filled in before the record is started.
    auto channels = std::make_shared<int>(0);
    auto record =
        m_server->openRecordStream(*monitor, callbacksFor(stream, channels, generation, number));
    *channels = record->format().channels;
    return record;
}

void SystemAudioTap::start(OnSamples onSamples)
{
    stop();
    const std::optional<QString> sink = m_server->defaultSinkName();
    if (!sink) {
        qCCritical(Log::audio(), "System audio tap found no default output");
        throw MeetingAudioError::tap(-1);
    }
    int generation = 0;
    {
        std::lock_guard guard(m_lock);
        // stop() has raised the counter as well, so a first start on a new object gets 2. The
        // callbacks carry this value, and moves asked for by an earlier capture no longer match.
        generation = ++m_generation;
    }
    auto stream = std::make_shared<Stream>(m_level, std::move(onSamples));
    std::unique_ptr<AudioRecordStream> record;
    try {
        record = openMonitor(*sink, stream, generation, 1);
    } catch (const AudioServerError &error) {
        qCCritical(Log::audio(), "System audio tap could not open the output %s: %s",
                   qUtf8Printable(*sink), error.what());
        throw MeetingAudioError::tap(error.accessDenied ? MeetingAudioError::accessDeniedStatus
                                                        : -1);
    }
    const RecordFormat format = record->format();
    // The stage has to know the format before the record starts, or the first frames would find no
    // converter. Waiting for the result here would never end if the caller were on the queue
    // itself.
    const bool usable = m_queue
                            .run([this, stream, format] {
                                m_streamNumber = 1;
                                return stream->adopt(format, false, 1);
                            })
                            .result();
    if (!usable) {
        qCCritical(Log::audio(), "System audio tap format not supported: %f Hz, %u ch, flags %u",
                   double(format.sampleRate), unsigned(format.channels), 0u);
        throw MeetingAudioError::format();
    }
    try {
        record->start();
    } catch (const AudioServerError &error) {
        qCCritical(Log::audio(), "System audio tap could not start: %s", error.what());
        throw MeetingAudioError::tap(-1);
    }
    qCInfo(Log::audio(), "System audio tap started: %.*f Hz, %u ch", 0, double(format.sampleRate),
           unsigned(format.channels));
    // Both kinds of change lead to the same check, which does nothing while the default output is
    // the current one and its record is alive, so repeated notices are fine.
    const int listener =
        m_server->addChangeListener([this, generation](AudioServer::Change change) {
            if (change != AudioServer::Change::DefaultSink && change != AudioServer::Change::Sinks)
                return;
            auto posted = m_queue.run([this, generation] { followDefaultOutput(generation); });
            Q_UNUSED(posted);
        });
    std::lock_guard guard(m_lock);
    m_handles.record = std::move(record);
    m_handles.stream = stream;
    m_handles.listener = listener;
    m_handles.sink = *sink;
    m_handles.generation = generation;
}

// On the queue: moves the capture to the monitor of the current default
// output when that is another one, or when the old monitor went away.
void SystemAudioTap::followDefaultOutput(int generation)
{
    std::shared_ptr<Stream> stream;
    QString current;
    bool alive = false;
    {
        std::lock_guard guard(m_lock);
        if (m_handles.generation != generation || !m_handles.stream)
            return;
        stream = m_handles.stream;
        current = m_handles.sink;
        alive = m_handles.record && m_handles.record->isAlive();
    }
    const std::optional<QString> sink = m_server->defaultSinkName();
    // Without a default output the capture stays as it is. The same output is opened again only if
    // its record has died.
    if (!sink || (*sink == current && alive))
        return;
    std::unique_ptr<AudioRecordStream> record;
    try {
        // The stage takes over the number in adopt(), and from then on late frames of the old
        // record are ignored. If opening fails, it keeps the old number and goes on accepting the
        // old record's frames.
        const int number = ++m_streamNumber;
        record = openMonitor(*sink, stream, generation, number);
        // On the queue already: the pending samples of the old output go out first.
        if (!stream->adopt(record->format(), true, number))
            qCCritical(Log::audio(),
                       "System audio tap format not supported, dropping its audio until it "
                       "changes: %f Hz, %u ch, flags %u",
                       double(record->format().sampleRate), unsigned(record->format().channels),
                       0u);
        record->start();
    } catch (const AudioServerError &error) {
        qCCritical(Log::audio(), "System audio tap could not follow the output %s: %s",
                   qUtf8Printable(*sink), error.what());
        return;
    }
    // Declared outside the locked block, so the replaced record is destroyed after the lock is
    // released.
    std::unique_ptr<AudioRecordStream> old;
    {
        std::lock_guard guard(m_lock);
        // The lock was free while the monitor was opened, so a stop or restart may have come in
        // between; the new record is then discarded on return.
        if (m_handles.generation != generation)
            return;
        old = std::exchange(m_handles.record, std::move(record));
        m_handles.sink = *sink;
    }
    qCInfo(Log::audio(), "System audio tap moved to the output %s", qUtf8Printable(*sink));
}

void SystemAudioTap::stop()
{
    Handles handles;
    {
        std::lock_guard guard(m_lock);
        // Taking the handles out under the lock makes a second call find nothing to close, and
        // lets the slow steps below run without holding it.
        handles = std::exchange(m_handles, Handles{});
        ++m_generation;
    }
    if (handles.listener)
        m_server->removeChangeListener(handles.listener);
    // The record stops before the stage finishes: frames it has already posted are ahead of
    // finish() in the serial queue and still get delivered.
    if (handles.record) {
        try {
            handles.record->stop();
        } catch (const AudioServerError &) {
        }
        handles.record.reset();
    }
    if (handles.stream) {
        auto stream = handles.stream;
        m_queue.run([stream] { stream->finish(); }).waitForFinished();
        qCInfo(Log::audio(), "System audio tap stopped");
    }
    std::lock_guard guard(m_level->lock);
    m_level->value = 0;
}
