/*
 * Loads and saves the list of AI modes and the id of the active one, and carries out the edits on
 * a list held by the caller. Reading falls back to the built-in modes, plus the migrated old
 * prompt if there is one. The list and the active id are stored separately and may disagree, which
 * activeMode() resolves when asked. The edits change only the list passed in; the caller has to
 * write() it and store any newActiveID.
 */
#include "Enhancement/AIModeList.h"

#include "Enhancement/BuiltInAIModes.h"
#include "Enhancement/CleanupPrompt.h"
#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>

#include <cmath>

namespace AIModeList {

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

qsizetype indexOf(const QList<AIMode> &modes, const QUuid &id)
{
    for (qsizetype i = 0; i < modes.size(); ++i) {
        if (modes[i].id == id) {
            return i;
        }
    }
    return -1;
}

// The pointer refers into the list, so it is valid only until the list changes.
const AIMode *firstCleanup(const QList<AIMode> &modes)
{
    for (const AIMode &m : modes) {
        if (m.builtInKey == QStringLiteral("cleanup")) {
            return &m;
        }
    }
    return nullptr;
}

} // namespace

std::optional<AIMode> migratedPrompt(const std::optional<QString> &legacyPrompt)
{
    if (!legacyPrompt) {
        return std::nullopt;
    }
    const QString trimmed = legacyPrompt->trimmed();
    // Both sides are trimmed for the comparison, so stray blank lines around the old default do
    // not count as a user's change. The migrated mode still gets the text untrimmed.
    if (trimmed.isEmpty() || trimmed == CleanupPrompt::defaultTemplate().trimmed()) {
        return std::nullopt;
    }
    return BuiltInAIModes::migratedPrompt(*legacyPrompt);
}

QList<AIMode> initialModes(const std::optional<QString> &legacyPrompt)
{
    QList<AIMode> modes = BuiltInAIModes::all();
    if (auto migrated = migratedPrompt(legacyPrompt)) {
        modes.append(std::move(*migrated));
    }
    return modes;
}

QList<AIMode> read(const UserDefaults &defaults)
{
    if (const auto data = defaults.data(key(modesKey))) {
        if (auto modes = AIModeCoding::decodeList(*data); modes && !modes->isEmpty()) {
            // shown() puts shipped names into the interface language; write() undoes this with
            // stored(), so the saved list does not depend on the language.
            for (AIMode &mode : *modes)
                mode = BuiltInAIModes::shown(std::move(mode));
            return *modes;
        }
    }
    return initialModes(defaults.string(key(legacyPromptKey)));
}

void write(UserDefaults &defaults, const QList<AIMode> &modes)
{
    QList<AIMode> stored;
    stored.reserve(modes.size());
    for (const AIMode &mode : modes)
        stored.append(BuiltInAIModes::stored(mode));
    defaults.set(key(modesKey), AIModeCoding::encodeList(stored));
}

QUuid readActiveModeID(const UserDefaults &defaults)
{
    // The id is not checked against the list here; activeMode() handles one that is no longer in
    // it.
    if (const auto text = defaults.string(key(activeModeIDKey))) {
        const QUuid id = QUuid::fromString(*text);
        if (!id.isNull()) {
            return id;
        }
    }
    // Makes the same choice as initialModes(): when the old prompt is migrated, its mode is
    // active. The fixed ids let both functions agree without sharing state.
    return migratedPrompt(defaults.string(key(legacyPromptKey)))
               ? BuiltInAIModes::migratedPromptID()
               : BuiltInAIModes::cleanupID();
}

void writeActiveModeID(UserDefaults &defaults, const QUuid &id)
{
    defaults.set(key(activeModeIDKey), AIModeCoding::idText(id));
}

AIMode activeMode(const QList<AIMode> &modes, const QUuid &activeID)
{
    if (const qsizetype i = indexOf(modes, activeID); i >= 0) {
        return modes[i];
    }
    if (const AIMode *cleanup = firstCleanup(modes)) {
        return *cleanup;
    }
    return modes.isEmpty() ? BuiltInAIModes::cleanup() : modes.first();
}

std::optional<AIMode> mode(const QList<AIMode> &modes, const QUuid &id)
{
    const qsizetype i = indexOf(modes, id);
    return i >= 0 ? std::optional<AIMode>(modes[i]) : std::nullopt;
}

double clampedDeadline(double seconds)
{
    // NaN fails both comparisons in std::clamp and would come back unchanged, so it is caught
    // first.
    if (!std::isfinite(seconds)) {
        return 3;
    }
    return std::clamp(seconds, 1.0, 20.0);
}

Edit add(QList<AIMode> &modes, const AIMode &mode)
{
    AIMode copy = mode;
    // The id passed in is replaced, so the caller must take the new one from the returned mode.
    // Dropping the key makes the copy a user mode even if the source was built in.
    copy.id = QUuid::createUuid();
    copy.builtInKey.reset();
    copy.deadlineSeconds = clampedDeadline(copy.deadlineSeconds);
    modes.append(copy);
    return {true, copy, std::nullopt};
}

Edit update(QList<AIMode> &modes, const AIMode &mode)
{
    const qsizetype i = indexOf(modes, mode.id);
    if (i < 0) {
        return {};
    }
    AIMode replacement = mode;
    // The key comes from the stored entry, not from the argument, so an edit can neither turn a
    // user mode into a built-in one nor detach a built-in one from restoreDefaults().
    replacement.builtInKey = modes[i].builtInKey;
    replacement.deadlineSeconds = clampedDeadline(replacement.deadlineSeconds);
    modes[i] = replacement;
    return {true, std::nullopt, std::nullopt};
}

Edit duplicate(QList<AIMode> &modes, const QUuid &id)
{
    const qsizetype i = indexOf(modes, id);
    if (i < 0) {
        return {};
    }
    AIMode copy = modes[i];
    copy.id = QUuid::createUuid();
    copy.builtInKey.reset();
    copy.name = QCoreApplication::translate("AIMode", "%1 (kopia)").arg(modes[i].name);
    modes.insert(i + 1, copy);
    return {true, copy, std::nullopt};
}

Edit move(QList<AIMode> &modes, const QUuid &id, int offset)
{
    const qsizetype i = indexOf(modes, id);
    if (i < 0) {
        return {};
    }
    // Clamping makes a large offset stop at the end: in a list of five, index 3 moved by 10 lands
    // on 4. Index 0 moved by -1 stays at 0 and reports no change.
    const qsizetype target = std::clamp<qsizetype>(i + offset, 0, modes.size() - 1);
    if (target == i) {
        return {};
    }
    modes.move(i, target);
    return {true, std::nullopt, std::nullopt};
}

Edit remove(QList<AIMode> &modes, const QUuid &id, const QUuid &activeID)
{
    // The last mode cannot be removed, so the list never becomes empty here and modes.first()
    // below has an element.
    if (modes.size() < 2) {
        return {};
    }
    const qsizetype i = indexOf(modes, id);
    if (i < 0) {
        return {};
    }
    // Must be asked before the removal. It goes through activeMode(), so a mode that is active
    // only as the fall-back for an unknown activeID counts as well.
    const bool wasActive = activeMode(modes, activeID).id == id;
    modes.removeAt(i);
    Edit edit{true, std::nullopt, std::nullopt};
    if (wasActive) {
        const AIMode *cleanup = firstCleanup(modes);
        edit.newActiveID = cleanup ? cleanup->id : modes.first().id;
    }
    return edit;
}

Edit restoreDefaults(QList<AIMode> &modes)
{
    for (AIMode builtIn : BuiltInAIModes::all()) {
        auto existing = std::find_if(modes.begin(), modes.end(), [&](const AIMode &m) {
            return m.builtInKey == builtIn.builtInKey;
        });
        if (existing != modes.end()) {
            // Keeping the existing id means a stored active id still finds the mode. Name, symbol,
            // prompt, kind and deadline return to the defaults, and the position stays; a deleted
            // built-in is appended at the end. User modes have no key and are left alone.
            builtIn.id = existing->id;
            *existing = builtIn;
        } else {
            modes.append(builtIn);
        }
    }
    return {true, std::nullopt, std::nullopt};
}

} // namespace AIModeList
