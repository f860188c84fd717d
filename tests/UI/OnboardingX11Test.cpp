// The shortcut step on a real display: a chord the user presses (XTest,
// as a keyboard would) while the recorder captures is stored and handed to
// the event tap at once.
#include "Platform/Desktop/X11WindowFocus.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Hotkeys/HotkeyCaptureModel.h"
#include "UI/Hotkeys/HotkeyRecorderView.h"
#include "UI/Onboarding/OnboardingView.h"
#include "UI/Onboarding/ShortcutStep.h"

#include "OnboardingFixture.h"
#include "support/WindowManager.h"

#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"

#include <X11/keysym.h>

namespace {

// Shows `window` and makes it the active one, as the user's click would.
bool showActive(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 10000))
        return false;
    X11WindowFocus focus;
    const auto id = WindowFocus::WindowId(window.winId());
    focus.requestActivation(id);
    return TestSupport::waitUntil([&] { return focus.activeWindow() == id; }, 10000);
}

// A real display with a window manager, or the tests are skipped.
class OnboardingX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES") || !WindowManager::isOffered())
            GTEST_SKIP() << "needs scripts/with-test-services with openbox";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(WindowManager::waitUntilManaging());
    }
};

TEST_F(OnboardingX11Test, AChordPressedInTheShortcutStepIsStoredAndReachesTheTap)
{
    OnboardingFixture fixture;
    OnboardingModel model(fixture.services());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *step = new ShortcutStep(model, &window);
    layout->addWidget(step);
    window.resize(640, 420);
    ASSERT_TRUE(showActive(window));

    step->recorder()->changeButton()->click();
    ASSERT_TRUE(step->recorder()->capture().isCapturing());
    EXPECT_EQ(fixture.tapped, std::nullopt) << "the tap is suspended while capturing";
    UserKeyboard keyboard;
    keyboard.chord({XK_Control_L, XK_Shift_L, XK_F5});
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return !step->recorder()->capture().isCapturing(); }, 10000));
    const Hotkey stored = fixture.settings.hotkey();
    EXPECT_EQ(stored.kind, Hotkey::Kind::key);
    EXPECT_EQ(stored.modifiers, Hotkey::control | Hotkey::shift);
    EXPECT_EQ(stored.displayName(), QStringLiteral("Ctrl+Shift+F5"));
    EXPECT_EQ(fixture.tapped, stored);
    EXPECT_EQ(step->recorder()->badgeText(), stored.displayName());
}

// While the recorder captures, Return is the capture's: the window's Return
// that moves to the next step does not take it first. Without a capture it
// still moves on.
TEST_F(OnboardingX11Test, ReturnDuringCaptureStaysWithTheCapture)
{
    OnboardingFixture fixture;
    OnboardingModel model(fixture.services());
    model.jump(OnboardingStep::shortcut);
    OnboardingView view(model);
    ASSERT_TRUE(showActive(view));
    auto *step = qobject_cast<ShortcutStep *>(view.stepView());
    ASSERT_NE(step, nullptr);

    HotkeyCaptureModel &capture = step->recorder()->capture();
    step->recorder()->changeButton()->click();
    ASSERT_TRUE(capture.isCapturing());
    bool captured = false;
    QObject::connect(&capture, &HotkeyCaptureModel::changed, &view, [&] {
        if (capture.preview() || capture.errorText() || !capture.isCapturing())
            captured = true;
    });
    UserKeyboard keyboard;
    keyboard.tap(keyboard.code(XK_Return));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return captured; }, 10000));
    EXPECT_EQ(model.step(), OnboardingStep::shortcut);

    // No capture: Return moves on.
    capture.end();
    keyboard.tap(keyboard.code(XK_Return));
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return model.step() == OnboardingStep::tryIt; }, 10000));
}

} // namespace
