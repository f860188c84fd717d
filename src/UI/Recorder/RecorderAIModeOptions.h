#pragma once

#include "UI/Recorder/RecorderWidgetControls.h"

#include <QUuid>

#include <optional>

class AppSettings;

// The AI mode menu shared by the recorder, the modes page and the tray.
namespace RecorderAIModeOptions {

// "Bez AI", one item per mode, then "Edytuj tryby...".
QList<RecorderMenuItem> menuItems(RecorderWidgetControls &controls);
// The active mode's name while AI is on, else "Bez AI".
QString currentName(const RecorderWidgetControls &controls);
// Nothing turns AI off; an unknown mode changes nothing; a known one
// becomes active and turns AI on.
void select(const std::optional<QUuid> &id, AppSettings &settings);

} // namespace RecorderAIModeOptions
