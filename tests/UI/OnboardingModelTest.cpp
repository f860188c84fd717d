// The onboarding's steps, its model and its saved progress, and the
// window's content: which buttons each step offers and where they lead.
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMotionHelpers.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Onboarding/OnboardingPieces.h"
#include "UI/Onboarding/OnboardingView.h"
#include "UI/Onboarding/WelcomeStep.h"

#include "OnboardingFixture.h"
#include "support/LogCapture.h"

#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Raw values are matched exactly, case included: the stored form is "tryit", so "tryIt", the
// enumerator's own spelling, gives nullopt. Positions count from one, which puts tryIt at 5, equal
// to the count, and both ends of the order answer nullopt instead of wrapping round.
TEST(OnboardingStepTest, StoredValuesAndOrder)
{
    struct Case
    {
        const char *raw;
        std::optional<OnboardingStep> step;
    };
    const Case cases[] = {
        {"welcome", OnboardingStep::welcome},
        {"permissions", OnboardingStep::permissions},
        {"model", OnboardingStep::model},
        {"shortcut", OnboardingStep::shortcut},
        {"tryit", OnboardingStep::tryIt},
        {"tryIt", std::nullopt},
        {"Welcome", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(fromRawValue<OnboardingStep>(QString::fromLatin1(c.raw)), c.step);
    }
    EXPECT_EQ(rawValue(OnboardingStep::tryIt), QStringLiteral("tryit"));
    EXPECT_EQ(OnboardingSteps::count, 5);
    EXPECT_EQ(OnboardingSteps::next(OnboardingStep::model), OnboardingStep::shortcut);
    EXPECT_EQ(OnboardingSteps::next(OnboardingStep::tryIt), std::nullopt);
    EXPECT_EQ(OnboardingSteps::previous(OnboardingStep::permissions), OnboardingStep::welcome);
    EXPECT_EQ(OnboardingSteps::previous(OnboardingStep::welcome), std::nullopt);
    EXPECT_EQ(OnboardingSteps::position(OnboardingStep::tryIt), 5);
    EXPECT_EQ(OnboardingSteps::title(OnboardingStep::tryIt), QStringLiteral("Wypróbuj"));
}

// A stored value that names no step falls back to welcome, and building the model does not repair
// the setting: with "tryIt" saved, the model opens on welcome while the setting still reads
// "tryIt".
TEST(OnboardingModelTest, OpensOnTheSavedStep)
{
    struct Case
    {
        const char *saved;
        OnboardingStep opens;
    };
    const Case cases[] = {
        {"tryit", OnboardingStep::tryIt},     {"tryIt", OnboardingStep::welcome},
        {"Welcome", OnboardingStep::welcome}, {"model", OnboardingStep::model},
        {"", OnboardingStep::welcome},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved);
        OnboardingFixture fixture;
        // The value has to be stored before the model is built, because the opening step is taken
        // from it.
        fixture.settings.setOnboardingStep(QString::fromLatin1(c.saved));
        OnboardingModel model(fixture.services());
        EXPECT_EQ(model.step(), c.opens);
        // A foreign value stays until the first move.
        EXPECT_EQ(fixture.settings.onboardingStep(), QString::fromLatin1(c.saved));
    }
}

// Two spies keep the two effects of a move apart: one counts writes to the setting, the other
// changes of the model's step. The write count works because the setting's signal also fires when
// the same value is stored again.
TEST(OnboardingModelTest, MovesSaveAndNotifyOnlyOnChange)
{
    OnboardingFixture fixture;
    fixture.settings.setOnboardingStep(QStringLiteral("model"));
    OnboardingModel model(fixture.services());
    QSignalSpy steps(&model, &OnboardingModel::stepChanged);
    QSignalSpy writes(&fixture.settings, &AppSettings::onboardingStepChanged);

    model.jump(OnboardingStep::model);
    EXPECT_EQ(writes.count(), 0) << "a jump to the current step writes nothing";
    // Unlike jump(), go() saves even when the step stays the same, so a foreign stored value gets
    // replaced by a proper one on the first move.
    model.go(OnboardingStep::model);
    EXPECT_EQ(writes.count(), 1) << "a same-step move still saves";
    EXPECT_EQ(steps.count(), 0) << "and notifies nobody";

    model.advance();
    EXPECT_EQ(model.step(), OnboardingStep::shortcut);
    EXPECT_EQ(fixture.settings.onboardingStep(), QStringLiteral("shortcut"));
    model.back();
    model.back();
    model.back();
    EXPECT_EQ(model.step(), OnboardingStep::welcome);
    EXPECT_EQ(fixture.settings.onboardingStep(), QStringLiteral("welcome"));
    // Taken after the walk back, so the comparison below isolates the one extra back() on welcome.
    const int before = writes.count();
    model.back();
    EXPECT_EQ(writes.count(), before) << "back on welcome does nothing";
    // One change from advance(), model to shortcut, and three from back(): shortcut to model, to
    // permissions, to welcome. The same-step go() and the last back() add none.
    EXPECT_EQ(steps.count(), 4);
}

// Finishing stores the same progress in all three cases; what differs is the tap, which is
// installed when accessibility is trusted and the run is not a design preview. The preview case is
// trusted on purpose, so that the preview flag alone accounts for its zero.
TEST(OnboardingModelTest, FinishingMarksDoneAndInstallsTheTapOnlyWhenItMay)
{
    struct Case
    {
        const char *name;
        bool trusted;
        bool preview;
        int installs;
    };
    const Case cases[] = {
        {"trusted", true, false, 1},
        {"untrusted", false, false, 0},
        {"design preview", true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingFixture fixture;
        fixture.trusted = c.trusted;
        // The accessibility source takes up the changed trust flag on recheck(), so this has to
        // come before the model acts on it.
        fixture.accessibility.recheck();
        fixture.isDesignPreview = c.preview;
        fixture.settings.setOnboardingStep(QStringLiteral("tryit"));
        OnboardingModel model(fixture.services());
        int finished = 0;
        model.onFinished = [&] { ++finished; };
        EXPECT_EQ(model.primaryTitle(), QStringLiteral("Zakończ"));
        model.advance();
        EXPECT_TRUE(fixture.settings.onboardingDone());
        // The saved step is rewound so that a later onboarding begins at welcome, while the model
        // itself stays on tryIt and the window does not flick back to the first step as it closes.
        EXPECT_EQ(fixture.settings.onboardingStep(), QStringLiteral("welcome"));
        EXPECT_EQ(model.step(), OnboardingStep::tryIt) << "the model keeps the last step";
        EXPECT_EQ(fixture.tapInstalls, c.installs);
        EXPECT_EQ(finished, 1);
    }
}

// skip() ends in the same stored state as a finish, done and rewound to welcome, but first logs
// the step it was left on. The logged name is the raw value, so renaming a stored value changes
// this line too.
TEST(OnboardingModelTest, SkippingLogsTheStepAndStoresLikeAFinish)
{
    // Declared first so that the capture is in place before the model can log.
    LogCapture log;
    OnboardingFixture fixture;
    fixture.settings.setOnboardingStep(QStringLiteral("shortcut"));
    OnboardingModel model(fixture.services());
    EXPECT_EQ(model.primaryTitle(), QStringLiteral("Dalej"));
    model.skip();
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Onboarding skipped on step shortcut")));
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Onboarding finished")));
    EXPECT_TRUE(fixture.settings.onboardingDone());
    EXPECT_EQ(fixture.settings.onboardingStep(), QStringLiteral("welcome"));
}

// The window's content on each step.
TEST(OnboardingViewTest, ButtonsPerStep)
{
    // Welcome is left out because it is shown without the surrounding flow. The fraction is the
    // step's position over the five steps, so model, the third, gives 3 / 5 = 0.6. On tryIt the
    // skip button goes, since the primary button already finishes there.
    struct Case
    {
        OnboardingStep step;
        bool back;
        bool skip;
        const char *primary;
        const char *counter;
        double fraction;
    };
    const Case cases[] = {
        {OnboardingStep::permissions, true, true, "Dalej", "Krok 2 z 5", 0.4},
        {OnboardingStep::model, true, true, "Dalej", "Krok 3 z 5", 0.6},
        {OnboardingStep::shortcut, true, true, "Dalej", "Krok 4 z 5", 0.8},
        {OnboardingStep::tryIt, true, false, "Zakończ", "Krok 5 z 5", 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(OnboardingView::counterText(c.step).toStdString());
        OnboardingFixture fixture;
        fixture.settings.setOnboardingStep(rawValue(c.step));
        OnboardingModel model(fixture.services());
        OnboardingView view(model);
        view.show();
        // isVisible() is true only once the window itself is shown, so the checks on the buttons
        // need show() and a round of events first.
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.flow()->isVisible());
        EXPECT_EQ(view.backButton()->isVisible(), c.back);
        EXPECT_EQ(view.skipButton()->isVisible(), c.skip);
        EXPECT_EQ(view.primaryButton()->text(), QString::fromUtf8(c.primary));
        EXPECT_EQ(view.counter()->text(), QString::fromUtf8(c.counter));
        EXPECT_EQ(view.stepTitle()->text(), OnboardingSteps::title(c.step));
        EXPECT_DOUBLE_EQ(view.progress()->fraction(), c.fraction);
        EXPECT_EQ(view.size(), OnboardingView::windowSize);
    }
}

// Walks the whole window from welcome to the finish through its real controls: the Return key,
// then back, the start button and four clicks on the primary button. With nothing saved the model
// opens on welcome, where the flow around the steps is hidden.
TEST(OnboardingViewTest, WelcomeStandsAloneAndReturnStarts)
{
    OnboardingFixture fixture;
    OnboardingModel model(fixture.services());
    OnboardingView view(model);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.flow()->isVisible());
    // An assertion that stops the test, because the same cast is dereferenced further down.
    ASSERT_TRUE(qobject_cast<WelcomeStep *>(view.stepView()));
    // The key goes to the window and not to the start button, so Return has to work without the
    // button being focused first.
    QTest::keyClick(&view, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.step(), OnboardingStep::permissions);
    EXPECT_TRUE(view.flow()->isVisible());

    // Back returns to the full-size welcome; the primary button leads on.
    view.backButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.step(), OnboardingStep::welcome);
    EXPECT_FALSE(view.flow()->isVisible());
    // The step widget is asked for again instead of being kept from above, as the moves in between
    // have changed what the window shows.
    qobject_cast<WelcomeStep *>(view.stepView())->startButton()->click();
    QCoreApplication::processEvents();
    // Three clicks lead from permissions to model, shortcut and tryIt. No events are processed
    // between them, so the button must act on the current step at once and not wait for a redraw.
    view.primaryButton()->click();
    view.primaryButton()->click();
    view.primaryButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.step(), OnboardingStep::tryIt);
    bool finished = false;
    // Set just before the last click, so the flag can come from nothing but that click on the last
    // step.
    model.onFinished = [&] { finished = true; };
    view.primaryButton()->click();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(fixture.settings.onboardingDone());
}

// Runs the same move from permissions to model twice, once with motion and once with reduced
// motion. With motion the old step fades out and the panel passes through heights in between;
// without it both changes are complete at the first look.
TEST(OnboardingViewTest, StepsCrossFadeAndThePanelSpringsToItsHeightOrJump)
{
    // The animator is shared by the whole process. In manual mode its time moves by advance()
    // alone, which makes the heights below repeatable, and the guard switches it back even when a
    // failed ASSERT leaves the test early.
    GlassAnimator::shared().setManual(true);
    const auto manual = qScopeGuard([] { GlassAnimator::shared().setManual(false); });
    // Steps the clock in frames of a sixtieth of a second until nothing runs. The cap of 400
    // frames, about 6.7 seconds of animation time, keeps an animation that does not end from
    // hanging the test.
    const auto settle = [] {
        for (int i = 0; i < 400 && GlassAnimator::shared().isRunning(); ++i)
            GlassAnimator::shared().advance(1.0 / 60.0);
    };
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        OnboardingFixture fixture;
        fixture.settings.setOnboardingStep(QStringLiteral("permissions"));
        OnboardingModel model(fixture.services());
        OnboardingView view(model);
        // Overridden before the window is shown, so the opening itself already follows the
        // setting.
        view.environment()->overrideReduceMotion(reduceMotion);
        view.show();
        QCoreApplication::processEvents();
        // Lets the opening animations end, so that the first height is a resting one and not a
        // value caught halfway.
        settle();
        QCoreApplication::processEvents();
        // The height the panel asks for, which its layout then gives it.
        const int before = view.stepPanel()->sizeHint().height();

        view.primaryButton()->click(); // on to the model step, of another height
        QCoreApplication::processEvents();
        // Direct children only, so that a cross-fade somewhere inside a step is not mistaken for
        // the one between steps.
        const auto fades = view.stepPanel()->viewport()->findChildren<GlassCrossFade *>(
            QString(), Qt::FindDirectChildrenOnly);
        if (reduceMotion) {
            EXPECT_TRUE(fades.isEmpty()) << "the new step is there at once";
        } else {
            ASSERT_EQ(fades.size(), 1) << "the old step fades over the new one";
            EXPECT_DOUBLE_EQ(fades.first()->opacity(), 1);
        }
        // Long enough for the spring to have left its start, short enough that it has not come to
        // rest.
        GlassAnimator::shared().advance(0.06);
        QCoreApplication::processEvents();
        const int early = view.stepPanel()->sizeHint().height();
        settle();
        QCoreApplication::processEvents();
        // processEvents() does not deliver deletions deferred by deleteLater() when no event loop
        // is running, so they are sent by name; otherwise the finished fade would still be found
        // as a child.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.stepPanel()->viewport()->findChildren<GlassCrossFade *>().isEmpty());
        const int after = view.stepPanel()->sizeHint().height();
        ASSERT_NE(after, before) << "the two steps differ in height";
        // The product is positive when the early height has moved in the same direction as the
        // final one, whether the panel grows or shrinks. From 300 to 400 with 340 on the way it is
        // 40 * 100; from 400 to 300 with 360 it is -40 * -100.
        if (reduceMotion)
            EXPECT_EQ(early, after) << "the panel takes its height at once";
        else
            EXPECT_TRUE(early != after && (early - before) * (after - before) > 0)
                << "on its way: " << before << " -> " << early << " -> " << after;
    }
}

// The skip button acts within the click itself, so the settings can be read without processing
// events. The saved step goes from model back to welcome, as after a finish.
TEST(OnboardingViewTest, ASkipFromTheMiddleFinishes)
{
    OnboardingFixture fixture;
    fixture.settings.setOnboardingStep(QStringLiteral("model"));
    OnboardingModel model(fixture.services());
    OnboardingView view(model);
    view.show();
    view.skipButton()->click();
    EXPECT_TRUE(fixture.settings.onboardingDone());
    EXPECT_EQ(fixture.settings.onboardingStep(), QStringLiteral("welcome"));
}

// The language switch stores the preference and asks for the guarded
// relaunch; the system's own choice is stored as "follow the system".
TEST(OnboardingLanguageSwitchTest, ChoiceStoredAndRelaunched)
{
    // An empty stored value means the preference is removed, which is how following the system is
    // expressed. A picked language is stored as the bare code, "pl" or "en", without a region.
    struct Case
    {
        const char *name;
        QStringList system;
        AppLanguage running;
        AppLanguage picked;
        std::optional<QStringList> stored;
        int relaunches;
    };
    const QStringList pl{QStringLiteral("pl")}, en{QStringLiteral("en")};
    // The system's own choice is the first of its languages that is Polish or English, and Polish
    // when there is neither. So with de-DE, en-US the choice is English: picking English removes
    // the preference and picking Polish stores "pl". With fr-FR it is the other way round: Polish
    // removes it and English stores "en".
    const Case cases[] = {
        {"same segment",
         {QStringLiteral("pl-PL")},
         AppLanguage::polish,
         AppLanguage::polish,
         std::nullopt,
         0},
        {"Polish system, to English",
         {QStringLiteral("pl-PL")},
         AppLanguage::polish,
         AppLanguage::english,
         en,
         1},
        {"Polish system, back to Polish",
         {QStringLiteral("pl-PL")},
         AppLanguage::english,
         AppLanguage::polish,
         std::nullopt,
         1},
        {"German then English, to Polish",
         {QStringLiteral("de-DE"), QStringLiteral("en-US")},
         AppLanguage::english,
         AppLanguage::polish,
         pl,
         1},
        {"German then English, back to English",
         {QStringLiteral("de-DE"), QStringLiteral("en-US")},
         AppLanguage::polish,
         AppLanguage::english,
         std::nullopt,
         1},
        {"neither, to English",
         {QStringLiteral("fr-FR")},
         AppLanguage::polish,
         AppLanguage::english,
         en,
         1},
        {"neither, to Polish",
         {QStringLiteral("fr-FR")},
         AppLanguage::english,
         AppLanguage::polish,
         std::nullopt,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingFixture fixture;
        fixture.systemLanguages = c.system;
        // Something stored before, so that "follow the system" shows as a removal.
        fixture.defaults->set(QStringLiteral("AppleLanguages"), QStringList{QStringLiteral("xx")});
        OnboardingModel model(fixture.services());
        OnboardingLanguageSwitch languageSwitch(model, c.running);
        languageSwitch.choose(c.picked);
        const auto value = fixture.defaults->stringList(QStringLiteral("AppleLanguages"));
        // Picking the running language must leave the old value alone, so the marker survives; a
        // removal here would mean the switch had written without need.
        if (c.relaunches == 0)
            EXPECT_EQ(value, QStringList{QStringLiteral("xx")});
        else
            EXPECT_EQ(value, c.stored);
        EXPECT_EQ(fixture.languageRelaunches, c.relaunches);
        // The picker keeps showing the running language after a choice, since the texts on screen
        // change only with the relaunch, which the fixture merely counts.
        EXPECT_EQ(languageSwitch.picker()->selection().toInt(), int(c.running));
    }
}

} // namespace
