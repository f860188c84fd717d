/*
 * Each request becomes a job on one serial executor, which lets the jobs fill and use the shared
 * engine slot without a lock.
 */
#include "Meetings/Speakers/LocalSpeakerDiarizer.h"

#include "Support/FutureResult.h"

LocalSpeakerDiarizer::LocalSpeakerDiarizer(DiarizationConfiguration configuration)
    : m_slot(std::make_shared<Slot>(Slot{std::move(configuration), std::nullopt}))
{}

bool LocalSpeakerDiarizer::isAvailable(const DiarizationConfiguration &configuration)
{
    try {
        // The test is a full preparation, model file included, whose engine is dropped at once.
        DiarizationEngine::prepare(configuration);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QCoro::Task<std::vector<SpeakerTurn>> LocalSpeakerDiarizer::diarize(QString path)
{
    auto running =
        FutureResult::carried([this](auto job) { return m_executor.run(std::move(job)); },
                              [slot = m_slot, path] {
                                  // A throw from prepare leaves the slot empty and reaches the
                                  // caller through the awaited future.
                                  if (!slot->engine)
                                      slot->engine =
                                          DiarizationEngine::prepare(slot->configuration);
                                  return slot->engine->process(path);
                              });
    co_return co_await running;
}
