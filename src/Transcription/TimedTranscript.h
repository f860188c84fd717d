#pragma once

#include "Meetings/MeetingWord.h"

#include <QList>
#include <QString>

// The result of a meeting pass.
struct TimedTranscript
{
    QString text;
    QList<MeetingWord> words;
    bool operator==(const TimedTranscript &) const = default;
};
