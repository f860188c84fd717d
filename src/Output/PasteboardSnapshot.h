#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class Pasteboard;

// A complete copy of the clipboard, for putting it back later.
struct PasteboardSnapshot
{
    struct Entry
    {
        QString type;
        QByteArray data;
        bool operator==(const Entry &) const = default;
    };
    using Item = QList<Entry>;

    QList<Item> items;
    // False when the clipboard declared types none of which could be read:
    // writing such a snapshot back would wipe what the user had.
    bool complete = true;

    static PasteboardSnapshot capturing(const Pasteboard &pasteboard);
    // Clears the clipboard and writes the items back; false when the
    // clipboard refused the write. An incomplete snapshot with nothing
    // readable leaves the clipboard untouched.
    bool restore(Pasteboard &pasteboard) const;

    int entryCount() const;
    bool operator==(const PasteboardSnapshot &) const = default;
};
