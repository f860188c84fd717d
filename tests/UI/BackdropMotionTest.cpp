// The backdrops' ambient motion on a real display: drawn at the drift's
// pace where GL runs on a graphics processor, still where it renders in
// software, as the X server of the tests does.
#include "UI/Glass/BackdropMotion.h"
#include "UI/Glass/AuroraBackdrop.h"
#include "UI/Glass/AuroraFrames.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GrainientBackdrop.h"

#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Matching ignores case, as LLVMPIPE shows, and "LLVM" alone is not enough: the Radeon's string
// names LLVM too, yet it draws in hardware. An empty name counts as hardware.
TEST(BackdropMotionTest, ReadsWhichRenderersDrawInSoftware)
{
    struct Case
    {
        const char *renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer (swrast)", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) UHD Graphics 620)", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(BackdropMotion::isSoftwareRenderer(c.renderer), c.software);
    }
}

// An active window holding one backdrop, on the display's real renderer.
struct ActiveWindow
{
    // Reduced motion is overridden to off, so the desktop's own setting cannot freeze a backdrop
    // that a test expects to move.
    ActiveWindow()
    {
        window.resize(320, 200);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        environment = GlassEnvironment::install(&window);
        environment->overrideReduceMotion(false);
    }
    // The window takes ownership of the backdrop through the layout. Activation is granted
    // asynchronously by the display, hence the wait of up to ten seconds. It uses EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    template<typename W>
    W *show(W *backdrop)
    {
        layout->addWidget(backdrop);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return window.isActiveWindow(); }, 10000));
        QCoreApplication::processEvents();
        return backdrop;
    }
    QWidget window;
    QVBoxLayout *layout;
    GlassEnvironment *environment;
};

class BackdropMotionDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no window is opened on other
        // platforms.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the X server of scripts/with-test-services";
    }
};

TEST_F(BackdropMotionDisplayTest, TheTestDisplaysSoftwareRendererDrawsTheBackdropsStill)
{
    // Everything below rests on this, so the test stops here on a display with a graphics
    // processor and names the renderer it found.
    ASSERT_TRUE(BackdropMotion::isSoftwareRenderer(BackdropMotion::glRenderer()))
        << "the X server of the tests renders GL in software, found \""
        << BackdropMotion::glRenderer().toStdString() << "\"";
    EXPECT_TRUE(BackdropMotion::rendersInSoftware());

    ActiveWindow gradientWindow;
    auto *gradient = gradientWindow.show(new GrainientBackdrop(GlassTokens::Grainient::dark, 0.10));
    ASSERT_TRUE(gradient->isLive()) << "the gradient still draws through GL, frozen";
    // The window is key, so the software renderer is what holds the motion back, not a missing
    // focus.
    EXPECT_TRUE(gradient->activity()->isKey());
    EXPECT_TRUE(gradient->activity()->drawsStill());
    EXPECT_FALSE(gradient->activity()->isAnimating());
    EXPECT_EQ(gradient->frameInterval(), std::nullopt);

    ActiveWindow skyWindow;
    const AuroraFrames frames = AuroraFrames::render(AuroraFrames::phases, true);
    auto *aurora = skyWindow.show(new AuroraBackdrop(0.0, false, frames));
    EXPECT_EQ(aurora->state(), AuroraBackdrop::State::still);
}

// Motion needs three things at once: a hardware renderer, motion not reduced and an active window.
// Each is switched off in turn, with the others left on, and must alone make the interval nullopt.
TEST_F(BackdropMotionDisplayTest, AGraphicsProcessorDrawsTheDriftAtItsPaceWhileTheWindowIsActive)
{
    ActiveWindow w;
    auto *gradient = w.show(new GrainientBackdrop(GlassTokens::Grainient::dark, 0.10));
    ASSERT_TRUE(gradient->isLive());
    // The test display renders in software, so the answer is overridden to stand for a graphics
    // processor.
    gradient->activity()->overrideSoftwareRenderer(false);
    EXPECT_EQ(gradient->frameInterval(), BackdropMotion::driftInterval);
    EXPECT_EQ(BackdropMotion::driftInterval, 50ms);

    w.environment->overrideReduceMotion(true);
    EXPECT_EQ(gradient->frameInterval(), std::nullopt) << "reduced motion draws still";
    w.environment->overrideReduceMotion(false);
    gradient->activity()->overrideKey(false);
    EXPECT_EQ(gradient->frameInterval(), std::nullopt) << "an inactive window draws still";
    // Nullopt drops the override and returns to the window's real state, which is active, so the
    // drift resumes.
    gradient->activity()->overrideKey(std::nullopt);
    EXPECT_EQ(gradient->frameInterval(), BackdropMotion::driftInterval);
    gradient->activity()->overrideSoftwareRenderer(true);
    EXPECT_EQ(gradient->frameInterval(), std::nullopt) << "software renderer draws still";
}

} // namespace
