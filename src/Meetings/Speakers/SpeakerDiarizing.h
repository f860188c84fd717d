#pragma once

#include "Meetings/Speakers/SpeakerTurn.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

// Finds who spoke when in one audio file. The identifiers of the turns stay
// the same for one voice within one file. Fails with an exception.
class SpeakerDiarizing
{
public:
    virtual ~SpeakerDiarizing() = default;
    virtual QCoro::Task<std::vector<SpeakerTurn>> diarize(QString path) = 0;
};
