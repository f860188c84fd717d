/*
 * Shows the window backdrops in a real widget tree and checks which backdrop is active and which
 * colours reach chosen pixels. The tests build a Window, adjust the GlassEnvironment installed on
 * it, add the widget through fill(), then read widget state or a grabbed image. Key-window state,
 * motion and video frames are driven by overrides and a fake player, so results don't depend on
 * desktop focus. Plain night is compared exactly; gradients, photographs and video frames go
 * through distance() with a small tolerance.
 */
#include "UI/Glass/AuroraBackdrop.h"
#include "UI/Glass/AuroraFrames.h"
#include "UI/Glass/DuskBackground.h"
#include "UI/Glass/DuskPhotoBackdrop.h"
#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GrainientBackdrop.h"

#include "support/TestSupport.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Zero margins let the widget under test cover the whole window, so its coordinates are also
// window coordinates. Widgets passed to fill() are owned by window, and the returned pointers are
// valid no longer than this object.
struct Window
{
    explicit Window(QSize size = {320, 200})
    {
        window.resize(size);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        environment = GlassEnvironment::install(&window);
    }
    template<typename W>
    W *fill(W *widget)
    {
        layout->addWidget(widget);
        window.show();
        // Applies geometry now instead of waiting for a posted layout request; the event pass
        // after it delivers pending show, resize and paint events before the first assertion.
        layout->activate();
        QCoreApplication::processEvents();
        return widget;
    }
    QImage shot() { return window.grab().toImage(); }
    QWidget window;
    QVBoxLayout *layout;
    GlassEnvironment *environment;
};

// Largest difference in a single channel, alpha ignored: (20, 200, 40) against (22, 199, 40) gives
// 2.
int distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Expected colour under a black layer of the given opacity. Truncation can land one level below
// the blended pixel: 0x10272C is (16, 39, 44), and 0.10 turns it into (14, 35, 39).
QColor darkened(const QColor &c, double scrim)
{
    return QColor(int(c.red() * (1 - scrim)), int(c.green() * (1 - scrim)),
                  int(c.blue() * (1 - scrim)));
}

TEST(DuskBackgroundView, ReduceTransparencyShowsPlainNightForEveryStyle)
{
    Window w;
    w.environment->overrideReduceTransparency(true);
    auto *background = w.fill(new DuskBackground(WindowBackdropRole::window, true));
    // The override is already on, so each style change must leave the backdrop null.
    for (const auto style : WindowBackgroundStyles::allCases()) {
        w.environment->setWindowBackgroundStyle(style);
        EXPECT_EQ(background->backdrop(), nullptr);
        const QImage image = w.shot();
        EXPECT_EQ(image.pixelColor(5, 5), GlassColor::night);
        EXPECT_EQ(image.pixelColor(160, 100), GlassColor::night);
    }
}

TEST(DuskBackgroundView, NoStyleShowsTheDarkGradientAndStylesSwitchTheBackdrop)
{
    Window w;
    auto *background = w.fill(new DuskBackground(WindowBackdropRole::window, true));
    auto *gradient = qobject_cast<GrainientBackdrop *>(background->backdrop());
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->palette(), GlassTokens::Grainient::dark);
    EXPECT_DOUBLE_EQ(gradient->scrim(), 0.10);
    EXPECT_FALSE(gradient->isLive()) << "no GL on the offscreen platform";
    // The still fallback: the diagonal from color1 to color3, under a 0.10 scrim.
    const QImage image = w.shot();
    EXPECT_LE(
        distance(image.pixelColor(0, 0), darkened(GlassTokens::Grainient::color(0x10272C), 0.10)),
        3);
    EXPECT_LE(distance(image.pixelColor(319, 199),
                       darkened(GlassTokens::Grainient::color(0x9FE6DC), 0.10)),
              3);

    // The same object must survive, because the next check still reads through the old pointer.
    w.environment->setWindowBackgroundStyle(WindowBackgroundStyle::velmoraLight);
    EXPECT_EQ(background->backdrop(), gradient) << "a palette change keeps the backdrop";
    EXPECT_EQ(gradient->palette(), GlassTokens::Grainient::light);

    w.environment->setWindowBackgroundStyle(WindowBackgroundStyle::aurora);
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return qobject_cast<AuroraBackdrop *>(background->backdrop()); }));
    // The tone has to reach the existing backdrop at once, as the scrim is read without waiting.
    w.environment->setWindowTone({40, 20});
    EXPECT_NEAR(qobject_cast<AuroraBackdrop *>(background->backdrop())->scrim(), 0.46, 1e-9);
    w.environment->setWindowBackgroundStyle(WindowBackgroundStyle::dusk);
    EXPECT_NE(qobject_cast<DuskPhotoBackdrop *>(background->backdrop()), nullptr);
}

TEST(GrainientView, ScrimLayerOnlyAboveZero)
{
    // Scrim 0.2 gives (12, 31, 35) instead of (16, 39, 44), a distance of 9, so the tolerance of 3
    // still tells the two cases apart.
    for (const double scrim : {0.0, 0.2}) {
        Window w({100, 100});
        w.fill(new GrainientBackdrop(GlassTokens::Grainient::dark, scrim));
        const QColor expected = darkened(GlassTokens::Grainient::color(0x10272C), scrim);
        EXPECT_LE(distance(w.shot().pixelColor(0, 0), expected), 3) << scrim;
    }
}

TEST(AuroraView, StillRunningAndPausedStates)
{
    Window w({240, 160});
    const AuroraFrames frames = AuroraFrames::render(AuroraFrames::phases, true);
    // Set before the backdrop exists, so its very first state is already still.
    w.environment->overrideReduceMotion(true);
    auto *aurora = w.fill(new AuroraBackdrop(0.0, false, frames));
    EXPECT_EQ(aurora->state(), AuroraBackdrop::State::still);

    w.environment->overrideReduceMotion(false);
    aurora->activity()->overrideKey(false);
    EXPECT_EQ(aurora->state(), AuroraBackdrop::State::paused);
    aurora->activity()->overrideKey(true);
    EXPECT_EQ(aurora->state(), AuroraBackdrop::State::running);
    // The threshold also makes the frozen time nonzero, so a restart from zero would fail the
    // resume check.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return aurora->animationTime() > 0.05; }));
    aurora->activity()->overrideKey(false);
    const double frozen = aurora->animationTime();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(aurora->animationTime(), frozen) << "pausing freezes the sky";
    aurora->activity()->overrideKey(true);
    EXPECT_GE(aurora->animationTime(), frozen) << "resuming continues without a jump back";
    // Leaves room for time passing between the two reads but rejects a large forward jump.
    EXPECT_LT(aurora->animationTime(), frozen + 1.0);

    w.environment->overrideReduceMotion(true);
    EXPECT_DOUBLE_EQ(aurora->animationTime(), 0.0) << "stillness shows the first frame afresh";
}

TEST(AuroraView, EmptyFramesShowNight)
{
    Window w({120, 80});
    const AuroraFrames none = AuroraFrames::render({}, false);
    w.fill(new AuroraBackdrop(0.0, false, none));
    EXPECT_EQ(w.shot().pixelColor(60, 40), GlassColor::night);
}

TEST(DuskPhotoView, PhotographUnderScrimThenVideoFadesIn)
{
    // One flat colour keeps the centre pixel predictable although photo and window differ in
    // aspect ratio.
    QImage photo(64, 40, QImage::Format_RGB32);
    photo.fill(QColor(200, 120, 80));
    // Records play and pause as a flag and decodes nothing; the test emits the frames itself.
    class Player : public DuskVideoPlayer
    {
    public:
        void play() override { playing = true; }
        void pause() override { playing = false; }
        bool isPlaying() const override { return playing; }
        bool playing = false;
    };
    // Borrowed pointer, filled in by the factory, which gives ownership away. Declared before the
    // window so the lambda's reference outlives the widget holding it.
    Player *player = nullptr;
    Window w({200, 100});
    auto *dusk = w.fill(
        new DuskPhotoBackdrop(0.0, false, photo, QStringLiteral("loop.mp4"), [&](const QString &) {
            auto made = std::make_unique<Player>();
            player = made.get();
            return made;
        }));
    EXPECT_LE(distance(w.shot().pixelColor(100, 50), QColor(200, 120, 80)), 2);
    ASSERT_NE(player, nullptr) << "the player is made once the view is in a window";
    dusk->activity()->overrideKey(true);
    EXPECT_TRUE(player->isPlaying());
    dusk->activity()->overrideKey(false);
    EXPECT_FALSE(player->isPlaying()) << "not the key window: paused";

    QImage frame(32, 20, QImage::Format_RGB32);
    frame.fill(QColor(20, 200, 40));
    Q_EMIT player->frameReady(frame);
    // At full opacity the photograph no longer contributes, so the pixel must match the frame
    // alone.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return dusk->video()->videoOpacity() >= 1.0; }));
    EXPECT_LE(distance(w.shot().pixelColor(100, 50), QColor(20, 200, 40)), 2);

    dusk->setScrim(0.5);
    // At mid height the night scrim is between its 0.45 and 1.0 stops.
    EXPECT_LT(w.shot().pixelColor(100, 50).green(), 200);
}

TEST(DuskWindowDressing, DarkPaletteFaceAndBackdropBehindContent)
{
    Window w({300, 200});
    auto *content = new QLabel(QStringLiteral("Treść"));
    auto *dressing = w.fill(new DuskWindowModifier(WindowBackdropRole::window, false, content));
    EXPECT_EQ(dressing->font().family(), QStringLiteral("Inter"));
    EXPECT_EQ(dressing->font().pixelSize(), 14);
    EXPECT_EQ(content->palette().color(QPalette::WindowText), GlassColor::textPrimary);
    // The dressing also changes the palette of the enclosing window, not just its own.
    EXPECT_EQ(w.window.palette().color(QPalette::Window), GlassColor::night);
    EXPECT_EQ(dressing->background()->geometry(), dressing->rect());
    EXPECT_EQ(content->y(), 0);
    // The backdrop is the bottom child: the content paints over it.
    EXPECT_LT(dressing->children().indexOf(dressing->background()),
              dressing->children().indexOf(content));
}

} // namespace
