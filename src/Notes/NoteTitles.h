#pragma once

#include "Data/NoteRecord.h"

#include <QString>

#include <optional>

namespace NoteTitles {

// Up to six words of the body's first sentence ("…" when cut); may be empty.
QString local(const QString &body);

// The title in an AI answer: its first non-empty line without a "Tytuł:" or
// "Title:" prefix, quotes, asterisks and closing full stops, at most 60
// characters; nothing when no title is left.
std::optional<QString> clean(const QString &answer);

} // namespace NoteTitles

// The title to show for a note: its own, else one from its body, else
// "Notatka bez tytułu". Never empty.
QString displayTitle(const NoteRecord &note);
