#include "App/MainPages/MainPageBuilders.h"

#include "App/AppState.h"
#include "App/DesignPreviewData.h"
#include "App/DesignPreviewMeetings.h"
#include "App/MainPages.h"
#include "App/WindowPresenter.h"
#include "Meetings/AI/MeetingNotesRuns.h"
#include "Meetings/Calendar/CalendarAccess.h"
#include "Meetings/MeetingAskRuns.h"
#include "Meetings/MeetingFolders.h"
#include "Meetings/MeetingTranscriptRuns.h"
#include "Output/TextOutput.h"
#include "UI/Main/MainRouter.h"
#include "UI/Meetings/MeetingsPageRecorder.h"
#include "UI/Meetings/MeetingsView.h"

namespace {

std::optional<MeetingDetailTab> previewTab(const QProcessEnvironment *environment)
{
    if (!environment)
        return std::nullopt;
    const auto chosen = DesignPreviewData::meetingTab(*environment);
    if (!chosen)
        return std::nullopt;
    using Tab = DesignPreviewData::MeetingTab;
    switch (*chosen) {
    case Tab::notes:
        return MeetingDetailTab::notes;
    case Tab::transcript:
        return MeetingDetailTab::transcript;
    case Tab::aiNotes:
        return MeetingDetailTab::aiNotes;
    case Tab::ask:
        return MeetingDetailTab::ask;
    }
    return std::nullopt;
}

} // namespace

QWidget *MainPageBuilders::meetings(const MainPageSources &sources)
{
    AppState &state = sources.state;
    WindowPresenter &presenter = state.windowPresenter();
    MainRouter &router = sources.context.router;
    MeetingNotesRuns &notesRuns = state.meetingNotesRuns();
    MeetingAskRuns &askRuns = state.meetingAskRuns();
    MeetingTranscriptRuns &transcriptRuns = state.meetingTranscriptRuns();
    const QProcessEnvironment *environment = sources.previewEnvironment;
    // The preview stages the recorder's states itself.
    MeetingsPageRecorder *recorder =
        state.isDesignPreview()
            ? static_cast<MeetingsPageRecorder *>(new DesignPreviewMeetings::StagedPageRecorder)
            : new RecorderPageState(state.meetingRecorder());
    MeetingsPageServices services{
        MeetingsPageModel::Sources{
            state.database(),
            state.searchIndex(),
            *recorder,
            [&notesRuns] { return qint64(notesRuns.finishedCount()); },
            [&askRuns] { return askRuns.finishedCount(); },
            [&transcriptRuns] { return transcriptRuns.finishedCount(); },
            &MeetingFolders::removeOf,
            state.isDesignPreview(),
        },
        state.settings(),
        state.meetingCalendar(),
        // The meeting detail plugs in here once it lands.
        MeetingDetailFactory{},
        [&state](const QString &text) { state.output().copy(text); },
        [&router] { router.select(MainSection::modele); },
        [&presenter, &router](QUuid id) {
            presenter.setPendingNoteID(id);
            router.select(MainSection::notatki);
        },
        [] { CalendarAccessLinks::openSettings(); },
        {},
        [&notesRuns, &askRuns, &transcriptRuns](QObject *context, std::function<void()> changed) {
            QObject::connect(&notesRuns, &MeetingNotesRuns::finishedCountChanged, context, changed);
            QObject::connect(&askRuns, &MeetingAskRuns::finishedCountChanged, context, changed);
            QObject::connect(&transcriptRuns, &MeetingTranscriptRuns::finishedCountChanged, context,
                             changed);
        },
        environment ? DesignPreviewData::meetingQuery(*environment) : std::nullopt,
        previewTab(environment),
        environment && DesignPreviewData::hitRequested(*environment),
        environment && DesignPreviewData::titleEditRequested(*environment),
    };
    auto *page = new MeetingsView(sources.context, std::move(services));
    // The adapter lives as long as the page.
    recorder->setParent(page);
    return page;
}
