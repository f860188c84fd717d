#pragma once

#include "UI/Main/SettingsLevel.h"

#include <functional>

class DesignPreviewRunner;

// The design preview's staging steps of the meetings page and its settings.
namespace DesignPreviewMeetings {

// The meetings rows of the settings at one level, on the page's backdrop;
// the audio check shows VELMORA_PREVIEW_AUDIO_CHECK's outcome. `linked`
// turns on the calendar link and the assistant access first.
std::function<void(DesignPreviewRunner &)> settingsPanel(SettingsLevel level, bool linked = false);

} // namespace DesignPreviewMeetings
