#pragma once

#include "Data/MeetingSegmentRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

// The fixture meeting of the chain tests: who says what on which track,
// what the live transcriber and the cloud service make of it, and what the
// relay corrects. The test process speaks it with espeak-ng into a folder;
// the recorder's process plays that folder into its tracks.
namespace ChainScript {

struct Turn
{
    MeetingTrack track;
    // 0 on the microphone; 1 and 2 are the two voices on the other track.
    int voice;
    QString live;
    QString cloud;
    // The relay's fix of the cloud text; empty when it keeps the line.
    QString corrected;
    // Meeting seconds, known once the turns were spoken.
    double start = 0;
    double end = 0;
};

QList<Turn> turns();

// The meeting's title and the dictionary the recording process uses.
QString title();
QStringList vocabulary();

struct Fixture
{
    QList<Turn> turns;
    std::vector<float> me;
    std::vector<float> them;
};

// Writes and reads the spoken tracks (16 kHz floats) and the turns' times.
void save(const QString &folder, const Fixture &fixture);
Fixture load(const QString &folder);

// The live transcriber's segments: the live texts, words spread evenly.
QList<MeetingSegmentRecord> liveSegments(const Fixture &fixture, const QUuid &meetingID);

} // namespace ChainScript
