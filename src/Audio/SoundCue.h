#pragma once

#include <QString>

#include <array>
#include <optional>

// The three cues of a take; the name is also the cue's sound resource.
enum class SoundCue { Start, Stop, Error };

inline constexpr std::array<SoundCue, 3> allSoundCues{SoundCue::Start, SoundCue::Stop,
                                                      SoundCue::Error};

QString soundCueName(SoundCue cue);
std::optional<SoundCue> soundCueFromName(const QString &name);

// How the dictation and the toasts play cues.
class SoundPlaying
{
public:
    virtual ~SoundPlaying() = default;
    virtual void play(SoundCue cue) = 0;
};
