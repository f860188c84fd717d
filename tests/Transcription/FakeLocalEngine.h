/*
 * Replays answers that a test sets up beforehand, in place of real on-device recognition.
 * transcribe() replies with the one finalAnswer however often it is called, while preview() uses
 * up previewAnswers from the front. Both pass their answer to answered(), which waits, then fails
 * or returns the text, and both note their arguments in public fields for the test to read.
 */
#pragma once

#include "Transcription/LocalTranscribing.h"

#include <QCoroTimer>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>

// An on-device engine whose answers, delays and failures a test sets.
class FakeLocalEngine : public LocalTranscribing
{
public:
    struct Answer
    {
        Answer(QString text = {}, std::chrono::milliseconds delay = {},
               std::function<void()> fail = {})
            : text(std::move(text))
            , delay(delay)
            , fail(std::move(fail))
        {}
        QString text;
        std::chrono::milliseconds delay{0};
        std::function<void()> fail; // throws when set
    };

    QCoro::Task<QString> transcribe(std::vector<float> samples,
                                    std::optional<QString> language) override
    {
        ++transcribeCalls;
        lastSamples = samples.size();
        lastLanguage = language;
        const Answer answer = finalAnswer;
        auto task = answered(answer);
        const QString text = co_await task;
        co_return text;
    }

    QCoro::Task<QString> preview(std::vector<float> samples,
                                 std::optional<QString> language) override
    {
        previewSamples.push_back(std::move(samples));
        lastLanguage = language;
        // Taken before the first co_await, so previews that overlap get successive answers. With
        // nothing queued the result is empty text without delay.
        Answer answer = previewAnswers.empty() ? Answer{} : previewAnswers.front();
        if (!previewAnswers.empty()) {
            previewAnswers.pop_front();
        }
        ++previewsRunning;
        QString text;
        std::exception_ptr failure;
        try {
            auto task = answered(answer);
            text = co_await task;
        } catch (...) {
            // Held back so that the counters below change on a failure too; only then is it thrown
            // on to the caller.
            failure = std::current_exception();
        }
        --previewsRunning;
        ++previewsEnded;
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return text;
    }

    Answer finalAnswer{QStringLiteral("tekst lokalny")};
    std::deque<Answer> previewAnswers;
    int transcribeCalls = 0;
    std::size_t lastSamples = 0;
    std::optional<QString> lastLanguage;
    std::vector<std::vector<float>> previewSamples;
    int previewsRunning = 0;
    int previewsEnded = 0;

private:
    static QCoro::Task<QString> answered(Answer answer)
    {
        if (answer.delay.count() > 0) {
            auto sleep = QCoro::sleepFor(answer.delay);
            co_await sleep;
        }
        // Failure comes after the delay. A fail that returns without throwing lets the text
        // through.
        if (answer.fail) {
            answer.fail();
        }
        co_return answer.text;
    }
};
