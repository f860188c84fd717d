/*
 * Measures one transcription of one file: decode, load the model, transcribe, then report times,
 * memory and, given a reference text, the word error rate. run() drives the steps in that order
 * and times loading and transcribing separately. Meanwhile a sampler thread records the highest
 * memory footprint, so the footprint function must be callable from a thread other than the
 * caller's.
 */
#include "Transcription/ModelBenchmark.h"

#include "Audio/AudioDecoder.h"
#include "Transcription/TranscriptionLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonValue>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ModelBenchmark {

namespace {

// Codes are compared exactly, so "pl" passes while "PL" or "pl-PL" is refused.
const QStringList &acceptedLanguages()
{
    static const QStringList codes =
        QStringLiteral("bg cs da de el en es et fi fr hr hu it lt lv mt nl pl pt "
                       "ro ru sk sl sv uk")
            .split(QLatin1Char(' '));
    return codes;
}

// Rounds to the nearest whole: 1572864 bytes are 1.5 and give 2. An absent reading becomes 0,
// which can never raise a peak.
qint64 mebibytes(std::optional<qint64> bytes)
{
    return bytes ? std::llround(static_cast<double>(*bytes) / 1048576.0) : 0;
}

// Watches the footprint every 0.1 s on its own thread until stopped.
class MemorySampler
{
public:
    explicit MemorySampler(Footprint footprint)
        : m_footprint(std::move(footprint))
        , m_thread([this] { loop(); })
    {}
    ~MemorySampler() { stop(); }
    MemorySampler(const MemorySampler &) = delete;
    MemorySampler &operator=(const MemorySampler &) = delete;

    // May be called repeatedly: run() stops the sampler for its result and the destructor stops it
    // again, when there is no thread left to join and the peak is unchanged.
    qint64 stop()
    {
        {
            // The flag changes under the mutex so the loop cannot miss the wake-up between testing
            // it and going to sleep. The lock must be released before the join, since the loop
            // needs it to finish.
            const std::lock_guard lock(m_mutex);
            m_running = false;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        const std::lock_guard lock(m_mutex);
        return m_peak;
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        while (m_running) {
            // The footprint is read without the lock, so a slow reading does not hold up whoever
            // needs the mutex.
            lock.unlock();
            const qint64 sample = mebibytes(m_footprint());
            lock.lock();
            m_peak = std::max(m_peak, sample);
            // The predicate lets stop() end the pause early instead of waiting out the 100 ms.
            m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return !m_running; });
        }
    }

    Footprint m_footprint;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    qint64 m_peak = 0;
    bool m_running = true;
    // Declared last because the thread starts during construction and uses all the members above
    // at once.
    std::thread m_thread;
};

} // namespace

Failure::Failure(QString code)
    : m_code(std::move(code))
    , m_what(description().toStdString())
{}

QString Failure::description() const
{
    return QStringLiteral("Unknown language code: ") + m_code;
}

// Reads the resident size from Linux's process status. A line "VmRSS: 204800 kB" loses its
// six-character label, yields 204800 and returns 209715200 bytes. No file, no such line or an
// unreadable number gives nullopt.
std::optional<qint64> residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            bool ok = false;
            const qint64 kib = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? std::optional<qint64>(kib * 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Processing time divided by audio length, to three decimals: 1500 ms for 12 s gives 0.125, and
// values below 1 are faster than real time. A duration of zero or less gives 0 instead of a
// division.
double realTimeFactor(qint64 ms, double durationSeconds)
{
    if (durationSeconds <= 0) {
        return 0;
    }
    return std::round(static_cast<double>(ms) / 1000.0 / durationSeconds * 1000.0) / 1000.0;
}

QJsonObject Report::toJson() const
{
    QJsonObject object{
        {QStringLiteral("file"), file.toString()},
        {QStringLiteral("durationSeconds"), durationSeconds},
        {QStringLiteral("model"), model},
        {QStringLiteral("text"), text},
        {QStringLiteral("loadMs"), loadMs},
        {QStringLiteral("ms"), ms},
        {QStringLiteral("rtf"), rtf},
        {QStringLiteral("peakMemoryMB"), peakMemoryMB},
        {QStringLiteral("memoryDeltaMB"), memoryDeltaMB},
    };
    // Absent values leave their key out rather than writing null.
    if (language) {
        object.insert(QStringLiteral("language"), *language);
    }
    if (wer) {
        object.insert(QStringLiteral("wer"),
                      QJsonObject{{QStringLiteral("substitutions"), wer->substitutions},
                                  {QStringLiteral("deletions"), wer->deletions},
                                  {QStringLiteral("insertions"), wer->insertions},
                                  {QStringLiteral("words"), wer->words}});
    }
    return object;
}

QCoro::Task<Report> run(QString file, std::optional<QString> reference,
                        std::optional<QString> language, Engine engine, Footprint footprint)
{
    // Checked before decoding, so a bad code costs no work; an absent language passes.
    if (language && !acceptedLanguages().contains(*language)) {
        throw Failure(*language);
    }
    auto decoding = AudioDecoder::decode16kMono(file);
    AudioDecoder::Decoded decoded = co_await decoding;
    // Taken after decoding, so the decoded samples count towards the baseline and not the model's
    // delta.
    const qint64 baseline = mebibytes(footprint());

    Report report;
    {
        // If loading or transcribing throws, the sampler's destructor joins its thread before the
        // exception leaves this block.
        MemorySampler sampler(footprint);
        QElapsedTimer clock;
        clock.start();
        auto load = engine.load();
        co_await load;
        report.loadMs = clock.elapsed();
        clock.restart();
        auto pass = engine.transcribe(std::move(decoded.samples), language);
        report.text = co_await pass;
        report.ms = clock.elapsed();
        // The extra reading covers growth since the sampler's last look, up to 0.1 s earlier.
        report.peakMemoryMB = std::max(sampler.stop(), mebibytes(footprint()));
    }
    qCInfo(Log::transcription(), "Benchmark: %.1f s in %lld ms, peak %lld MB", decoded.duration,
           static_cast<long long>(report.ms), static_cast<long long>(report.peakMemoryMB));
    report.file = QUrl::fromLocalFile(file);
    report.durationSeconds = decoded.duration;
    report.language = language;
    report.model = QStringLiteral("whisper-large-v3-turbo");
    report.rtf = realTimeFactor(report.ms, decoded.duration);
    // A baseline of 300 and a peak of 1900 give 1600; a peak below the baseline gives 0.
    report.memoryDeltaMB = std::max<qint64>(0, report.peakMemoryMB - baseline);
    if (reference) {
        report.wer = WordErrorRate::compute(*reference, report.text);
    }
    co_return report;
}

} // namespace ModelBenchmark
