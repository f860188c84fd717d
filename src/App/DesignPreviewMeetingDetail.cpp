#include "App/DesignPreviewMeetingDetail.h"

#include "App/AppState.h"
#include "App/DesignPreviewData.h"
#include "App/DesignPreviewRunner.h"
#include "App/MainPages/MeetingDetailPage.h"
#include "Data/Database.h"
#include "Meetings/MeetingAskRuns.h"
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
#include "UI/UILog.h"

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
        connect(&m_bar, &MeetingLiveState::changed, this, &MeetingDetailLive::changed);
    }

    void begin(const QUuid &meetingID, const QList<MeetingSegmentRecord> &segments,
               const QDateTime &now)
    {
        // Started as long ago as the sample lasts, a little more.
        const double heard = segments.isEmpty() ? 0 : segments.last().end;
        m_bar.phaseValue =
            MeetingRecorder::Phase::recording(meetingID, now.addSecs(-qRound(heard) - 14));
        // All lines but the last; the last is still being heard, half said.
        m_segments = segments.mid(0, std::max<qsizetype>(0, segments.size() - 1));
        m_partials.clear();
        if (!segments.isEmpty()) {
            const MeetingSegmentRecord &last = segments.last();
            const QStringList words = last.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            m_partials[last.track] =
                words.mid(0, std::max<qsizetype>(1, words.size() / 2)).join(QLatin1Char(' '));
        }
        Q_EMIT m_bar.changed();
    }

    MeetingLiveState &barState() override { return m_bar; }
    const QList<MeetingSegmentRecord> &liveSegments() const override { return m_segments; }
    const QMap<MeetingTrack, QString> &partials() const override { return m_partials; }
    bool showsConsentReminder() const override { return m_reminder; }
    void setShowsConsentReminder(bool value) override
    {
        m_reminder = value;
        Q_EMIT changed();
    }
    QCoro::Task<void> stop() override
    {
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

// Keeps the detail over the whole page.
class Cover : public QObject
{
public:
    Cover(QWidget *page, QWidget *detail)
        : QObject(detail)
        , m_page(page)
        , m_detail(detail)
    {
        page->installEventFilter(this);
        m_detail->setGeometry(page->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && event->type() == QEvent::Resize)
            m_detail->setGeometry(m_page->rect());
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_page;
    QWidget *m_detail;
};

QCoro::Task<void> open(QPointer<MeetingDetailView> view, AppState &app, MeetingDetailTab tab,
                       bool editsTitle, Stage stage, std::shared_ptr<StandInLive> live)
{
    auto listing = FutureResult::await(app.database().meetings(QString(), 50));
    const QList<MeetingRecord> meetings = co_await std::move(listing);
    if (!view)
        co_return;
    // The sample with its tracks and the most to show.
    std::optional<MeetingRecord> chosen;
    for (const MeetingRecord &meeting : meetings) {
        if (meeting.hasAudio &&
            (!chosen || meeting.summary.has_value() > chosen->summary.has_value()))
            chosen = meeting;
    }
    if (!chosen && !meetings.isEmpty())
        chosen = meetings.first();
    if (!chosen)
        co_return;
    if (live) {
        auto reading = FutureResult::await(app.database().segments(chosen->id));
        const QList<MeetingSegmentRecord> segments = co_await std::move(reading);
        if (!view)
            co_return;
        live->begin(chosen->id, segments, QDateTime::currentDateTime());
    }
    if (stage) {
        QObject::connect(
            view, &MeetingDetailView::loaded, view,
            [view, &app, stage] {
                QTimer::singleShot(0, view, [view, &app, stage] {
                    if (view)
                        stage(*view, app);
                });
            },
            Qt::SingleShotConnection);
    }
    view->setInputs({chosen->id, 0, tab, std::nullopt, editsTitle});
}

void present(DesignPreviewRunner &runner, MeetingDetailTab tab, Stage stage = {},
             bool editsTitle = false, std::shared_ptr<StandInLive> live = {})
{
    MainView *main = runner.mainView();
    if (!main || !main->page())
        return;
    QWidget *page = main->page();
    AppState &app = *runner.state().appState;
    const MeetingDetailFactory factory = MeetingDetailPage::factory(
        app,
        [](const QUrl &url) {
            qCInfo(Log::ui(), "Design preview: would open %s", qUtf8Printable(url.toString()));
        },
        live);
    MeetingDetailPane *pane = factory({}, page);
    auto *view = static_cast<MeetingDetailView *>(pane);
    new Cover(page, view);
    view->show();
    view->raise();
    auto opening = open(view, app, tab, editsTitle, std::move(stage), std::move(live));
    Q_UNUSED(opening);
}

} // namespace

void detail(DesignPreviewRunner &runner)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::optional<DesignPreviewData::MeetingTab> tab =
        DesignPreviewData::meetingTab(environment);
    present(runner, tab ? MeetingDetailPage::tab(*tab) : MeetingDetailTab::transcript, {},
            DesignPreviewData::titleEditRequested(environment));
}

void jump(DesignPreviewRunner &runner)
{
    present(runner, MeetingDetailTab::transcript, [](MeetingDetailView &view, AppState &) {
        const QList<MeetingSegmentRecord> &segments = view.segments();
        if (segments.isEmpty())
            return;
        MeetingDetailInputs inputs = view.inputs();
        inputs.jump =
            MeetingTranscriptJump::make(inputs.meetingID, segments.at(segments.size() / 2).id);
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
            QWidget *button = menu->parentWidget();
            menu->popup(button ? button->mapToGlobal(QPoint(0, button->height() + 4))
                               : view.mapToGlobal(QPoint(view.width() - 260, 60)));
        }
    });
}

void question(DesignPreviewRunner &runner)
{
    present(runner, MeetingDetailTab::ask, [](MeetingDetailView &view, AppState &) {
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
            view.liveBar()->setClock([now] { return now; });
            view.liveBar()->tick();
        },
        false, std::make_shared<StandInLive>());
}

} // namespace DesignPreviewMeetingDetail
