// Frame time of each backdrop at the main window's minimum size, painted on
// the CPU as the offscreen and no-GL paths draw them. Target: under 4 ms.

#include "Platform/Audio/MediaBackend.h"
#include "UI/Glass/AuroraBackdrop.h"
#include "UI/Glass/AuroraFrames.h"
#include "UI/Glass/DuskPhotoBackdrop.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Glass/GrainientBackdrop.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds one backdrop per benchmark, puts it into a fixed state and hands it to paintFrames, which
// times repeated renders into a single reused image. The sky frames are timed without a widget,
// straight from AuroraFrames::render. Widgets need a live QApplication, so main sets up the
// platform, the media backend, the application and the fonts before any benchmark runs.
constexpr QSize windowSize(920, 640);

void paintFrames(benchmark::State &state, QWidget &backdrop)
{
    backdrop.resize(windowSize);
    backdrop.show();
    // Handles the events queued by resize and show before the clock starts, so the first measured
    // frame does not pay for them.
    QCoreApplication::processEvents();
    QImage target(windowSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        backdrop.render(&target);
        // Inside the timed loop, so work the backdrop posts while rendering counts towards the
        // frame.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_AuroraFrame(benchmark::State &state)
{
    AuroraBackdrop aurora(0.16, true);
    aurora.activity()->overrideKey(true);
    paintFrames(state, aurora);
}
BENCHMARK(BM_AuroraFrame)->Unit(benchmark::kMillisecond);

void BM_DuskPhotoFrame(benchmark::State &state)
{
    // The loop's frame at full opacity is drawn over the photograph.
    class StillPlayer : public DuskVideoPlayer
    {
    public:
        void play() override {}
        void pause() override {}
        bool isPlaying() const override { return false; }
    };
    // Set by the factory below and still null if the backdrop never calls it, hence the test
    // before the frame is sent.
    StillPlayer *player = nullptr;
    DuskPhotoBackdrop dusk(0.34, true, DuskAssets::wallpaper(), QStringLiteral("loop"),
                           [&](const QString &) {
                               auto made = std::make_unique<StillPlayer>();
                               // Taken before the unique_ptr is handed over; from then on the
                               // pointer is only borrowed.
                               player = made.get();
                               return made;
                           });
    dusk.resize(windowSize);
    dusk.show();
    QCoreApplication::processEvents();
    if (player) {
        QImage frame(960, 600, QImage::Format_RGB32);
        frame.fill(QColor(40, 60, 70));
        Q_EMIT player->frameReady(frame);
    }
    paintFrames(state, dusk);
}
BENCHMARK(BM_DuskPhotoFrame)->Unit(benchmark::kMillisecond);

void BM_GrainientStillFrame(benchmark::State &state)
{
    GrainientBackdrop gradient(GlassTokens::Grainient::dark, 0.10);
    paintFrames(state, gradient);
}
BENCHMARK(BM_GrainientStillFrame)->Unit(benchmark::kMillisecond);

void BM_AuroraSkyFramesOnce(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AuroraFrames::render(AuroraFrames::phases, false).images().size());
}
BENCHMARK(BM_AuroraSkyFramesOnce)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MediaBackend::chooseForProcess();
    QApplication app(argc, argv);
    GlassFont::registerFaces();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
