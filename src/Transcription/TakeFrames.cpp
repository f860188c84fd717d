/*
 * Decides by pass first, then by environment override, then by length.
 */
#include "Transcription/TakeFrames.h"

#include <QtGlobal>

bool TakeFrames::audioOnly(Pass pass, double seconds)
{
    if (pass == Pass::meeting)
        return false;
    const QByteArray forced = qgetenv("VELMORA_WHISPER_TAKE_FRAMES").trimmed();
    if (forced == "audio")
        return true;
    if (forced == "window")
        return false;
    // With the limit at 0.0, a 1.5 s take gets the whole window.
    return seconds <= longestAudioOnly;
}
