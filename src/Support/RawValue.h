#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

// Enumerations stored or exchanged as text. A type opts in by specialising
// RawValues<E> with a `table` of (case, raw text) pairs in declaration order.
template<typename E>
struct RawValues;

template<typename E>
QString rawValue(E value)
{
    for (const auto &[candidate, text] : RawValues<E>::table) {
        if (candidate == value) {
            return QString::fromLatin1(text);
        }
    }
    return {};
}

// The case whose raw text equals `raw` exactly, else nothing.
template<typename E>
std::optional<E> fromRawValue(const QString &raw)
{
    for (const auto &[candidate, text] : RawValues<E>::table) {
        if (raw == QLatin1String(text)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Every case, in declaration order.
template<typename E>
auto allCases()
{
    std::array<E, RawValues<E>::table.size()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i] = RawValues<E>::table[i].first;
    }
    return cases;
}
