#pragma once

#include "Transcription/Whisper/WhisperPipeline.h"

#include <QJsonArray>
#include <QString>

#include <vector>

// A pass's results as the comparison tools read them (speech-set-tables,
// whisper-parity.py): the text, the language and every segment with its
// start, end, text and tokens, timestamps included.
struct PassJson
{
    QString text; // the segments' texts joined, trimmed
    QString language;
    QJsonArray segments;

    static PassJson of(const std::vector<Whisper::TranscriptionResult> &results);
};
