#pragma once

// What the main window's page benches share: their start and their figures.

#include "Platform/Audio/MediaBackend.h"
#include "UI/Glass/GlassTokens.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <ctime>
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

// Notes the first paint of `page` or any of its children once installed on
// the application.
class FirstPaint : public QObject
{
public:
    QPointer<QWidget> page;
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && page && event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && (widget == page || page->isAncestorOf(widget)))
                painted = true;
        }
        return false;
    }
};

// The processor time this thread has used, in milliseconds.
inline double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The value at `fraction` (0 to 1) of the sorted samples, to the nearest rank.
inline double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace PageBench
