#pragma once

#include "Support/RawValue.h"

// The scripted states the recorder widget demo can play.
enum class WidgetDebugState { recording, transcribing, enhancing };

template<>
struct RawValues<WidgetDebugState>
{
    static constexpr std::array<std::pair<WidgetDebugState, const char *>, 3> table{{
        {WidgetDebugState::recording, "recording"},
        {WidgetDebugState::transcribing, "transcribing"},
        {WidgetDebugState::enhancing, "enhancing"},
    }};
};
