/*
 * Feeds edits, manual corrections, spelled words and style samples to the learning engine and
 * checks what they leave behind in the store, the dictionary and the toasts. An accepted edit
 * becomes a learned term, a vocabulary word, a replacement rule where one is allowed, and an
 * observation; undoing it takes these back and blocks the pair. Most tests share one fixture whose
 * time, settings and list of non-words they change, so the order of calls within a test matters.
 * The tests at the end check the text handling of style distillation without an engine.
 */
#include "Learning/SelfLearning.h"
#include "LearningFixture.h"
#include "support/Await.h"

#include <QFile>

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// The misheard form comes first and the right one second; blocked pairs are kept in this same
// direction.
const TermCorrection akme{QStringLiteral("akme"), QStringLiteral("Acme")};

class SelfLearningTest : public LearningFixture
{
protected:
    void editAkme(const std::optional<QString> &app = QStringLiteral("org.gnome.TextEditor"))
    {
        // One word of five differs, which is where the daily statistics of 5 words and 1 change
        // come from.
        engine->learn(u8("Spotkanie z firmą akme jutro"), u8("Spotkanie z firmą Acme jutro"), app);
    }
    // Needs at least one observation, because last() on an empty list is not allowed.
    LearningObservation lastObservation() const { return data().observations.last(); }
};

} // namespace

TEST_F(SelfLearningTest, AFirstSightingIsLearnedWithWordRuleToastAndObservation)
{
    editAkme();
    ASSERT_EQ(data().learned.size(), 1);
    const LearnedTerm term = data().learned.first();
    EXPECT_EQ(term.pair, akme);
    EXPECT_TRUE(term.addedToVocabulary);
    ASSERT_TRUE(term.ruleID.has_value());
    EXPECT_TRUE(dictionary.containsVocabulary(QStringLiteral("Acme")));
    ASSERT_EQ(dictionary.data().replacements.size(), 1);
    EXPECT_EQ(dictionary.data().replacements[0].triggers, QStringList{QStringLiteral("akme")});
    EXPECT_EQ(toasts.messages(), QStringList{u8("Zapamiętałem: akme → Acme")});
    EXPECT_EQ(toasts.shown[0].button, QStringLiteral("Cofnij"));
    EXPECT_EQ(lastObservation().outcome, LearningObservation::Outcome::rule);
    EXPECT_EQ(lastObservation().appBundleID, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(data().editStats, (QList<DailyEditStat>{{QStringLiteral("2025-05-20"), 5, 1}}));
    EXPECT_TRUE(QFile(store.fileURL()).exists());
}

TEST_F(SelfLearningTest, WithoutNotificationsTheSameHappensSilently)
{
    settings.setLearningNotifications(false);
    editAkme();
    EXPECT_EQ(data().learned.size(), 1);
    EXPECT_TRUE(toasts.shown.isEmpty());
}

TEST_F(SelfLearningTest, TheUndoButtonRemovesTheTermAndBlocksThePair)
{
    editAkme();
    // Calls the action stored in the toast, which is what pressing its button does.
    toasts.shown[0].action();
    EXPECT_TRUE(data().learned.isEmpty());
    EXPECT_EQ(data().blocked, QList<TermCorrection>{akme});
    EXPECT_TRUE(dictionary.data().replacements.isEmpty());
    EXPECT_FALSE(dictionary.containsVocabulary(QStringLiteral("Acme")));
    editAkme();
    EXPECT_TRUE(data().learned.isEmpty());
    EXPECT_EQ(lastObservation().reason, LearningSkipReason::blocked);
    // An id that belongs to no term changes nothing: no second entry appears in the blocked list.
    engine->undo(QUuid::createUuid(), true);
    EXPECT_EQ(data().blocked.size(), 1);
}

TEST_F(SelfLearningTest, PairKeysIgnoreTheCaseOfTheMisheardFormOnly)
{
    editAkme();
    engine->learn(u8("Spotkanie z firmą Akme jutro"), u8("Spotkanie z firmą Acme jutro"), {});
    EXPECT_EQ(data().learned.size(), 1);
    EXPECT_EQ(lastObservation().reason, LearningSkipReason::alreadyKnown);
    EXPECT_EQ(SelfLearning::pairKey({u8("Ekscel"), u8("Excel")}),
              SelfLearning::pairKey({u8("ekscel"), u8("Excel")}));
    // The case of the right form is part of the key, as "excel" and "Excel" are different
    // corrections. The case of the misheard form is not, since a word may stand at the start of a
    // sentence.
    EXPECT_NE(SelfLearning::pairKey({u8("ekscel"), u8("excel")}),
              SelfLearning::pairKey({u8("ekscel"), u8("Excel")}));
}

TEST_F(SelfLearningTest, CorrectingARuleBackTwiceKeepsAHintThenBlocks)
{
    editAkme();
    const qsizetype observations = data().observations.size();
    // The opposite of a learned edit counts as a revert of that term, not as a new pair from
    // "Acme" to "akme". The first one takes away the rule but keeps the term, and no observation
    // is added.
    engine->learn(u8("Spotkanie z firmą Acme jutro"), u8("Spotkanie z firmą akme jutro"), {});
    ASSERT_EQ(data().learned.size(), 1);
    EXPECT_FALSE(data().learned[0].ruleID.has_value());
    EXPECT_EQ(data().learned[0].reverts, 1);
    EXPECT_TRUE(dictionary.data().replacements.isEmpty());
    EXPECT_EQ(data().observations.size(), observations);
    engine->learn(u8("Spotkanie z firmą Acme jutro"), u8("Spotkanie z firmą akme jutro"), {});
    EXPECT_TRUE(data().learned.isEmpty());
    // The second revert removes the term and its vocabulary word and blocks the pair in its
    // original direction.
    EXPECT_EQ(data().blocked, QList<TermCorrection>{akme});
    EXPECT_FALSE(dictionary.containsVocabulary(QStringLiteral("Acme")));
}

TEST_F(SelfLearningTest, AManualCorrectionUnblocksAndAlwaysToasts)
{
    editAkme();
    toasts.shown[0].action();
    settings.setLearningNotifications(false);
    toasts.shown.clear();
    // The pair was blocked by the undo above and notifications are off, but an explicit correction
    // overrides both. The trailing space of the selection does not become part of the pair.
    const SelfLearning::ManualPreview verdict = engine->learnManual(u8("akme "), u8("Acme"), {});
    EXPECT_EQ(verdict.kind, SelfLearning::ManualPreview::Kind::learn);
    EXPECT_TRUE(verdict.rule);
    EXPECT_TRUE(data().blocked.isEmpty());
    EXPECT_EQ(data().learned.size(), 1);
    EXPECT_EQ(data().learned[0].source, CorrectionSource::manual);
    EXPECT_EQ(toasts.messages(), QStringList{u8("Zapamiętałem: akme → Acme")});
    // The repeat is reported as known and still leaves an observation, marked as manual.
    EXPECT_EQ(engine->learnManual(u8("akme"), u8("Acme"), {}).kind,
              SelfLearning::ManualPreview::Kind::known);
    EXPECT_EQ(lastObservation().reason, LearningSkipReason::alreadyKnown);
    EXPECT_EQ(lastObservation().source, CorrectionSource::manual);
}

TEST_F(SelfLearningTest, RulesOnlyForMisheardFormsWithANonWord)
{
    const struct
    {
        const char *name;
        TermCorrection pair;
        bool rule;
    } cases[] = {
        {"real words only", {u8("może"), u8("morze")}, false},
        {"one non-word", {u8("akme corp"), u8("Acme Corp")}, true},
        {"same word with diacritics", {u8("wiedzmin"), u8("Wiedźmin")}, false},
        {"case only with a non-word", {u8("iphone"), u8("iPhone")}, true},
        {"blank", {u8("  "), u8("x")}, false},
    };
    // Both words must count as non-words here. Otherwise "wiedzmin" would be refused for being a
    // real word, and the case would say nothing about pairs that differ in diacritics.
    nonWords << u8("iphone") << u8("wiedzmin");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A rule replaces text without asking, so "może" must not turn into "morze" everywhere.
        // One non-word in the misheard form is enough, as in "akme corp".
        EXPECT_EQ(engine->canReplace(c.pair), c.rule);
    }
}

TEST_F(SelfLearningTest, TheFortyFirstObservationDropsTheOldest)
{
    for (int i = 0; i < 41; ++i)
        engine->learn(QStringLiteral("Dzień dobry %1").arg(i),
                      QStringLiteral("Dzień dobry %1,").arg(i), {});
    ASSERT_EQ(data().observations.size(), 40);
    // Of the 41 edits, numbered 0 to 40, the one with "0" is gone. An observation keeps just the
    // part that changed, here the number, and not the whole sentence.
    EXPECT_EQ(data().observations.first().before, QStringLiteral("1"));
    EXPECT_EQ(data().observations.last().before, QStringLiteral("40"));
}

TEST_F(SelfLearningTest, UnreadableFieldsAreNotedOncePerAppInSixHours)
{
    const std::optional<QString> editor = QStringLiteral("org.gnome.TextEditor");
    engine->noteUnreadable(editor);
    // One second short of six hours, which are 21600 seconds, so the second note is dropped.
    now = now.addSecs(21599);
    engine->noteUnreadable(editor);
    EXPECT_EQ(data().observations.size(), 1);
    engine->noteUnreadable(std::nullopt);
    engine->noteUnreadable(QStringLiteral("org.kde.kate"));
    EXPECT_EQ(data().observations.size(), 3);
    // Now exactly six hours after the first note, and noting is allowed again. The window runs
    // from the note that was stored; the dropped attempt a second ago did not start it anew.
    now = now.addSecs(1);
    engine->noteUnreadable(editor);
    EXPECT_EQ(data().observations.size(), 4);
    EXPECT_EQ(lastObservation().reason, LearningSkipReason::unreadable);
    EXPECT_TRUE(lastObservation().before.isEmpty());
}

TEST_F(SelfLearningTest, SpelledWordsGoToTheVocabularyOrArePairsWithoutObservation)
{
    engine->learn(QList<SpellingDetector::Spelled>{{u8("Kowalsky"), u8("Kowalski")}});
    EXPECT_TRUE(dictionary.containsVocabulary(u8("Kowalski")));
    EXPECT_EQ(toasts.messages(), QStringList{u8("Dodano do słownika: Kowalski")});
    engine->learn(QList<SpellingDetector::Spelled>{{u8("Kowalsky"), u8("Kowalski")}});
    // A word that is already in the vocabulary gives no second toast.
    EXPECT_EQ(toasts.shown.size(), 1);
    engine->learn(QList<SpellingDetector::Spelled>{{u8("honczo"), u8("Honcho")}});
    // Only the second kind of spelled word becomes a learned pair; "Kowalski" went to the
    // vocabulary alone.
    ASSERT_EQ(data().learned.size(), 1);
    EXPECT_EQ(data().learned[0].source, CorrectionSource::voice);
    EXPECT_TRUE(data().observations.isEmpty());
}

TEST_F(SelfLearningTest, ResetRemovesRulesWordsAndTheBlockedList)
{
    editAkme();
    engine->learn(QList<SpellingDetector::Spelled>{{u8("honczo"), u8("Honcho")}});
    // Undoes the spelled pair with blocking, so the reset has a blocked entry to clear besides a
    // term, a rule and a word.
    engine->undo(data().learned[1].id, true);
    engine->resetAll();
    EXPECT_EQ(data(), LearningData::empty());
    EXPECT_TRUE(dictionary.data().replacements.isEmpty());
    EXPECT_FALSE(dictionary.containsVocabulary(QStringLiteral("Acme")));
}

TEST_F(SelfLearningTest, ManualPreviewVerdicts)
{
    using Kind = SelfLearning::ManualPreview::Kind;
    EXPECT_EQ(engine->preview(u8("kot"), u8(" kot ")).kind, Kind::unchanged);
    EXPECT_EQ(engine->preview(u8("kot"), u8("samolot")).kind, Kind::rewrite);
    settings.setLearningEnabled(false);
    // Unchanged text is recognised before the setting is looked at, so the verdict is the same
    // with learning switched off.
    EXPECT_EQ(engine->preview(u8("kot"), u8("kot")).kind, Kind::unchanged);
    EXPECT_EQ(engine->preview(u8("akme"), u8("Acme")).kind, Kind::off);
    // With learning off, none of these three ways in may leave a trace, not even an observation.
    editAkme();
    engine->noteUnreadable(std::nullopt);
    engine->learn(QList<SpellingDetector::Spelled>{{u8("honczo"), u8("Honcho")}});
    EXPECT_EQ(data(), LearningData::empty());
}

TEST_F(SelfLearningTest, RewritesAreObservedWithoutStatistics)
{
    engine->learn(u8("jeden dwa trzy cztery pięć"), u8("zupełnie inne cztery słowa"), {});
    ASSERT_EQ(data().observations.size(), 1);
    EXPECT_EQ(lastObservation().reason, LearningSkipReason::rewrite);
    // A rewritten sentence says little about recognition errors, so it must not raise the share of
    // corrected words.
    EXPECT_TRUE(data().editStats.isEmpty());
    EXPECT_TRUE(data().styleSamples.isEmpty());
}

TEST_F(SelfLearningTest, HintsAreTermsWithoutRulesNewestFirstAtMostForty)
{
    for (int i = 0; i < 45; ++i) {
        LearnedTerm term;
        term.pair = {QStringLiteral("slowo%1").arg(i), QStringLiteral("Inne%1x").arg(i * 7)};
        term.learnedAt = now.addSecs(i);
        store.update([&](LearningData &d) { d.learned.append(term); });
    }
    store.update([&](LearningData &d) {
        // Both extra terms are a day newer than the rest and would head the list if they counted.
        // The first has a rule that already does the work; the second has none but differs only in
        // diacritics and case.
        d.learned.append({QUuid::createUuid(),
                          {u8("akme"), u8("Acme")},
                          CorrectionSource::edit,
                          now.addDays(1),
                          QUuid::createUuid(),
                          true,
                          0});
        d.learned.append({QUuid::createUuid(),
                          {u8("wiedzmin"), u8("Wiedźmin")},
                          CorrectionSource::edit,
                          now.addDays(1),
                          std::nullopt,
                          true,
                          0});
    });
    const QList<TermCorrection> hints = engine->promptHints();
    ASSERT_EQ(hints.size(), 40);
    EXPECT_EQ(hints.first().misheard, QStringLiteral("slowo44"));
    // Of slowo0 to slowo44 the forty newest are 44 down to 5.
    EXPECT_EQ(hints.last().misheard, QStringLiteral("slowo5"));
}

TEST_F(SelfLearningTest, PromptContextNamesTheAppOnlyWithAStyle)
{
    frontApp = QStringLiteral("Edytor tekstu");
    editAkme();
    // The learned term has its rule and so gives no hint. Without a hint or a style the context is
    // empty, and the application in front is not named.
    EXPECT_EQ(engine->promptContext(), LearningPromptContext::none());
    engine->setStyleProfile(QString(800, QLatin1Char('s')));
    // Longer profiles are cut to 700 characters when they are set.
    EXPECT_EQ(data().styleProfile.size(), 700);
    LearningPromptContext context = engine->promptContext();
    EXPECT_EQ(context.appName, QStringLiteral("Edytor tekstu"));
    frontApp.reset();
    EXPECT_FALSE(engine->promptContext().appName.has_value());
    settings.setLearningEnabled(false);
    EXPECT_EQ(engine->promptContext(), LearningPromptContext::none());
}

TEST_F(SelfLearningTest, CorrectionRateNeedsFiftyWordsInTheWindow)
{
    const auto stats = [&](QList<DailyEditStat> list) {
        store.update([&](LearningData &d) { d.editStats = list; });
    };
    stats({{QStringLiteral("2025-05-20"), 49, 5}});
    EXPECT_FALSE(engine->correctionRate(14, now).has_value());
    stats({{QStringLiteral("2025-05-20"), 50, 5}});
    EXPECT_DOUBLE_EQ(*engine->correctionRate(14, now), 10.0);
    // The fourteen days up to 20 May begin on 7 May, so the 6th is left out. That gives 50 words
    // with 5 changes, or 10 per cent; the large numbers of the 6th would push the rate above 95.
    stats({{QStringLiteral("2025-05-06"), 1000, 1000},
           {QStringLiteral("2025-05-07"), 25, 0},
           {QStringLiteral("2025-05-20"), 25, 5}});
    EXPECT_DOUBLE_EQ(*engine->correctionRate(14, now), 10.0);
}

TEST_F(SelfLearningTest, TheSixtyFirstDayDropsTheFirst)
{
    for (int day = 0; day < 61; ++day) {
        CorrectionAnalysis analysis;
        analysis.words = 3;
        engine->recordEditStats(analysis, now.addDays(day));
    }
    ASSERT_EQ(data().editStats.size(), 60);
    EXPECT_EQ(data().editStats.first().day, LearningData::dayKey(now.addDays(1)));
    CorrectionAnalysis again;
    again.words = 2;
    again.changed = 1;
    // A second record for the same day is added to the first: 3 and 2 words make 5.
    engine->recordEditStats(again, now.addDays(60));
    EXPECT_EQ(data().editStats.last().words, 5);
    EXPECT_EQ(data().editStats.last().changed, 1);
}

TEST_F(SelfLearningTest, TheEighthSampleDistillsTheEightNewest)
{
    QStringList messages;
    rebuild([&messages](QString system, QString message) -> QCoro::Task<std::optional<QString>> {
        EXPECT_EQ(system.toUtf8().size(), 679);
        messages.append(message);
        // The answer comes in a code fence, so the test also shows that it is cleaned before it is
        // stored as the profile.
        co_return QStringLiteral("```\n- Krótko.\n```");
    });
    for (int i = 1; i <= 8; ++i)
        engine->addStyleSample(QStringLiteral("tekst %1").arg(i),
                               QStringLiteral("Tekst %1.").arg(i),
                               QStringLiteral("org.gnome.TextEditor"));
    // The eighth sample starts the distillation by itself and the answer arrives later, hence the
    // polling.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !messages.isEmpty(); }, 10000));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("PAIR 8 (Edytor tekstu):")));
    EXPECT_FALSE(messages[0].contains(QStringLiteral("PAIR 9")));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return data().samplesSinceDistill == 0; }, 10000));
    EXPECT_EQ(data().styleProfile, QStringLiteral("- Krótko."));
    EXPECT_FALSE(engine->isDistilling());

    TestAwait::run(engine->distillStyle());
    ASSERT_EQ(messages.size(), 2);
    // With a profile in place and no new samples since, a distillation on request sends just the
    // newest sample.
    EXPECT_TRUE(messages[1].contains(QStringLiteral("PAIR 1 (Edytor tekstu):\nBEFORE: tekst 8")));
    EXPECT_FALSE(messages[1].contains(QStringLiteral("PAIR 2")));
    for (int i = 9; i <= 51; ++i)
        engine->addStyleSample(QStringLiteral("a"), QStringLiteral("b"), {});
    EXPECT_EQ(data().styleSamples.size(), 50);
    // Eight samples and 43 more make 51, one over the limit, so "tekst 1" has been dropped.
    EXPECT_EQ(data().styleSamples.first().delivered, QStringLiteral("tekst 2"));
}

TEST_F(SelfLearningTest, AFailedDistillationKeepsTheCounter)
{
    rebuild(
        [](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    store.update([](LearningData &d) {
        d.styleSamples = {
            {QStringLiteral("a"), QStringLiteral("b"), {}, QDateTime::currentDateTimeUtc()}};
        d.samplesSinceDistill = 3;
        d.styleProfile = QStringLiteral("stary");
    });
    TestAwait::run(engine->distillStyle());
    // The counter goes back to zero on success only, so the waiting samples still count towards
    // the next attempt, and the old profile stays in use.
    EXPECT_EQ(data().samplesSinceDistill, 3);
    EXPECT_EQ(data().styleProfile, QStringLiteral("stary"));
}

TEST(StyleDistillerTest, CleanKeepsWholeLinesUpToSevenHundredCharacters)
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines.append(QString(100, QChar('a' + i)));
    const QString guide = StyleDistiller::clean(lines.join(QLatin1Char('\n')));
    // Six lines of 100 characters with five breaks make 605. A seventh would make 706, over the
    // limit of 700, and it is left out whole instead of being cut.
    EXPECT_EQ(guide, lines.mid(0, 6).join(QLatin1Char('\n')));
    EXPECT_EQ(StyleDistiller::clean(u8("```markdown\n  - Jeden \n\n- Dwa\n```\n")),
              u8("- Jeden\n- Dwa"));
    EXPECT_EQ(StyleDistiller::clean(u8("```\n\n```")), QString());
    // Cleaning stops at the first line that does not fit. The short line after it is not picked
    // up, so nothing remains.
    EXPECT_EQ(StyleDistiller::clean(QString(701, QLatin1Char('x')) + u8("\n- krótka")), QString());
}

TEST(StyleDistillerTest, PromptAndMessageMatchTheGoldenFile)
{
    EXPECT_EQ(StyleDistiller::systemPrompt().toUtf8().size(), 679);
    EXPECT_FALSE(StyleDistiller::systemPrompt().endsWith(QLatin1Char('\n')));
    const QDateTime at = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    // The samples cover a text with a line break from a named application, and one of 650
    // characters without an application.
    const QList<StyleSample> samples{
        {u8("dzien dobry\npanie"), u8("Dzień dobry,\nPanie"),
         QStringLiteral("org.gnome.TextEditor"), at},
        {QString(650, QLatin1Char('x')), u8("krótko"), std::nullopt, at},
    };
    const QString message = StyleDistiller::input(
        {}, samples, [](const std::optional<QString> &id) -> std::optional<QString> {
            if (id)
                return u8("Edytor tekstu");
            return std::nullopt;
        });
    QFile golden(QStringLiteral(VELMORA_FIXTURES "/Learning/distill-message.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The whole message is compared, so any change to its wording or line breaks needs the stored
    // file to be updated too.
    EXPECT_EQ(message, QString::fromUtf8(golden.readAll()));
}
