#pragma once

#include <QString>

enum class DictationPhase { idle, recording, paused, transcribing, enhancing };

// The English name used in log lines.
QString dictationPhaseName(DictationPhase phase);
