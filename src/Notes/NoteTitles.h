#pragma once

#include "Data/NoteRecord.h"

#include <QString>

namespace NoteTitles {

// Up to six words of the body's first sentence ("…" when cut); may be empty.
QString local(const QString &body);

} // namespace NoteTitles

// The title to show for a note: its own, else one from its body, else
// "Notatka bez tytułu". Never empty.
QString displayTitle(const NoteRecord &note);
