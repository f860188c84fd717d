#pragma once

#include <QString>

#include <optional>

// A (location, length) range of UTF-16 code units in a field's text.
struct TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    bool operator==(const TextRange &) const = default;
};

// Finds the pasted text inside a field's value while the user edits in
// and around it. Offsets are UTF-16 code units (QString indices). Pure.
namespace EditSpan {

// Up to 40 units before and after the paste, where it began, and how
// many units followed it to the field's end.
struct Anchor
{
    QString prefix;
    QString suffix;
    qsizetype location = 0;
    qsizetype tail = 0;
    bool operator==(const Anchor &) const = default;
};

constexpr qsizetype anchorUnits = 40;

// The part of `after` that differs from `before`.
TextRange inserted(const QString &before, const QString &after);
// Where the delivered text landed: the changed region when it is the
// delivered text, else its occurrence nearest to that region.
std::optional<TextRange> locate(const QString &delivered, const QString &before,
                                const QString &after);
Anchor anchor(const QString &text, const TextRange &paste);
// The current text of the pasted span, none when its anchors are gone.
std::optional<QString> extract(const QString &value, const Anchor &anchor);

} // namespace EditSpan
