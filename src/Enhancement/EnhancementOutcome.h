#pragma once

#include "Enhancement/AIError.h"
#include "Enhancement/AIMode.h"

#include <chrono>
#include <optional>
#include <stop_token>
#include <variant>

// An answer of the model that was not accepted.
enum class EnhancementRejection { empty, truncated, tooShort, tooLong };

namespace EnhancementRejections {
QString errorDescription(EnhancementRejection rejection);
QString note(EnhancementRejection rejection);
} // namespace EnhancementRejections

// Why no request was sent (or the relay refused access); the raw text stays.
class EnhancementSkip : public AIError
{
public:
    enum class Case { tooShort, noKey };

    explicit EnhancementSkip(Case c)
        : m_case(c)
    {}
    static EnhancementSkip tooShort() { return EnhancementSkip(Case::tooShort); }
    static EnhancementSkip noKey() { return EnhancementSkip(Case::noKey); }

    Case skipCase() const { return m_case; }
    QString errorDescription() const override;
    // The short text a history record stores beside the raw transcript.
    QString note() const;
    QString logName() const override;

    bool operator==(const EnhancementSkip &other) const { return m_case == other.m_case; }

private:
    Case m_case;
};

// Why a run failed; the raw text stays.
class EnhancementFailure : public AIError
{
public:
    enum class Case {
        deadline,
        http,
        network,
        rejected,
        keychainTimeout,
        invalidResponse,
        quotaExceeded
    };

    static EnhancementFailure deadline(double seconds);
    static EnhancementFailure http(int status);
    static EnhancementFailure network(QString message);
    static EnhancementFailure rejected(EnhancementRejection rejection);
    static EnhancementFailure keychainTimeout();
    static EnhancementFailure invalidResponse();
    static EnhancementFailure quotaExceeded();

    Case failureCase() const { return m_case; }
    double seconds() const { return m_seconds; }
    int status() const { return m_status; }
    const QString &message() const { return m_message; }
    std::optional<EnhancementRejection> rejection() const { return m_rejection; }

    QString errorDescription() const override;
    // The short text a history record keeps: what happened and what to
    // try, never the service's status code (that goes to the log).
    QString note() const;
    QString logName() const override;
    // The note of an HTTP failure in place of one stored as its bare code
    // ("Błąd AI 401", or its English), which a record keeps from before.
    static std::optional<QString> noteInPlaceOfCode(const QString &stored);

    bool operator==(const EnhancementFailure &other) const
    {
        return m_case == other.m_case && m_seconds == other.m_seconds &&
               m_status == other.m_status && m_message == other.m_message &&
               m_rejection == other.m_rejection;
    }

private:
    explicit EnhancementFailure(Case c)
        : m_case(c)
    {}

    Case m_case;
    double m_seconds = 0;
    int m_status = 0;
    QString m_message;
    std::optional<EnhancementRejection> m_rejection;
};

// The request for one run.
struct EnhancementJob
{
    QString systemPrompt;
    AIModeKind kind = AIModeKind::cleanup;
    // Absent: the enhancer's own default limit.
    std::optional<std::chrono::milliseconds> deadline;
    // Asked to stop: the request is abandoned and the run throws
    // CancelledError. Dictation never asks.
    std::stop_token cancel = {};

    bool operator==(const EnhancementJob &) const = default;
};

namespace EnhancementOutcomes {
struct Enhanced
{
    QString text;
    qint64 ms = 0;
    QString model;
    bool operator==(const Enhanced &) const = default;
};
struct Skipped
{
    EnhancementSkip skip;
    bool operator==(const Skipped &) const = default;
};
struct Failed
{
    EnhancementFailure failure;
    qint64 ms = 0;
    bool operator==(const Failed &) const = default;
};
} // namespace EnhancementOutcomes

// The result of one run. Only `Enhanced` carries a replacement text; every
// other case means the raw transcript stays as it was.
struct EnhancementOutcome
{
    using Enhanced = EnhancementOutcomes::Enhanced;
    using Skipped = EnhancementOutcomes::Skipped;
    using Failed = EnhancementOutcomes::Failed;

    std::variant<Enhanced, Skipped, Failed> value;

    static EnhancementOutcome enhanced(QString text, qint64 ms, QString model)
    {
        return {Enhanced{std::move(text), ms, std::move(model)}};
    }
    static EnhancementOutcome skipped(EnhancementSkip skip) { return {Skipped{skip}}; }
    static EnhancementOutcome failed(EnhancementFailure failure, qint64 ms)
    {
        return {Failed{std::move(failure), ms}};
    }

    const Enhanced *asEnhanced() const { return std::get_if<Enhanced>(&value); }
    const Skipped *asSkipped() const { return std::get_if<Skipped>(&value); }
    const Failed *asFailed() const { return std::get_if<Failed>(&value); }

    bool operator==(const EnhancementOutcome &) const = default;
};
