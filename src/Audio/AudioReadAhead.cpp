/*
 * Runs a worker thread that fills a queue of decoded blocks while the owner drains it with take().
 * One mutex guards the queue, the formats and the flags; the condition variable wakes the worker
 * when there is room, a seek or a stop. Decoding and signals happen outside the lock. A generation
 * number, raised by each seek, lets the worker recognise a block read for an earlier position.
 */
#include "Audio/AudioReadAhead.h"

#include "Audio/AudioLog.h"

#include <algorithm>
#include <cstring>

AudioReadAhead::AudioReadAhead(double aheadSeconds, QObject *parent)
    : QObject(parent)
    , m_aheadSeconds(aheadSeconds)
{}

AudioReadAhead::~AudioReadAhead()
{
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between
        // testing its condition and going to sleep. The join must finish before the members the
        // worker uses are destroyed.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_interrupted = true;
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void AudioReadAhead::open(const QString &path, OutputChooser choose)
{
    m_worker = std::thread([this, path, choose = std::move(choose)] { run(path, choose); });
}

AudioReadAhead::Format AudioReadAhead::fileFormat() const
{
    const std::lock_guard lock(m_mutex);
    return m_file;
}

AudioReadAhead::Format AudioReadAhead::outputFormat() const
{
    const std::lock_guard lock(m_mutex);
    return m_output;
}

void AudioReadAhead::seek(qint64 frame)
{
    {
        const std::lock_guard lock(m_mutex);
        m_blocks.clear();
        m_frontOffset = 0;
        m_queued = 0;
        m_eof = false;
        // Clearing this makes the worker emit primed() again for the new position.
        m_primed = false;
        m_seekPending = true;
        m_seekFrame = std::max<qint64>(frame, 0);
        ++m_generation;
    }
    m_wake.notify_all();
}

qint64 AudioReadAhead::take(float *out, qint64 frames)
{
    qint64 taken = 0;
    {
        const std::lock_guard lock(m_mutex);
        // At least 1, so the division below holds even before the output format is known.
        const auto channels = size_t(std::max(m_output.channels, 1));
        while (taken < frames && !m_blocks.empty()) {
            const std::vector<float> &front = m_blocks.front();
            // Counts whole frames left in the front block: with 2 channels, 10 floats and an
            // offset of 4, that is (10 - 4) / 2 = 3.
            const size_t left = (front.size() - m_frontOffset) / channels;
            const size_t count = std::min(left, size_t(frames - taken));
            std::memcpy(out + size_t(taken) * channels, front.data() + m_frontOffset,
                        count * channels * sizeof(float));
            taken += qint64(count);
            m_frontOffset += count * channels;
            if (m_frontOffset == front.size()) {
                m_blocks.pop_front();
                m_frontOffset = 0;
            }
        }
        m_queued -= taken;
    }
    if (taken > 0)
        m_wake.notify_all();
    return taken;
}

qint64 AudioReadAhead::queuedFrames() const
{
    const std::lock_guard lock(m_mutex);
    return m_queued;
}

bool AudioReadAhead::ended() const
{
    const std::lock_guard lock(m_mutex);
    // The end of the file alone is not enough, as decoded blocks may still be waiting.
    return m_eof && m_blocks.empty();
}

void AudioReadAhead::run(QString path, OutputChooser choose)
{
    std::unique_ptr<AudioStreamReader> reader;
    try {
        reader = AudioStreamReader::open(path, &m_interrupted);
        const Format file = reader->fileFormat();
        Format output = choose ? choose(file) : file;
        output.duration = file.duration;
        reader->setOutput(output.sampleRate, output.channels);
        // Held to the end of the try block and released before opened() is emitted, so a directly
        // connected slot can call fileFormat() without a deadlock.
        const std::lock_guard lock(m_mutex);
        m_file = file;
        m_output = output;
        m_capacity = qint64(m_aheadSeconds * output.sampleRate);
    } catch (const std::exception &error) {
        Q_EMIT failed(QString::fromUtf8(error.what()));
        return;
    }
    Q_EMIT opened();
    while (readOne(*reader)) {
    }
}

// One step of the worker: waits for room or a seek, then reads a block.
// False when the owner stops it.
bool AudioReadAhead::readOne(AudioStreamReader &reader)
{
    quint64 generation = 0;
    {
        std::unique_lock lock(m_mutex);
        // At the end of the file the worker sleeps here until a seek or a stop. Room is tested
        // before reading, so the last block may carry the queue past the capacity.
        m_wake.wait(
            lock, [this] { return m_stop || m_seekPending || (!m_eof && m_queued < m_capacity); });
        if (m_stop)
            return false;
        generation = m_generation;
        if (m_seekPending) {
            m_seekPending = false;
            const qint64 frame = m_seekFrame;
            lock.unlock();
            reader.seek(frame);
            return true;
        }
    }
    std::vector<float> block;
    bool more = false;
    try {
        more = reader.read(block);
    } catch (const std::exception &error) {
        // A failed read leaves `more` false and is then handled like the end of the file, so what
        // is already queued still plays out.
        qCWarning(Log::audio(), "Playback read failed: %s", error.what());
    }
    bool firstBlock = false;
    {
        std::unique_lock lock(m_mutex);
        // A seek came meanwhile: this block belongs to the old place.
        if (generation != m_generation)
            return !m_stop;
        // Nothing on the very first read, with no seek so far, means a file without audio. After a
        // seek the same result may just be a position at the end, so it counts as an ordinary end.
        if (!more && generation == 0 && !m_anyRead) {
            lock.unlock();
            Q_EMIT failed(QStringLiteral("no audio in the file"));
            return false;
        }
        m_anyRead = m_anyRead || more;
        if (more) {
            m_queued += qint64(block.size()) / std::max(m_output.channels, 1);
            m_blocks.push_back(std::move(block));
        } else {
            m_eof = true;
        }
        firstBlock = !m_primed;
        m_primed = true;
    }
    // Emitted after the lock is released, so a directly connected slot may call take() or seek().
    if (firstBlock)
        Q_EMIT primed();
    return true;
}
