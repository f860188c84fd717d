#pragma once

#include "App/AppStateOverrides.h"
#include "App/Settings/AppSettings.h"
#include "Data/Store.h"
#include "Support/Settings/UserDefaults.h"

#include "support/TestSupport.h"

#include <memory>

// What the dictation tests that run the whole program share.
namespace DictationTestApp {

// The cloud engine, which needs no model on disk (a stand-in router hears
// the take), no live preview and no sounds.
inline void quietCloudSettings(AppSettings &settings)
{
    settings.setSttEngine(STTEngine::elevenLabs);
    settings.setLivePreview(false);
    settings.setSounds(false);
}

// The store, the search index and the dictionary in `scratch`, and the
// system mute's own record in `defaults`.
inline AppStateOverrides scratchOverrides(const TestSupport::ScratchDir &scratch,
                                          std::shared_ptr<UserDefaults> defaults)
{
    AppStateOverrides overrides;
    overrides.modelContainer = Store::openContainer(scratch.file(QStringLiteral("Velmora.store")));
    overrides.searchIndexURL = scratch.file(QStringLiteral("Search.sqlite"));
    overrides.dictionaryURL = scratch.file(QStringLiteral("dictionary.json"));
    overrides.systemMuteDefaults = std::move(defaults);
    return overrides;
}

} // namespace DictationTestApp
