#pragma once

#include "Meetings/Speakers/DiarizationEngine.h"
#include "Meetings/Speakers/SpeakerDiarizing.h"
#include "Support/SerialExecutor.h"

#include <memory>
#include <optional>

// The shared diarizer: prepares the engine on first use and keeps it for
// the life of the process (a failed preparation is tried again next time).
// Calls are served one at a time on its own worker thread; callable from
// any thread. Owned by the application root.
class LocalSpeakerDiarizer final : public SpeakerDiarizing
{
public:
    explicit LocalSpeakerDiarizer(DiarizationConfiguration configuration = {});

    QCoro::Task<std::vector<SpeakerTurn>> diarize(QString path) override;

    // Whether the engine can be prepared with `configuration` here.
    static bool isAvailable(const DiarizationConfiguration &configuration = {});

private:
    // Touched only on the executor; shared with the work queued there.
    struct Slot
    {
        DiarizationConfiguration configuration;
        std::optional<DiarizationEngine> engine;
    };
    std::shared_ptr<Slot> m_slot;
    // Last: it finishes the queued work while the slot is still there.
    SerialExecutor m_executor{QStringLiteral("com.velmora.app.diarizer")};
};
