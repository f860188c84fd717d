/*
 * Flattens a pass's results, in their order, into one text and one segment array; each result
 * overwrites the language, so the last one's stays.
 */
#include "PassJson.h"

#include <QJsonObject>

PassJson PassJson::of(const std::vector<Whisper::TranscriptionResult> &results)
{
    PassJson pass;
    for (const Whisper::TranscriptionResult &result : results) {
        pass.language = result.language;
        for (const Whisper::Segment &segment : result.segments) {
            pass.text += segment.text;
            QJsonArray tokens;
            for (const int token : segment.tokens)
                tokens.append(token);
            pass.segments.append(QJsonObject{{QStringLiteral("start"), segment.start},
                                             {QStringLiteral("end"), segment.end},
                                             {QStringLiteral("text"), segment.text},
                                             {QStringLiteral("tokens"), tokens}});
        }
    }
    // Only the joined text loses its outer spaces; the texts inside the segment array keep theirs.
    pass.text = pass.text.trimmed();
    return pass;
}
