/*
 * Follows a shortcut from raw key events through the capture model to the stored setting and to
 * the callback that feeds the key tap. Starting a capture hands the tap nullopt, which suspends
 * it; a captured shortcut, a preset or a cancelled capture hands it a real one again. The fixture
 * records each of these values in order, so the tests read the last one to see what the tap was
 * left with. Time is simulated by a fake clock and, for the badge, by the animator's manual mode.
 */
#include "App/Settings/AppSettings.h"
#include "Hotkeys/Hotkey.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/FakePanelTimers.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Hotkeys/HotkeyCaptureModel.h"
#include "UI/Hotkeys/HotkeyRecorderView.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

using E = HotkeyCaptureModel::Event;
// An event is written as kind, key code and the modifiers held after it. A flags event with 0
// therefore means that the last modifier was let go.
constexpr auto flags = E::Type::flagsChanged;
constexpr auto down = E::Type::keyDown;

// The order of the members matters. Each is built from the ones above it, and they are destroyed
// in reverse, so the view goes before the model, the settings and the list its callback appends
// to.
struct Fixture
{
    TestSupport::ScratchDir dir;
    UserDefaults defaults = UserDefaults::atPath(dir.file(QStringLiteral("settings.json")));
    AppSettings settings{defaults};
    std::shared_ptr<FakePanelTimers> clock = std::make_shared<FakePanelTimers>();
    HotkeyCaptureModel capture{clock};
    QList<std::optional<Hotkey>> tap;
    HotkeyRecorderView view{settings, [this](std::optional<Hotkey> h) { tap.append(h); }, &capture};

    void feed(std::initializer_list<E> events)
    {
        for (const E &event : events)
            capture.handle(event);
    }
};

} // namespace

TEST(HotkeyCaptureTest, CapturedShortcutsAreStoredAndHandedToTheTap)
{
    const Hotkey rightAlt{Hotkey::Kind::modifierOnly, 61, Hotkey::option};
    const Hotkey leftSuper{Hotkey::Kind::modifierOnly, 55, Hotkey::command};
    // Two different modifiers belong to no single key, so the shortcut has anyKeyCode where a lone
    // modifier has the code of its key.
    const Hotkey shiftSuper{Hotkey::Kind::modifierOnly, Hotkey::anyKeyCode,
                            Hotkey::shift | Hotkey::command};
    const Hotkey ctrlAltD{Hotkey::Kind::key, 2, Hotkey::control | Hotkey::option};
    struct Case
    {
        const char *what;
        std::vector<E> events;
        Hotkey stored;
    };
    // Modifier shortcuts are complete when the last modifier is released, a chord already at
    // key-down. With Shift and Super, Shift goes first and Super alone is left, yet both are
    // stored: the fullest set counts, not the last one. With two Supers the third event still
    // carries the flag because the other key is down, and the key pressed first is stored.
    const Case cases[] = {
        {"right Alt alone", {{flags, 61, Hotkey::option}, {flags, 61, 0}}, rightAlt},
        {"two Supers: the left one",
         {{flags, 55, Hotkey::command},
          {flags, 54, Hotkey::command},
          {flags, 55, Hotkey::command},
          {flags, 54, 0}},
         Hotkey{Hotkey::Kind::modifierOnly, 55, Hotkey::command}},
        {"Shift and Super released",
         {{flags, 56, Hotkey::shift},
          {flags, 55, Hotkey::shift | Hotkey::command},
          {flags, 56, Hotkey::command},
          {flags, 55, 0}},
         shiftSuper},
        {"a key chord at key-down",
         {{flags, 59, Hotkey::control},
          {flags, 58, Hotkey::control | Hotkey::option},
          {down, 2, Hotkey::control | Hotkey::option}},
         ctrlAltD},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.view.beginCapture();
        // The tap gets nullopt exactly once at the start, so the old shortcut cannot fire while a
        // new one is being pressed.
        EXPECT_EQ(f.tap, (QList<std::optional<Hotkey>>{std::nullopt})) << "suspended";
        EXPECT_EQ(f.view.badgeText(), QStringLiteral("Naciśnij skrót..."));
        EXPECT_TRUE(f.view.hintLabel()->isVisibleTo(&f.view));
        for (const E &event : c.events)
            f.capture.handle(event);
        EXPECT_FALSE(f.capture.isCapturing());
        EXPECT_EQ(f.settings.hotkey(), c.stored);
        EXPECT_EQ(f.tap.last(), c.stored);
        EXPECT_EQ(f.view.badgeText(), c.stored.displayName());
    }
    EXPECT_EQ(leftSuper.kind, Hotkey::Kind::modifierOnly);
}

TEST(HotkeyCaptureTest, RefusedCandidatesKeepCapturingWithTheirMessage)
{
    Fixture f;
    f.settings.setHotkey({Hotkey::Kind::modifierOnly, 54, Hotkey::command});
    f.view.beginCapture();
    // A refusal leaves the capture on: the message appears under a badge that still asks for a
    // shortcut.
    f.feed({{flags, 56, Hotkey::shift}, {down, 40, Hotkey::shift}});
    EXPECT_TRUE(f.capture.isCapturing());
    EXPECT_EQ(f.capture.errorText(),
              QStringLiteral("Shift z klawiszem znakowym nie może być skrótem."));
    EXPECT_TRUE(f.view.errorLabel()->isVisibleTo(&f.view));
    EXPECT_EQ(f.view.badgeText(), QStringLiteral("Naciśnij skrót..."));
    // Letting go after a refusal must not pass for Shift pressed alone. If it did, the capture
    // would end here and the next checks would find it off.
    f.feed({{flags, 56, 0}});
    // Super+Q (quit) is the desktop's own; then Ctrl+Alt+D is taken.
    f.feed({{flags, 55, Hotkey::command}, {down, 12, Hotkey::command}});
    EXPECT_TRUE(f.capture.isCapturing());
    EXPECT_EQ(f.capture.errorText(), QStringLiteral("Ten skrót jest zarezerwowany przez system."));
    f.feed({{flags, 55, 0},
            {flags, 59, Hotkey::control},
            {flags, 58, Hotkey::control | Hotkey::option},
            {down, 2, Hotkey::control | Hotkey::option}});
    EXPECT_FALSE(f.capture.isCapturing());
    // Success clears the message of the earlier refusal.
    EXPECT_FALSE(f.capture.errorText());
    EXPECT_EQ(f.settings.hotkey(),
              (Hotkey{Hotkey::Kind::key, 2, Hotkey::control | Hotkey::option}));
}

TEST(HotkeyCaptureTest, EveryWayOutGivesTheTapTheStoredShortcutBack)
{
    const Hotkey stored{Hotkey::Kind::modifierOnly, 54, Hotkey::command};
    // Each way out is a function on a new fixture, so the same checks can follow all four. They
    // expect the shortcut stored beforehand to come back to the tap and the setting to stay as it
    // was.
    const std::pair<const char *, std::function<void(Fixture &)>> ways[] = {
        {"Escape alone",
         [](Fixture &f) {
             f.feed({{down, 53, 0}});
         }},
        {"the button", [](Fixture &f) { f.view.changeButton()->click(); }},
        {"thirty seconds",
         [](Fixture &f) {
             // 29.9 seconds is still inside the limit and 30.1 is past it. A failed ASSERT leaves
             // just this lambda; the test itself goes on.
             f.clock->advance(29.9);
             ASSERT_TRUE(f.capture.isCapturing());
             f.clock->advance(0.2);
         }},
        {"the application deactivated",
         [](Fixture &) { Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive); }},
    };
    for (const auto &[what, leave] : ways) {
        SCOPED_TRACE(what);
        Fixture f;
        f.settings.setHotkey(stored);
        f.view.beginCapture();
        EXPECT_EQ(f.view.changeButton()->text(), QStringLiteral("Anuluj"));
        leave(f);
        EXPECT_FALSE(f.capture.isCapturing());
        EXPECT_EQ(f.tap.last(), stored);
        EXPECT_EQ(f.settings.hotkey(), stored) << "nothing stored";
        EXPECT_EQ(f.view.changeButton()->text(), QStringLiteral("Zmień"));
    }
}

TEST(HotkeyCaptureTest, APresetChosenWhileCapturingIsAppliedAndCaptureGoesOn)
{
    Fixture f;
    const QList<HotkeyRecorderView::Preset> presets = HotkeyRecorderView::presets();
    ASSERT_EQ(presets.size(), 2);
    EXPECT_EQ(presets[0].hotkey, (Hotkey{Hotkey::Kind::modifierOnly, 61, Hotkey::option}));
    EXPECT_EQ(presets[1].hotkey, (Hotkey{Hotkey::Kind::modifierOnly, 54, Hotkey::command}));
    f.view.beginCapture();
    // Stands in for opening the menu. It is sent again further down before the icons are read,
    // since the tick has to reflect the preset chosen in between.
    Q_EMIT f.view.presetMenu()->aboutToShow();
    ASSERT_EQ(f.view.presetMenu()->actions().size(), 2);
    f.view.presetMenu()->actions()[1]->trigger();
    EXPECT_EQ(f.settings.hotkey(), presets[1].hotkey);
    // The tap gets the preset at once although the capture has not ended, so a real shortcut is
    // active again before the recorder closes.
    EXPECT_EQ(f.tap.last(), presets[1].hotkey);
    EXPECT_TRUE(f.capture.isCapturing());
    Q_EMIT f.view.presetMenu()->aboutToShow();
    EXPECT_FALSE(f.view.presetMenu()->actions()[1]->icon().isNull()) << "the stored one is checked";
    EXPECT_TRUE(f.view.presetMenu()->actions()[0]->icon().isNull());
}

TEST(HotkeyCaptureTest, TheBadgeSpringsIntoItsCapturingLookAndBack)
{
    Fixture f;
    // The view must be on screen for the badge to animate; the check after beginCapture relies on
    // it starting from 0.
    f.view.show();
    GlassAnimator &animator = GlassAnimator::shared();
    animator.setManual(true);
    // Thirty seconds let what is still moving finish before the shared animator returns to its own
    // clock. The guard is declared after the fixture and so runs while the view still exists.
    const auto automatic = qScopeGuard([&] {
        animator.advance(30);
        animator.setManual(false);
    });
    EXPECT_FALSE(f.view.badgeSurface()->tint());
    f.view.beginCapture();
    EXPECT_EQ(f.view.capturingLook(), 0) << "on screen it moves, it does not jump";
    animator.advance(0.05);
    const double early = f.view.capturingLook();
    EXPECT_GT(early, 0.05);
    EXPECT_LT(early, 0.95);
    ASSERT_TRUE(f.view.badgeSurface()->tint());
    // The tint fades in with the look: at a look of 0.5 its alpha is 0.225, up to 0.45 at the end.
    // The tolerance leaves room for rounding in the stored color.
    EXPECT_NEAR(f.view.badgeSurface()->tint()->alphaF(), 0.45 * early, 0.01);
    animator.advance(2);
    EXPECT_EQ(f.view.capturingLook(), 1);
    EXPECT_EQ(*f.view.badgeSurface()->tint(), withOpacity(GlassColor::accent, 0.45));
    f.view.cancelCapture();
    animator.advance(2);
    // Back at rest there is no tint at all, which is not the same as a tint with zero alpha.
    EXPECT_FALSE(f.view.badgeSurface()->tint());
}
