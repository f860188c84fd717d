/*
 * Lays the ranges end to end with a separator between them, remembers where each one begins on
 * both clocks, and uses those pieces to carry word times back; without pieces, times pass through
 * unchanged.
 */
#include "Meetings/Cloud/UploadTimeMap.h"

#include <algorithm>

UploadTimeMap::UploadTimeMap(const std::vector<TimeRange> &ranges, double separator)
{
    double position = 0;
    m_pieces.reserve(ranges.size());
    for (const TimeRange &range : ranges) {
        const double length = range.upper - range.lower;
        m_pieces.push_back(Piece{position, range.lower, length});
        position += length + separator;
    }
}

// Searching from the back finds the last piece that starts at or before the time. Ranges 10–14 and
// 20–25 with a 1 s separator give pieces at 0 and 5: 6 maps to 21, and 4.5 lies in the separator
// and maps to 14.
double UploadTimeMap::original(double uploadTime) const
{
    if (m_pieces.empty())
        return uploadTime;
    const auto after =
        std::find_if(m_pieces.rbegin(), m_pieces.rend(),
                     [uploadTime](const Piece &p) { return p.upload <= uploadTime; });
    const Piece &piece = after == m_pieces.rend() ? m_pieces.front() : *after;
    return piece.original + std::clamp(uploadTime - piece.upload, 0.0, piece.length);
}

std::vector<ElevenLabsSTT::Word>
UploadTimeMap::mapped(const std::vector<ElevenLabsSTT::Word> &words) const
{
    if (m_pieces.empty())
        return words;
    std::vector<ElevenLabsSTT::Word> result;
    result.reserve(words.size());
    for (const ElevenLabsSTT::Word &word : words) {
        const double start = original(word.start);
        result.push_back({word.text, start, std::max(start, original(word.end))});
    }
    return result;
}
