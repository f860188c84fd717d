#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One upload to the cloud engine.
struct STTRequest
{
    QByteArray wav;
    QString fileName;
    // Empty means the service's default model.
    QString model;
    // Absent, empty or "auto": the service detects the language.
    std::optional<QString> language;
    // Words the recognition should favour; sent as key terms.
    QStringList vocabulary;
    double audioSeconds = 0;

    bool operator==(const STTRequest &) const = default;
};
