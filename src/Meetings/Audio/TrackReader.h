#pragma once

#include <QString>

#include <cstdint>
#include <vector>

typedef struct sf_private_tag SNDFILE;
struct SwrContext;

// Reads a track file (or any file libsndfile knows) as 16 kHz mono floats,
// block by block, so that memory does not grow with the file: channels are
// averaged and another rate is resampled. Throws TrackUploadError. One
// thread at a time.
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
    bool m_flushed = false;
};
