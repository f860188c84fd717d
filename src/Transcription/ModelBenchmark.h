#pragma once

#include "Transcription/WordErrorRate.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Measures the on-device engine on one audio file: load and transcription
// time, real-time factor, peak memory and, given a reference, the word
// error rate. A developer tool; it bypasses the router.
namespace ModelBenchmark {

// What the benchmark needs of the engine.
struct Engine
{
    std::function<QCoro::Task<>()> load;
    std::function<QCoro::Task<QString>(std::vector<float>, std::optional<QString>)> transcribe;
};

struct Report
{
    QUrl file;
    double durationSeconds = 0;
    std::optional<QString> language;
    QString model;
    QString text;
    qint64 loadMs = 0;
    qint64 ms = 0;
    double rtf = 0;
    qint64 peakMemoryMB = 0;
    qint64 memoryDeltaMB = 0;
    std::optional<WordErrorRate> wer;

    QJsonObject toJson() const;
    bool operator==(const Report &) const = default;
};

class Failure : public std::exception
{
public:
    explicit Failure(QString code);
    const QString &code() const { return m_code; }
    QString description() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    std::string m_what;
};

// The process's physical footprint in bytes; nothing when unknown.
using Footprint = std::function<std::optional<qint64>()>;
std::optional<qint64> residentBytes();

double realTimeFactor(qint64 ms, double durationSeconds);

QCoro::Task<Report> run(QString file, std::optional<QString> reference,
                        std::optional<QString> language, Engine engine,
                        Footprint footprint = residentBytes);

} // namespace ModelBenchmark
