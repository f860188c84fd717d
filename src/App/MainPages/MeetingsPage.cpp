/*
 * Assembles the meetings page from the list model's sources, a recorder adapter, the detail
 * factory and callbacks that lead to other sections. The finished counts of the three kinds of
 * runs are passed both as getters and as change signals, so the page can hear of finished work and
 * then read the new number. Notes open through the window presenter and the router, from the page
 * and from the library questions sheet alike. In the design preview staged objects replace the
 * recorder, and a preview environment, when given, supplies the query, the tab and two flags.
 */
#include "App/MainPages/MainPageBuilders.h"

#include "App/AppState.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewMeetingDetail.h"
#include "App/DesignPreview/DesignPreviewMeetings.h"
#include "App/MainPages.h"
#include "App/MainPages/MeetingDetailPage.h"
#include "App/WindowPresenter.h"
#include "Meetings/AI/MeetingNotesRuns.h"
#include "Meetings/Calendar/CalendarAccess.h"
#include "Meetings/MeetingAskRuns.h"
#include "Meetings/MeetingFolders.h"
#include "Meetings/MeetingTranscriptRuns.h"
#include "Output/TextOutput.h"
#include "UI/Main/MainRouter.h"
#include "UI/Meetings/LibraryAskPanel.h"
#include "UI/Meetings/MeetingsPageRecorder.h"
#include "UI/Meetings/MeetingsView.h"

#include <QPointer>

#include <memory>

namespace {

// Gives nothing both without a preview environment and when the environment chooses no tab.
std::optional<MeetingDetailTab> previewTab(const QProcessEnvironment *environment)
{
    const auto chosen = environment ? DesignPreviewData::meetingTab(*environment) : std::nullopt;
    if (!chosen)
        return std::nullopt;
    return MeetingDetailPage::tab(*chosen);
}

// The questions across the library as a sheet over the window; opening a
// citation or a note from it closes it first.
void openLibraryAsk(MeetingAskRuns &runs, QWidget *parent,
                    std::function<void(QUuid, std::optional<double>)> openCitation,
                    std::function<void(QUuid)> openNote, std::function<void(const QUrl &)> openUrl)
{
    // The actions are made before the sheet they close.
    const auto sheet = std::make_shared<QPointer<LibraryAskPanel>>();
    // The callbacks need the panel and the panel's constructor needs the callbacks, so they share
    // a holder that is filled once the panel exists. The guarded pointer in it turns null when the
    // panel is deleted, and a later call then skips the close.
    const auto closing = [sheet] {
        if (*sheet)
            (*sheet)->close();
    };
    auto *panel = new LibraryAskPanel(runs,
                                      {[closing, openCitation](QUuid id, std::optional<double> at) {
                                           // With WA_DeleteOnClose, close() deletes through
                                           // deleteLater(), so this callback and its captures
                                           // still exist when the next line runs.
                                           closing();
                                           openCitation(id, at);
                                       },
                                       [closing, openNote](QUuid id) {
                                           closing();
                                           openNote(id);
                                       },
                                       std::move(openUrl)},
                                      parent->window());
    *sheet = panel;
    // No owning pointer is kept here, so the panel has to delete itself on closing; otherwise
    // closed panels would pile up while the window lives.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->open();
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
    // Named because two services need it: the page itself and the questions sheet, each with its
    // own copy.
    const std::function<void(QUuid)> openNote = [&presenter, &router](QUuid id) {
        // The id is set before the section changes, so it is already pending when the notes
        // section comes up.
        presenter.setPendingNoteID(id);
        router.select(MainSection::notatki);
    };
    // The preview stages the recorder's states itself.
    MeetingsPageRecorder *recorder =
        state.isDesignPreview()
            ? static_cast<MeetingsPageRecorder *>(new DesignPreviewMeetings::StagedPageRecorder)
            : new RecorderPageState(state.meetingRecorder());
    // The model's sources take the recorder by reference, so the adapter has to exist before this
    // struct and live on as long as the page uses it.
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
        // The preview stages a recording's detail through a stand-in.
        state.isDesignPreview()
            ? MeetingDetailPage::factory(state, sources.context.openUrl,
                                         DesignPreviewMeetingDetail::stagedLive())
            : MeetingDetailPage::factory(sources),
        [&state](const QString &text) { state.output().copy(text); },
        [&router] { router.select(MainSection::modele); },
        openNote,
        [] { CalendarAccessLinks::openSettings(); },
        [&askRuns, openNote, openUrl = sources.context.openUrl](
            QWidget *parent, std::function<void(QUuid, std::optional<double>)> openCitation) {
            // `openNote` and `openUrl` are passed on as copies and stay in the capture, so the
            // sheet can be opened again; the citation callback belongs to this one call and is
            // moved.
            openLibraryAsk(askRuns, parent, std::move(openCitation), openNote, openUrl);
        },
        [&notesRuns, &askRuns, &transcriptRuns](QObject *context, std::function<void()> changed) {
            // One callback serves all three run objects. It is copied into each connection, not
            // moved, and the connections end when `context` is destroyed.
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
    // The recorder adapter was made without a parent, because the page that is to own it exists
    // only from here on.
    auto *page = new MeetingsView(sources.context, std::move(services));
    // The adapter lives as long as the page.
    recorder->setParent(page);
    return page;
}
