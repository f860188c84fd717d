/*
 * Builds the dictionary page from the dictionary, the self-learning object, a file chooser and
 * small callbacks for names, time and revealing files.
 */
#include "App/MainPages/MainPageBuilders.h"

#include "App/AppState.h"
#include "App/MainPages.h"
#include "Hotkeys/GlobalChords.h"
#include "Output/AppIdentity.h"
#include "Platform/Files/FileReveal.h"
#include "UI/Main/Dictionary/DictionaryFileChooser.h"
#include "UI/Main/Dictionary/DictionaryView.h"

#include <QFileInfo>

QWidget *MainPageBuilders::dictionary(const MainPageSources &sources)
{
    AppState &state = sources.state;
    // The menu entries as they are now, read once per visit of the page.
    auto entries =
        std::make_shared<AppIdentity::DesktopEntries>(AppIdentity::DesktopEntries::installed());
    // Copied into a local because the callback below runs after this function, when `sources` may
    // be gone.
    const bool preview = sources.context.isDesignPreview;
    return new DictionaryView(sources.context,
                              {state.dictionary(), state.selfLearning(),
                               std::make_shared<DialogDictionaryFileChooser>(),
                               state.chords().correction.display,
                               [entries](const QString &id) -> std::optional<QString> {
                                   // The captured shared pointer keeps the entries alive as long
                                   // as the callback; an id that is not among them gives no name.
                                   if (const auto identity = entries->byId(id))
                                       return identity->name;
                                   return std::nullopt;
                               },
                               [] { return QDateTime::currentDateTime(); },
                               [preview](const QString &path) {
                                   // The design preview drops the request; otherwise the path goes
                                   // out together with the absolute path of its folder.
                                   if (!preview)
                                       FileReveal::select(path, QFileInfo(path).absolutePath());
                               }});
}
