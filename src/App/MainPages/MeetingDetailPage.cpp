#include "App/MainPages/MeetingDetailPage.h"

#include "App/AppState.h"
#include "App/MainPages.h"
#include "Meetings/MeetingNotesDraft.h"
#include "UI/Meetings/MeetingDetailLive.h"
#include "UI/Meetings/MeetingDetailLoader.h"
#include "UI/Meetings/MeetingDetailView.h"
#include "UI/Panels/SavePanel.h"

namespace MeetingDetailPage {

MeetingDetailFactory factory(const MainPageSources &sources)
{
    return factory(sources.state, sources.context.openUrl);
}

MeetingDetailFactory factory(AppState &state, std::function<void(const QUrl &)> openUrl,
                             std::shared_ptr<MeetingDetailLive> live)
{
    // The factory is called after this function has returned, so the parameters are captured by
    // value and only the state by reference.
    return [&state, openUrl, live](MeetingDetailActions actions,
                                   QWidget *parent) -> MeetingDetailPane * {
        const std::shared_ptr<Database> &database = state.sharedDatabase();
        MeetingDetailServices services{
            database,
            MeetingDetailLoader::over(database),
            live ? live : std::make_shared<RecorderDetailLive>(state.meetingRecorder()),
            state.settings(),
            state.meetingNotesRuns(),
            state.meetingAskRuns(),
            state.meetingTranscriptRuns(),
            std::make_shared<MeetingNotesDraft>(database, std::chrono::seconds(1)),
            openUrl,
            [](QString name, MeetingDetailServices::ExportFormat format, QWidget *parent) {
                // Any format other than json gets the Markdown chooser.
                return format == MeetingDetailServices::ExportFormat::json
                           ? SavePanel::chooseJSONFile(std::move(name), parent)
                           : SavePanel::chooseMarkdownFile(std::move(name), parent);
            },
        };
        return new MeetingDetailView(std::move(services), std::move(actions), parent);
    };
}

MeetingDetailTab tab(DesignPreviewData::MeetingTab tab)
{
    switch (tab) {
    case DesignPreviewData::MeetingTab::notes:
        return MeetingDetailTab::notes;
    case DesignPreviewData::MeetingTab::transcript:
        return MeetingDetailTab::transcript;
    case DesignPreviewData::MeetingTab::aiNotes:
        return MeetingDetailTab::aiNotes;
    case DesignPreviewData::MeetingTab::ask:
        return MeetingDetailTab::ask;
    }
    // Reached only by a value that no case above names; the transcript is the fallback.
    return MeetingDetailTab::transcript;
}

} // namespace MeetingDetailPage
