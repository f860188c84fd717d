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
#include "UI/Meetings/MeetingDetailView.h"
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
                       bool editsTitle, Stage stage)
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
             bool editsTitle = false)
{
    MainView *main = runner.mainView();
    if (!main || !main->page())
        return;
    QWidget *page = main->page();
    AppState &app = *runner.state().appState;
    const MeetingDetailFactory factory = MeetingDetailPage::factory(app, [](const QUrl &url) {
        qCInfo(Log::ui(), "Design preview: would open %s", qUtf8Printable(url.toString()));
    });
    MeetingDetailPane *pane = factory({}, page);
    auto *view = static_cast<MeetingDetailView *>(pane);
    new Cover(page, view);
    view->show();
    view->raise();
    auto opening = open(view, app, tab, editsTitle, std::move(stage));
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

} // namespace DesignPreviewMeetingDetail
