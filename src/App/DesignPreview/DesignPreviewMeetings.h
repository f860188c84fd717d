#pragma once

#include "UI/Main/SettingsLevel.h"
#include "UI/Meetings/MeetingsPageRecorder.h"

#include <functional>

class DesignPreviewRunner;

// The design preview's staging steps of the meetings page and its settings.
namespace DesignPreviewMeetings {

// The meetings rows of the settings at one level, on the page's backdrop;
// the audio check shows VELMORA_PREVIEW_AUDIO_CHECK's outcome. `linked`
// turns on the calendar link and the assistant access first.
std::function<void(DesignPreviewRunner &)> settingsPanel(SettingsLevel level, bool linked = false);

// The recorder the meetings page sees in the design preview: its state is
// what a step sets; a start or a stop only logs.
class StagedPageRecorder final : public MeetingsPageRecorder
{
    Q_OBJECT

public:
    using MeetingsPageRecorder::MeetingsPageRecorder;

    MeetingRecorder::Phase phase() const override { return m_phase; }
    bool isStarting() const override { return false; }
    std::optional<QString> lastError() const override { return m_error; }
    bool needsSpeechModel() const override { return m_needsModel; }
    std::optional<QUuid> lastFinishedMeetingID() const override { return std::nullopt; }
    qint64 processedCount() const override { return 0; }
    QCoro::Task<void> start(std::optional<CalendarEvent> event) override;
    QCoro::Task<void> stop() override;

    void stage(MeetingRecorder::Phase phase, std::optional<QString> error, bool needsModel);

private:
    MeetingRecorder::Phase m_phase;
    std::optional<QString> m_error;
    bool m_needsModel = false;
};

// The meetings page with no meetings; while a meeting records, while it is
// being finished, and after a start refused for a missing speech model.
void meetingsEmpty(DesignPreviewRunner &runner);
// The calendar read now (the preview starts no services), so the page shows
// the upcoming events of VELMORA_PREVIEW_CALENDAR=1.
void meetingsCalendar(DesignPreviewRunner &runner);
// The calendar card after its "Połącz": what came of it.
void meetingsConnected(DesignPreviewRunner &runner);
void meetingsRecording(DesignPreviewRunner &runner);
void meetingsFinishing(DesignPreviewRunner &runner);
void meetingsStartFailed(DesignPreviewRunner &runner);

} // namespace DesignPreviewMeetings
