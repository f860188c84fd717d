#include "App/DesignPreview/DesignPreviewMeetings.h"

#include "App/AppState.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewMeetingDetail.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "App/MainPages/MeetingsSettingsPanelPage.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Platform/Logging/UILog.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Main/MainView.h"
#include "UI/Meetings/MeetingLiveState.h"
#include "UI/Meetings/MeetingsEmptyState.h"
#include "UI/Meetings/MeetingsView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScrollArea>

namespace DesignPreviewMeetings {

std::function<void(DesignPreviewRunner &)> settingsPanel(SettingsLevel level, bool linked)
{
    // Captured by value, since the runner calls this after `settingsPanel` has returned.
    return [level, linked](DesignPreviewRunner &runner) {
        AppState &state = *runner.state().appState;
        if (linked) {
            // Switched on before the services and the panel are made, so the panel is built with
            // them on. Unlinked leaves the settings as they are.
            state.settings().setMeetingsCalendar(true);
            state.settings().setMeetingsMCP(true);
        }
        MeetingsSettingsServices services =
            MeetingsSettingsPanelPage::services(state, &runner.environment());
        // Read before `services` is moved from. The panel becomes the recorder's parent and
        // deletes it with itself.
        MeetingLiveState *recorder = services.recorder;
        auto *panel = new MeetingsSettingsPanel(std::move(services), level);
        recorder->setParent(panel);
        runner.showAlone(panel, DesignPreviewRunner::requestedMainWindowSize(runner.environment()),
                         {32, 32, 32, 32});
    };
}

QCoro::Task<void> StagedPageRecorder::start(std::optional<CalendarEvent> event)
{
    // Logs the request and ends; the staged phase stays as it was.
    qCInfo(Log::ui(), "Design preview: meeting start asked%s", event ? " for an event" : "");
    co_return;
}

QCoro::Task<void> StagedPageRecorder::stop()
{
    qCInfo(Log::ui(), "Design preview: meeting stop asked");
    co_return;
}

void StagedPageRecorder::stage(MeetingRecorder::Phase phase, std::optional<QString> error,
                               bool needsModel)
{
    // All three values are set before the single emit; an empty error clears the one staged
    // before.
    m_phase = std::move(phase);
    m_error = std::move(error);
    m_needsModel = needsModel;
    Q_EMIT changed();
}

namespace {

MeetingsView *meetingsPage(DesignPreviewRunner &runner)
{
    return runner.mainView() ? qobject_cast<MeetingsView *>(runner.mainView()->page()) : nullptr;
}

StagedPageRecorder *stagedRecorder(DesignPreviewRunner &runner)
{
    MeetingsView *page = meetingsPage(runner);
    return page ? page->findChild<StagedPageRecorder *>() : nullptr;
}

// A new meeting row being recorded, started 65 s ago.
QUuid addLiveMeeting(DesignPreviewRunner &runner)
{
    MeetingRecord live;
    live.title = QStringLiteral("Rozmowa z zespołem");
    live.createdAt = QDateTime::currentDateTimeUtc().addSecs(-65);
    live.status = MeetingStatus::recording;
    live.appName = QStringLiteral("Zoom");
    // Waits until the row is stored, because the callers go on to stage a phase that names its id.
    runner.state().appState->database().createMeeting(live).waitForFinished();
    return live.id;
}

} // namespace

void meetingsEmpty(DesignPreviewRunner &runner)
{
    MeetingsView *page = meetingsPage(runner);
    if (!page)
        return;
    // Through the page, so that its list loads again afterwards.
    for (const QUuid &id : runner.state().appState->database().meetingIDs().result())
        page->model().deleteMeeting(id);
}

void meetingsCalendar(DesignPreviewRunner &runner)
{
    MeetingCalendar &calendar = runner.state().appState->meetingCalendar();
    // The calendar is a parameter, not a capture: the lambda object is gone after this statement,
    // while parameters live on in the coroutine's frame.
    [](QPointer<MeetingCalendar> calendar) -> QCoro::Task<void> {
        if (calendar)
            co_await calendar->requestAccess();
    }(&calendar);
}

void meetingsConnected(DesignPreviewRunner &runner)
{
    MeetingsView *page = meetingsPage(runner);
    if (!page)
        return;
    AppSettings &settings = runner.state().appState->settings();
    // Both are reset so that the page has a reason to offer the connection again, whatever the
    // settings held before.
    settings.setMeetingsCalendarPromptDismissed(false);
    settings.setMeetingsCalendar(false);
    // The card's own "Połącz", as the user presses it, once the page has
    // built the card anew.
    const auto card = [page]() -> CalendarConnectRow * {
        // The holder may be the row itself or contain it; without a holder the result is null.
        QWidget *holder = page->calendarCard() ? page->calendarCard() : page->emptyState();
        auto *row = qobject_cast<CalendarConnectRow *>(holder);
        return row || !holder ? row : holder->findChild<CalendarConnectRow *>();
    };
    // The page builds the card from the event loop, so events are run in slices of up to 20 ms,
    // for about 3 s at most. If no card comes, nothing is pressed.
    const QDeadlineTimer deadline(3000);
    while (!card() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (CalendarConnectRow *row = card(); row && !row->buttons().isEmpty())
        row->buttons().last()->click();
}

void meetingsRecording(DesignPreviewRunner &runner)
{
    if (StagedPageRecorder *recorder = stagedRecorder(runner)) {
        const QUuid id = addLiveMeeting(runner);
        // The same 65 s as the stored row's `createdAt`, so both tell of a recording 1:05 long.
        const MeetingRecorder::Phase phase =
            MeetingRecorder::Phase::recording(id, QDateTime::currentDateTime().addSecs(-65));
        // The detail reads the recorder through its own stand-in.
        DesignPreviewMeetingDetail::stageRecorderPhase(runner, phase);
        recorder->stage(phase, std::nullopt, false);
    }
}

void meetingsFinishing(DesignPreviewRunner &runner)
{
    if (StagedPageRecorder *recorder = stagedRecorder(runner)) {
        // The row is still stored as recording; only the phase says that it is finishing.
        const QUuid id = addLiveMeeting(runner);
        DesignPreviewMeetingDetail::stageRecorderPhase(runner,
                                                       MeetingRecorder::Phase::finishing(id));
        recorder->stage(MeetingRecorder::Phase::finishing(id), std::nullopt, false);
    }
}

void meetingsStartFailed(DesignPreviewRunner &runner)
{
    if (StagedPageRecorder *recorder = stagedRecorder(runner))
        recorder->stage(
            MeetingRecorder::Phase::idle(),
            QCoreApplication::translate("MeetingRecorder",
                                        "Brakuje modelu mowy. Pobierz go w zakładce Modele."),
            true);
}

} // namespace DesignPreviewMeetings
