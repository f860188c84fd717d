// velmora-dusk-assets [--ffmpeg=PATH] OUTDIR
// Writes DuskWallpaper.png and, with ffmpeg, the seamless loop dusk-loop.mp4
// whose first frame is the wallpaper itself.

#include "DuskScene.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <cstdio>

namespace {

// Both sizes are 8:5, so wallpaper and video show the same composition. The video's sides must
// stay even, as yuv420p halves the colour planes in both directions.
constexpr QSize pictureSize(1280, 800);
constexpr QSize videoSize(960, 600);
constexpr int framesPerSecond = 24;
constexpr int seconds = 10;

QImage render(const QSize &size, double phase)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, and soft edges would blend with them.
    image.fill(Qt::black);
    QPainter painter(&image);
    DuskScene::paint(painter, size, phase);
    return image;
}

// Pipes raw frames into ffmpeg's standard input. Raw video has no header, so the size, pixel
// format and rate given before -i must match what render() makes: RGB32 lies in memory as B, G, R,
// filler on little-endian machines, 960 x 600 x 4 = 2304000 bytes a frame with no row padding.
bool encodeLoop(const QString &ffmpeg, const QString &file)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ffmpeg, {QStringLiteral("-hide_banner"),
                           QStringLiteral("-loglevel"),
                           QStringLiteral("error"),
                           QStringLiteral("-y"),
                           QStringLiteral("-f"),
                           QStringLiteral("rawvideo"),
                           QStringLiteral("-pix_fmt"),
                           QStringLiteral("bgra"),
                           QStringLiteral("-s"),
                           QStringLiteral("%1x%2").arg(videoSize.width()).arg(videoSize.height()),
                           QStringLiteral("-r"),
                           QString::number(framesPerSecond),
                           QStringLiteral("-i"),
                           QStringLiteral("-"),
                           QStringLiteral("-an"),
                           QStringLiteral("-c:v"),
                           QStringLiteral("libx264"),
                           QStringLiteral("-pix_fmt"),
                           QStringLiteral("yuv420p"),
                           QStringLiteral("-crf"),
                           QStringLiteral("30"),
                           QStringLiteral("-preset"),
                           QStringLiteral("medium"),
                           QStringLiteral("-movflags"),
                           QStringLiteral("+faststart"),
                           file});
    if (!process.waitForStarted())
        return false;
    // 240 frames, the last at phase 239/240; a frame at phase 1 would show the first picture twice
    // in a row.
    const int frames = framesPerSecond * seconds;
    for (int i = 0; i < frames; ++i) {
        // Phase i / frames never reaches 1: the loop closes on frame 0.
        const QImage frame = render(videoSize, double(i) / frames);
        // write() merely queues the bytes. No event loop runs here, so they move on to ffmpeg
        // inside the waiting calls.
        process.write(reinterpret_cast<const char *>(frame.constBits()), frame.sizeInBytes());
        // A busy build machine can keep the encoder from reading for long;
        // only a dead encoder fails the step.
        if (!process.waitForBytesWritten(-1) || process.state() != QProcess::Running)
            return false;
    }
    // Closes once the queued bytes are out. The end of input makes ffmpeg complete the file;
    // without it the endless wait below would not return.
    process.closeWriteChannel();
    // The exit code means something just after a normal exit, so a crash is ruled out first.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QString ffmpeg;
    QString output;
    for (const QString &argument : QGuiApplication::arguments().mid(1)) {
        // The prefix is nine characters long, hence mid(9). Any other argument counts as the
        // output folder, and the last one wins.
        if (argument.startsWith(QLatin1String("--ffmpeg=")))
            ffmpeg = argument.mid(9);
        else
            output = argument;
    }
    if (output.isEmpty()) {
        std::fprintf(stderr, "usage: velmora-dusk-assets [--ffmpeg=PATH] OUTDIR\n");
        return 2;
    }
    // The result is not looked at: a folder that could not be made shows up as the failed save
    // below.
    QDir().mkpath(output);
    if (!render(pictureSize, 0).save(QDir(output).filePath(QStringLiteral("DuskWallpaper.png")))) {
        std::fprintf(stderr, "could not write the wallpaper\n");
        return 1;
    }
    // Without an encoder path the wallpaper alone is a success and the exit code is 0.
    if (!ffmpeg.isEmpty() &&
        !encodeLoop(ffmpeg, QDir(output).filePath(QStringLiteral("dusk-loop.mp4")))) {
        std::fprintf(stderr, "could not encode the loop\n");
        return 1;
    }
    return 0;
}
