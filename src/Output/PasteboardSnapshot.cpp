/*
 * Copies the clipboard through Pasteboard and writes it back, dropping items that have no entries.
 */
#include "Output/PasteboardSnapshot.h"

#include "Output/Pasteboard.h"

PasteboardSnapshot PasteboardSnapshot::capturing(const Pasteboard &pasteboard)
{
    return pasteboard.read();
}

bool PasteboardSnapshot::restore(Pasteboard &pasteboard) const
{
    QList<Item> built;
    for (const Item &item : items) {
        if (!item.isEmpty())
            built.append(item);
    }
    // With nothing to write, a complete snapshot still clears the clipboard, since it was empty
    // when captured.
    if (built.isEmpty() && !complete)
        return true;
    pasteboard.clear();
    if (built.isEmpty())
        return true;
    return pasteboard.write(built);
}

int PasteboardSnapshot::entryCount() const
{
    int count = 0;
    for (const Item &item : items)
        count += int(item.size());
    return count;
}
