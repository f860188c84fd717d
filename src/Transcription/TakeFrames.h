#pragma once

// Which passes encode only the 2 s blocks that hold their audio (a take's
// own frames) rather than the whole 30 s window. Fewer frames cost about
// their share of the window, but the decoder then attends to less than it
// was trained on and some texts change: dictation's final passes and the
// previews take it for takes up to the longest length at which the texts
// held on the speech set; the meeting's final passes, kept and searched,
// always take the whole window.
class TakeFrames
{
public:
    enum class Pass { dictation, preview, meeting };

    // The longest take, in seconds, whose dictation and preview passes
    // encode their own frames alone.
    static constexpr double longestAudioOnly = 0.0;

    // Whether a pass of `seconds` of audio encodes its own frames alone.
    // VELMORA_WHISPER_TAKE_FRAMES=audio makes every dictation and preview
    // pass do so and =window none, whatever their length (for measuring
    // both on the same takes); the meeting's passes are never changed.
    static bool audioOnly(Pass pass, double seconds);
};
