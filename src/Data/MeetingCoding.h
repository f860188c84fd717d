#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"

#include <QByteArray>

// The JSON forms of a meeting's list columns: compact, identifiers as
// upper-case text, dates as seconds since 2001-01-01 UTC. An element that
// cannot be written (a number that is not finite) or read (a member missing
// or of the wrong type) is dropped and logged; the rest of the list stays.
namespace MeetingCoding {

QByteArray encodeNoteLines(const QList<MeetingNoteLine> &lines);
QByteArray encodeSpeakerNames(const QMap<QString, QString> &names);
QByteArray encodeInterruptions(const QList<double> &times);
// Zero bytes for an empty list.
QByteArray encodeParticipants(const QList<QString> &names);
// Zero bytes for an empty list.
QByteArray encodeQuestions(const QList<MeetingQuestion> &questions);
QByteArray encodeWords(const QList<MeetingWord> &words);

// Zero bytes, text that is not JSON or JSON of another shape read as empty.
QList<MeetingNoteLine> decodeNoteLines(const QByteArray &json);
QMap<QString, QString> decodeSpeakerNames(const QByteArray &json);
QList<double> decodeInterruptions(const QByteArray &json);
QList<QString> decodeParticipants(const QByteArray &json);
QList<MeetingQuestion> decodeQuestions(const QByteArray &json);
QList<MeetingWord> decodeWords(const QByteArray &json);

// Seconds since 2001-01-01 00:00:00 UTC, and back.
double referenceSeconds(const QDateTime &date);
QDateTime fromReferenceSeconds(double seconds);

} // namespace MeetingCoding
