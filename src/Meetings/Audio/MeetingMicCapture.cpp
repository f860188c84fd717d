/*
 * Captures the default input and hands its samples to the start() callback on a 16 kHz timeline,
 * with silence in place of time without input. m_control jobs build and tear down the engine, the
 * stream callback converts frames in handleTap under m_hotLock, and m_delivery jobs cancel echo
 * and call the callback. m_engine, m_session and m_builds have no lock of their own and are used
 * in m_control jobs, which must therefore not overlap. After a device change, rebuildLocked keeps
 * the session's callback and timeline and tries again until a build succeeds or the session ends.
 */
#include "Meetings/Audio/MeetingMicCapture.h"

#include "App/Base/Log.h"
#include "Audio/AudioLog.h"
#include "Audio/RecordStreamConverter.h"
#include "Meetings/Audio/EchoCanceller.h"
#include "Support/Clock/Uptime.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double rate = 16000;
} // namespace

MeetingMicCapture::MeetingMicCapture(std::shared_ptr<AudioServer> server, bool voiceProcessing,
                                     Clock now)
    : m_server(std::move(server))
    , m_voiceProcessingWanted(voiceProcessing)
    , m_now(now ? std::move(now) : Clock([] { return systemUptime(); }))
{
    m_hot.timeline.sampleRate = rate;
}

MeetingMicCapture::~MeetingMicCapture()
{
    *m_alive = false;
    m_control
        .run([this] {
            ++m_session;
            {
                std::lock_guard guard(m_hotLock);
                m_hot = Hot{};
            }
            teardownLocked();
        })
        .waitForFinished();
}

float MeetingMicCapture::level() const
{
    std::lock_guard guard(m_levelLock);
    return m_level;
}

VoiceProcessingSetup::Outcome MeetingMicCapture::voiceProcessing() const
{
    std::lock_guard guard(m_outcomeLock);
    return m_outcome;
}

void MeetingMicCapture::setOutcome(VoiceProcessingSetup::Outcome outcome)
{
    std::lock_guard guard(m_outcomeLock);
    m_outcome = std::move(outcome);
}

void MeetingMicCapture::start(OnSamples onSamples)
{
    m_control
        .run([this, onSamples = std::move(onSamples)] {
            // Lets a second start() without a stop() replace the running engine.
            teardownLocked();
            // A retry left over from an earlier session carries the old number and returns early
            // in rebuildLocked.
            ++m_session;
            {
                std::lock_guard guard(m_hotLock);
                m_hot = Hot{};
                // Must be set before the build, because frames can arrive as soon as the stream
                // starts and handleTap drops them while the state is inactive.
                m_hot.isActive = true;
                m_hot.onSamples = onSamples;
                m_hot.timeline.sampleRate = rate;
                m_hot.timeline.end = m_now();
            }
            try {
                buildLocked();
            } catch (...) {
                {
                    std::lock_guard guard(m_hotLock);
                    // Makes the capture inactive first, so frames from the half-built engine are
                    // dropped while it is torn down.
                    m_hot = Hot{};
                }
                teardownLocked();
                throw;
            }
        })
        .waitForFinished();
}

void MeetingMicCapture::stop()
{
    bool wasActive = false;
    m_control
        .run([this, &wasActive] {
            ++m_session;
            {
                std::lock_guard guard(m_hotLock);
                wasActive = m_hot.isActive;
                // Taps from here on find no active state and return. Blocks already queued hold
                // their own copy of the callback and still go out.
                m_hot = Hot{};
            }
            teardownLocked();
            // Forgotten only here, not on a rebuild, so the next start can log its outcome afresh.
            m_loggedVoiceProcessing.reset();
        })
        .waitForFinished();
    // What was handed to delivery still goes out before stop returns.
    m_delivery.run([] {}).waitForFinished();
    {
        // Comes after the hot state is cleared: handleTap sets the level under the hot lock and
        // only while active, so no late tap can raise it again.
        std::lock_guard guard(m_levelLock);
        m_level = 0;
    }
    if (wasActive)
        qCInfo(Log::audio(), "Meeting mic stopped");
}

void MeetingMicCapture::buildLocked()
{
    try {
        // Tries with echo cancellation if wanted. When the build fails although a canceller was
        // made, the code below builds once more without one, so that the microphone still records.
        buildEngineLocked(m_voiceProcessingWanted);
    } catch (const MeetingAudioError &error) {
        // Any other state means the failed build had no canceller, or stopped before making one,
        // for example for lack of an input device. A build without it would fail the same way, so
        // the error goes on to the caller.
        if (voiceProcessing().state != VoiceProcessingSetup::Outcome::State::on)
            throw;
        teardownLocked();
        setOutcome(VoiceProcessingSetup::Outcome::unavailable(error.description()));
        buildEngineLocked(false);
    }
    const VoiceProcessingSetup::Outcome outcome = voiceProcessing();
    if (const auto message = VoiceProcessingSetup::logMessage(outcome, m_loggedVoiceProcessing)) {
        m_loggedVoiceProcessing = outcome;
        qCInfo(Log::audio(), "%s", qUtf8Printable(*message));
    }
}

void MeetingMicCapture::buildEngineLocked(bool voiceProcessing)
{
    // Opens the default source and wires it up in a fixed order: canceller, stream, converter, hot
    // state, listener, echo reference and, last, the start of the stream. A throw on the way
    // leaves the cleanup to the caller's teardownLocked().
    const std::optional<QString> device = m_server->defaultSourceName();
    if (!device)
        throw MeetingAudioError::engine(QStringLiteral("no input device"));
    std::shared_ptr<EchoCanceller> canceller;
    if (voiceProcessing) {
        QString reason;
        canceller = EchoCanceller::create(&reason);
        if (canceller)
            setOutcome(VoiceProcessingSetup::Outcome::on());
        else
            setOutcome(VoiceProcessingSetup::Outcome::unavailable(reason));
    }
    // Ties the callback to this build. Frames from an older stream carry a smaller number and
    // handleTap drops them. m_builds itself moves on only once the format is accepted: after build
    // 3, a failed open leaves it at 3 and the next try is 4 again.
    const int build = m_builds + 1;
    AudioRecordStream::Callbacks callbacks;
    callbacks.frames = [this, build](const float *frames, size_t count) {
        handleTap(frames, count, build);
    };
    std::weak_ptr<bool> alive = m_alive;
    callbacks.lost = [this, alive] {
        if (alive.lock())
            handleConfigurationChange();
    };
    Engine engine;
    engine.device = *device;
    try {
        engine.input = m_server->openRecordStream(*device, std::move(callbacks));
    } catch (const AudioServerError &error) {
        throw MeetingAudioError::engine(QString::fromUtf8(error.what()));
    }
    engine.format = engine.input->format();
    if (engine.format.sampleRate <= 0 || engine.format.channels < 1)
        throw MeetingAudioError::format();
    auto pipeline = RecordStreamConverter::create(engine.format);
    if (!pipeline)
        throw MeetingAudioError::format();
    m_builds = build;
    {
        // Published in one step, so that handleTap does not see the new converter with the old
        // build number.
        std::lock_guard guard(m_hotLock);
        m_hot.pipeline = std::move(pipeline);
        m_hot.canceller = canceller;
        m_hot.build = build;
    }
    engine.listener = m_server->addChangeListener([this, alive](AudioServer::Change change) {
        // Other changes, such as one of the default output, do not concern the input stream.
        if (change != AudioServer::Change::DefaultSource && change != AudioServer::Change::Sources)
            return;
        if (alive.lock())
            handleConfigurationChange();
    });
    const RecordFormat format = engine.format;
    // Stored before the last steps: openFarEndLocked() puts its stream into m_engine, and if
    // start() throws, teardownLocked() finds the listener there and removes it.
    m_engine = std::move(engine);
    if (canceller)
        openFarEndLocked();
    try {
        m_engine->input->start();
    } catch (const AudioServerError &error) {
        throw MeetingAudioError::engine(QString::fromUtf8(error.what()));
    }
    qCInfo(Log::audio(), "Meeting mic started: %.*f Hz, %u ch", 0, double(format.sampleRate),
           unsigned(format.channels));
}

// The echo reference: what the default output plays, from its monitor.
void MeetingMicCapture::openFarEndLocked()
{
    const std::optional<QString> sink = m_server->defaultSinkName();
    const std::optional<QString> monitor = sink ? m_server->monitorSourceName(*sink) : std::nullopt;
    // Without a monitor the microphone goes on with a canceller that gets no reference.
    if (!monitor)
        return;
    std::shared_ptr<EchoCanceller> canceller;
    {
        std::lock_guard guard(m_hotLock);
        canceller = m_hot.canceller;
    }
    AudioRecordStream::Callbacks callbacks;
    // The callback has to exist before the stream is opened, but the converter needs the format of
    // the opened stream. This shared slot joins them: it is filled between opening and starting,
    // and frames that find it empty are dropped.
    auto shared = std::make_shared<std::unique_ptr<RecordStreamConverter>>();
    callbacks.frames = [shared, canceller](const float *frames, size_t count) {
        if (!*shared)
            return;
        if (const auto converted = (*shared)->convert(frames, count))
            canceller->farEnd(converted->data(), converted->size());
    };
    // A failure here is logged and not passed on, as the microphone can record without the
    // reference. The stream is kept only after it has started; otherwise it goes with this scope.
    try {
        auto stream = m_server->openRecordStream(*monitor, std::move(callbacks));
        *shared = RecordStreamConverter::create(stream->format());
        stream->start();
        m_engine->farEnd = std::move(stream);
    } catch (const AudioServerError &error) {
        qCWarning(Log::audio(), "Meeting mic: the echo reference could not be opened: %s",
                  error.what());
    }
}

void MeetingMicCapture::teardownLocked()
{
    // Releases the engine and what belongs to it, but leaves the callback, the active flag and the
    // timeline in m_hot, so a rebuild can go on with the same session. Calling it with no engine
    // is fine.
    if (m_engine) {
        // The listener goes first, while the engine still holds its handle.
        if (m_engine->listener)
            m_server->removeChangeListener(m_engine->listener);
        m_engine.reset();
    }
    {
        std::lock_guard guard(m_hotLock);
        m_hot.pipeline.reset();
        // Drops this reference only; a queued delivery keeps the canceller alive until it has run.
        m_hot.canceller.reset();
    }
    std::lock_guard guard(m_outcomeLock);
    // Only "on" falls back to "off". An "unavailable" outcome stays readable with its reason.
    if (m_outcome.state == VoiceProcessingSetup::Outcome::State::on)
        m_outcome = VoiceProcessingSetup::Outcome::off();
}

void MeetingMicCapture::handleConfigurationChange()
{
    std::weak_ptr<bool> alive = m_alive;
    // Posted instead of done at once, because the caller may be a callback of the very stream that
    // the rebuild destroys, and because m_engine belongs to the m_control jobs.
    auto posted = m_control.run([this, alive] {
        // No engine also means that a failed rebuild is waiting for its retry, which will pick up
        // the new default by itself.
        if (!alive.lock() || !m_engine)
            return;
        {
            std::lock_guard guard(m_hotLock);
            if (!m_hot.isActive)
                return;
        }
        const std::optional<QString> device = m_server->defaultSourceName();
        // A source that comes or goes without becoming the default changes nothing here. A dead
        // stream is rebuilt even if the default is still the same device.
        if (m_engine->input->isAlive() && device == m_engine->device)
            return;
        qCCritical(Log::audio(), "Meeting mic: audio configuration changed, rebuilding on the "
                                 "default input");
        // Starts with attempt 1 for the session running now.
        rebuildLocked(m_session, 1);
    });
    Q_UNUSED(posted);
}

void MeetingMicCapture::rebuildLocked(int session, int attempt)
{
    {
        std::lock_guard guard(m_hotLock);
        // Ends a chain of retries after stop() or a new start(), both of which change m_session.
        if (session != m_session || !m_hot.isActive)
            return;
    }
    teardownLocked();
    {
        std::lock_guard guard(m_hotLock);
        // Marks the hole in the timeline before the build, so it is there for handleTap when the
        // first new frames come and for fillOutageLocked if the build fails.
        m_hot.timeline.interrupt();
    }
    try {
        buildLocked();
    } catch (const MeetingAudioError &error) {
        // The failed build may have left a listener or a stream behind.
        teardownLocked();
        fillOutageLocked();
        // Later attempts fail silently, so a long outage does not fill the log.
        if (attempt == 1)
            qCCritical(Log::audio(), "Meeting mic rebuild failed, retrying: %s",
                       qUtf8Printable(error.description()));
        std::weak_ptr<bool> alive = m_alive;
        // Each failure plans the next attempt after retryDelay, with no upper limit on their
        // number. The timer only posts to m_control, where rebuildLocked has to run.
        m_retries.after(retryDelay, [this, alive, session, attempt] {
            if (!alive.lock())
                return;
            auto posted = m_control.run([this, alive, session, attempt] {
                if (alive.lock())
                    rebuildLocked(session, attempt + 1);
            });
            Q_UNUSED(posted);
        });
        return;
    }
    if (attempt > 1)
        qCInfo(Log::audio(), "Meeting mic rebuilt after %ld attempts", long(attempt));
}

void MeetingMicCapture::fillOutageLocked()
{
    // Delivers the silence for the outage so far, so the track keeps pace with the clock during
    // the retries instead of getting one long block at the end.
    const double now = m_now();
    {
        std::lock_guard guard(m_hotLock);
        if (m_hot.isActive && m_hot.onSamples && m_hot.timeline.isInterrupted &&
            m_hot.timeline.end) {
            // The end moves by whole samples and not straight to now, so a fraction of a sample is
            // carried to the next call. For 8000 samples it moves 8000 / 16000 = 0.5 s, and the
            // next fill starts from there.
            const int64_t n = m_hot.timeline.samples(m_hot.timeline.end, now);
            *m_hot.timeline.end += double(n) / rate;
            m_hot.timeline.filledInHole += n;
            if (n >= 1)
                deliverLater(n, {});
        }
    }
    std::lock_guard guard(m_levelLock);
    m_level = 0;
}

// Under the hot lock: one block for delivery, the silence first.
void MeetingMicCapture::deliverLater(int64_t silence, std::vector<float> samples)
{
    // Copies both, so the job needs neither m_hot nor its lock and still works after stop() has
    // cleared them. Posting under the hot lock keeps the blocks in timeline order.
    auto callback = m_hot.onSamples;
    auto canceller = m_hot.canceller;
    auto posted = m_delivery.run([callback, silence, canceller, samples = std::move(samples)] {
        // Goes straight to the callback in chunks, past the canceller, which works on recorded
        // samples only.
        for (const int64_t chunk : TrackTimeline::silenceChunks(silence))
            callback(std::vector<float>(size_t(chunk), 0.0f));
        if (samples.empty())
            return;
        if (canceller) {
            const std::vector<float> cleaned = canceller->process(samples);
            // The canceller holds back a partial frame: 100 samples with none pending give nothing
            // yet.
            if (!cleaned.empty())
                callback(cleaned);
            return;
        }
        callback(samples);
    });
    Q_UNUSED(posted);
}

void MeetingMicCapture::handleTap(const float *frames, size_t frameCount, int build)
{
    std::optional<int64_t> resumed;
    {
        std::lock_guard guard(m_hotLock);
        Hot &hot = m_hot;
        // Drops frames that come after a stop, from a replaced stream or while no converter is
        // set.
        if (!hot.isActive || hot.build != build || !hot.pipeline || !hot.onSamples ||
            frameCount == 0)
            return;
        // Counted at the device's rate, before conversion: 480 frames at 48000 Hz last 0.01 s, so
        // the block began 0.01 s before now.
        const double duration =
            double(frameCount) / double(hot.pipeline->pipeline().nativeFormat().sampleRate);
        const double start = m_now() - duration;
        int64_t missing = 0;
        // Read before place() works on the timeline, to tell below whether this block ends an
        // interruption.
        const bool wasInterrupted = hot.timeline.isInterrupted;
        // Called even if the converter then gives no samples, so the timeline follows the input
        // and missing silence still goes out.
        missing = hot.timeline.place(start, duration);
        const auto converted = hot.pipeline->convert(frames, frameCount);
        std::vector<float> samples;
        if (converted && !converted->empty())
            samples.assign(converted->begin(), converted->end());
        if (!samples.empty()) {
            // The level lock is taken inside the hot lock here; no other method nests them the
            // other way round, which could deadlock.
            std::lock_guard levelGuard(m_levelLock);
            const float rms =
                AudioConversionPipeline::rms(samples.data(), static_cast<int>(samples.size()));
            // Scaled for display and capped: an RMS of 0.1 gives 0.4, and 0.25 or more gives 1.
            m_level = std::min(4 * rms, 1.0f);
        }
        if (!samples.empty() || missing >= 1)
            deliverLater(missing, std::move(samples));
        if (wasInterrupted)
            resumed = hot.timeline.filledInHole;
    }
    // Logged after the hot lock is released, to keep the time under it short. A hole of 24000
    // samples shows as 1.50 s.
    if (resumed)
        qCInfo(Log::audio(), "Meeting mic resumed, %.*f s without input filled with silence", 2,
               double(*resumed) / rate);
}
