#pragma once

// The two recordings of a meeting: the microphone, and the sound of the
// other applications.
enum class MeetingTrack { me, them };
