#pragma once

#include "Audio/AudioStreamReader.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Decodes one file on a thread of its own, a few seconds ahead of what is
// taken, so that memory stays bounded by the read-ahead whatever the file's
// length. Seeking empties the queue. The signals come from the worker
// thread; everything else is called from one owner thread.
class AudioReadAhead : public QObject
{
    Q_OBJECT

public:
    using Format = AudioStreamReader::Format;
    // Picks the frames' rate and channels for the file's own format; runs on
    // the worker thread.
    using OutputChooser = std::function<Format(const Format &file)>;

    explicit AudioReadAhead(double aheadSeconds = 4, QObject *parent = nullptr);
    ~AudioReadAhead() override;

    void open(const QString &path, OutputChooser choose);
    // Valid once `opened` has come.
    Format fileFormat() const;
    Format outputFormat() const;

    // Empties the queue; what follows starts at output frame `frame`.
    void seek(qint64 frame);
    // Moves up to `frames` interleaved frames to `out`; fewer while the
    // decoder is behind. Returns how many.
    qint64 take(float *out, qint64 frames);
    // Decoded frames waiting.
    qint64 queuedFrames() const;
    // The file is read to its end and everything taken.
    bool ended() const;

Q_SIGNALS:
    // The container is read: formats and length are known.
    void opened();
    // The file cannot be read, or holds no audio at all.
    void failed(const QString &description);
    // The first block after the open or a seek is queued (or the file
    // ended there).
    void primed();

private:
    void run(QString path, OutputChooser choose);
    bool readOne(AudioStreamReader &reader);

    const double m_aheadSeconds;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::vector<float>> m_blocks;
    size_t m_frontOffset = 0;
    qint64 m_queued = 0;
    qint64 m_capacity = 0;
    Format m_file;
    Format m_output;
    bool m_eof = false;
    bool m_primed = false;
    bool m_anyRead = false;
    bool m_seekPending = false;
    qint64 m_seekFrame = 0;
    quint64 m_generation = 0;
    bool m_stop = false;
    std::atomic_bool m_interrupted{false};
    std::thread m_worker;
};
