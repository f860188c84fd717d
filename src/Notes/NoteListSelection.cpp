/*
 * Looks rows up by id in a linear search, on which three decisions rest: which id stays selected
 * after a reload, whether an extra note must be merged into the fetched ones, and which note
 * follows a deleted one.
 */
#include "Notes/NoteListSelection.h"

#include <algorithm>

namespace NoteListSelection {

namespace {

qsizetype indexOf(const QList<NoteRecord> &rows, const QUuid &id)
{
    const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                    [&id](const NoteRecord &row) { return row.id == id; });
    return found == rows.cend() ? -1 : found - rows.cbegin();
}

} // namespace

std::optional<QUuid> selection(const std::optional<QUuid> &current, const QList<NoteRecord> &rows)
{
    if (current && indexOf(rows, *current) >= 0) {
        return current;
    }
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.first().id;
}

QList<NoteRecord> rows(QList<NoteRecord> fetched, const std::optional<NoteRecord> &extra)
{
    if (!extra || indexOf(fetched, extra->id) >= 0) {
        return fetched;
    }
    // The strict comparison puts `extra` after rows of the same date; when no row is older,
    // `place` is the end and it is appended.
    const auto place =
        std::find_if(fetched.begin(), fetched.end(),
                     [&extra](const NoteRecord &row) { return row.createdAt < extra->createdAt; });
    fetched.insert(place, *extra);
    return fetched;
}

std::optional<QUuid> neighbour(const QList<NoteRecord> &rows, const QUuid &deleted)
{
    const qsizetype at = indexOf(rows, deleted);
    if (at < 0 || rows.size() < 2) {
        return std::nullopt;
    }
    QList<NoteRecord> remaining = rows;
    remaining.removeAt(at);
    // Deleting B from A, B, C leaves index 1, now C; deleting C takes min(2, 1), which is B.
    return remaining.at(std::min(at, remaining.size() - 1)).id;
}

} // namespace NoteListSelection
