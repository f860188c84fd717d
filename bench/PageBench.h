#pragma once

// What the main window's page benches share: their start and their figures.

#include "Platform/Audio/MediaBackend.h"
#include "UI/Glass/GlassTokens.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace PageBench {

// Qt's application over a scratch home that holds the settings (with
// `Runtime::own`, the runtime folder too), drawn offscreen unless
// QT_QPA_PLATFORM names a display, with the glass faces loaded.
class Application
{
public:
    enum class Runtime { shared, own };

    Application(int &argc, char **argv, Runtime runtime = Runtime::shared)
        : m_home(runtime)
        , m_application(argc, argv)
    {
        GlassFont::registerFaces();
    }

    const QTemporaryDir &home() const { return m_home.dir; }
    QApplication &application() { return m_application; }

private:
    // Built first: Qt reads the environment when it starts.
    struct Home
    {
        explicit Home(Runtime runtime)
        {
            qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
            if (runtime == Runtime::own)
                qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
            if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            MediaBackend::chooseForProcess();
        }
        QTemporaryDir dir;
    };

    Home m_home;
    QApplication m_application;
};

// The value at `fraction` (0 to 1) of the sorted samples, to the nearest rank.
inline double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace PageBench
