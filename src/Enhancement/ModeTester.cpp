/*
 * Runs one mode over a sample through the shared enhancer and turns the three possible outcomes
 * into a result or an exception. The vocabulary is read before the wait, so the prompt is complete
 * when the run starts.
 */
#include "Enhancement/ModeTester.h"

#include "Enhancement/CleanupPrompt.h"

QCoro::Task<ModeTestResult> ModeTester::runDetailed(AIMode mode, QString sample,
                                                    std::stop_token cancel) const
{
    const QStringList terms = vocabulary ? vocabulary() : QStringList();
    const EnhancementJob job{
        CleanupPrompt::system(mode.prompt, terms, LearningPromptContext::none()), mode.kind,
        std::nullopt, std::move(cancel)};
    // Keeps the enhancer alive across the wait.
    const std::shared_ptr<TextEnhancing> runner = enhancer;
    const EnhancementOutcome outcome = co_await runner->enhance(sample, job);
    // The comparison is strict: a run that takes exactly the mode's limit does not exceed it.
    if (const auto *enhanced = outcome.asEnhanced()) {
        co_return ModeTestResult{enhanced->text, enhanced->ms, enhanced->model,
                                 enhanced->ms > mode.deadline().count()};
    }
    if (const auto *skipped = outcome.asSkipped()) {
        throw skipped->skip;
    }
    // Neither enhanced nor skipped leaves failure, so no null check is made.
    throw outcome.asFailed()->failure;
}
