#pragma once

#include <QString>

#include <cstdint>
#include <vector>

typedef struct sf_private_tag SNDFILE;
struct SwrContext;

// Reads a track file as 16 kHz mono floats. The uncompressed formats the
// recorder writes (and FLAC) are read block by block, so that memory does
// not grow with the file: channels are averaged and another rate is
// resampled. Any other file the audio decoder takes is decoded whole by it,
// so a track reads here as it read on import. Only regular files are
// opened. Throws TrackUploadError. One thread at a time.
class TrackReader
{
public:
    static constexpr int rate = 16000;

    explicit TrackReader(const QString &path);
    ~TrackReader();
    TrackReader(const TrackReader &) = delete;
    TrackReader &operator=(const TrackReader &) = delete;

    // Length in 16 kHz frames.
    int64_t frames() const { return m_frames; }
    void seek(int64_t frame);
    // Up to `count` frames into `samples`; none at the end.
    int64_t read(std::vector<float> &samples, int64_t count);

private:
    // Opens the block-by-block reading; false when the file is not for it.
    bool openStream(const QString &path);
    // Converts more of the source into m_pending; false at its end.
    bool refill(int64_t wanted);

    SNDFILE *m_file = nullptr;
    SwrContext *m_resampler = nullptr;
    int m_sourceRate = rate;
    int m_channels = 1;
    int64_t m_frames = 0;
    std::vector<float> m_interleaved;
    std::vector<float> m_source;
    std::vector<float> m_pending; // resampled, not yet handed out
    std::vector<float> m_decoded; // the whole track, when not read block by block
    std::size_t m_position = 0;   // in m_decoded
    bool m_flushed = false;
};
