#pragma once

#include "Meetings/MeetingSpeechTranscribing.h"
#include "Meetings/SpeechDetecting.h"

#include <QStringList>

#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <stdexcept>

// Test audio: each phrase is a steady tone whose pitch names it.
inline std::vector<float> toneOf(double hz, size_t count, float gain = 0.5f)
{
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = gain * float(std::sin(2 * M_PI * hz * double(i) / 16000.0));
    return out;
}

// Speech starts at the first loud chunk and ends after two quiet ones.
class ScriptedDetector final : public SpeechDetecting
{
public:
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
        auto *s = static_cast<State *>(state.get());
        float peak = 0;
        for (const float x : chunk)
            peak = std::max(peak, std::abs(x));
        Detection detection{state, std::nullopt};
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

// Recognises a phrase by the pitch of its tone; words spread evenly over
// the voiced samples.
class ScriptedEngine final : public MeetingSpeechTranscribing
{
public:
    std::map<int, QString> phrases; // pitch in Hz -> text
    int failNextPasses = 0;
    std::vector<size_t> previews;
    std::vector<size_t> finals;

    QCoro::Task<TimedTranscript> transcribeTimed(std::vector<float> samples, std::optional<QString>,
                                                 std::stop_token) override
    {
        finals.push_back(samples.size());
        if (failNextPasses > 0) {
            --failNextPasses;
            throw std::runtime_error("model broke");
        }
        co_return transcriptOf(samples);
    }
    QCoro::Task<QString> preview(std::vector<float> samples, std::optional<QString>) override
    {
        previews.push_back(samples.size());
        co_return QStringLiteral("…");
    }

    TimedTranscript transcriptOf(const std::vector<float> &samples) const
    {
        size_t first = samples.size(), last = 0, flips = 0;
        int sign = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            if (std::abs(samples[i]) < 1e-4f)
                continue;
            first = std::min(first, i);
            last = i;
            const int now = samples[i] > 0 ? 1 : -1;
            if (sign != 0 && now != sign)
                ++flips;
            sign = now;
        }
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
};
