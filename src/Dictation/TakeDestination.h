/*
 * Pairs a destination with the note it concerns: only appendToNote() fills noteID, and equality
 * compares both, so appends to different notes differ.
 */
#pragma once

#include <QUuid>
#include <optional>

// Where a finished take goes.
struct TakeDestination
{
    enum class Kind { paste, newNote, appendToNote };
    Kind kind = Kind::paste;
    QUuid noteID; // appendToNote only

    static TakeDestination paste() { return {}; }
    static TakeDestination newNote() { return {Kind::newNote, {}}; }
    static TakeDestination appendToNote(QUuid id) { return {Kind::appendToNote, id}; }
    bool operator==(const TakeDestination &) const = default;
};
