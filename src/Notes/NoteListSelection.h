#pragma once

#include "Data/NoteRecord.h"

#include <QList>

#include <optional>

// Keeps the notes list and its selection consistent across reloads.
namespace NoteListSelection {

// The current id while a row has it, else the first row's, else nothing.
std::optional<QUuid> selection(const std::optional<QUuid> &current, const QList<NoteRecord> &rows);

// The fetched rows (newest first), with `extra` put in its place by creation
// date when they lack it; the fetched copy wins.
QList<NoteRecord> rows(QList<NoteRecord> fetched, const std::optional<NoteRecord> &extra);

// The note to select once `deleted` is gone: the one that moves into its
// place, else the new last one; nothing when none remains or it is not listed.
std::optional<QUuid> neighbour(const QList<NoteRecord> &rows, const QUuid &deleted);

} // namespace NoteListSelection
