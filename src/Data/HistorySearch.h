#pragma once

#include <QString>

#include <optional>

// The fetch behind the history page's search box.
namespace HistorySearch {

// What one history fetch asks of the store.
struct FetchDescriptor
{
    // The folded query an entry's text or AI text must contain; none: all.
    std::optional<QString> predicate;
    int limit = 50;

    bool operator==(const FetchDescriptor &) const = default;
};

// None for a blank query; else the trimmed query, folded like the stored
// texts it is compared with (case, diacritics, "ł").
std::optional<QString> predicate(const QString &query);
// The predicate, newest first (ties by id ascending), at least 50 rows.
FetchDescriptor descriptor(const QString &query, int limit);

// The statement of a descriptor: ?1 is the predicate or NULL, ?2 the limit.
const char *statement();

} // namespace HistorySearch
