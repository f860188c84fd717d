#pragma once

#include "Meetings/MeetingWord.h"

#include <QList>
#include <QString>

namespace WordTimings {

// One word timing as the recogniser handed it over.
struct Timed
{
    QString word;
    double start = 0;
    double end = 0;
    bool operator==(const Timed &) const = default;
};

// Trimmed words without empty ones and sound tags, their times clamped to
// [0, duration] with end never before start.
QList<MeetingWord> words(const QList<Timed> &timed, double duration);

} // namespace WordTimings
