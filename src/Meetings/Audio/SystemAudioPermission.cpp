#include "Meetings/Audio/SystemAudioPermission.h"

#include "Platform/Desktop/SettingsPages.h"

namespace SystemAudioPermission {

bool openSettings()
{
    return SettingsPages::open(SettingsPages::Page::soundRecording) ||
           SettingsPages::open(SettingsPages::Page::soundInput);
}

} // namespace SystemAudioPermission
