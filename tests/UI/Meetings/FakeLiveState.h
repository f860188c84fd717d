/*
 * Serves hand-set recorder state to the page under test: each getter returns a public field that a
 * test writes. A plain write to a field tells nobody, while set() runs its change on the object
 * and then emits changed() once, so several edits made together reach listeners as one update.
 */
#pragma once

#include "UI/Meetings/MeetingLiveState.h"

#include <QMap>

// A recorder's live values set by hand; every change is announced.
class FakeLiveState final : public MeetingLiveState
{
public:
    MeetingRecorder::Phase phaseValue = MeetingRecorder::Phase::idle();
    std::optional<MeetingLiveUpdate::Problem> problemValue;
    std::optional<MeetingRecorder::SystemAudioIssue> issueValue;
    std::optional<QString> errorValue;
    bool speakersValue = false;
    QMap<MeetingTrack, float> levels;

    MeetingRecorder::Phase phase() const override { return phaseValue; }
    std::optional<MeetingLiveUpdate::Problem> transcriptionProblem() const override
    {
        return problemValue;
    }
    std::optional<MeetingRecorder::SystemAudioIssue> systemAudioIssue() const override
    {
        return issueValue;
    }
    std::optional<QString> lastError() const override { return errorValue; }
    bool usesBuiltInSpeakers() const override { return speakersValue; }
    // A track missing from the map reads as 0.
    float level(MeetingTrack track) const override { return levels.value(track, 0); }

    template<typename Change>
    void set(Change change)
    {
        change(*this);
        Q_EMIT changed();
    }
};
