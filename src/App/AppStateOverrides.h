#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <utility>

class AppSettings;
class UserDefaults;

// Replacements and fixed states that an isolated run (a test host, the
// design preview) hands to the application state's construction. An absent
// field means the real component is used; the empty value is a normal
// launch.
struct AppStateOverrides
{
    // Where the search index lives; absent together with an in-memory
    // store means the index has no file.
    std::optional<QString> searchIndexURL;
    // Where "dictionary.json" lives; "learning.json" goes in the same folder.
    std::optional<QString> dictionaryURL;
    // Where the system mute keeps its crash-recovery marker.
    std::shared_ptr<UserDefaults> systemMuteDefaults;
    // The accessibility trust check's result, fixed.
    std::optional<bool> pinnedAccessibilityTrust;
    bool isDesignPreview = false;

    // The scratch folder of an isolated run: the temporary folder, then
    // `folderPrefix`, "-" and the process id. Named, not created.
    static QString scratchFolder(const QString &folderPrefix);

    // Wipes the settings suite `suiteName` and returns settings on it with
    // the overrides of a test host.
    static std::pair<std::unique_ptr<AppSettings>, AppStateOverrides>
    isolated(const QString &suiteName, const QString &folderPrefix);
};
