#pragma once

#include "Data/Database.h"
#include "Meetings/MeetingAudioSource.h"
#include "Meetings/MeetingPostProcessing.h"
#include "Meetings/MeetingTranscribing.h"
#include "Support/FutureResult.h"
#include "Support/RawValue.h"

#include <QStringList>

#include <qcoro/qcorotimer.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

// What a test sees of one fake source, also after the recorder dropped it.
struct FakeSourceState
{
    std::mutex lock;
    std::optional<MeetingAudioError> failStart;
    // Starts from the second on fail (a failed rebuild).
    std::optional<MeetingAudioError> failRestart;
    int starts = 0;
    int stops = 0;
    bool running = false;
    MeetingAudioSource::OnSamples callback;

    void emit(const std::vector<float> &samples)
    {
        // The callback is copied under the lock but called after its release. Were it called under
        // the lock, a callback that led back to stop() or isRunning() on the same thread would
        // deadlock, as the mutex is not recursive.
        MeetingAudioSource::OnSamples target;
        {
            std::lock_guard guard(lock);
            target = callback;
        }
        // Before the first successful start and after a stop the callback is empty, so the samples
        // are dropped.
        if (target)
            target(samples);
    }
    bool isRunning()
    {
        std::lock_guard guard(lock);
        return running;
    }
};

class FakeSource final : public MeetingAudioSource
{
public:
    explicit FakeSource(std::shared_ptr<FakeSourceState> state)
        : m_state(std::move(state))
    {}
    void start(OnSamples onSamples) override
    {
        std::lock_guard guard(m_state->lock);
        // Counted before the failure checks, so a start that throws still shows in the count while
        // callback and running keep their old values.
        ++m_state->starts;
        if (m_state->failStart)
            throw *m_state->failStart;
        if (m_state->starts > 1 && m_state->failRestart)
            throw *m_state->failRestart;
        m_state->callback = std::move(onSamples);
        m_state->running = true;
    }
    void stop() override
    {
        std::lock_guard guard(m_state->lock);
        ++m_state->stops;
        m_state->running = false;
        m_state->callback = nullptr;
    }
    float level() const override { return 0.5f; }

private:
    std::shared_ptr<FakeSourceState> m_state;
};

// A live transcriber stand-in: counts what it is fed and saves, on request,
// segments through the recorder's save operation.
class FakeTranscriber final : public MeetingTranscribing
{
public:
    explicit FakeTranscriber(Save save)
        : m_save(std::move(save))
    {}
    void feed(const std::vector<float> &samples, MeetingTrack track) override
    {
        m_fed[track == MeetingTrack::me ? 0 : 1] += int64_t(samples.size());
    }
    QCoro::Task<void> start() override
    {
        ++starts;
        co_return;
    }
    QCoro::Task<MeetingTranscription> finish() override
    {
        ++finishes;
        m_updates.finish();
        co_return result;
    }
    MeetingUpdateStream &updates() override { return m_updates; }

    QCoro::Task<void> produce(MeetingSegmentRecord segment)
    {
        auto saving = m_save(segment);
        // The update goes out only after the save operation has finished, so a test that sees the
        // segment live knows saving was already attempted.
        co_await saving;
        m_updates.push(MeetingLiveUpdate{segment});
    }
    void push(MeetingLiveUpdate update) { m_updates.push(std::move(update)); }
    int64_t fed(MeetingTrack track) const { return m_fed[track == MeetingTrack::me ? 0 : 1]; }

    MeetingTranscription result;
    int starts = 0;
    int finishes = 0;

private:
    Save m_save;
    MeetingUpdateStream m_updates;
    std::atomic<int64_t> m_fed[2] = {0, 0};
};

// A post-processing step that notes when it begins and ends, and what the
// store said about the meeting when it began.
class RecordingStep final : public MeetingPostProcessing
{
public:
    RecordingStep(QString name, std::shared_ptr<QStringList> journal,
                  std::shared_ptr<Database> database,
                  std::chrono::milliseconds work = std::chrono::milliseconds(30))
        : m_name(std::move(name))
        , m_journal(std::move(journal))
        , m_database(std::move(database))
        , m_work(work)
    {}
    QCoro::Task<void> process(QUuid meetingID) override
    {
        auto reading = FutureResult::await(m_database->meeting(meetingID));
        const std::optional<MeetingRecord> meeting = co_await reading;
        const QString status = meeting ? rawValue(meeting->status) : QStringLiteral("gone");
        m_journal->append(m_name + " begins " + meetingID.toString(QUuid::WithoutBraces).left(4) +
                          " " + status);
        // The pause separates the two journal lines; a chain running at the same time would write
        // its own lines in between.
        co_await QCoro::sleepFor(m_work);
        m_journal->append(m_name + " ends " + meetingID.toString(QUuid::WithoutBraces).left(4));
    }

private:
    QString m_name;
    std::shared_ptr<QStringList> m_journal;
    std::shared_ptr<Database> m_database;
    std::chrono::milliseconds m_work;
};
