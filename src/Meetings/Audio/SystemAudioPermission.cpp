/*
 * Tries the recording page first and asks for the input page only if that fails.
 */
#include "Meetings/Audio/SystemAudioPermission.h"

#include "Audio/SettingsPages.h"

namespace SystemAudioPermission {

bool openSettings()
{
    return SettingsPages::open(SettingsPages::Page::soundRecording) ||
           SettingsPages::open(SettingsPages::Page::soundInput);
}

} // namespace SystemAudioPermission
