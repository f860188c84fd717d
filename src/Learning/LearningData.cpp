#include "Learning/LearningData.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

QString sourceName(CorrectionSource source)
{
    switch (source) {
    case CorrectionSource::edit:
        return QStringLiteral("edit");
    case CorrectionSource::voice:
        return QStringLiteral("voice");
    case CorrectionSource::manual:
        return QStringLiteral("manual");
    }
    return {};
}

QString outcomeName(LearningObservation::Outcome outcome)
{
    switch (outcome) {
    case LearningObservation::Outcome::rule:
        return QStringLiteral("rule");
    case LearningObservation::Outcome::hint:
        return QStringLiteral("hint");
    case LearningObservation::Outcome::skipped:
        return QStringLiteral("skipped");
    }
    return {};
}

QString reasonName(LearningObservation::SkipReason reason)
{
    static const char *const names[] = {"rewrite",       "longChange",  "sentenceCase",
                                        "ordinaryWords", "punctuation", "blocked",
                                        "alreadyKnown",  "unreadable"};
    return QString::fromLatin1(names[int(reason)]);
}

QString iso(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODate);
}

QString uuid(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QString LearningObservation::fragment(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString folded = text;
    folded.replace(spaces, QStringLiteral(" "));
    folded = folded.trimmed();
    if (folded.size() > 80)
        folded = folded.left(79) + QChar(0x2026);
    return folded;
}

QString LearningData::dayKey(const QDateTime &date)
{
    return date.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QJsonObject LearningData::toJson() const
{
    QJsonArray terms;
    for (const LearnedTerm &term : learned) {
        QJsonObject object{
            {QStringLiteral("id"), uuid(term.id)},
            {QStringLiteral("pair"), QJsonObject{{QStringLiteral("misheard"), term.pair.misheard},
                                                 {QStringLiteral("correct"), term.pair.correct}}},
            {QStringLiteral("source"), sourceName(term.source)},
            {QStringLiteral("learnedAt"), iso(term.learnedAt)},
            {QStringLiteral("addedToVocabulary"), term.addedToVocabulary},
            {QStringLiteral("reverts"), term.reverts},
        };
        if (term.ruleID)
            object.insert(QStringLiteral("ruleID"), uuid(*term.ruleID));
        terms.append(object);
    }
    QJsonArray stats;
    for (const DailyEditStat &stat : editStats)
        stats.append(QJsonObject{{QStringLiteral("day"), stat.day},
                                 {QStringLiteral("words"), stat.words},
                                 {QStringLiteral("changed"), stat.changed}});
    QJsonArray seen;
    for (const LearningObservation &observation : observations) {
        QJsonObject object{
            {QStringLiteral("id"), uuid(observation.id)},
            {QStringLiteral("date"), iso(observation.date)},
            {QStringLiteral("source"), sourceName(observation.source)},
            {QStringLiteral("before"), observation.before},
            {QStringLiteral("after"), observation.after},
            {QStringLiteral("outcome"), outcomeName(observation.outcome)},
        };
        if (observation.appBundleID)
            object.insert(QStringLiteral("appBundleID"), *observation.appBundleID);
        if (observation.reason)
            object.insert(QStringLiteral("reason"), reasonName(*observation.reason));
        seen.append(object);
    }
    return {
        {QStringLiteral("version"), version},
        {QStringLiteral("candidates"), QJsonArray()},
        {QStringLiteral("learned"), terms},
        {QStringLiteral("blocked"), QJsonArray()},
        {QStringLiteral("styleSamples"), QJsonArray()},
        {QStringLiteral("styleProfile"), QJsonObject()},
        {QStringLiteral("appStyles"), QJsonObject()},
        {QStringLiteral("samplesSinceDistill"), samplesSinceDistill},
        {QStringLiteral("editStats"), stats},
        {QStringLiteral("observations"), seen},
    };
}
