#pragma once

#include "App/DesignPreview/DesignPreviewStates.h"

#include "Meetings/MeetingRecorder.h"

#include <memory>

class MeetingDetailLive;

// The preview's stagings of the meetings page's detail, on the sample
// meeting that has its tracks.
namespace DesignPreviewMeetingDetail {

// The page's recording as the preview's detail sees it: idle until the
// live staging begins one.
std::shared_ptr<MeetingDetailLive> stagedLive();
// The page's detail told of the recorder in `phase`, nothing heard yet: what
// it shows of the meeting the page's staged recorder records.
void stageRecorderPhase(DesignPreviewRunner &runner, MeetingRecorder::Phase phase);

// The tab of VELMORA_PREVIEW_TAB (the transcript without it), the title
// editor open with VELMORA_PREVIEW_TITLE_EDIT=1.
void detail(DesignPreviewRunner &runner);
// A search hit opened: the line centred and lit.
void jump(DesignPreviewRunner &runner);
// The speaker name form open on the first named speaker's chip.
void speaker(DesignPreviewRunner &runner);
void exportMenu(DesignPreviewRunner &runner);
// A question about the meeting being answered.
void question(DesignPreviewRunner &runner);
// The AI notes being written again over the old ones.
void aiWriting(DesignPreviewRunner &runner);
// The playback bar of the other side's track.
void player(DesignPreviewRunner &runner);
// "Wyczyścić pytania?" over the questions tab.
void clearQuestions(DesignPreviewRunner &runner);
// The question sheet across all meetings.
void library(DesignPreviewRunner &runner);
// The sample meeting being recorded: the live bar, the consent card, the
// live transcript beside the notes.
void live(DesignPreviewRunner &runner);

} // namespace DesignPreviewMeetingDetail
