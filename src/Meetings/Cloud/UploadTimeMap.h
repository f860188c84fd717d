#pragma once

#include "Transcription/ElevenLabsSTT.h"

#include <vector>

// A closed range of seconds, lower <= upper.
struct TimeRange
{
    double lower = 0;
    double upper = 0;
    bool operator==(const TimeRange &) const = default;
};

// Where each range of a joined upload landed: maps times in the uploaded
// audio back onto the meeting clock. A plain value, any thread.
class UploadTimeMap
{
public:
    struct Piece
    {
        double upload = 0;   // start in the joined upload audio
        double original = 0; // start on the meeting clock
        double length = 0;
        bool operator==(const Piece &) const = default;
    };

    UploadTimeMap() = default;
    // The ranges in the order given, `separator` seconds of silence between two.
    UploadTimeMap(const std::vector<TimeRange> &ranges, double separator);

    const std::vector<Piece> &pieces() const { return m_pieces; }

    // A time in a separator maps to the end of the piece before it; times
    // before the first or after the last piece are clamped into them.
    double original(double uploadTime) const;
    // The same words, times moved onto the meeting clock, end never before start.
    std::vector<ElevenLabsSTT::Word> mapped(const std::vector<ElevenLabsSTT::Word> &words) const;

    bool operator==(const UploadTimeMap &) const = default;

private:
    std::vector<Piece> m_pieces;
};
