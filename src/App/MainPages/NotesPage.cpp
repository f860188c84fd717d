/*
 * Builds the notes page over the database, the search index, the state's note objects and the
 * dictation controller. A note to open arrives through the window presenter: another page sets the
 * pending id there, and this page gets callbacks to read it, clear it and hear of changes.
 */
#include "App/MainPages/MainPageBuilders.h"

#include "App/AppState.h"
#include "App/Base/AppPaths.h"
#include "App/MainPages.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Dictation/DictationController.h"
#include "UI/Main/LoadFailureNotice.h"
#include "UI/Notes/NotesView.h"
#include "UI/Panels/SavePanel.h"

QWidget *MainPageBuilders::notes(const MainPageSources &sources)
{
    AppState &state = sources.state;
    WindowPresenter &presenter = state.windowPresenter();
    DictationController &dictation = state.dictation();
    return new NotesView({
        state.database(),
        &state.searchIndex(),
        state.noteActions(),
        state.noteImportQueue(),
        state.notesTicker(),
        dictation,
        [&dictation](QObject *context, std::function<void()> changed) {
            // The connection is returned, so the caller can end it early; otherwise it lasts until
            // `context` or the controller is destroyed.
            return QObject::connect(&dictation, &DictationController::phaseChanged, context,
                                    std::move(changed));
        },
        state.settings().aiModes(),
        [&presenter] { return presenter.pendingNoteID(); },
        [&presenter] { presenter.setPendingNoteID(std::nullopt); },
        [&presenter](QObject *context, std::function<void()> changed) {
            // An id set before this subscription exists sends no signal to it, so the getter above
            // is needed for that case.
            return QObject::connect(&presenter, &WindowPresenter::pendingNoteIDChanged, context,
                                    std::move(changed));
        },
        state.chords().note.display,
        &SavePanel::chooseNoteRecordings,
        [](const QString &fileName) { return AppPaths::noteAudioURL(fileName); },
        {},
        LoadFailureNotice::dataFolderOpener(sources.context.openUrl),
        sources.context.storeTemporary,
    });
}
