/*
 * Puts the meetings page's detail pane into a chosen state for a preview picture. The stagings
 * from `detail` down to `live` go through `present`, which takes a hold on the shot and starts
 * `open`. That coroutine picks a sample meeting from the database, arms `stageOn` and then selects
 * the meeting and its tab. Once the view has that meeting loaded, the staging lambda works on the
 * built widgets, and the hold is let go a turn of the event loop later. A recording is played by
 * StandInLive, which has to be the view's live source for the live stagings to take effect.
 */
#include "App/DesignPreview/DesignPreviewMeetingDetail.h"

#include "App/AppState.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "App/MainPages/MeetingDetailPage.h"
#include "Data/Database.h"
#include "Meetings/MeetingAskRuns.h"
#include "Platform/Logging/UILog.h"
#include "Support/FutureResult.h"
#include "UI/Main/MainView.h"
#include "UI/Meetings/LibraryAskPanel.h"
#include "UI/Meetings/MeetingAINotesView.h"
#include "UI/Meetings/MeetingAskView.h"
#include "UI/Meetings/MeetingDetailLive.h"
#include "UI/Meetings/MeetingDetailView.h"
#include "UI/Meetings/MeetingLiveBar.h"
#include "UI/Meetings/MeetingSpeakerChip.h"
#include "UI/Meetings/MeetingTranscriptView.h"
#include "UI/Meetings/MeetingsView.h"

#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTimer>

namespace DesignPreviewMeetingDetail {
namespace {

using Stage = std::function<void(MeetingDetailView &, AppState &)>;

// What the live bar reads of the stand-in: recording, both tracks heard.
class StandInBar final : public MeetingLiveState
{
public:
    // Written straight by StandInLive, which must emit `changed` on the bar afterwards; the write
    // alone tells nobody.
    MeetingRecorder::Phase phaseValue;

    MeetingRecorder::Phase phase() const override { return phaseValue; }
    std::optional<MeetingLiveUpdate::Problem> transcriptionProblem() const override { return {}; }
    std::optional<MeetingRecorder::SystemAudioIssue> systemAudioIssue() const override
    {
        return {};
    }
    std::optional<QString> lastError() const override { return {}; }
    bool usesBuiltInSpeakers() const override { return false; }
    float level(MeetingTrack track) const override
    {
        // Fixed levels, so the meters read the same at whatever moment the picture is taken.
        return track == MeetingTrack::me ? 0.35f : 0.6f;
    }
};

// A recording as far in as the sample goes, its transcript the sample's
// lines, the last one still being heard.
class StandInLive final : public MeetingDetailLive
{
public:
    StandInLive()
    {
        // The bar's change is passed on as the detail's own, so one emit on `m_bar` reaches the
        // listeners of both objects.
        connect(&m_bar, &MeetingLiveState::changed, this, &MeetingDetailLive::changed);
    }

    // Phase, segments and partials are all in place before the one emit at the end, so a listener
    // never reads the new phase with the old lines.
    void begin(const QUuid &meetingID, const QList<MeetingSegmentRecord> &segments,
               const QDateTime &now)
    {
        // Started as long ago as the sample lasts, a little more.
        const double heard = segments.isEmpty() ? 0 : segments.last().end;
        // A last line ending at 312.4 s gives a start 326 s ago (312 + 14); without segments the
        // start is 14 s ago.
        m_bar.phaseValue =
            MeetingRecorder::Phase::recording(meetingID, now.addSecs(-qRound(heard) - 14));
        // All lines but the last; the last is still being heard, half said.
        m_segments = segments.mid(0, std::max<qsizetype>(0, segments.size() - 1));
        m_partials.clear();
        if (!segments.isEmpty()) {
            const MeetingSegmentRecord &last = segments.last();
            const QStringList words = last.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Half the words, rounded down but at least one: seven words leave the first three,
            // and a single word stays whole.
            m_partials[last.track] =
                words.mid(0, std::max<qsizetype>(1, words.size() / 2)).join(QLatin1Char(' '));
        }
        Q_EMIT m_bar.changed();
    }

    // The recorder in `phase` with nothing heard yet.
    void stage(MeetingRecorder::Phase phase)
    {
        m_bar.phaseValue = std::move(phase);
        m_segments.clear();
        m_partials.clear();
        Q_EMIT m_bar.changed();
    }

    MeetingLiveState &barState() override { return m_bar; }
    const QList<MeetingSegmentRecord> &liveSegments() const override { return m_segments; }
    const QMap<MeetingTrack, QString> &partials() const override { return m_partials; }
    bool showsConsentReminder() const override { return m_reminder; }
    void setShowsConsentReminder(bool value) override
    {
        // The reminder is no part of the bar's state, so this emits the detail's signal directly,
        // even when the value stays the same.
        m_reminder = value;
        Q_EMIT changed();
    }
    QCoro::Task<void> stop() override
    {
        // Runs to its end without suspending. The lines heard so far are kept; only the phase goes
        // back to idle.
        m_bar.phaseValue = MeetingRecorder::Phase::idle();
        Q_EMIT m_bar.changed();
        co_return;
    }

private:
    StandInBar m_bar;
    QList<MeetingSegmentRecord> m_segments;
    QMap<MeetingTrack, QString> m_partials;
    bool m_reminder = true;
};

// Stages `stage` (if any) once, when the detail shows the meeting `id`, and
// lets the picture go (`hold`) a turn of the event loop later, once what the
// staging built is laid out.
void stageOn(MeetingDetailView *view, AppState &app, QUuid id, Stage stage,
             std::shared_ptr<void> hold)
{
    // The copies of `attempt` share this one slot, so a single reset lets the hold go for all of
    // them. If each copy had a hold of its own, the connection to `loaded` would keep the picture
    // waiting as long as the view lives.
    const auto held = std::make_shared<std::shared_ptr<void>>(std::move(hold));
    const auto attempt = [view = QPointer<MeetingDetailView>(view), &app, id, stage, held] {
        // An emptied slot means the staging is over, so later loads of the same meeting change
        // nothing. A load of another meeting is passed over and the hold kept.
        if (!view || !*held || !view->meeting() || view->meeting()->id != id)
            return;
        if (stage)
            stage(*view, app);
        QTimer::singleShot(0, view, [held] { held->reset(); });
    };
    // Waits a turn after `loaded`, so that the slots the signal calls directly have finished
    // before the staging touches the view.
    QObject::connect(view, &MeetingDetailView::loaded, view,
                     [view, attempt] { QTimer::singleShot(0, view, attempt); });
    // The page may have loaded this meeting already.
    QTimer::singleShot(0, view, attempt);
}

// The arguments come by value because they must outlive the caller across the awaits; `app` is a
// reference and has to live until the end. On an early return the hold goes with the coroutine's
// frame, so the picture is not kept waiting.
QCoro::Task<void> open(QPointer<MeetingsView> page, AppState &app, MeetingDetailTab tab,
                       Stage stage, std::shared_ptr<StandInLive> live, std::shared_ptr<void> hold)
{
    auto listing = FutureResult::await(app.database().meetings(QString(), 50));
    const QList<MeetingRecord> meetings = co_await std::move(listing);
    // The page can be destroyed while the coroutine is suspended, so it is checked again after
    // each await.
    if (!page)
        co_return;
    // The sample with its tracks and the most to show.
    std::optional<MeetingRecord> chosen;
    // True counts as more than false, so a meeting with a summary replaces one without. Between
    // equals the earlier in the list stays: of audio meetings without, with and with a summary,
    // the second is taken.
    for (const MeetingRecord &meeting : meetings) {
        if (meeting.hasAudio &&
            (!chosen || meeting.summary.has_value() > chosen->summary.has_value()))
            chosen = meeting;
    }
    // No meeting has audio: the first in the list serves instead.
    if (!chosen && !meetings.isEmpty())
        chosen = meetings.first();
    // Relies on the pane being a MeetingDetailView; the cast does not check it.
    auto *view = static_cast<MeetingDetailView *>(page->detailPane());
    if (!chosen || !view)
        co_return;
    if (live) {
        auto reading = FutureResult::await(app.database().segments(chosen->id));
        const QList<MeetingSegmentRecord> segments = co_await std::move(reading);
        if (!page)
            co_return;
        // Begun before the meeting is selected, so that the view finds the recording under way
        // when it loads.
        live->begin(chosen->id, segments, QDateTime::currentDateTime());
    }
    // Connected before the selection below, so the load it brings about cannot be missed.
    stageOn(view, app, chosen->id, std::move(stage), std::move(hold));
    page->model().select(chosen->id);
    page->model().setTab(tab);
}

// Drives the meetings page's own detail: the sample meeting selected, in
// `tab`, then `stage`d. A live staging goes through the page's stand-in.
void present(DesignPreviewRunner &runner, MeetingDetailTab tab, Stage stage = {}, bool live = false)
{
    MainView *main = runner.mainView();
    auto *page = main ? qobject_cast<MeetingsView *>(main->page()) : nullptr;
    // Returns before a hold is taken, so a missing page does not delay the picture.
    if (!page || !page->detailPane())
        return;
    auto *view = static_cast<MeetingDetailView *>(page->detailPane());
    std::shared_ptr<StandInLive> standIn;
    // Stays null when the source is of another type; `open` then skips the recording and stages
    // the rest.
    if (live)
        standIn = std::dynamic_pointer_cast<StandInLive>(view->liveSource());
    // `holdShot` is called here, before `open` can suspend, so the shot is already held when this
    // function returns.
    auto opening = open(page, *runner.state().appState, tab, std::move(stage), std::move(standIn),
                        runner.holdShot());
    // The task object may go: a QCoro coroutine starts at once and runs on without it.
    Q_UNUSED(opening);
}

} // namespace

std::shared_ptr<MeetingDetailLive> stagedLive()
{
    return std::make_shared<StandInLive>();
}

void stageRecorderPhase(DesignPreviewRunner &runner, MeetingRecorder::Phase phase)
{
    MainView *main = runner.mainView();
    auto *page = main ? qobject_cast<MeetingsView *>(main->page()) : nullptr;
    if (!page || !page->detailPane())
        return;
    auto *view = static_cast<MeetingDetailView *>(page->detailPane());
    // Takes effect at once, with no hold and no meeting selected; a source of another type is left
    // alone.
    if (auto standIn = std::dynamic_pointer_cast<StandInLive>(view->liveSource()))
        standIn->stage(std::move(phase));
}

void detail(DesignPreviewRunner &runner)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::optional<DesignPreviewData::MeetingTab> tab =
        DesignPreviewData::meetingTab(environment);
    present(runner, tab ? MeetingDetailPage::tab(*tab) : MeetingDetailTab::transcript);
}

void jump(DesignPreviewRunner &runner)
{
    present(runner, MeetingDetailTab::transcript, [](MeetingDetailView &view, AppState &) {
        const QList<MeetingSegmentRecord> &segments = view.segments();
        if (segments.isEmpty())
            return;
        MeetingDetailInputs inputs = view.inputs();
        // The middle line: index 4 of nine, index 0 of one.
        inputs.jump =
            MeetingTranscriptJump::make(inputs.meetingID, segments.at(segments.size() / 2).id);
        // The view's own inputs go back with only the jump changed, so the rest of what it shows
        // stays.
        view.setInputs(inputs);
    });
}

void speaker(DesignPreviewRunner &runner)
{
    present(runner, MeetingDetailTab::transcript, [](MeetingDetailView &view, AppState &) {
        if (!view.transcriptView())
            return;
        for (MeetingSpeakerChip *chip :
             view.transcriptView()->findChildren<MeetingSpeakerChip *>()) {
            if (chip->isEditable()) {
                chip->openForm();
                return;
            }
        }
    });
}

void exportMenu(DesignPreviewRunner &runner)
{
    present(runner, MeetingDetailTab::transcript, [](MeetingDetailView &view, AppState &) {
        if (QMenu *menu = view.exportMenu()) {
            // `popup` returns at once, where `exec` would keep the staging from ending. The menu
            // is asked for 4 px under its button, within `menuGapLimit`; without a button it goes
            // near the view's top right.
            QWidget *button = menu->parentWidget();
            menu->popup(button ? button->mapToGlobal(QPoint(0, button->height() + 4))
                               : view.mapToGlobal(QPoint(view.width() - 260, 60)));
        }
    });
}

void question(DesignPreviewRunner &runner)
{
    present(runner, MeetingDetailTab::ask, [](MeetingDetailView &view, AppState &) {
        // The state is handed straight to the view; the app's own runs are not touched here.
        if (view.askView() && view.meeting())
            view.askView()->setState(
                *view.meeting(), false,
                QCoreApplication::translate("MeetingAskView", "Jakie są zadania i kto je robi?"));
    });
}

void aiWriting(DesignPreviewRunner &runner)
{
    present(runner, MeetingDetailTab::aiNotes, [](MeetingDetailView &view, AppState &) {
        if (view.aiNotesView() && view.meeting())
            view.aiNotesView()->setState(*view.meeting(), false, true);
    });
}

void player(DesignPreviewRunner &runner)
{
    present(runner, MeetingDetailTab::transcript,
            [](MeetingDetailView &view, AppState &) { view.play(MeetingTrack::them, 12); });
}

void clearQuestions(DesignPreviewRunner &runner)
{
    present(runner, MeetingDetailTab::ask, [](MeetingDetailView &view, AppState &) {
        if (view.askView())
            view.askView()->confirmClear();
    });
}

void library(DesignPreviewRunner &runner)
{
    present(runner, MeetingDetailTab::transcript, [](MeetingDetailView &view, AppState &app) {
        // Deleted when closed, or along with the window that is its parent.
        auto *panel = new LibraryAskPanel(app.meetingAskRuns(), {}, view.window());
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->show();
    });
}

void live(DesignPreviewRunner &runner)
{
    present(
        runner, MeetingDetailTab::transcript,
        [](MeetingDetailView &view, AppState &) {
            if (!view.liveBar())
                return;
            const QDateTime now = QDateTime::currentDateTime();
            // The clock stands still at the staging's time, so the elapsed time does not depend on
            // when the picture is taken. It is set before `tick`, which then reads it.
            view.liveBar()->setClock([now] { return now; });
            view.liveBar()->tick();
        },
        true);
}

} // namespace DesignPreviewMeetingDetail
