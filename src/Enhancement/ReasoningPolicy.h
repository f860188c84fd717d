#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Whether a request must ask for reasoning, decided from the cached model list.
struct ReasoningPolicy
{
    // Set: the model cannot run without reasoning; ask at this effort and
    // exclude the reasoning from the reply. Absent: ask for no reasoning.
    std::optional<QString> effort;

    static ReasoningPolicy minimal(QString effort) { return {std::move(effort)}; }
    static ReasoningPolicy disabled() { return {}; }
    bool isDisabled() const { return !effort.has_value(); }

    static ReasoningPolicy lookup(const QString &modelID, const std::optional<QByteArray> &cache);
    static QString lowestEffort(const QStringList &efforts);

    bool operator==(const ReasoningPolicy &) const = default;
};
