#pragma once

#include "Dictation/DictationPhase.h"
#include "UI/Glass/GlassCard.h"

class LiveTranscriptArea;

// The card of the expanded recorder with the live transcript: the newest
// lines in a 64-point window whose top line fades out, a cursor while
// recording, and hints when there is nothing to show. Main thread only.
class LiveTranscriptCard : public GlassCard
{
    Q_OBJECT
public:
    static constexpr int areaHeight = 64;

    explicit LiveTranscriptCard(QWidget *parent = nullptr);

    void setContent(const QString &text, DictationPhase phase, bool isPreviewEnabled);

    // What the area shows: the transcript with its cursor, a hint, or
    // nothing; `isHint` tells the hints apart.
    struct Content
    {
        QString text;
        bool isHint = false;
        bool hasCursor = false;
        bool operator==(const Content &) const = default;
    };
    static Content content(const QString &text, DictationPhase phase, bool isPreviewEnabled);
    const Content &shown() const;

private:
    LiveTranscriptArea *m_area;
};
