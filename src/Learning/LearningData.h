#pragma once

#include "Learning/LearningPromptContext.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

// The content of "learning.json": everything correction learning keeps
// between runs. Plain values; equality compares every field.
enum class CorrectionSource { edit, voice, manual };

enum class LearningSkipReason {
    rewrite,
    longChange,
    sentenceCase,
    ordinaryWords,
    punctuation,
    blocked,
    alreadyKnown,
    unreadable
};

struct LearningCandidate
{
    TermCorrection pair;
    qint64 count = 0;
    QDateTime lastSeen;
    bool operator==(const LearningCandidate &) const = default;
};

struct LearnedTerm
{
    QUuid id = QUuid::createUuid();
    TermCorrection pair;
    CorrectionSource source = CorrectionSource::edit;
    QDateTime learnedAt;
    // The dictionary rule the term made; none for a hint for the AI only.
    std::optional<QUuid> ruleID;
    bool addedToVocabulary = false;
    qint64 reverts = 0;
    bool operator==(const LearnedTerm &) const = default;
};

struct StyleSample
{
    QString delivered;
    QString corrected;
    std::optional<QString> appBundleID;
    QDateTime date;
    bool operator==(const StyleSample &) const = default;
};

struct DailyEditStat
{
    QString day; // "yyyy-MM-dd" in the local calendar
    qint64 words = 0;
    qint64 changed = 0;
    bool operator==(const DailyEditStat &) const = default;
};

struct LearningObservation
{
    enum class Outcome { rule, hint, skipped };
    using SkipReason = LearningSkipReason;

    QUuid id = QUuid::createUuid();
    QDateTime date;
    std::optional<QString> appBundleID;
    CorrectionSource source = CorrectionSource::edit;
    QString before;
    QString after;
    Outcome outcome = Outcome::skipped;
    std::optional<SkipReason> reason;
    bool operator==(const LearningObservation &) const = default;

    // Lines joined by single spaces, spaces and tabs trimmed from the ends,
    // and over 80 characters cut to 79 and an ellipsis.
    static QString fragment(const QString &text);
};

struct LearningData
{
    // The largest learning file read; the learned lists are capped far below.
    static constexpr qint64 maximumFileSize = qint64(32) << 20;

    qint64 version = 1;
    QList<LearningCandidate> candidates;
    QList<LearnedTerm> learned;
    QList<TermCorrection> blocked;
    QList<StyleSample> styleSamples;
    QString styleProfile;
    // Kept as read and written back; the program adds nothing to it.
    QMap<QString, QString> appStyles;
    qint64 samplesSinceDistill = 0;
    QList<DailyEditStat> editStats;
    QList<LearningObservation> observations;
    bool operator==(const LearningData &) const = default;

    static LearningData empty() { return {}; }

    // Every member, optional ones left out when absent; dates whole seconds in UTC.
    QJsonObject toJson() const;
    // The file's bytes: pretty-printed, keys sorted, "/" written as "\/".
    QByteArray encoded() const;
    // The value, or the description of the first error.
    static std::variant<LearningData, QString> decode(const QByteArray &bytes);

    // The day key of `date` in the local calendar.
    static QString dayKey(const QDateTime &date);
};

QString correctionSourceName(CorrectionSource source);
