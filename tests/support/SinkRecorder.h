#pragma once

#include <QProcess>
#include <QString>

#include <optional>
#include <vector>

namespace TestSupport {

// Records what reaches the test sound server's null sink, from its monitor,
// as float frames of the rate and channel count asked for.
class SinkRecorder
{
public:
    SinkRecorder(const QString &rawPath, int sampleRate, int channels);
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder &) = delete;
    SinkRecorder &operator=(const SinkRecorder &) = delete;

    // Waits until the monitor has delivered `seconds` more (silence counts),
    // so a recording started now holds what plays next, and one about to
    // stop holds what played last.
    bool waitForMore(double seconds, int timeoutMs = 15000);
    // The frames the monitor has delivered so far: the recording's index
    // of what plays now, give or take the monitor's 20 ms.
    qint64 framesSoFar() const;
    // Stops recording; the frames, interleaved.
    std::vector<float> stop();

private:
    qint64 bytes() const;

    QString m_path;
    int m_sampleRate;
    int m_channels;
    QProcess m_parec;
};

// The sample format of this process's stream on the sound server
// ("float32le 2ch 48000Hz"), while it plays.
std::optional<QString> ownStreamFormat();

namespace Tone {

// Seconds of 10 ms frames of `channel` louder than -40 dB, wherever they lie.
double loudSeconds(const std::vector<float> &frames, int sampleRate, int channels = 1,
                   int channel = 0);
// The index of the first frame of `channel` louder than `level`; -1 if none.
qint64 firstLoudFrame(const std::vector<float> &frames, int channels, int channel,
                      float level = 0.02f);
// The index of the last frame of `channel` louder than `level`; -1 if none.
qint64 lastLoudFrame(const std::vector<float> &frames, int channels, int channel,
                     float level = 0.02f);
// The strongest frequency of `channel` from `low` to `high` Hz over the
// second from `startFrame` on.
double peakFrequency(const std::vector<float> &frames, int sampleRate, int channels, int channel,
                     qint64 startFrame, double low, double high);
double rms(const std::vector<float> &frames);
// The runs of at least `minimumMs` of silence (10 ms windows of `channel`
// quieter than -40 dB) between the first and the last loud frame: the
// gaps a starved stream leaves in a tone.
int silentGaps(const std::vector<float> &frames, int sampleRate, int channels = 1, int channel = 0,
               double minimumMs = 5);

} // namespace Tone

} // namespace TestSupport
