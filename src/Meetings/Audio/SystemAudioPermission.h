#pragma once

// Where the user lets a program hear the other programs: the desktop's sound
// settings, on the page of the record streams.
namespace SystemAudioPermission {

// Opens that page, else the general sound page; false when neither opened.
bool openSettings();

} // namespace SystemAudioPermission
