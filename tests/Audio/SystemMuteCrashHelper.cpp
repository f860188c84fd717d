// Mutes the output like a take would, says so, and waits to be killed.
#include "Audio/SystemMute.h"
#include "Platform/Audio/PulseAudioServer.h"
#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Without a settings path the helper leaves with exit code 2 before it opens any audio.
    if (argc < 2)
        return 2;
    UserDefaults defaults = UserDefaults::atPath(QString::fromLocal8Bit(argv[1]));
    SystemMute mute(
        PulseAudioServer::shared(), [] { return true; }, defaults);
    mute.muteIfEnabled(std::chrono::milliseconds(0));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (mute.mutedDevice()) {
            std::puts("muted");
            // QProcess gives the helper a pipe for stdout, which is block-buffered, so without the
            // flush the parent would not see the line in time.
            std::fflush(stdout);
            poll.stop();
        }
    });
    poll.start(10);
    return app.exec();
}
