#pragma once

#include "Account/AccountStore.h"
#include "App/AppMeetingServices.h"
#include "Audio/LidMonitor.h"
#include "Audio/MicrophonePermission.h"
#include "Data/Store.h"
#include "Hotkeys/GlobalChords.h"
#include "Hotkeys/HotkeyController.h"
#include "Meetings/Calendar/CalendarEvent.h"
#include "Meetings/SpeechDetectorStatus.h"
#include "Platform/Session/SessionOffer.h"
#include "Transcription/LocalModelStore.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppSettings;
class AudioCapturing;
class GlobalHotkeyService;
class KeyEventSource;
class KeyStore;
class WakeObserving;
class TranscriptionRouting;
class SampleBuffer;
class QObject;
class UserDefaults;

// Replacements and fixed states that an isolated run (a test host, the
// design preview) hands to the application state's construction. An absent
// field means the real component is used; the empty value is a normal
// launch.
struct AppStateOverrides
{
    // The object store in place of "Velmora.store" in the data folder.
    ModelContainer modelContainer;
    // The store above stands in for one that could not be opened, as the
    // in-memory fall-back does.
    bool modelContainerIsFallback = false;
    // Where the search index lives; absent together with an in-memory
    // store means the index has no file.
    std::optional<QString> searchIndexURL;
    // Where "dictionary.json" lives; "learning.json" goes in the same folder.
    std::optional<QString> dictionaryURL;
    // The folder of the autostart entry in place of $XDG_CONFIG_HOME/autostart.
    std::optional<QString> autostartFolder;
    std::shared_ptr<KeyStore> keyStore;
    // Where the system mute keeps its crash-recovery marker.
    std::shared_ptr<UserDefaults> systemMuteDefaults;
    // The accessibility trust check's result, fixed.
    std::optional<bool> pinnedAccessibilityTrust;
    // The local model's status, fixed for the run.
    std::optional<LocalModelStore::Status> pinnedModelStatus;
    // The meeting voice detector's status, fixed for the run.
    std::optional<SpeechDetectorStatus::State> pinnedSpeechDetectorStatus;
    // Calendar events served in place of the desktop's calendar (also an
    // empty list); absent means the real calendar.
    std::optional<QList<CalendarEvent>> calendarEvents;
    // Speech to text for dictation in place of the engine router.
    std::shared_ptr<TranscriptionRouting> router;
    // How a recording take's audio reaches that speech to text while it
    // records (DictationEnvironment::prepareTake); with a router given and
    // none here, nothing does.
    std::function<std::unique_ptr<QObject>(std::shared_ptr<SampleBuffer>)> prepareTake;
    // The global commands' chords in place of the standard ones.
    std::optional<GlobalChords> chords;
    // The shortcut's hold, cool-down and Escape timings.
    std::optional<HotkeyDurations> hotkeyDurations;
    // The account's state, fixed; the account then keeps its token in a key
    // store of its own in memory, never in the keychain.
    std::optional<AccountStore::State> pinnedAccount;
    // The meeting recorder, call detector, calendar and reminder.
    AppMeetingServices meetings;
    // In place of the display's hot keys, key events, wake signal and
    // microphone check.
    GlobalHotkeyService *hotkeyService = nullptr;
    std::function<std::unique_ptr<KeyEventSource>()> keyEventSource;
    // What the session offers, in place of probing it.
    std::optional<SessionOffer> sessionOffer;
    std::function<bool()> accessibilityReading;
    std::shared_ptr<WakeObserving> wakeSource;
    std::function<MicrophonePermission::Status()> microphoneStatus;
    // Where the lid's state is read, in place of the ACPI button's.
    std::optional<LidWatchOptions> lidWatch;
    // The dictation capture in place of the sound server's; outlives the state.
    AudioCapturing *capture = nullptr;
    // Shows a modal warning (title, text); a message box by default.
    std::function<void(const QString &, const QString &)> alert;
    bool isDesignPreview = false;

    // The scratch folder of an isolated run: the temporary folder, then
    // `folderPrefix`, "-" and the process id. Named, not created.
    static QString scratchFolder(const QString &folderPrefix);

    // Wipes the settings suite `suiteName` and returns settings on it with
    // the overrides of a test host.
    static std::pair<std::unique_ptr<AppSettings>, AppStateOverrides>
    isolated(const QString &suiteName, const QString &folderPrefix);
};
