/*
 * Merges two versions of the learning data that both started from `base`: `mine`, with our
 * changes, and `theirs`, as the other writer saved it. changesOnto() starts from a copy of theirs
 * and replaces it member by member, so a member it doesn't touch, such as version, stays theirs.
 * Lists go through mergedList(), which matches items by a text key and leaves it to a join
 * function to combine an item both sides hold. Counts are merged by adding our difference from the
 * base, so neither side's counting is lost. The size limits are applied after merging, since the
 * union of two lists can exceed them.
 */
#include "Learning/LearningMerge.h"

#include "Learning/SelfLearning.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Ours where we changed the value since `base`, otherwise theirs.
template<typename V>
V picked(const V &base, const V &mine, const V &theirs)
{
    return mine == base ? theirs : mine;
}

// A list matched by `key`: theirs without what we removed since `base`, each
// of theirs that we changed joined with ours by `join(base, mine, theirs)`
// (`base` null for an item both added), then what only we added, in our
// order. What they removed stays removed.
template<typename T, typename Key, typename Join>
QList<T> mergedList(const QList<T> &base, const QList<T> &mine, const QList<T> &theirs, Key key,
                    Join join)
{
    QHash<QString, const T *> baseByKey;
    for (const T &item : base)
        baseByKey.insert(key(item), &item);
    QHash<QString, const T *> mineByKey;
    for (const T &item : mine)
        mineByKey.insert(key(item), &item);

    QList<T> merged;
    merged.reserve(theirs.size() + mine.size());
    QSet<QString> present;
    for (const T &item : theirs) {
        const QString k = key(item);
        const T *before = baseByKey.value(k);
        const T *ours = mineByKey.value(k);
        if ((before && !ours) || present.contains(k))
            continue;
        present.insert(k);
        // An item we left as it was in the base is taken from theirs without a join, so their
        // edits to it survive.
        merged.append(ours && (!before || !(*ours == *before)) ? join(before, *ours, item) : item);
    }
    for (const T &item : mine) {
        const QString k = key(item);
        // A key in the base that the first loop didn't add was removed by one of the sides, so our
        // copy is left out even if we changed it.
        if (baseByKey.contains(k) || present.contains(k))
            continue;
        present.insert(k);
        merged.append(item);
    }
    return merged;
}

// The join for lists whose items are added or removed but carry no counts to combine. The base
// pointer may be null and is not looked at.
template<typename T>
T keepTheirs(const T *, const T &, const T &theirs)
{
    return theirs;
}

// What we counted since `base` added to their count.
qint64 counted(qint64 base, qint64 mine, qint64 theirs)
{
    return theirs + (mine - base);
}

// Newest last, at most `limit` of the newest.
template<typename T>
void keepNewest(QList<T> &list, qsizetype limit, QDateTime T::*date)
{
    // Sorting is needed because mergedList() puts our new items after theirs whatever their dates.
    // Being stable, it leaves items of equal date in merged order. The surplus then goes from the
    // front, where the oldest are.
    std::stable_sort(list.begin(), list.end(),
                     [date](const T &a, const T &b) { return a.*date < b.*date; });
    if (list.size() > limit)
        list.remove(0, list.size() - limit);
}

QString idKey(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Samples have no id, so their content serves as one. The separator keeps neighbouring fields from
// running together into the same key.
QString sampleKey(const StyleSample &sample)
{
    return QStringList{sample.date.toUTC().toString(Qt::ISODateWithMs), sample.delivered,
                       sample.corrected, sample.appBundleID.value_or(QString())}
        .join(QChar(0x1f));
}

QList<LearningCandidate> mergedCandidates(const LearningData &base, const LearningData &mine,
                                          const LearningData &theirs)
{
    return mergedList(
        base.candidates, mine.candidates, theirs.candidates,
        [](const LearningCandidate &c) { return SelfLearning::pairKey(c.pair); },
        [](const LearningCandidate *before, const LearningCandidate &ours,
           const LearningCandidate &other) {
            LearningCandidate joined = other;
            // For a candidate both sides added there is no base count, so the two counts add up: 1
            // and 2 give 3.
            joined.count = counted(before ? before->count : 0, ours.count, other.count);
            joined.lastSeen = std::max(ours.lastSeen, other.lastSeen);
            return joined;
        });
}

QList<LearnedTerm> mergedTerms(const LearningData &base, const LearningData &mine,
                               const LearningData &theirs)
{
    // A pair both writers learned on their own is kept once, as they saved it.
    QSet<QString> theirPairs;
    for (const LearnedTerm &term : theirs.learned)
        theirPairs.insert(SelfLearning::pairKey(term.pair));
    QList<LearnedTerm> ours = mine.learned;
    // Two writers give the same pair different ids, so matching by id would keep both terms. Terms
    // that are in the base must stay in `ours`, or mergedList() would take their absence for a
    // removal by us and drop theirs.
    ours.removeIf([&](const LearnedTerm &term) {
        return theirPairs.contains(SelfLearning::pairKey(term.pair)) &&
               std::none_of(base.learned.begin(), base.learned.end(),
                            [&](const LearnedTerm &b) { return b.id == term.id; });
    });
    return mergedList(
        base.learned, ours, theirs.learned, [](const LearnedTerm &t) { return idKey(t.id); },
        [](const LearnedTerm *before, const LearnedTerm &mineTerm, const LearnedTerm &other) {
            if (!before)
                return mineTerm;
            // Starts from theirs, so the pair, the source and the date learned stay as they saved
            // them; only the three members below take in our changes.
            LearnedTerm joined = other;
            joined.ruleID = picked(before->ruleID, mineTerm.ruleID, other.ruleID);
            joined.addedToVocabulary = picked(before->addedToVocabulary, mineTerm.addedToVocabulary,
                                              other.addedToVocabulary);
            joined.reverts = counted(before->reverts, mineTerm.reverts, other.reverts);
            return joined;
        });
}

QList<DailyEditStat> mergedStats(const LearningData &base, const LearningData &mine,
                                 const LearningData &theirs)
{
    QList<DailyEditStat> stats = mergedList(
        base.editStats, mine.editStats, theirs.editStats,
        [](const DailyEditStat &s) { return s.day; },
        [](const DailyEditStat *before, const DailyEditStat &ours, const DailyEditStat &other) {
            DailyEditStat joined = other;
            joined.words = counted(before ? before->words : 0, ours.words, other.words);
            joined.changed = counted(before ? before->changed : 0, ours.changed, other.changed);
            return joined;
        });
    if (stats.size() > SelfLearning::maximumStatDays)
        stats.remove(0, stats.size() - SelfLearning::maximumStatDays);
    return stats;
}

QMap<QString, QString> mergedStyles(const LearningData &base, const LearningData &mine,
                                    const LearningData &theirs)
{
    QMap<QString, QString> styles = theirs.appStyles;
    QSet<QString> keys;
    // The keys of the base are needed too, since a style we removed is found only there.
    for (const QString &key : base.appStyles.keys() + mine.appStyles.keys())
        keys.insert(key);
    for (const QString &key : keys) {
        // The optional tells a missing key from a key with an empty value. Unlike in mergedList(),
        // a style we changed is put back even if they removed it.
        const std::optional<QString> before =
            base.appStyles.contains(key) ? std::optional(base.appStyles.value(key)) : std::nullopt;
        const std::optional<QString> ours =
            mine.appStyles.contains(key) ? std::optional(mine.appStyles.value(key)) : std::nullopt;
        if (ours == before)
            continue;
        if (ours)
            styles.insert(key, *ours);
        else
            styles.remove(key);
    }
    return styles;
}

// Samples one side stored since `base`.
qint64 newSamples(const LearningData &base, const LearningData &side)
{
    QSet<QString> before;
    for (const StyleSample &sample : base.styleSamples)
        before.insert(sampleKey(sample));
    return std::count_if(side.styleSamples.begin(), side.styleSamples.end(),
                         [&](const StyleSample &s) { return !before.contains(sampleKey(s)); });
}

} // namespace

LearningMerge::Merged LearningMerge::changesOnto(const LearningData &base, const LearningData &mine,
                                                 const LearningData &theirs)
{
    Merged merged{theirs, {}};
    LearningData &data = merged.data;
    data.candidates = mergedCandidates(base, mine, theirs);
    data.learned = mergedTerms(base, mine, theirs);
    data.blocked = mergedList(
        base.blocked, mine.blocked, theirs.blocked,
        [](const TermCorrection &pair) { return SelfLearning::pairKey(pair); },
        keepTheirs<TermCorrection>);
    // A pair learned by one writer is no longer a candidate of the other.
    QSet<QString> learnedPairs;
    for (const LearnedTerm &term : data.learned)
        learnedPairs.insert(SelfLearning::pairKey(term.pair));
    // Has to follow the merge of the learned terms. If they learned a pair that we had just added
    // as a candidate, mergedList() keeps our candidate, and this step takes it out.
    data.candidates.removeIf([&](const LearningCandidate &c) {
        return learnedPairs.contains(SelfLearning::pairKey(c.pair));
    });

    data.styleSamples = mergedList(base.styleSamples, mine.styleSamples, theirs.styleSamples,
                                   sampleKey, keepTheirs<StyleSample>);
    keepNewest(data.styleSamples, SelfLearning::maximumSamples, &StyleSample::date);
    // A changed profile text is the sign that a side distilled since the base.
    const bool mineDistilled = mine.styleProfile != base.styleProfile;
    const bool theirsDistilled = theirs.styleProfile != base.styleProfile;
    // Two different new profiles can't be joined. Theirs and its sample count stay, as copied at
    // the start, and the member's name is reported in keptTheirs.
    if (mineDistilled && theirsDistilled && mine.styleProfile != theirs.styleProfile) {
        merged.keptTheirs.append(QStringLiteral("styleProfile"));
    } else if (mineDistilled) {
        // Their samples since we read the file are not in our profile.
        data.styleProfile = mine.styleProfile;
        // If our count is 0 after distilling and they stored 2 samples meanwhile, the result is 2.
        data.samplesSinceDistill = mine.samplesSinceDistill + newSamples(base, theirs);
    } else if (theirsDistilled) {
        // The mirror case: the profile is already theirs from the copy, and our new samples are
        // missing from it.
        data.samplesSinceDistill = theirs.samplesSinceDistill + newSamples(base, mine);
    } else {
        // Our count may have dropped since the base, so the sum can go below zero: base 5, mine 2
        // and theirs 1 give -2, which is raised to 0.
        data.samplesSinceDistill =
            std::max<qint64>(0, counted(base.samplesSinceDistill, mine.samplesSinceDistill,
                                        theirs.samplesSinceDistill));
    }
    data.appStyles = mergedStyles(base, mine, theirs);
    data.editStats = mergedStats(base, mine, theirs);
    data.observations = mergedList(
        base.observations, mine.observations, theirs.observations,
        [](const LearningObservation &o) { return idKey(o.id); }, keepTheirs<LearningObservation>);
    keepNewest(data.observations, SelfLearning::maximumObservations, &LearningObservation::date);
    return merged;
}
