#pragma once

#include "Learning/LearningPromptContext.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The content of "learning.json" as far as the application writes it so
// far: learned terms, daily edit figures and the log of observed edits.
enum class CorrectionSource { edit, voice, manual };

struct LearnedTerm
{
    QUuid id = QUuid::createUuid();
    TermCorrection pair;
    CorrectionSource source = CorrectionSource::edit;
    QDateTime learnedAt;
    std::optional<QUuid> ruleID;
    bool addedToVocabulary = false;
    int reverts = 0;
    bool operator==(const LearnedTerm &) const = default;
};

struct DailyEditStat
{
    QString day; // "yyyy-MM-dd" in the local calendar
    int words = 0;
    int changed = 0;
    bool operator==(const DailyEditStat &) const = default;
};

struct LearningObservation
{
    enum class Outcome { rule, hint, skipped };
    enum class SkipReason {
        rewrite,
        longChange,
        sentenceCase,
        ordinaryWords,
        punctuation,
        blocked,
        alreadyKnown,
        unreadable
    };

    QUuid id = QUuid::createUuid();
    QDateTime date;
    std::optional<QString> appBundleID;
    CorrectionSource source = CorrectionSource::edit;
    QString before;
    QString after;
    Outcome outcome = Outcome::skipped;
    std::optional<SkipReason> reason;
    bool operator==(const LearningObservation &) const = default;

    // White space runs folded to one space, trimmed, and over 80 characters
    // cut to 79 and an ellipsis.
    static QString fragment(const QString &text);
};

struct LearningData
{
    int version = 1;
    QList<LearnedTerm> learned;
    QList<DailyEditStat> editStats;
    QList<LearningObservation> observations;
    int samplesSinceDistill = 0;
    bool operator==(const LearningData &) const = default;

    // Every member, the empty lists and the empty style profile included;
    // dates in ISO 8601.
    QJsonObject toJson() const;

    // The day key of `date` in the local calendar.
    static QString dayKey(const QDateTime &date);
};
