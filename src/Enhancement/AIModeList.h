#pragma once

#include "Enhancement/AIMode.h"

#include <QList>
#include <QUuid>

#include <optional>

class UserDefaults;

// The stored list of AI modes and the active mode: reading with fall-backs,
// migration of the old single prompt and the editing steps. The settings
// object reads the list, applies one of these steps and writes it back.
namespace AIModeList {

inline constexpr const char *modesKey = "ai.modes";
inline constexpr const char *activeModeIDKey = "ai.activeModeID";
// Read only: the single prompt of older versions.
inline constexpr const char *legacyPromptKey = "ai.prompt";

// The five built-in modes, then the migrated old prompt when it calls for one.
QList<AIMode> initialModes(const std::optional<QString> &legacyPrompt);
// Nothing for no text, blank text or the unchanged old default.
std::optional<AIMode> migratedPrompt(const std::optional<QString> &legacyPrompt);

// Reads "ai.modes"; an absent, unreadable or empty value gives the initial list.
QList<AIMode> read(const UserDefaults &defaults);
void write(UserDefaults &defaults, const QList<AIMode> &modes);
QUuid readActiveModeID(const UserDefaults &defaults);
void writeActiveModeID(UserDefaults &defaults, const QUuid &id);

// The mode with the id, else the first clean-up built-in, else the first
// mode, else the built-in clean-up mode.
AIMode activeMode(const QList<AIMode> &modes, const QUuid &activeID);
std::optional<AIMode> mode(const QList<AIMode> &modes, const QUuid &id);

// Not finite: 3; below 1: 1; above 20: 20.
double clampedDeadline(double seconds);

// Editing steps on a copy of the list. Each returns what the settings
// operation returns and reports whether the list changed.
struct Edit
{
    bool changed = false;
    std::optional<AIMode> mode;
    std::optional<QUuid> newActiveID;
};

Edit add(QList<AIMode> &modes, const AIMode &mode);
Edit update(QList<AIMode> &modes, const AIMode &mode);
Edit duplicate(QList<AIMode> &modes, const QUuid &id);
Edit move(QList<AIMode> &modes, const QUuid &id, int offset);
// `changed` is the operation's result; `newActiveID` is set when the deleted
// mode was the active one.
Edit remove(QList<AIMode> &modes, const QUuid &id, const QUuid &activeID);
Edit restoreDefaults(QList<AIMode> &modes);

} // namespace AIModeList
