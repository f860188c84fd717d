#pragma once

#include "Audio/TakeFileWriter.h"
#include "Enhancement/TextEnhancing.h"
#include "Output/TextDelivering.h"
#include "Transcription/TranscriptionRouting.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// Answers every run with one outcome and remembers what it was asked.
class FakeEnhancer : public TextEnhancing
{
public:
    struct Call
    {
        QString text;
        EnhancementJob job;
    };

    QCoro::Task<EnhancementOutcome> enhance(QString text, EnhancementJob job) override
    {
        calls.append({text, job});
        if (during) {
            during();
        }
        co_return outcome;
    }
    QCoro::Task<> prewarm() override { co_return; }

    EnhancementOutcome outcome =
        EnhancementOutcome::enhanced(QStringLiteral("AI"), 5, QStringLiteral("m"));
    // Runs while the enhancer "works", to change the store meanwhile.
    std::function<void()> during;
    QList<Call> calls;
};

// Gives one transcript, or throws one error.
class FakeRouter : public TranscriptionRouting
{
public:
    struct Call
    {
        CapturedAudio audio;
        STTEngine engine;
        std::optional<QString> language;
        QStringList vocabulary;
    };

    QCoro::Task<TranscriptionResult> transcribe(CapturedAudio audio, STTEngine engine,
                                                std::optional<QString> language,
                                                QStringList vocabulary, std::stop_token) override
    {
        calls.append({audio, engine, language, vocabulary});
        if (fail) {
            fail();
        }
        co_return result;
    }

    TranscriptionResult result = [] {
        TranscriptionResult r;
        r.text = QStringLiteral("nowy tekst z nagrania");
        r.modelName = QStringLiteral("whisper");
        r.ms = 321;
        return r;
    }();
    // Throws the failure of a transcription.
    std::function<void()> fail;
    QList<Call> calls;
};

class FakeOutput : public TextDelivering
{
public:
    QCoro::Task<OutputResult> deliver(QString text, OutputSettings, PasteTarget) override
    {
        deliveries.append(text);
        co_return OutputResult::pasted();
    }
    void copy(const QString &text) override { copies.append(text); }
    QStringList copies;
    // The history only copies; a paste from it would be a fault.
    QStringList deliveries;
};

// A 16 kHz mono take file written by the capture's own writer.
inline void writeTake(const QString &path, size_t frames)
{
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        samples[i] = float(0.5 * std::sin(double(i) * 0.05));
    }
    TakeFileWriter writer;
    ASSERT_TRUE(writer.open(path)) << writer.lastError().toStdString();
    ASSERT_TRUE(writer.write(samples.data(), samples.size()));
    ASSERT_TRUE(writer.close());
}
