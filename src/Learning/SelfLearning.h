#pragma once

#include "Dictation/DictationEnvironment.h"
#include "Learning/CorrectionLearner.h"
#include "Learning/LearningData.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

class AppSettings;
class DictionaryStore;
class LearningStore;
class ToastPresenting;

// The learning engine: decides what an observed correction teaches and
// carries it out (learned terms, dictionary words and rules, AI hints,
// observations, statistics and the style profile), with an undo toast.
// Everything it knows lives in the store and the dictionary. Main thread;
// all collaborators outlive it.
class SelfLearning : public QObject, public CorrectionLearning
{
    Q_OBJECT
public:
    using IsRealWord = std::function<bool(const QString &)>;
    // The AI call of style distillation: system prompt, user message.
    using Distill = std::function<QCoro::Task<std::optional<QString>>(QString, QString)>;

    // What the program can see of the desktop; each may be left empty.
    struct Desktop
    {
        // Display name of the application in front, none when it is this one.
        std::function<std::optional<QString>()> frontAppName;
        // Display name of an application by its identifier.
        std::function<std::optional<QString>(const QString &)> appName;
        std::function<QDateTime()> now;
    };

    // The verdict shown while a manual correction is typed.
    struct ManualPreview
    {
        enum class Kind { learn, known, unchanged, rewrite, off };
        Kind kind = Kind::unchanged;
        QList<TermCorrection> pairs;
        bool rule = false;
        bool operator==(const ManualPreview &) const = default;

        static ManualPreview unchanged() { return {}; }
        static ManualPreview learn(QList<TermCorrection> pairs, bool rule)
        {
            return {Kind::learn, std::move(pairs), rule};
        }
        static ManualPreview known(QList<TermCorrection> pairs)
        {
            return {Kind::known, std::move(pairs), false};
        }
        static ManualPreview rewrite() { return {Kind::rewrite, {}, false}; }
        static ManualPreview off() { return {Kind::off, {}, false}; }
        bool isUnchanged() const { return kind == Kind::unchanged; }
    };

    static constexpr int maximumObservations = 40;
    static constexpr qint64 unreadableQuietSeconds = 21600;
    static constexpr int maximumHints = 40;
    static constexpr int maximumStatDays = 60;
    static constexpr int maximumSamples = 50;
    static constexpr int sampleCharacters = 2000;
    static constexpr int distillAfterSamples = 8;
    static constexpr int profileCharacters = 700;

    SelfLearning(AppSettings &settings, DictionaryStore &dictionary, LearningStore &store,
                 ToastPresenting &toasts, IsRealWord isRealWord, Distill distill,
                 Desktop desktop = {}, QObject *parent = nullptr);

    LearningStore &store() const { return m_store; }

    // CorrectionLearning
    bool isEnabled() const override;
    void learn(const QString &delivered, const QString &corrected,
               const std::optional<QString> &appBundleID) override;
    void noteUnreadable(const std::optional<QString> &appBundleID) override;
    void learn(const QList<SpellingDetector::Spelled> &spelled) override;
    LearningPromptContext promptContext() const override;

    ManualPreview preview(const QString &original, const QString &corrected) const;
    ManualPreview learnManual(const QString &original, const QString &corrected,
                              const std::optional<QString> &appBundleID);

    void undo(const QUuid &termID, bool block);
    void resetAll();
    bool isBlocked(const TermCorrection &pair) const;
    void unblock(const TermCorrection &pair);
    void clearObservations();
    bool canReplace(const TermCorrection &pair) const;

    // Prompt context, statistics and style.
    QList<TermCorrection> promptHints() const;
    std::optional<double> correctionRate(int days, const QDateTime &now) const;
    void recordEditStats(const CorrectionAnalysis &analysis, const QDateTime &now);
    void addStyleSample(const QString &delivered, const QString &corrected,
                        const std::optional<QString> &appBundleID);
    QCoro::Task<> distillStyle();
    bool isDistilling() const { return m_isDistilling; }
    void setStyleProfile(const QString &text);

    static QString pairKey(const TermCorrection &pair);
    static QString reverseKey(const TermCorrection &pair);

Q_SIGNALS:
    void isDistillingChanged();

private:
    enum class Consideration { learned, alreadyKnown, blocked, reverted, candidate };
    struct Considered
    {
        Consideration kind;
        std::optional<LearnedTerm> term;
    };

    Considered consider(const TermCorrection &pair, CorrectionSource source);
    LearnedTerm apply(const TermCorrection &pair, CorrectionSource source);
    void revert(const LearnedTerm &term);
    bool isStillNeeded(const QString &word, const QUuid &except) const;
    void observe(const std::optional<LearningObservation> &observation);
    LearningObservation observation(const std::optional<QString> &appBundleID,
                                    CorrectionSource source, const QString &before,
                                    const QString &after, LearningObservation::Outcome outcome,
                                    std::optional<LearningSkipReason> reason) const;
    std::optional<LearningObservation> observationOf(const Considered &considered,
                                                     const TermCorrection &pair,
                                                     const std::optional<QString> &appBundleID,
                                                     CorrectionSource source) const;
    bool notificationsOn() const;
    QDateTime now() const { return m_desktop.now(); }
    void setDistilling(bool distilling);

    AppSettings &m_settings;
    DictionaryStore &m_dictionary;
    LearningStore &m_store;
    ToastPresenting &m_toasts;
    IsRealWord m_isRealWord;
    Distill m_distill;
    Desktop m_desktop;
    bool m_isDistilling = false;
};

// The user message and the answer of a style distillation.
namespace StyleDistiller {

// The fixed system prompt of every distillation.
QString systemPrompt();
QString input(const QString &profile, const QList<StyleSample> &samples,
              const std::function<std::optional<QString>(const std::optional<QString> &)> &appName);
// Whole lines of the answer, fences and blank lines dropped, at most 700 characters.
QString clean(const QString &answer);

} // namespace StyleDistiller
