/*
 * Performs a three-way merge that starts from a copy of theirs and replaces three of its lists.
 * Both word lists go through mergedWords, which compares lower-cased keys, while the rules go
 * through mergedRules, which compares ids and then triggers. No state is kept between calls, so
 * the result depends on the three arguments alone.
 */
#include "Text/DictionaryMerge.h"

#include <QHash>
#include <QSet>

namespace {

QSet<QString> lowerKeys(const QStringList &words)
{
    QSet<QString> keys;
    keys.reserve(words.size());
    for (const QString &word : words)
        keys.insert(word.toLower());
    return keys;
}

// Words compared ignoring case: theirs without the ones we removed, then
// the ones we added that they lack, in our order.
QStringList mergedWords(const QStringList &base, const QStringList &mine, const QStringList &theirs)
{
    const QSet<QString> baseKeys = lowerKeys(base);
    const QSet<QString> mineKeys = lowerKeys(mine);
    QStringList merged;
    merged.reserve(theirs.size() + mine.size());
    QSet<QString> present;
    for (const QString &word : theirs) {
        const QString key = word.toLower();
        // With base a, b, mine a, c and theirs a, b, d, the word b is dropped here because we
        // removed it, a and d stay, and the loop below appends c: a, d, c.
        if ((baseKeys.contains(key) && !mineKeys.contains(key)) || present.contains(key))
            continue;
        present.insert(key);
        merged.append(word);
    }
    for (const QString &word : mine) {
        const QString key = word.toLower();
        // A word known to the base but gone from theirs was removed by them, and that removal
        // stands.
        if (baseKeys.contains(key) || present.contains(key))
            continue;
        present.insert(key);
        merged.append(word);
    }
    return merged;
}

QList<ReplacementRule> mergedRules(const QList<ReplacementRule> &base,
                                   const QList<ReplacementRule> &mine,
                                   const QList<ReplacementRule> &theirs)
{
    QHash<QUuid, ReplacementRule> baseById;
    for (const ReplacementRule &rule : base)
        baseById.insert(rule.id, rule);
    QSet<QUuid> mineIds;
    for (const ReplacementRule &rule : mine)
        mineIds.insert(rule.id);

    QList<ReplacementRule> merged;
    QHash<QUuid, qsizetype> at;
    for (const ReplacementRule &rule : theirs) {
        // Our removal of a rule wins even when they changed that rule meanwhile.
        if (baseById.contains(rule.id) && !mineIds.contains(rule.id))
            continue;
        at.insert(rule.id, merged.size());
        merged.append(rule);
    }
    // The triggers of every kept rule, with the rule that holds them.
    QHash<QString, QUuid> owner;
    // Filled after our removals are applied, so the trigger of a rule we deleted is free for
    // another rule of ours.
    for (const ReplacementRule &rule : merged) {
        for (const QString &trigger : rule.triggers)
            owner.insert(trigger.toLower(), rule.id);
    }
    for (const ReplacementRule &rule : mine) {
        const auto before = baseById.constFind(rule.id);
        // A rule we did not touch is left as theirs has it, whether they kept, changed or deleted
        // it.
        if (before != baseById.constEnd() && *before == rule)
            continue;
        const bool conflicts =
            std::any_of(rule.triggers.begin(), rule.triggers.end(), [&](const QString &t) {
                const auto held = owner.constFind(t.toLower());
                return held != owner.constEnd() && *held != rule.id;
            });
        if (conflicts)
            continue;
        for (const QString &trigger : rule.triggers)
            owner.insert(trigger.toLower(), rule.id);
        // Our changed rule takes the position of theirs, or goes to the end when they deleted it
        // or never had it.
        if (const auto place = at.constFind(rule.id); place != at.constEnd()) {
            merged[*place] = rule;
        } else {
            at.insert(rule.id, merged.size());
            merged.append(rule);
        }
    }
    return merged;
}

} // namespace

DictionaryData DictionaryMerge::changesOnto(const DictionaryData &base, const DictionaryData &mine,
                                            const DictionaryData &theirs)
{
    DictionaryData merged = theirs;
    merged.vocabulary = mergedWords(base.vocabulary, mine.vocabulary, theirs.vocabulary);
    merged.replacements = mergedRules(base.replacements, mine.replacements, theirs.replacements);
    merged.fillerWords = mergedWords(base.fillerWords, mine.fillerWords, theirs.fillerWords);
    return merged;
}
