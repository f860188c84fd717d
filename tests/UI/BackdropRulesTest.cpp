/*
 * Pins the numbers behind the backdrops: which one a style selects and how dark its scrim is, how
 * the aurora and gradient are computed, and when the dusk video plays. Most checks call static
 * functions with fixed inputs and need no window. The stateful parts, the gradient's clock and the
 * video host, are taken through a sequence in which each step depends on the one before. A fake
 * player replaces real video, so the host's decisions can be observed directly.
 */
#include "UI/Glass/AuroraBackdrop.h"
#include "UI/Glass/AuroraFrames.h"
#include "UI/Glass/DuskBackground.h"
#include "UI/Glass/DuskPhotoBackdrop.h"
#include "UI/Glass/GrainientBackdrop.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using Kind = BackdropChoice::Kind;
using Style = WindowBackgroundStyle;
using Role = WindowBackdropRole;

// The scrim is a base for style and role plus dim / 100, held between 0 and 0.9. Aurora in
// onboarding gives 0.02 at dim 0 and 0.12 at dim 10. A dusk sheet at dim 70 would reach 1.00 and
// stops at 0.9, and a negative sum becomes 0. No style behaves like velmora.
TEST(BackdropChoice, StyleRoleAndToneSelectBackdropAndScrim)
{
    const struct
    {
        std::optional<Style> style;
        int dim;
        Role role;
        Kind kind;
        double scrim;
    } cases[] = {
        {Style::aurora, 10, Role::window, Kind::aurora, 0.16},
        {Style::aurora, 10, Role::onboarding, Kind::aurora, 0.12},
        {Style::aurora, 10, Role::sheet, Kind::aurora, 0.20},
        {Style::dusk, 10, Role::window, Kind::duskPhoto, 0.34},
        {Style::dusk, 10, Role::onboarding, Kind::duskPhoto, 0.25},
        {Style::dusk, 10, Role::sheet, Kind::duskPhoto, 0.40},
        {Style::velmora, 10, Role::window, Kind::grainient, 0.10},
        {Style::velmora, 10, Role::sheet, Kind::grainient, 0.20},
        {Style::velmoraLight, 10, Role::window, Kind::grainient, 0.16},
        {Style::velmoraLight, 10, Role::sheet, Kind::grainient, 0.24},
        {std::nullopt, 10, Role::window, Kind::grainient, 0.10},
        {Style::velmora, 0, Role::window, Kind::grainient, 0.0},
        {Style::aurora, 0, Role::onboarding, Kind::aurora, 0.02},
        {Style::dusk, 40, Role::sheet, Kind::duskPhoto, 0.70},
        {Style::dusk, 70, Role::sheet, Kind::duskPhoto, 0.9},
        {Style::velmora, -50, Role::sheet, Kind::grainient, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.style ? int(*c.style) : -1) << " dim " << c.dim
                                        << " role " << int(c.role));
        const BackdropChoice choice = BackdropChoice::choose(c.style, {c.dim, 20}, c.role, false);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_NEAR(choice.scrim, c.scrim, 1e-9);
    }
    EXPECT_EQ(BackdropChoice::choose(Style::velmoraLight, {}, Role::window, false).palette,
              GlassTokens::Grainient::light);
    EXPECT_EQ(BackdropChoice::choose(std::nullopt, {}, Role::window, false).palette,
              GlassTokens::Grainient::dark);
}

// The accessibility setting outranks everything else, so each style is tried in all three roles.
TEST(BackdropChoice, ReduceTransparencyAlwaysGivesNight)
{
    for (const Style style : WindowBackgroundStyles::allCases())
        for (const Role role : {Role::window, Role::onboarding, Role::sheet})
            EXPECT_EQ(BackdropChoice::choose(style, {40, 50}, role, true).kind, Kind::solidNight);
}

TEST(BackdropScrims, StopsAndVignettes)
{
    const QList<ScrimStop> aurora = AuroraBackdrop::scrimStops(0.16);
    const QList<ScrimStop> expectedAurora{{0, 0.288}, {0.22, 0.16}, {0.6, 0.096}, {1, 0.176}};
    // An ASSERT, because the loop indexes four stops and must not run on a shorter list.
    ASSERT_EQ(aurora.size(), 4);
    for (qsizetype i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(aurora[i].location, expectedAurora[i].location);
        EXPECT_NEAR(aurora[i].opacity, expectedAurora[i].opacity, 1e-9);
    }
    // The first stop is 1.8 times the scrim, as 0.16 gives 0.288. Here that would be 0.9, so the
    // cap of 0.8 shows.
    EXPECT_DOUBLE_EQ(AuroraBackdrop::scrimStops(0.5)[0].opacity, 0.8);

    // The factors are 1.6, 1.1, 0.3 and 0.65, so 0.34 gives 0.544 first. At 0.7 the first stop
    // would be 1.12 and is capped at 0.9.
    const QList<ScrimStop> dusk = DuskPhotoBackdrop::scrimStops(0.34);
    const double expectedDusk[] = {0.544, 0.374, 0.102, 0.221};
    for (qsizetype i = 0; i < 4; ++i)
        EXPECT_NEAR(dusk[i].opacity, expectedDusk[i], 1e-9);
    EXPECT_DOUBLE_EQ(DuskPhotoBackdrop::scrimStops(0.7)[0].opacity, 0.9);

    const Vignette v =
        BackdropSupport::vignette(QSizeF(920, 640), DuskPhotoBackdrop::vignetteOpacity(0.34));
    EXPECT_DOUBLE_EQ(v.startRadius, 224);
    EXPECT_DOUBLE_EQ(v.endRadius, 736);
    // The dusk vignette is 0.35 of the scrim, 0.35 * 0.34 = 0.119, while the aurora's is 0.9 of
    // it.
    EXPECT_NEAR(v.opacity, 0.119, 1e-9);
    EXPECT_NEAR(AuroraBackdrop::vignetteOpacity(0.2), 0.18, 1e-12);
}

// The cross-fade repeats every 30 seconds, so layer 1 is opaque at 9.9 and again at 39.9. Drift
// and breathing run on cycles of their own, so each is checked at its own times.
TEST(AuroraBackdrop, LayerAnimationOverTheCycle)
{
    const struct
    {
        int layer;
        double seconds;
        double opacity;
    } fades[] = {{0, 0, 1},   {0, 17, 1},   {1, 0, 0},  {1, 9.9, 1}, {1, 19.8, 0},
                 {2, 9.9, 0}, {2, 19.8, 1}, {2, 30, 0}, {1, 39.9, 1}};
    for (const auto &f : fades) {
        SCOPED_TRACE(testing::Message() << "layer " << f.layer << " at " << f.seconds);
        EXPECT_NEAR(AuroraBackdrop::layerState(f.layer, f.seconds).opacity, f.opacity, 1e-6);
    }
    // Drift: layer 1 starts at angle 2.1 on its 40 x 24 ellipse, a cycle lasts 50.1 s.
    const auto start = AuroraBackdrop::layerState(1, 0);
    EXPECT_NEAR(start.offset.x(), 40 * std::cos(2.1), 1e-9);
    EXPECT_NEAR(start.offset.y(), 24 * std::sin(2.1), 1e-9);
    const auto again = AuroraBackdrop::layerState(1, 50.1);
    EXPECT_NEAR(again.offset.x(), start.offset.x(), 1e-6);
    // Breathing: layer 2 reaches 1.10 after its half cycle of 34.8 s and is back at 1 after two.
    EXPECT_NEAR(AuroraBackdrop::layerState(2, 34.8).scale, 1.10, 1e-9);
    EXPECT_NEAR(AuroraBackdrop::layerState(2, 69.6).scale, 1.0, 1e-9);
    EXPECT_NEAR(AuroraBackdrop::layerState(0, 21).scale, 1.06, 1e-9);
    // The layer reaches 46 past every edge, making 920 + 92 = 1012 wide and 640 + 92 = 732 high,
    // which leaves room for the drift of up to 40 by 24.
    EXPECT_EQ(AuroraBackdrop::layerRect(QSizeF(920, 640)), QRectF(-46, -46, 1012, 732));
}

TEST(AuroraSky, PaletteMeshAndGlows)
{
    // Dimming blends from night towards the colour: 1 returns the colour itself, 0 returns night,
    // and 0.6 lies six tenths of the way.
    const AuroraColor rose = AuroraPalette::dim(AuroraPalette::rose, 0.6);
    EXPECT_NEAR(rose.r * 255, 142.4, 1e-9);
    EXPECT_NEAR(rose.g * 255, 88.0, 1e-9);
    EXPECT_NEAR(rose.b * 255, 113.8, 1e-9);
    EXPECT_EQ(AuroraPalette::dim(AuroraPalette::peach, 1), AuroraPalette::peach);
    EXPECT_EQ(AuroraPalette::dim(AuroraPalette::peach, 0), AuroraPalette::night);
    const AuroraColor glow = AuroraMesh::skyB()[12];
    EXPECT_NEAR(glow.r * 255, 149.25, 1e-9);
    EXPECT_NEAR(glow.g * 255, 108.9, 1e-9);

    // The mesh is 4 by 4, row by row, so 0, 3, 12 and 15 are the corners. They must stay put in
    // every phase, or the sky would pull away from the edge of the image.
    for (const double phase : {0.0, 0.37, 0.84}) {
        const auto points = AuroraMesh::points(phase);
        EXPECT_EQ(points[0], (std::array<float, 2>{0, 0}));
        EXPECT_EQ(points[3], (std::array<float, 2>{1, 0}));
        EXPECT_EQ(points[12], (std::array<float, 2>{0, 1}));
        EXPECT_EQ(points[15], (std::array<float, 2>{1, 1}));
        EXPECT_FLOAT_EQ(points[1][1], 0) << "border points slide along their border";
        EXPECT_FLOAT_EQ(points[4][0], 0);
    }
    const auto points = AuroraMesh::points(0);
    EXPECT_NEAR(points[5][0], 0.4212, 1e-4);
    EXPECT_NEAR(points[5][1], 0.3971, 1e-4);

    const auto colours = AuroraMesh::colors(0);
    EXPECT_EQ(colours[0], AuroraPalette::night);
    // Point 12 swings between night and the glow of the second sky. At phase 0 the blend is 0.5 +
    // 0.5 * sin(6.6), about 0.656, so it lies roughly two thirds of the way to the glow.
    const double t = 0.5 + 0.5 * std::sin(6.6);
    EXPECT_NEAR(t, 0.656, 1e-3);
    EXPECT_NEAR(colours[12].r, AuroraPalette::night.r + t * (glow.r - AuroraPalette::night.r),
                1e-12);

    const auto &first = AuroraGlows::glows().front();
    // On a 480 by 320 image the first glow sits at 120 across and 320 * 0.43 = 137.6 down at phase
    // 0.
    const QPointF centre = AuroraGlows::center(first, QSizeF(480, 320), 0);
    EXPECT_NEAR(centre.x(), 480 * 0.25, 1e-9);
    EXPECT_NEAR(centre.y(), 320 * (0.35 + 0.08), 1e-9);
}

// Both rendering paths have to meet the same conditions, so callers can use either without caring
// which one ran. No phases means no images.
TEST(AuroraFrames, ThreeFramesAtFixedSizeInEitherRendering)
{
    for (const bool fallback : {false, true}) {
        const AuroraFrames frames = AuroraFrames::render(AuroraFrames::phases, fallback);
        ASSERT_EQ(frames.images().size(), 3);
        for (const QImage &image : frames.images())
            EXPECT_EQ(image.size(), QSize(480, 320));
        // The sky is dark at the top and brighter towards the horizon.
        const QImage &sky = frames.images().front();
        EXPECT_LT(qGray(sky.pixel(240, 2)), qGray(sky.pixel(240, 260)));
        EXPECT_NE(frames.images()[0], frames.images()[1]) << "frames differ by phase";
    }
    EXPECT_TRUE(AuroraFrames::render({}, false).images().isEmpty());
}

// The block is a flat array of 4-byte floats whose positions must match what the shader reads:
// slot 30 starts at byte 30 * 4 = 120. A field moved or inserted shifts all that follow, so slots
// are checked by index and again in the raw bytes.
TEST(Grainient, UniformBlockLayout)
{
    const GrainientUniforms u =
        GrainientRenderer::uniforms(GlassTokens::Grainient::dark, QSizeF(1500, 1050), 12.5f);
    EXPECT_FLOAT_EQ(u.values[0], 16.0f / 255.0f);
    EXPECT_FLOAT_EQ(u.values[1], 39.0f / 255.0f);
    EXPECT_FLOAT_EQ(u.values[2], 44.0f / 255.0f);
    EXPECT_FLOAT_EQ(u.values[3], 1.0f);
    EXPECT_FLOAT_EQ(u.values[12], 1500);
    EXPECT_FLOAT_EQ(u.values[13], 1050);
    EXPECT_FLOAT_EQ(u.values[16], 12.5f);
    EXPECT_FLOAT_EQ(u.values[17], 1.05f);
    EXPECT_FLOAT_EQ(u.values[30], 1.5f) << "contrast at byte 120";
    EXPECT_FLOAT_EQ(u.values[31], 1.0f) << "gamma at byte 124";
    EXPECT_FLOAT_EQ(u.values[33], 0.95f);
    const auto bytes = u.bytes();
    float contrast = 0;
    std::memcpy(&contrast, bytes.data() + 120, 4);
    EXPECT_FLOAT_EQ(contrast, 1.5f);
    // Starts at 1 so that the check proves the bytes were copied. Slot 29 is a gap before the
    // contrast and has to hold zero.
    std::uint32_t zero = 1;
    std::memcpy(&zero, bytes.data() + 116, 4);
    EXPECT_EQ(zero, 0u);
}

TEST(Grainient, DrawableSizeAndClock)
{
    // The pixel ratio is capped at 1.5, so a ratio of 2 turns 1000 by 700 into 1500 by 1050. An
    // unknown ratio also gives 1.5, and an empty view still gets one pixel.
    EXPECT_EQ(GrainientRenderer::drawableSize(QSizeF(1000, 700), 2.0), QSize(1500, 1050));
    EXPECT_EQ(GrainientRenderer::drawableSize(QSizeF(1000, 700), 1.0), QSize(1000, 700));
    EXPECT_EQ(GrainientRenderer::drawableSize(QSizeF(0, 0), 2.0), QSize(1, 1));
    EXPECT_EQ(GrainientRenderer::drawableSize(QSizeF(10.5, 3), std::nullopt), QSize(16, 5));

    // Elapsed time starts at 12 and grows by the gap between running frames: 100.0 to 100.05 adds
    // 0.05, and the 2.95 seconds after it add only 0.1.
    GrainientClock clock;
    EXPECT_DOUBLE_EQ(clock.elapsed, 12.0);
    clock.frame(100.0, true);
    EXPECT_DOUBLE_EQ(clock.elapsed, 12.0) << "the first frame does not advance";
    clock.frame(100.05, true);
    EXPECT_NEAR(clock.elapsed, 12.05, 1e-9);
    clock.frame(103.0, true);
    EXPECT_NEAR(clock.elapsed, 12.15, 1e-9) << "a stall advances at most 0.1 s";
    // A frame that is not running breaks the chain, so the next running one acts as a first frame
    // and adds nothing.
    clock.frame(160.0, false);
    clock.frame(161.0, true);
    EXPECT_NEAR(clock.elapsed, 12.15, 1e-9) << "resuming continues where it stopped";
}

// Records what the host asks for without decoding anything. The counter lives in the test, so
// players are still counted after the host has destroyed them.
class FakePlayer : public DuskVideoPlayer
{
public:
    explicit FakePlayer(int *created) { ++*created; }
    void play() override
    {
        playing = true;
        ++plays;
    }
    void pause() override { playing = false; }
    bool isPlaying() const override { return playing; }
    bool playing = false;
    int plays = 0;
};

TEST(DuskVideoHost, PlaysOnlyWhenWantedAndVisible)
{
    // The first row meets all conditions, and each later row breaks exactly one of them, so each
    // is shown to be necessary by itself.
    const struct
    {
        bool wants, inWindow, visible, minimized, play;
    } cases[] = {{true, true, true, false, true},
                 {false, true, true, false, false},
                 {true, false, true, false, false},
                 {true, true, false, false, false},
                 {true, true, true, true, false}};
    for (const auto &c : cases)
        EXPECT_EQ(DuskVideoHost::shouldPlay(c.wants, c.inWindow, c.visible, c.minimized), c.play);
}

TEST(DuskVideoHost, LazyPlayerFadesInOnceAndIsNeverRecreated)
{
    int created = 0;
    FakePlayer *player = nullptr;
    // The host receives ownership of the player, and the test keeps a raw pointer to inspect it.
    // That pointer is valid only until tearDown, after which the test asks the host instead.
    DuskVideoHost host(QStringLiteral("/nowhere/dusk-loop.mp4"), [&](const QString &) {
        auto made = std::make_unique<FakePlayer>(&created);
        player = made.get();
        return made;
    });
    host.setWantsPlayback(true);
    EXPECT_EQ(created, 0) << "no player before the view is in a window";
    host.setWindowState(true, true, false);
    ASSERT_EQ(created, 1);
    EXPECT_TRUE(player->isPlaying());
    host.setWindowState(true, true, true);
    EXPECT_FALSE(player->isPlaying()) << "minimised pauses";
    host.setWindowState(true, true, false);
    EXPECT_TRUE(player->isPlaying());
    host.setWantsPlayback(false);
    EXPECT_FALSE(player->isPlaying());

    QImage frame(8, 8, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // The video stays hidden until a first frame arrives, and that frame starts the fade. The fade
    // runs over time, so the test waits up to three seconds for full opacity.
    Q_EMIT player->frameReady(frame);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return host.videoOpacity() >= 1.0; }, 3000));
    Q_EMIT player->frameReady(frame);
    EXPECT_DOUBLE_EQ(host.videoOpacity(), 1.0) << "fades in once, never out";

    host.tearDown();
    EXPECT_EQ(host.player(), nullptr);
    // The same window state that created the player earlier must not bring one back once the host
    // is torn down.
    host.setWindowState(true, true, false);
    EXPECT_EQ(created, 1) << "no player after teardown";
}

// Playback is wanted and the window is visible, so the absent path alone keeps the factory from
// being called.
TEST(DuskVideoHost, MissingVideoMeansNoPlayer)
{
    int created = 0;
    DuskVideoHost host(std::nullopt,
                       [&](const QString &) { return std::make_unique<FakePlayer>(&created); });
    host.setWantsPlayback(true);
    host.setWindowState(true, true, false);
    EXPECT_EQ(created, 0);
}

} // namespace
