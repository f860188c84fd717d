#pragma once

#include "Meetings/MeetingEnvironment.h"
#include "Meetings/MeetingPostProcessing.h"

#include <memory>

// The steps run over a meeting once it stopped, in this order.
struct MeetingPostProcessingSteps
{
    std::shared_ptr<MeetingPostProcessing> cloud;
    std::shared_ptr<MeetingPostProcessing> speakers;
    std::shared_ptr<MeetingPostProcessing> correction;
    std::shared_ptr<MeetingPostProcessing> notes;
    std::shared_ptr<MeetingPostProcessing> retention;
};

namespace MeetingPostProcessingChain {

// Fills the recorder's chain after a stop with every step, and the chain of
// a meeting a crash or a quit left processing: correction and notes only
// when the meeting lacks their result, then retention. Cloud
// re-transcription and speaker labels are never run again, so a resumed
// meeting keeps what its first run stored. Reads `environment.database`.
void assign(MeetingEnvironment &environment, const MeetingPostProcessingSteps &steps);

} // namespace MeetingPostProcessingChain
