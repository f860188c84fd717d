/*
 * Turns the search box's text into a fetch over the dictations: the query is folded once here, the
 * columns by velmora_fold inside the statement.
 */
#include "Data/HistorySearch.h"

#include "Data/MeetingSearch.h"

#include <algorithm>

namespace HistorySearch {

std::optional<QString> predicate(const QString &query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return MeetingSearch::fold(trimmed);
}

FetchDescriptor descriptor(const QString &query, int limit)
{
    // A limit of 10 becomes 50, while 200 stays 200.
    return FetchDescriptor{predicate(query), std::max(limit, 50)};
}

const char *statement()
{
    // instr compares literally, so % and _ in a query are ordinary characters, unlike with LIKE.
    return "SELECT id, createdAt, text, enhancedText, status, errorMessage, source,"
           " audioDuration, audioFileName, language, modelName, transcriptionMs,"
           " enhancementModel, enhancementMs, enhancementMode, enhancementNote, wordCount,"
           " updatedAt, deviceID FROM dictations"
           " WHERE ?1 IS NULL OR instr(velmora_fold(text), ?1) > 0"
           " OR (enhancedText IS NOT NULL AND instr(velmora_fold(enhancedText), ?1) > 0)"
           " ORDER BY createdAt DESC, id ASC LIMIT ?2";
}

} // namespace HistorySearch
