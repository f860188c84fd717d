/*
 * Splits a transcript into batches and has a few worker coroutines correct them through the chat,
 * then merges what they found into one result. The workers share a Run: each takes the next batch
 * index, awaits its call and adds its changes or its failure. A failed batch does not stop the
 * others; correct() decides after the last worker whether the whole run failed.
 */
#include "Meetings/AI/MeetingTranscriptCorrector.h"

#include "Enhancement/EnhancementLog.h"
#include "Meetings/AI/MeetingCorrectionPrompt.h"

#include <QElapsedTimer>

#include <memory>
#include <optional>

namespace {

// One correction's bookkeeping, shared by its workers.
struct Run
{
    // This and the three fields below are set before the first worker starts and only read after
    // that; the rest is progress the workers write.
    AIRoute route;
    QString title;
    QStringList glossary;
    QList<MeetingCorrectionPrompt::Batch> batches;
    qsizetype next = 0;
    QList<MeetingSegmentRecord> changes;
    QList<std::exception_ptr> failures;
    std::optional<QString> replyModel;
};

// Takes the next batch not yet started until none is left, so that each
// finished call starts the next one.
QCoro::Task<void> worker(MeetingChat chat, std::shared_ptr<Run> run)
{
    const VelmoraAITask task{VelmoraAITask::Kind::transcriptCorrection, std::nullopt};
    while (run->next < run->batches.size()) {
        // Reads and advances the index with no await in between, so workers taking turns on one
        // thread cannot get the same batch. Without a lock, this does not hold for workers on
        // several threads.
        const MeetingCorrectionPrompt::Batch batch = run->batches[run->next++];
        try {
            auto calling = chat.complete(
                run->route, task, MeetingCorrectionPrompt::user(run->title, run->glossary, batch),
                MeetingCorrectionPrompt::maxTokens(batch));
            const MeetingChat::Reply reply = co_await calling;
            // A reply cut at the token limit still gives the lines it holds.
            run->changes.append(MeetingCorrectionPrompt::changes(batch, reply.text));
            if (!run->replyModel) {
                run->replyModel = reply.model;
            }
        } catch (...) {
            // Kept instead of thrown, so this worker goes on with the next batch.
            run->failures.append(std::current_exception());
        }
    }
}

} // namespace

MeetingTranscriptCorrector::MeetingTranscriptCorrector(MeetingChat chat,
                                                       MeetingChat::RouteProvider routeProvider)
    : m_chat(std::move(chat))
    , m_routeProvider(std::move(routeProvider))
{}

QCoro::Task<MeetingTranscriptCorrector::Result>
MeetingTranscriptCorrector::correct(MeetingRecord meeting, QList<MeetingSegmentRecord> segments,
                                    QStringList glossary) const
{
    auto resolving = MeetingChat::resolve(m_routeProvider);
    const AIRoute route = co_await resolving;
    Result result;
    // A fallback name for the result, replaced below by the model of the first successful reply.
    result.model = route.model.value_or(QStringLiteral("velmora-ai"));
    auto run = std::make_shared<Run>();
    run->batches = MeetingCorrectionPrompt::batches(segments);
    result.batchCount = run->batches.size();
    // Must come before the failure check below: with no batches, zero failures would equal zero
    // batches and front() would be called on an empty list.
    if (run->batches.isEmpty()) {
        co_return result;
    }
    run->route = route;
    run->title = meeting.title;
    run->glossary = glossary;

    QElapsedTimer clock;
    clock.start();
    std::vector<QCoro::Task<void>> workers;
    // Seven batches get three workers, two batches get two. A QCoro task starts running when it is
    // created, so the calls overlap although the tasks are awaited one after another.
    for (int i = 0; i < batchesInFlight && i < run->batches.size(); ++i) {
        workers.push_back(worker(m_chat, run));
    }
    for (QCoro::Task<void> &running : workers) {
        co_await running;
    }

    // With 4 batches, 4 failures throw the first one; 3 failures still return the changes of the
    // remaining batch, with firstFailure set.
    if (run->failures.size() == run->batches.size()) {
        std::rethrow_exception(run->failures.front());
    }
    if (!run->failures.isEmpty()) {
        qCCritical(Log::enhancement(), "Meeting transcript fix: %lld of %lld batches failed",
                   static_cast<long long>(run->failures.size()),
                   static_cast<long long>(run->batches.size()));
        result.firstFailure = run->failures.front();
    }
    result.failedBatches = run->failures.size();
    result.changes = run->changes;
    if (run->replyModel) {
        result.model = *run->replyModel;
    }
    qCInfo(Log::enhancement(), "Meeting transcript fix: %lld line(s) in %lld ms with %s",
           static_cast<long long>(result.changes.size()), static_cast<long long>(clock.elapsed()),
           qUtf8Printable(result.model));
    co_return result;
}
