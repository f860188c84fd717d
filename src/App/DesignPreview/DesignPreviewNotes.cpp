/*
 * Stages the notes page by driving the real view and waiting for its loads. The steps are plain
 * functions, so settle turns the event loop while they wait; loadedPage builds on it for the list
 * and openDetail for one note. A step whose page, row or load does not come through leaves the
 * screen as it is. The import steps skip the detail and hand the page a status line made from
 * sample items.
 */
#include "App/DesignPreview/DesignPreviewNotes.h"

#include "App/AppState.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "Dictation/DictationController.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Main/Player/AudioPlayerModel.h"
#include "UI/Main/Player/AudioPlayerView.h"
#include "UI/Notes/NoteDetailView.h"
#include "UI/Notes/NotesView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace DesignPreviewNotes {
namespace {

using Status = FileTranscriptionQueue::Status;
using Kind = Status::Kind;

// Runs the event loop until `done` holds, for at most three seconds.
bool settle(const std::function<bool()> &done)
{
    // The condition is tested before any event is processed, so a state already reached costs no
    // time. It is tested again at the end, because the last turn may have met it just as the time
    // ran out.
    const QDeadlineTimer deadline(3000);
    while (!done() && !deadline.hasExpired()) {
        // Takes events for up to 20 ms and then sleeps 5 ms, so the wait does not keep a core
        // busy.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

NotesView *loadedPage(DesignPreviewRunner &runner)
{
    NotesView *page = runner.shownPage<NotesView>();
    // A missing page and a load that timed out both come back as null, so callers need one check.
    if (!page || !settle([page] { return page->loads() > 0; }))
        return nullptr;
    return page;
}

// The page with the note at `row` open and loaded.
NoteDetailView *openDetail(DesignPreviewRunner &runner, int row)
{
    NotesView *page = loadedPage(runner);
    // Rows count from zero in the page's own order. The steps open rows 0, 1 and 3, so failed
    // needs at least four sample notes and stages nothing with fewer.
    if (!page || row >= page->notes().size())
        return nullptr;
    page->select(page->notes().at(row).id);
    NoteDetailView *detail = page->detail();
    if (!detail || !settle([detail] { return detail->hasLoaded(); }))
        return nullptr;
    return detail;
}

FileTranscriptionQueue::Item item(const char *file, Status status)
{
    return {QUuid::createUuid(), QStringLiteral("/home/ola/Nagrania/") + QString::fromUtf8(file),
            std::move(status)};
}

void showImport(DesignPreviewRunner &runner, const QList<FileTranscriptionQueue::Item> &items,
                const QStringList &refused, bool processing)
{
    // The status is computed from the items given here and not from a running queue, so no file
    // has to exist.
    if (NotesView *page = loadedPage(runner))
        page->showSample(NotesView::importStatus(items, refused, processing));
}

} // namespace

void playing(DesignPreviewRunner &runner)
{
    NoteDetailView *detail = openDetail(runner, 0);
    if (!detail || !detail->player())
        return;
    AudioPlayerModel &model = detail->player()->model();
    // The recording loads after the note does, so it gets a wait of its own. The result is not
    // checked: the toggle is sent after three seconds in any case.
    settle([&model] { return model.loadedURL().has_value(); });
    model.togglePlayback();
    QCoreApplication::processEvents();
}

void failed(DesignPreviewRunner &runner)
{
    openDetail(runner, 3);
}

void restore(DesignPreviewRunner &runner)
{
    openDetail(runner, 1);
}

void dropTarget(DesignPreviewRunner &runner)
{
    if (NotesView *page = loadedPage(runner))
        page->showDropTarget(true);
}

void noResults(DesignPreviewRunner &runner)
{
    if (NotesView *page = loadedPage(runner)) {
        page->setQuery(QStringLiteral("faktura za hosting"));
        // The count is taken after the query is set, so the wait is for a load that ends later
        // than this line. It relies on the search answering through the event loop; a load
        // finished inside setQuery would already be counted, and the wait would run its full three
        // seconds.
        const int before = page->loads();
        settle([page, before] { return page->loads() > before; });
    }
}

void importRunning(DesignPreviewRunner &runner)
{
    showImport(runner,
               {item("wiadomosc-od-leny.ogg", Status::of(Kind::done)),
                item("pomysl-na-kampanie.m4a", Status::of(Kind::transcribing)),
                item("lista-zakupow.opus", Status::of(Kind::waiting))},
               {}, true);
}

void importFailed(DesignPreviewRunner &runner)
{
    showImport(runner,
               {item("wiadomosc-od-leny.ogg", Status::of(Kind::done)),
                item("nagranie-z-telefonu.aac", Status::of(Kind::failed))},
               {}, false);
}

void importRefused(DesignPreviewRunner &runner)
{
    showImport(runner, {}, {QStringLiteral("notes.txt")}, false);
}

void deleteAlert(DesignPreviewRunner &runner)
{
    NotesView *page = loadedPage(runner);
    // first() must not be called on an empty list, hence the check for notes as well as for the
    // page.
    if (page && !page->notes().isEmpty())
        page->confirmDelete(page->notes().first());
}

void dictating(DesignPreviewRunner &runner)
{
    if (NoteDetailView *detail = openDetail(runner, 0))
        detail->showDictating(true);
}

void dictatingWithoutModel(DesignPreviewRunner &runner)
{
    DictationController &dictation = runner.state().appState->dictation();
    NoteDetailView *detail = openDetail(runner, 0);
    // Only the refusal: a take that could start is not staged here.
    if (detail && dictation.refusal())
        detail->toggleDictation();
}

void rewriting(DesignPreviewRunner &runner)
{
    if (NoteDetailView *detail = openDetail(runner, 1))
        detail->showRunningAI();
}

} // namespace DesignPreviewNotes
