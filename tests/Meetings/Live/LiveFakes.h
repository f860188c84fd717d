/*
 * Replaces speech detection and recognition with predictable fakes driven by plain tones. A test
 * builds audio with toneOf, the detector turns its loudness into start and end events, and the
 * engine turns its pitch back into text through the phrases map. Both work on 16000 samples a
 * second and keep counters or logs that a test can read afterwards. The engine can also be told to
 * hold its final passes or to fail them.
 */
#pragma once

#include "Meetings/MeetingSpeechTranscribing.h"
#include "Meetings/SpeechDetecting.h"

#include <QFuture>
#include <QPromise>
#include <QStringList>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <stdexcept>

// Test audio: each phrase is a steady tone whose pitch names it.
inline std::vector<float> toneOf(double hz, size_t count, float gain = 0.5f)
{
    // The default gain is well over the detector's 0.05 limit. A gain between 0.0001 and 0.05
    // gives a tone the engine can hear but the detector takes for silence.
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = gain * float(std::sin(2 * M_PI * hz * double(i) / 16000.0));
    return out;
}

// Speech starts at the first loud chunk and ends after two quiet ones.
class ScriptedDetector final : public SpeechDetecting
{
public:
    int chunks = 0; // chunks of either track seen
    // Kept per stream, so that silence on one track does not end speech on the other; the chunk
    // counter above is shared.
    struct State final : SpeechStreamState
    {
        bool speaking = false;
        int quiet = 0;
    };
    QCoro::Task<std::shared_ptr<SpeechStreamState>> startStream() override
    {
        co_return std::make_shared<State>();
    }
    QCoro::Task<Detection> detect(std::vector<float> chunk,
                                  std::shared_ptr<SpeechStreamState> state) override
    {
        ++chunks;
        // The state must come from startStream(): the cast is unchecked and a null pointer would
        // be dereferenced.
        auto *s = static_cast<State *>(state.get());
        float peak = 0;
        for (const float x : chunk)
            peak = std::max(peak, std::abs(x));
        Detection detection{state, std::nullopt};
        // A peak of exactly 0.05 is quiet. The quiet count has to reach two without a loud chunk
        // between: loud, quiet, loud, quiet, quiet starts speech at the first chunk and ends it at
        // the fifth.
        if (!s->speaking && peak > 0.05f) {
            s->speaking = true;
            s->quiet = 0;
            detection.event = Event{Event::Kind::speechStart, 0};
        } else if (s->speaking && peak <= 0.05f && ++s->quiet >= 2) {
            s->speaking = false;
            detection.event = Event{Event::Kind::speechEnd, 0};
        } else if (peak > 0.05f) {
            s->quiet = 0;
        }
        co_return detection;
    }
};

// Recognises each stretch of tone between silences of at least 0.1 s as a
// phrase by its pitch; words spread evenly over the stretch. With `held`
// set, passes wait until release().
class ScriptedEngine final : public MeetingSpeechTranscribing
{
public:
    std::map<int, QString> phrases; // pitch in Hz -> text
    // Counts down by one per failed final pass; previews are not affected.
    int failNextPasses = 0;
    std::vector<size_t> previews;
    // Sample counts of the final passes begun, including held and failed ones, so this can be
    // longer than `passes`.
    std::vector<size_t> finals;
    std::vector<QStringList> passes; // the phrases each final pass heard
    bool held = false;

    QCoro::Task<TimedTranscript> transcribeTimed(std::vector<float> samples, std::optional<QString>,
                                                 std::stop_token) override
    {
        // Logged before the wait, so a test can see that a pass has begun while it is still held.
        finals.push_back(samples.size());
        if (held) {
            QFuture<void> releasing = m_release.future();
            co_await releasing;
        }
        // Checked after the wait, so a pass already held can still be made to fail before
        // release().
        if (failNextPasses > 0) {
            --failNextPasses;
            throw std::runtime_error("model broke");
        }
        TimedTranscript transcript;
        QStringList heard;
        for (const TimedTranscript &phrase : phrasesOf(samples)) {
            heard.append(phrase.text);
            transcript.text += (transcript.text.isEmpty() ? "" : " ") + phrase.text;
            transcript.words.append(phrase.words);
        }
        passes.push_back(heard);
        co_return transcript;
    }
    QCoro::Task<QString> preview(std::vector<float> samples, std::optional<QString>) override
    {
        previews.push_back(samples.size());
        co_return QStringLiteral("…");
    }

    // Lets every held pass and every later one run.
    void release()
    {
        // Works once: the promise stays finished, so setting `held` again would not make later
        // passes wait.
        held = false;
        m_release.finish();
    }

    std::vector<TimedTranscript> phrasesOf(const std::vector<float> &samples) const
    {
        constexpr size_t quietRun = 1600;
        std::vector<TimedTranscript> out;
        size_t begin = 0, quiet = 0;
        bool voiced = false;
        // Runs one step past the last sample, which counts as quiet, so a tone that lasts to the
        // very end is closed too.
        for (size_t i = 0; i <= samples.size(); ++i) {
            const bool loud = i < samples.size() && std::abs(samples[i]) >= 1e-4f;
            if (loud && !voiced) {
                voiced = true;
                begin = i;
            }
            quiet = loud ? 0 : quiet + 1;
            if (voiced && (quiet >= quietRun || i == samples.size())) {
                voiced = false;
                // i + 1 - quiet is one past the last loud sample. With that sample at 4999, the
                // silence is long enough at i = 6599, and 6599 + 1 - 1600 gives 5000.
                const TimedTranscript phrase = phraseOf(samples, begin, i + 1 - quiet);
                if (!phrase.text.isEmpty())
                    out.push_back(phrase);
            }
        }
        return out;
    }

private:
    // Finds the pitch by counting sign changes, two to a cycle: about 880 of them in one second
    // make 440 Hz. Returns an empty transcript when no phrase is near enough.
    TimedTranscript phraseOf(const std::vector<float> &samples, size_t from, size_t to) const
    {
        size_t first = to, last = 0, flips = 0;
        int sign = 0;
        for (size_t i = from; i < to; ++i) {
            // Samples close to zero have no reliable sign, so they neither count as a flip nor
            // move the ends of the stretch.
            if (std::abs(samples[i]) < 1e-4f)
                continue;
            first = std::min(first, i);
            last = i;
            const int now = samples[i] > 0 ? 1 : -1;
            if (sign != 0 && now != sign)
                ++flips;
            sign = now;
        }
        // Fewer than two loud samples give no length, and the division below needs one.
        if (last <= first)
            return {};
        const double seconds = double(last - first) / 16000.0;
        const double hz = double(flips) / 2 / seconds;
        const QString *best = nullptr;
        double distance = 1e9;
        for (const auto &[pitch, text] : phrases) {
            if (std::abs(pitch - hz) < distance) {
                distance = std::abs(pitch - hz);
                best = &text;
            }
        }
        // Over 40 Hz from the nearest pitch is treated as no phrase. At equal distance the lower
        // pitch wins, since the map is walked upwards and only a smaller distance replaces the
        // best.
        if (!best || distance > 40)
            return {};
        TimedTranscript transcript{*best, {}};
        const QStringList words = best->split(' ', Qt::SkipEmptyParts);
        const double step = seconds / double(words.size());
        const double begin = double(first) / 16000.0;
        for (qsizetype i = 0; i < words.size(); ++i)
            transcript.words.append(
                {words[i], begin + double(i) * step, begin + double(i + 1) * step});
        return transcript;
    }

    // Started at construction, so passes can wait on its future until release() finishes it.
    QPromise<void> m_release = [] {
        QPromise<void> promise;
        promise.start();
        return promise;
    }();
};
