/*
 * Defines an error value made of a case and an HTTP-like status. Instances are made through the
 * static functions, since the constructor is private, and equality and both texts follow from
 * these two fields.
 */
#pragma once

#include "Enhancement/AIError.h"

#include <QString>

// The one error of all meeting AI; its description is what the user sees.
class MeetingSummaryError : public AIError
{
public:
    enum class Case { server, noKey, noTranscript, timedOut, empty, quotaExceeded };

    static MeetingSummaryError server(int status)
    {
        return MeetingSummaryError(Case::server, status);
    }
    static MeetingSummaryError noKey() { return MeetingSummaryError(Case::noKey); }
    static MeetingSummaryError noTranscript() { return MeetingSummaryError(Case::noTranscript); }
    static MeetingSummaryError timedOut() { return MeetingSummaryError(Case::timedOut); }
    static MeetingSummaryError empty() { return MeetingSummaryError(Case::empty); }
    static MeetingSummaryError quotaExceeded() { return MeetingSummaryError(Case::quotaExceeded); }

    Case kind() const { return m_case; }
    int status() const { return m_status; }
    QString errorDescription() const override;
    QString logName() const override;

    bool operator==(const MeetingSummaryError &other) const
    {
        // The status counts for server errors alone: server(500) differs from server(502), while
        // two timedOut() values are equal.
        return m_case == other.m_case && (m_case != Case::server || m_status == other.m_status);
    }

private:
    explicit MeetingSummaryError(Case kind, int status = 0);

    Case m_case;
    // Zero for the cases other than server, whose factories pass no status.
    int m_status;
};
