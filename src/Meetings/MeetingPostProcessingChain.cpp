/*
 * Wires the steps into the environment as two lists, one for a meeting that just stopped and one
 * for a meeting being resumed.
 */
#include "Meetings/MeetingPostProcessingChain.h"

#include "Meetings/MeetingResumeStep.h"

namespace MeetingPostProcessingChain {

// `environment.database` must be set before the call, because the resume steps receive it here.
void assign(MeetingEnvironment &environment, const MeetingPostProcessingSteps &steps)
{
    // The order in the list is the order of the steps.
    environment.postProcessors = {steps.cloud, steps.speakers, steps.correction, steps.notes,
                                  steps.retention};
    // Each predicate tells whether the meeting already has the step's result: a transcript model
    // for correction, a summary for notes. Retention has no such condition.
    environment.resumeProcessors = {
        std::make_shared<MeetingResumeStep>(
            environment.database,
            [](const MeetingRecord &m) { return m.transcriptAIModel.has_value(); },
            steps.correction),
        std::make_shared<MeetingResumeStep>(
            environment.database, [](const MeetingRecord &m) { return m.summary.has_value(); },
            steps.notes),
        steps.retention};
}

} // namespace MeetingPostProcessingChain
