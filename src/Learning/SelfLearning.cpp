/*
 * Turns the user's corrections into dictionary entries, replacement rules, prompt hints and a
 * style guide. Edits, spelled words and panel corrections come in separately, and a pair to be
 * learned goes through consider(), which decides, and apply(), which writes the dictionary first
 * and then the store. undo() takes a term back out of both. Style samples pile up in the store
 * until distillStyle() asks the model for a new guide, and promptContext() hands guide and hints
 * to later prompts. Lasting state is in the LearningStore, and an update() there replaces its
 * data, so references into it must not be used afterwards.
 */
#include "Learning/SelfLearning.h"

#include "App/Base/Log.h"
#include "App/Settings/AppSettings.h"
#include "Dictation/ToastPresenting.h"
#include "Learning/LearningLog.h"
#include "Learning/LearningStore.h"
#include "Support/TextCharacters.h"
#include "Text/DictionaryStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A control character that ordinary text does not contain, so the two halves of a key cannot run
// into each other: "a b" with "c" and "a" with "b c" stay different.
constexpr QChar unitSeparator(0x1F);

// Drops from the front. The lists are appended to, so the oldest entries go: 5 entries with a
// limit of 3 lose the first 2.
template<typename T>
void keepLast(QList<T> &list, qsizetype limit)
{
    if (list.size() > limit)
        list.remove(0, list.size() - limit);
}

QString learningText(const char *text)
{
    return QCoreApplication::translate("SelfLearning", text);
}

} // namespace

// Settings, dictionary, store and toasts are held by reference and must outlive this object.
SelfLearning::SelfLearning(AppSettings &settings, DictionaryStore &dictionary, LearningStore &store,
                           ToastPresenting &toasts, IsRealWord isRealWord, Distill distill,
                           Desktop desktop, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_dictionary(dictionary)
    , m_store(store)
    , m_toasts(toasts)
    , m_isRealWord(std::move(isRealWord))
    , m_distill(std::move(distill))
    , m_desktop(std::move(desktop))
{
    if (!m_desktop.now)
        m_desktop.now = &QDateTime::currentDateTimeUtc;
}

// The identity of a pair: the misheard side ignores case, the correct side does not. "Foo" to
// "Bar" and "foo" to "Bar" are one pair, while "foo" to "bar" is another.
QString SelfLearning::pairKey(const TermCorrection &pair)
{
    return pair.misheard.toLower() + unitSeparator + pair.correct;
}

// Equals pairKey() of the pair with its sides swapped, which is how a correction in the opposite
// direction is found.
QString SelfLearning::reverseKey(const TermCorrection &pair)
{
    return pair.correct.toLower() + unitSeparator + pair.misheard;
}

bool SelfLearning::isEnabled() const
{
    return m_settings.learningEnabled();
}

bool SelfLearning::notificationsOn() const
{
    return m_settings.learningNotifications();
}

// --- learning from an edit -------------------------------------------------

void SelfLearning::learn(const QString &delivered, const QString &corrected,
                         const std::optional<QString> &appBundleID)
{
    if (!isEnabled())
        return;
    const CorrectionAnalysis analysis =
        CorrectionLearner::analyze(delivered, corrected, m_isRealWord);
    using Outcome = LearningObservation::Outcome;
    // A rewrite leaves one observation and nothing else: it counts neither in the edit statistics
    // nor as a style sample.
    if (analysis.isRewrite) {
        observe(observation(appBundleID, CorrectionSource::edit, delivered, corrected,
                            Outcome::skipped, LearningSkipReason::rewrite));
        return;
    }
    // An edit without words would only add an empty day.
    if (analysis.words >= 1)
        recordEditStats(analysis, now());
    // One pair at a time, since each may change the store: a second pair with the same key already
    // finds the first one learned.
    for (const TermCorrection &pair : analysis.terms) {
        const Considered considered = consider(pair, CorrectionSource::edit);
        observe(observationOf(considered, pair, appBundleID, CorrectionSource::edit));
    }
    for (const SkippedChange &change : analysis.skipped)
        observe(observation(appBundleID, CorrectionSource::edit, change.oldText, change.newText,
                            Outcome::skipped, change.reason));
    if (analysis.hasStyleChange)
        addStyleSample(delivered, corrected, appBundleID);
}

// The order of the checks matters. A blocked pair stops first, so something the user undid is not
// learned again from a later edit; then a known pair; then the opposite of a learned pair, which
// takes that one back instead of learning a second one against it.
SelfLearning::Considered SelfLearning::consider(const TermCorrection &pair, CorrectionSource source)
{
    const QString key = pairKey(pair);
    const LearningData &data = m_store.data();
    if (std::any_of(data.blocked.begin(), data.blocked.end(),
                    [&](const TermCorrection &b) { return pairKey(b) == key; }))
        return {Consideration::blocked, std::nullopt};
    if (std::any_of(data.learned.begin(), data.learned.end(),
                    [&](const LearnedTerm &t) { return pairKey(t.pair) == key; }))
        return {Consideration::alreadyKnown, std::nullopt};
    const QString reverse = reverseKey(pair);
    for (const LearnedTerm &term : data.learned) {
        if (pairKey(term.pair) == reverse) {
            // revert() changes the store, which ends the life of the list this loop walks. Hence
            // the copy, and the return right after.
            const LearnedTerm copy = term;
            revert(copy);
            return {Consideration::reverted, std::nullopt};
        }
    }
    qint64 count = 1;
    for (const LearningCandidate &candidate : data.candidates) {
        if (pairKey(candidate.pair) == key) {
            count = candidate.count + 1;
            break;
        }
    }
    if (count >= 1)
        return {Consideration::learned, apply(pair, source)};
    const QDateTime seen = now();
    m_store.update([&](LearningData &d) {
        for (LearningCandidate &candidate : d.candidates) {
            if (pairKey(candidate.pair) == key) {
                candidate.count = count;
                candidate.lastSeen = seen;
                return;
            }
        }
        d.candidates.append({pair, count, seen});
    });
    return {Consideration::candidate, std::nullopt};
}

// The dictionary comes before the store because the learned term records what was really done
// there: the rule's ID and whether the word was added. undo() relies on both.
LearnedTerm SelfLearning::apply(const TermCorrection &pair, CorrectionSource source)
{
    bool addedToVocabulary = false;
    // True only when the word was new and the commit reported no error. A word the user already
    // had stays unmarked, so undo() will not remove it.
    if (m_dictionary.mergeVocabulary({pair.correct}) > 0)
        addedToVocabulary = !m_dictionary.commit().has_value();
    std::optional<QUuid> ruleID;
    if (canReplace(pair)) {
        ReplacementRule rule;
        rule.triggers = {pair.misheard};
        rule.replacement = pair.correct;
        // An empty result means the rule went in. Otherwise the term is learned without a rule and
        // serves as a prompt hint.
        if (!m_dictionary.upsert(rule))
            ruleID = rule.id;
    }
    LearnedTerm term;
    term.pair = pair;
    term.source = source;
    term.learnedAt = now();
    term.ruleID = ruleID;
    term.addedToVocabulary = addedToVocabulary;
    const QString key = pairKey(pair);
    // Both changes in one update, so they reach the file in a single save.
    m_store.update([&](LearningData &data) {
        data.candidates.removeIf(
            [&](const LearningCandidate &candidate) { return pairKey(candidate.pair) == key; });
        data.learned.append(term);
    });
    qCInfo(Log::learning(), "Learned a term (%s, rule: %d)",
           qUtf8Printable(correctionSourceName(source)), int(ruleID.has_value()));
    // A manual correction is confirmed even with notifications off.
    if (notificationsOn() || source == CorrectionSource::manual) {
        // The toast may outlive this object, so its action holds a guarded pointer and the term's
        // ID by value.
        const QPointer<SelfLearning> self(this);
        const QUuid id = term.id;
        m_toasts.showAction(learningText("Zapamiętałem: ") + pair.misheard +
                                QStringLiteral(" \u2192 ") + pair.correct,
                            learningText("Cofnij"), std::nullopt, [self, id] {
                                if (self)
                                    self->undo(id, true);
                            });
    }
    return term;
}

// Decides whether a pair may become an automatic replacement or only a hint. A pair that is
// refused here is still learned.
bool SelfLearning::canReplace(const TermCorrection &pair) const
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = pair.misheard.split(whitespace, Qt::SkipEmptyParts);
    // Nothing but whitespace on the misheard side would leave a rule without a usable trigger.
    if (pieces.isEmpty())
        return false;
    // Two forms of the same word get no rule, except when they differ in case alone: "foobar" to
    // "FooBar" passes on to the next check.
    if (pair.misheard.toLower() != pair.correct.toLower() &&
        CorrectionLearner::isSameWord(pair.misheard, pair.correct))
        return false;
    // One piece that is not a real word is enough. If all of them were real words, the rule would
    // also change text where they were meant as spoken.
    return std::any_of(pieces.begin(), pieces.end(),
                       [this](const QString &piece) { return !m_isRealWord(piece); });
}

// Works in two steps. The first time a term with a rule is corrected back it loses the rule but
// stays learned, and so turns into a prompt hint. The next time, or at once for a term that had no
// rule, it is undone and blocked.
void SelfLearning::revert(const LearnedTerm &term)
{
    if (term.reverts == 0 && term.ruleID) {
        m_dictionary.removeRule(*term.ruleID);
        m_store.update([&](LearningData &data) {
            for (LearnedTerm &learned : data.learned) {
                if (learned.id == term.id) {
                    learned.ruleID.reset();
                    learned.reverts += 1;
                }
            }
        });
        qCInfo(Log::learning(), "A learned rule was corrected back: kept only as an AI hint");
        return;
    }
    undo(term.id, true);
}

// Takes a learned term out of the dictionary and the store. An ID that is no longer there does
// nothing, so pressing a toast's button late does no harm.
void SelfLearning::undo(const QUuid &termID, bool block)
{
    const QList<LearnedTerm> &learned = m_store.data().learned;
    const auto found = std::find_if(learned.begin(), learned.end(),
                                    [&](const LearnedTerm &t) { return t.id == termID; });
    if (found == learned.end())
        return;
    // A copy, because the update below replaces the list that found points into.
    const LearnedTerm term = *found;
    if (term.ruleID)
        m_dictionary.removeRule(*term.ruleID);
    // The word goes only if learning added it and no other learned term leads to it.
    if (term.addedToVocabulary && !isStillNeeded(term.pair.correct, term.id))
        m_dictionary.removeVocabulary(term.pair.correct);
    const QString key = pairKey(term.pair);
    m_store.update([&](LearningData &data) {
        data.learned.removeIf([&](const LearnedTerm &t) { return t.id == termID; });
        // The key is looked for first, so blocking the same pair again adds no second entry.
        if (block && std::none_of(data.blocked.begin(), data.blocked.end(),
                                  [&](const TermCorrection &b) { return pairKey(b) == key; }))
            data.blocked.append(term.pair);
    });
    qCInfo(Log::learning(), "Undid a learned term (blocked: %d)", int(block));
}

bool SelfLearning::isStillNeeded(const QString &word, const QUuid &except) const
{
    const QList<LearnedTerm> &learned = m_store.data().learned;
    // The term being undone is still in the list at this point and has to be skipped, or it would
    // keep its own word alive.
    return std::any_of(learned.begin(), learned.end(), [&](const LearnedTerm &term) {
        return term.id != except && term.pair.correct.compare(word, Qt::CaseInsensitive) == 0;
    });
}

void SelfLearning::resetAll()
{
    // A copy of the list, since each undo() shrinks the one in the store.
    const QList<LearnedTerm> terms = m_store.data().learned;
    for (const LearnedTerm &term : terms)
        undo(term.id, false);
    // Comes last: the terms hold the IDs of their rules, so emptying the store first would leave
    // the rules in the dictionary with nothing to find them by. This also clears what undo() does
    // not touch, such as blocked pairs, samples and statistics.
    m_store.reset();
}

bool SelfLearning::isBlocked(const TermCorrection &pair) const
{
    const QString key = pairKey(pair);
    const QList<TermCorrection> &blocked = m_store.data().blocked;
    return std::any_of(blocked.begin(), blocked.end(),
                       [&](const TermCorrection &b) { return pairKey(b) == key; });
}

void SelfLearning::unblock(const TermCorrection &pair)
{
    if (!isBlocked(pair))
        return;
    const QString key = pairKey(pair);
    m_store.update([&](LearningData &data) {
        data.blocked.removeIf([&](const TermCorrection &b) { return pairKey(b) == key; });
    });
}

void SelfLearning::clearObservations()
{
    // noteUnreadable() finds its earlier notes in this list, so clearing it also ends their quiet
    // time.
    m_store.update([](LearningData &data) { data.observations.clear(); });
}

// Accepts none, so the result of observationOf() can be passed on as it is. Appending and trimming
// are one change and cause one save.
void SelfLearning::observe(const std::optional<LearningObservation> &observation)
{
    if (!observation)
        return;
    m_store.update([&](LearningData &data) {
        data.observations.append(*observation);
        keepLast(data.observations, maximumObservations);
    });
}

LearningObservation SelfLearning::observation(const std::optional<QString> &appBundleID,
                                              CorrectionSource source, const QString &before,
                                              const QString &after,
                                              LearningObservation::Outcome outcome,
                                              std::optional<LearningSkipReason> reason) const
{
    LearningObservation made;
    made.date = now();
    made.appBundleID = appBundleID;
    made.source = source;
    made.before = LearningObservation::fragment(before);
    made.after = LearningObservation::fragment(after);
    made.outcome = outcome;
    made.reason = reason;
    return made;
}

std::optional<LearningObservation>
SelfLearning::observationOf(const Considered &considered, const TermCorrection &pair,
                            const std::optional<QString> &appBundleID,
                            CorrectionSource source) const
{
    using Outcome = LearningObservation::Outcome;
    switch (considered.kind) {
    case Consideration::learned:
        // A term that got its rule is noted as a rule, one without as a hint.
        return observation(appBundleID, source, pair.misheard, pair.correct,
                           considered.term && considered.term->ruleID ? Outcome::rule
                                                                      : Outcome::hint,
                           std::nullopt);
    case Consideration::alreadyKnown:
        return observation(appBundleID, source, pair.misheard, pair.correct, Outcome::skipped,
                           LearningSkipReason::alreadyKnown);
    case Consideration::blocked:
        return observation(appBundleID, source, pair.misheard, pair.correct, Outcome::skipped,
                           LearningSkipReason::blocked);
    // These two leave no observation.
    case Consideration::reverted:
    case Consideration::candidate:
        break;
    }
    return std::nullopt;
}

// At most one such note for an application within the quiet time, so a field that stays unreadable
// does not push the other observations out of the limited list.
void SelfLearning::noteUnreadable(const std::optional<QString> &appBundleID)
{
    if (!isEnabled())
        return;
    const QDateTime at = now();
    const QList<LearningObservation> &seen = m_store.data().observations;
    // Applications without an ID compare equal and share one note. A note dated in the future, as
    // after the clock was set back, gives a negative distance and counts as recent.
    const bool recent = std::any_of(seen.begin(), seen.end(), [&](const LearningObservation &o) {
        return o.reason == LearningSkipReason::unreadable && o.appBundleID == appBundleID &&
               o.date.secsTo(at) < unreadableQuietSeconds;
    });
    if (recent)
        return;
    observe(observation(appBundleID, CorrectionSource::edit, {}, {},
                        LearningObservation::Outcome::skipped, LearningSkipReason::unreadable));
}

// Words the user spelled out. Where the spelled form is the same word as the one heard, only the
// vocabulary gains it; where it differs, the pair is considered like any other, though no
// observation is written.
void SelfLearning::learn(const QList<SpellingDetector::Spelled> &spelled)
{
    if (!isEnabled() || spelled.isEmpty())
        return;
    for (const SpellingDetector::Spelled &word : spelled) {
        if (CorrectionLearner::isSameWord(word.heard, word.spelled)) {
            const QString form = CorrectionLearner::preferredForm(word.heard, word.spelled);
            // The order of the conditions matters: the commit runs only when a word was added, and
            // it runs before the setting is asked, so the word is saved even with notifications
            // off.
            if (m_dictionary.mergeVocabulary({form}) > 0 && !m_dictionary.commit() &&
                notificationsOn())
                m_toasts.showInfo(learningText("Dodano do słownika: ") + form);
        } else {
            consider({word.heard, word.spelled}, CorrectionSource::voice);
        }
    }
}

// --- manual corrections ----------------------------------------------------

SelfLearning::ManualPreview SelfLearning::preview(const QString &original,
                                                  const QString &corrected) const
{
    using Kind = ManualPreview::Kind;
    // Changes nothing, so it can be asked before the user confirms. No change is reported ahead of
    // learning being off, and that ahead of a rewrite.
    const ManualVerdict verdict = CorrectionLearner::manual(original, corrected, m_isRealWord);
    if (verdict.kind == ManualVerdict::Kind::unchanged)
        return {Kind::unchanged, {}, false};
    if (!isEnabled())
        return {Kind::off, {}, false};
    if (verdict.kind == ManualVerdict::Kind::rewrite)
        return {Kind::rewrite, {}, false};
    const QList<LearnedTerm> &learned = m_store.data().learned;
    QList<TermCorrection> fresh;
    // Keeps the pairs not learned yet. Blocked ones stay in, because learnManual() lifts the
    // block.
    for (const TermCorrection &pair : verdict.terms) {
        const QString key = pairKey(pair);
        if (std::none_of(learned.begin(), learned.end(),
                         [&](const LearnedTerm &t) { return pairKey(t.pair) == key; }))
            fresh.append(pair);
    }
    // With nothing new, all the pairs are returned, so that learnManual() can note each as already
    // known.
    if (fresh.isEmpty())
        return {Kind::known, verdict.terms, false};
    // True when at least one of the new pairs may become a rule, not necessarily all of them.
    const bool rule = std::any_of(fresh.begin(), fresh.end(),
                                  [this](const TermCorrection &pair) { return canReplace(pair); });
    return {Kind::learn, fresh, rule};
}

SelfLearning::ManualPreview SelfLearning::learnManual(const QString &original,
                                                      const QString &corrected,
                                                      const std::optional<QString> &appBundleID)
{
    using Kind = ManualPreview::Kind;
    using Outcome = LearningObservation::Outcome;
    // Takes its decision from preview(), so the same texts, settings and data lead to what was
    // shown beforehand.
    const ManualPreview verdict = preview(original, corrected);
    switch (verdict.kind) {
    case Kind::known:
        for (const TermCorrection &pair : verdict.pairs)
            observe(observation(appBundleID, CorrectionSource::manual, pair.misheard, pair.correct,
                                Outcome::skipped, LearningSkipReason::alreadyKnown));
        break;
    case Kind::rewrite:
        observe(observation(appBundleID, CorrectionSource::manual, original, corrected,
                            Outcome::skipped, LearningSkipReason::rewrite));
        break;
    case Kind::learn:
        for (const TermCorrection &pair : verdict.pairs) {
            // A correction made by hand overrides an earlier block. This has to come first, or
            // consider() would stop at the block.
            unblock(pair);
            const Considered considered = consider(pair, CorrectionSource::manual);
            observe(observationOf(considered, pair, appBundleID, CorrectionSource::manual));
        }
        break;
    // Neither case leaves an observation.
    case Kind::unchanged:
    case Kind::off:
        break;
    }
    return verdict;
}

// --- prompt context, statistics and style ---------------------------------

LearningPromptContext SelfLearning::promptContext() const
{
    if (!isEnabled())
        return LearningPromptContext::none();
    LearningPromptContext context;
    context.style = m_store.data().styleProfile;
    if (m_desktop.frontAppName)
        context.appName = m_desktop.frontAppName();
    context.hints = promptHints();
    // The application's name goes along only with a style guide, whose rules may differ by
    // application; hints alone do not need it.
    if (context.style.isEmpty())
        context.appName.reset();
    return context;
}

QList<TermCorrection> SelfLearning::promptHints() const
{
    if (!isEnabled())
        return {};
    QList<LearnedTerm> hints;
    for (const LearnedTerm &term : m_store.data().learned) {
        // Left out are terms with a rule, which the dictionary replaces, and pairs that are forms
        // of the same word.
        if (!term.ruleID && !CorrectionLearner::isSameWord(term.pair.misheard, term.pair.correct))
            hints.append(term);
    }
    // Newest first, so the limit below cuts off the oldest. Terms of the same moment keep their
    // order.
    std::stable_sort(hints.begin(), hints.end(), [](const LearnedTerm &a, const LearnedTerm &b) {
        return a.learnedAt > b.learnedAt;
    });
    QList<TermCorrection> pairs;
    for (qsizetype i = 0; i < std::min<qsizetype>(hints.size(), maximumHints); ++i)
        pairs.append(hints[i].pair);
    return pairs;
}

// The share of changed words in percent over the given number of days, today included: 7 days
// start 6 days back. 200 words with 7 changed give 3.5.
std::optional<double> SelfLearning::correctionRate(int days, const QDateTime &now) const
{
    const QDateTime local = now.toLocalTime();
    QDateTime first = local.addDays(1 - days);
    // A number of days beyond what a date can hold gives an invalid one; only today is counted
    // then.
    if (!first.isValid())
        first = local;
    const QString lowest = LearningData::dayKey(first);
    qint64 words = 0;
    qint64 changed = 0;
    for (const DailyEditStat &stat : m_store.data().editStats) {
        // Compared as text, so the keys of dayKey() must sort in the order of their dates.
        if (stat.day >= lowest) {
            words += stat.words;
            changed += stat.changed;
        }
    }
    // Too few words say little about the rate, and stopping here also rules out a division by
    // zero.
    if (words < 50)
        return std::nullopt;
    return double(changed) * 100.0 / double(words);
}

void SelfLearning::recordEditStats(const CorrectionAnalysis &analysis, const QDateTime &now)
{
    const QString key = LearningData::dayKey(now);
    m_store.update([&](LearningData &data) {
        const auto day = std::find_if(data.editStats.begin(), data.editStats.end(),
                                      [&](const DailyEditStat &stat) { return stat.day == key; });
        // Edits of one day add up in a single entry; the first edit of a day appends it.
        if (day != data.editStats.end()) {
            day->words += analysis.words;
            day->changed += analysis.changed;
        } else {
            data.editStats.append({key, analysis.words, analysis.changed});
        }
        keepLast(data.editStats, maximumStatDays);
    });
}

void SelfLearning::addStyleSample(const QString &delivered, const QString &corrected,
                                  const std::optional<QString> &appBundleID)
{
    const StyleSample sample{TextCharacters::left(delivered, sampleCharacters),
                             TextCharacters::left(corrected, sampleCharacters), appBundleID, now()};
    m_store.update([&](LearningData &data) {
        data.styleSamples.append(sample);
        keepLast(data.styleSamples, maximumSamples);
        // Counts on even when the list is full and an old sample was dropped.
        data.samplesSinceDistill += 1;
    });
    // Not a test for equality: the counter goes back to 0 only when a new guide was stored, so
    // after a failed attempt the next sample starts another.
    if (m_store.data().samplesSinceDistill >= distillAfterSamples) {
        const QPointer<SelfLearning> self(this);
        // Queued, so the distillation starts from the event loop once the current call has
        // finished with the store. A QCoro task goes on when its handle is dropped, so nobody
        // needs to wait for it.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self)
                    return;
                auto running = self->distillStyle();
                Q_UNUSED(running);
            },
            Qt::QueuedConnection);
    }
}

QCoro::Task<> SelfLearning::distillStyle()
{
    // Only one distillation at a time; a request during a running one is dropped.
    if (!isEnabled() || m_isDistilling || !m_distill)
        co_return;
    const LearningData &data = m_store.data();
    // As many samples as came in since the last guide, but at least one: with a counter of 0, a
    // request still works on the newest sample.
    const qsizetype count = std::clamp<qint64>(data.samplesSinceDistill, 1, maximumSamples);
    // Takes them from the end of the list. The lower bound of 0 covers a counter larger than the
    // number of samples held.
    const QList<StyleSample> samples =
        data.styleSamples.mid(std::max<qsizetype>(0, data.styleSamples.size() - count));
    if (samples.isEmpty())
        co_return;
    setDistilling(true);
    const auto appName =
        [lookup = m_desktop.appName](const std::optional<QString> &id) -> std::optional<QString> {
        if (!id || !lookup)
            return std::nullopt;
        return lookup(*id);
    };
    // Built before the wait, as the reference to the store's data must not be used after it.
    const QString message = StyleDistiller::input(data.styleProfile, samples, appName);
    const QPointer<SelfLearning> self(this);
    auto asking = m_distill(StyleDistiller::systemPrompt(), message);
    const std::optional<QString> answer = co_await asking;
    // The object may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (answer) {
        const QString guide = StyleDistiller::clean(*answer);
        // An answer with nothing usable leaves guide and counter as they were.
        if (!guide.isEmpty()) {
            m_store.update([&](LearningData &d) {
                d.styleProfile = guide;
                d.samplesSinceDistill = 0;
            });
            qCInfo(Log::learning(), "Style profile updated from %lld samples",
                   qint64(samples.size()));
        }
    } else {
        qCInfo(Log::learning(), "Style distillation skipped (AI off or failed)");
    }
    // Reached with and without an answer, or later requests would be turned away for good.
    setDistilling(false);
}

void SelfLearning::setStyleProfile(const QString &text)
{
    // Cut by characters. The counter stays as it is, and the next distillation starts from this
    // text as the current guide.
    const QString profile = TextCharacters::left(text, profileCharacters);
    m_store.update([&](LearningData &data) { data.styleProfile = profile; });
}

void SelfLearning::setDistilling(bool distilling)
{
    // Signals real changes only.
    if (m_isDistilling == distilling)
        return;
    m_isDistilling = distilling;
    Q_EMIT isDistillingChanged();
}

// --- the distillation's texts ----------------------------------------------

namespace StyleDistiller {

// The words BEFORE, AFTER and the current guide refer to the labels that input() writes, so the
// two have to change together. clean() allows 700 characters, some room above the limit asked for
// here.
QString systemPrompt()
{
    return QStringLiteral(
        "You maintain a short writing-style guide for one person who dictates text. The user "
        "message has the current guide and pairs of texts: BEFORE is what the dictation app "
        "pasted, AFTER is how the person corrected it, with the app name.\n"
        "Update the guide:\n"
        "- Keep rules that still hold, add rules the pairs show clearly, drop rules they "
        "contradict.\n"
        "- Only style: greetings and sign-offs, punctuation, formality, word choice, "
        "formatting. Never facts, topics or content from the texts.\n"
        "- When the pairs differ by app, start that rule with the app name (\"Mail: ...\", "
        "\"Slack: ...\").\n"
        "- At most 8 short lines starting with \"- \", under 600 characters, written in "
        "Polish.\n"
        "Output only the guide.");
}

// Builds the user message: the current guide, then a numbered block for each sample, such as "PAIR
// 2 (Editor):" with its BEFORE and AFTER lines. An application without a name gets no brackets,
// and each text is cut to 600 characters.
QString input(const QString &profile, const QList<StyleSample> &samples,
              const std::function<std::optional<QString>(const std::optional<QString> &)> &appName)
{
    QStringList lines{QStringLiteral("CURRENT GUIDE:"),
                      profile.isEmpty() ? QStringLiteral("(empty)") : profile, QString()};
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const StyleSample &sample = samples[i];
        QString title = QStringLiteral("PAIR ") + QString::number(i + 1);
        if (const std::optional<QString> name = appName(sample.appBundleID))
            title += QStringLiteral(" (") + *name + QLatin1Char(')');
        lines << title + QLatin1Char(':')
              << QStringLiteral("BEFORE: ") + TextCharacters::left(sample.delivered, 600)
              << QStringLiteral("AFTER: ") + TextCharacters::left(sample.corrected, 600)
              << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

QString clean(const QString &answer)
{
    // The pair \r\n stands first so that it counts as one break; the rest covers the other line
    // ends Unicode knows.
    static const QRegularExpression newline(QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}"
                                                           "\\x{85}\\x{2028}\\x{2029}]"));
    QStringList kept;
    qsizetype length = 0;
    for (const QString &raw : answer.split(newline)) {
        const QString line = raw.trimmed();
        // Blank lines and the fences of a code block are dropped, while the lines between the
        // fences stay.
        if (line.isEmpty() || line.startsWith(QStringLiteral("```")))
            continue;
        const qsizetype characters = TextCharacters::count(line);
        // The 1 is the line break that joins the lines. After a line of 400, one of 299 makes
        // exactly 700 and stays; one of 300 makes 701 and does not.
        const qsizetype next = kept.isEmpty() ? characters : length + 1 + characters;
        // Stops at the first line that does not fit, so the guide ends on a whole line and later
        // ones are not pulled forward. A first line over 700 leaves the result empty, and
        // distillStyle() then keeps the old guide.
        if (next > 700)
            break;
        kept.append(line);
        length = next;
    }
    return kept.join(QLatin1Char('\n'));
}

} // namespace StyleDistiller
