#pragma once

#include "Support/RawValue.h"

// How the dashboard's trend chart adds up its days ("dashboard.mode").
enum class TrendMode { daily, cumulative };

// What the dashboard's trend chart counts ("dashboard.metric").
enum class TrendMetric { words, minutes, sessions };

template<>
struct RawValues<TrendMode>
{
    static constexpr std::array<std::pair<TrendMode, const char *>, 2> table{{
        {TrendMode::daily, "daily"},
        {TrendMode::cumulative, "cumulative"},
    }};
};

template<>
struct RawValues<TrendMetric>
{
    static constexpr std::array<std::pair<TrendMetric, const char *>, 3> table{{
        {TrendMetric::words, "words"},
        {TrendMetric::minutes, "minutes"},
        {TrendMetric::sessions, "sessions"},
    }};
};
