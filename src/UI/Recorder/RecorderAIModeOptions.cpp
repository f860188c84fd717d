/*
 * Builds the AI mode menu from the recorder's controls and applies a choice to the settings. Each
 * item carries an action that calls back into the controls, so `controls` must outlive the
 * returned items. `select` is the step that writes the settings.
 */
#include "UI/Recorder/RecorderAIModeOptions.h"

#include "App/Settings/AppSettings.h"

#include <QCoreApplication>

namespace RecorderAIModeOptions {
namespace {

QString noAI()
{
    return QCoreApplication::translate("RecorderAIModeOptions", "Bez AI");
}

} // namespace

QList<RecorderMenuItem> menuItems(RecorderWidgetControls &controls)
{
    const bool enabled = controls.aiEnabled();
    const QUuid active = controls.activeAIMode().id;
    const QList<AIMode> modes = controls.aiModes();
    RecorderWidgetControls *target = &controls;
    QList<RecorderMenuItem> items;
    // Marked as current while AI is off. The mode items also require AI to be on, so the
    // remembered active mode isn't marked beside this one.
    items.append({QStringLiteral("no-ai"), noAI(), QStringLiteral("nosign"), !enabled, false,
                  [target] { target->selectAIMode(std::nullopt); }});
    for (qsizetype i = 0; i < modes.size(); ++i) {
        const AIMode &mode = modes[i];
        const QUuid id = mode.id;
        items.append({AIModeCoding::idText(id), mode.name, mode.symbol, enabled && id == active,
                      i == 0, [target, id] { target->selectAIMode(id); }});
    }
    items.append({QStringLiteral("edit-modes"),
                  QCoreApplication::translate("RecorderAIModeOptions", "Edytuj tryby..."),
                  QStringLiteral("slider.horizontal.3"), false, true,
                  [target] { target->openModes(); }});
    return items;
}

QString currentName(const RecorderWidgetControls &controls)
{
    return controls.aiEnabled() ? controls.activeAIMode().name : noAI();
}

void select(const std::optional<QUuid> &id, AppSettings &settings)
{
    if (!id) {
        settings.setAiEnabled(false);
        return;
    }
    // An id whose mode no longer exists returns before anything is written.
    if (!settings.mode(*id))
        return;
    // The mode is set before AI goes on, so code reacting to the switch already finds the new
    // mode.
    settings.setAiActiveModeID(*id);
    settings.setAiEnabled(true);
}

} // namespace RecorderAIModeOptions
