#pragma once

#include "Account/AccountStore.h"
#include "Data/Store.h"
#include "Hotkeys/HotkeyController.h"
#include "Meetings/Calendar/CalendarEvent.h"
#include "Transcription/LocalModelStore.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>

class AppSettings;
class KeyStore;
class TranscriptionRouting;
class UserDefaults;

// Replacements and fixed states that an isolated run (a test host, the
// design preview) hands to the application state's construction. An absent
// field means the real component is used; the empty value is a normal
// launch.
struct AppStateOverrides
{
    // The object store in place of "Velmora.store" in the data folder.
    ModelContainer modelContainer;
    // Where the search index lives; absent together with an in-memory
    // store means the index has no file.
    std::optional<QString> searchIndexURL;
    // Where "dictionary.json" lives; "learning.json" goes in the same folder.
    std::optional<QString> dictionaryURL;
    std::shared_ptr<KeyStore> keyStore;
    // Where the system mute keeps its crash-recovery marker.
    std::shared_ptr<UserDefaults> systemMuteDefaults;
    // The accessibility trust check's result, fixed.
    std::optional<bool> pinnedAccessibilityTrust;
    // The local model's status, fixed for the run.
    std::optional<LocalModelStore::Status> pinnedModelStatus;
    // The account state, fixed: no keychain, no account service.
    std::optional<AccountStore::State> pinnedAccount;
    // Calendar events served in place of the desktop's calendar (also an
    // empty list); absent means the real calendar.
    std::optional<QList<CalendarEvent>> calendarEvents;
    // Speech to text for dictation in place of the engine router.
    std::shared_ptr<TranscriptionRouting> router;
    // The shortcut's hold, cool-down and Escape timings.
    std::optional<HotkeyDurations> hotkeyDurations;
    bool isDesignPreview = false;

    // The scratch folder of an isolated run: the temporary folder, then
    // `folderPrefix`, "-" and the process id. Named, not created.
    static QString scratchFolder(const QString &folderPrefix);

    // Wipes the settings suite `suiteName` and returns settings on it with
    // the overrides of a test host.
    static std::pair<std::unique_ptr<AppSettings>, AppStateOverrides>
    isolated(const QString &suiteName, const QString &folderPrefix);
};
