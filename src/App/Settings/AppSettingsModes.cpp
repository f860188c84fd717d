/*
 * Keeps the list of AI modes and the active mode's ID in the user defaults. The editing methods
 * take a copy of the list, let AIModeList change it, and save it through setAiModes, which also
 * announces the change. No list is held here between calls, so each read goes back to the
 * defaults.
 */
#include "App/Settings/AppSettings.h"

#include "Enhancement/AIModeList.h"
#include "Support/Settings/UserDefaults.h"

QList<AIMode> AppSettings::aiModes() const
{
    return AIModeList::read(*m_defaults);
}

void AppSettings::setAiModes(const QList<AIMode> &value)
{
    AIModeList::write(*m_defaults, value);
    Q_EMIT aiModesChanged();
}

QUuid AppSettings::aiActiveModeID() const
{
    return AIModeList::readActiveModeID(*m_defaults);
}

void AppSettings::setAiActiveModeID(const QUuid &value)
{
    AIModeList::writeActiveModeID(*m_defaults, value);
    Q_EMIT aiActiveModeIDChanged();
}

AIMode AppSettings::activeMode() const
{
    return AIModeList::activeMode(aiModes(), aiActiveModeID());
}

std::optional<AIMode> AppSettings::mode(const QUuid &id) const
{
    return AIModeList::mode(aiModes(), id);
}

AIMode AppSettings::addMode(const AIMode &mode)
{
    QList<AIMode> modes = aiModes();
    const AIModeList::Edit edit = AIModeList::add(modes, mode);
    setAiModes(modes);
    return *edit.mode;
}

// Writes and signals only when AIModeList reports a change, so an update that alters nothing does
// not wake listeners.
void AppSettings::updateMode(const AIMode &mode)
{
    QList<AIMode> modes = aiModes();
    if (AIModeList::update(modes, mode).changed) {
        setAiModes(modes);
    }
}

std::optional<AIMode> AppSettings::duplicateMode(const QUuid &id)
{
    QList<AIMode> modes = aiModes();
    const AIModeList::Edit edit = AIModeList::duplicate(modes, id);
    if (edit.changed) {
        setAiModes(modes);
    }
    return edit.mode;
}

void AppSettings::moveMode(const QUuid &id, int offset)
{
    QList<AIMode> modes = aiModes();
    if (AIModeList::move(modes, id, offset).changed) {
        setAiModes(modes);
    }
}

bool AppSettings::deleteMode(const QUuid &id)
{
    QList<AIMode> modes = aiModes();
    // The active ID goes along because a removal can answer with a new active ID to store.
    const AIModeList::Edit edit = AIModeList::remove(modes, id, aiActiveModeID());
    if (!edit.changed) {
        return false;
    }
    // The edited list is stored first, so whoever hears aiActiveModeIDChanged already reads the
    // list as it is after the removal.
    setAiModes(modes);
    if (edit.newActiveID) {
        setAiActiveModeID(*edit.newActiveID);
    }
    return true;
}

// Works on the stored list, not an empty one, and saves without checking for a change:
// aiModesChanged fires on every call.
void AppSettings::restoreDefaultModes()
{
    QList<AIMode> modes = aiModes();
    AIModeList::restoreDefaults(modes);
    setAiModes(modes);
}

QList<AIMode> AppSettings::initialModes(const std::optional<QString> &legacyPrompt)
{
    return AIModeList::initialModes(legacyPrompt);
}

std::optional<AIMode> AppSettings::migratedPrompt(const std::optional<QString> &legacyPrompt)
{
    return AIModeList::migratedPrompt(legacyPrompt);
}
