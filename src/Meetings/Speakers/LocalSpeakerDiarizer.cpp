#include "Meetings/Speakers/LocalSpeakerDiarizer.h"

#include "Support/FutureResult.h"

LocalSpeakerDiarizer::LocalSpeakerDiarizer(DiarizationConfiguration configuration)
    : m_state(std::make_shared<State>())
{
    m_state->configuration = std::move(configuration);
}

bool LocalSpeakerDiarizer::isAvailable(const DiarizationConfiguration &configuration)
{
    try {
        DiarizationEngine::prepare(configuration);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QCoro::Task<std::vector<SpeakerTurn>> LocalSpeakerDiarizer::diarize(QString path)
{
    const std::shared_ptr<State> state = m_state;
    auto running =
        FutureResult::carried([state](auto job) { return state->executor.run(std::move(job)); },
                              [state, path] {
                                  if (!state->engine)
                                      state->engine =
                                          DiarizationEngine::prepare(state->configuration);
                                  return state->engine->process(path);
                              });
    co_return co_await running;
}
