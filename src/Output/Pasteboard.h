#pragma once

#include "Output/PasteboardSnapshot.h"

// The system clipboard as text delivery needs it: typed items and a change
// count that moves whenever anyone writes.
class Pasteboard
{
public:
    virtual ~Pasteboard() = default;

    virtual qint64 changeCount() const = 0;
    // Every item with the types it declares; `complete` is false when a
    // declared item could not be read at all.
    virtual PasteboardSnapshot read() const = 0;
    virtual void clear() = 0;
    // Replaces the contents with `items` (an X11 clipboard holds one item, so
    // the items are merged, the first of each type winning); false when refused.
    virtual bool write(const QList<PasteboardSnapshot::Item> &items) = 0;
};
