/*
 * Puts the history page and the dashboard into set states by driving the app's own widgets,
 * database and settings. The steps that need rows go through whenLoaded, which holds them back
 * until the list has loaded, and then send key events or call the view. The steps for the
 * dashboard's mode, range and metric each write one setting, while hoveredDay calls the activity
 * map itself. A step whose page is not there does nothing.
 */
#include "App/DesignPreview/DesignPreviewHistory.h"

#include "App/AppState.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Main/Dashboard/ActivityPanel.h"
#include "UI/Main/Dashboard/DashboardView.h"
#include "UI/Main/History/HistoryView.h"
#include "UI/Main/Player/AudioPlayerModel.h"
#include "UI/Main/Player/AudioPlayerView.h"
#include "UI/Main/Tools/ToolSearchField.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <functional>

namespace DesignPreviewHistory {
namespace {

// Runs `then` once the list shows its first load.
void whenLoaded(HistoryView *view, std::function<void(HistoryView &)> then)
{
    // The steps pass on what shownPage returns unchecked, so a null view ends here.
    if (!view)
        return;
    if (view->list()->isLoaded()) {
        then(*view);
        return;
    }
    // The handler has to disconnect itself, but its handle exists only once connect has returned.
    // A handle on the heap lets the lambda hold the pointer before it is filled.
    auto *connection = new QMetaObject::Connection;
    *connection =
        QObject::connect(view->list(), &HistoryList::loadFinished, view, [view, then, connection] {
            // Disconnected before `then` runs, so a load that `then` sets off cannot run it a
            // second time.
            QObject::disconnect(*connection);
            delete connection;
            then(*view);
        });
}

// sendEvent delivers at once and takes no ownership, so the events can live on the stack and the
// next key meets the state this one left.
void key(QWidget *target, int code, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers);
    QCoreApplication::sendEvent(target, &release);
}

void selectThree(HistoryView &view)
{
    view.list()->setFocus();
    key(view.list(), Qt::Key_Down);
    key(view.list(), Qt::Key_Down, Qt::ShiftModifier);
    key(view.list(), Qt::Key_Down, Qt::ShiftModifier);
}

} // namespace

void selection(DesignPreviewRunner &runner)
{
    whenLoaded(runner.shownPage<HistoryView>(), selectThree);
}

void noResults(DesignPreviewRunner &runner)
{
    whenLoaded(runner.shownPage<HistoryView>(), [](HistoryView &view) {
        view.searchField()->field()->setText(
            QCoreApplication::translate("DesignPreviewHistory", "faktura za prąd"));
    });
}

void deleteQuestion(DesignPreviewRunner &runner)
{
    whenLoaded(runner.shownPage<HistoryView>(), [](HistoryView &view) {
        view.list()->setFocus();
        key(view.list(), Qt::Key_Down);
        key(view.list(), Qt::Key_Down, Qt::ShiftModifier);
        view.askDeleteSelection();
    });
}

void rowStates(DesignPreviewRunner &runner)
{
    HistoryView *view = runner.shownPage<HistoryView>();
    AppState &app = *runner.state().appState;
    // The take is stored before the list loads again; waitForFinished keeps the reload from
    // overtaking the save.
    DictationRecord failed;
    failed.createdAt = QDateTime::currentDateTimeUtc();
    failed.status = DictationStatus::failed;
    failed.audioDuration = 4;
    failed.modelName = QStringLiteral("whisper-large-v3-turbo");
    failed.language = QStringLiteral("pl");
    app.database().save(failed).waitForFinished();
    const QString mode = app.settings().aiModes().value(1).name;
    whenLoaded(view, [&app, mode](HistoryView &loaded) {
        // The list loads again with the failed take first.
        QObject::connect(loaded.list(), &HistoryList::loadFinished, &loaded, [&loaded, mode] {
            // This handler stays connected and runs after every load. The check on `busy` lets the
            // marks be set once, and three rows are needed before the second is marked.
            const QList<DictationRecord> &rows = loaded.list()->rows();
            if (rows.size() < 3 || loaded.marks().busy.size() > 0)
                return;
            HistoryMarks marks;
            marks.busy.insert(rows[1].id);
            if (const auto expanded = loaded.selection().expanded())
                marks.aiRuns.insert(*expanded, mode);
            loaded.showMarks(marks);
        });
        // A changed version is what sets off the reload, so the handler above must be connected
        // first.
        app.stats().setVersion(app.stats().version() + 1);
    });
}

void player(DesignPreviewRunner &runner)
{
    whenLoaded(runner.shownPage<HistoryView>(), [](HistoryView &view) {
        const auto expanded = view.selection().expanded();
        if (!expanded)
            return;
        HistoryRow *row = view.list()->row(*expanded);
        // The player exists only with the row's details; without an expanded entry, a row or
        // details, nothing plays.
        auto *bar =
            row && row->details()
                ? row->details()->findChild<AudioPlayerView *>(QStringLiteral("historyPlayer"))
                : nullptr;
        if (bar) {
            view.list()->ensureWidgetVisible(row, 0, 0);
            bar->model().play(bar->path(), 2.5);
        }
    });
}

void cumulative(DesignPreviewRunner &runner)
{
    runner.state().appState->settings().setDashboardMode(TrendMode::cumulative);
}

void thirtyDays(DesignPreviewRunner &runner)
{
    runner.state().appState->settings().setDashboardRange(30);
}

void minutes(DesignPreviewRunner &runner)
{
    runner.state().appState->settings().setDashboardMetric(TrendMetric::minutes);
}

void hoveredDay(DesignPreviewRunner &runner)
{
    auto *dashboard = runner.shownPage<DashboardView>();
    if (!dashboard)
        return;
    const auto hover = [dashboard] {
        const QList<ActivityCell *> cells = dashboard->activity()->cells();
        // With no cells max_element returns the end, which must not be read; among equally busy
        // days the first wins.
        const auto busiest =
            std::max_element(cells.cbegin(), cells.cend(), [](ActivityCell *a, ActivityCell *b) {
                return a->day().words < b->day().words;
            });
        if (busiest != cells.cend())
            dashboard->activity()->enter((*busiest)->day().date);
    };
    // Runs now for cells already there, and again after every load, which may bring other word
    // counts.
    QObject::connect(dashboard, &DashboardView::loadFinished, dashboard, hover);
    hover();
}

} // namespace DesignPreviewHistory
