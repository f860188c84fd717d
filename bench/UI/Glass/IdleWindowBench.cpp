// What an idle main window costs: the processor time of a `velmora
// --design-preview main-pulpit` process over a span, its window active and
// nothing happening, on the display's own GL renderer (under
// scripts/with-test-services that is Mesa's llvmpipe, a software renderer),
// then with reduced motion and with another window active. Target: at most
// 5 % of one core in each. Then the rate the gradient backdrop draws at where
// the renderer is a graphics processor's: with none here, the same backdrop
// in this process told its renderer is not software, on the display's
// renderer, and this process's own processor time while it draws so.
// Plain program, on the X server: scripts/with-test-services
//   bench_idle_window [seconds (30)] [velmora executable]

#include "UI/Glass/BackdropMotion.h"
#include "UI/Glass/BackdropSupport.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Glass/GrainientBackdrop.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QOpenGLWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// User and system time of process `pid`, its threads included, in seconds.
std::optional<double> processSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double ownSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for `ms`.
void wait(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

QString activeWindow()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    xprop.waitForFinished(5000);
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    return out.section(QLatin1Char(' '), -1).toLower();
}

// One preview of the dashboard on the display, in folders of its own.
class Preview
{
public:
    Preview(const QString &velmora, bool reduceMotion)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VELMORA_TEST_HOST"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("VELMORA_REDUCE_MOTION"),
                   reduceMotion ? QStringLiteral("1") : QStringLiteral("0"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(velmora,
                        {QStringLiteral("--design-preview"), QStringLiteral("main-pulpit")});
    }
    ~Preview()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // The preview's window id once it is shown, as X names it (0x...).
    std::optional<QString> waitForWindow()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 120000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(200);
            m_out += m_process.readAllStandardOutput();
            for (const QByteArray &line : m_out.split('\n'))
                if (line.startsWith("WINDOW_ID=") && m_out.contains(line + '\n'))
                    return QStringLiteral("0x%1").arg(line.mid(10).trimmed().toULongLong(), 0, 16);
        }
        return std::nullopt;
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QByteArray m_out;
};

// The share of one core the preview spends over `seconds`.
std::optional<double> idleCost(Preview &preview, int seconds)
{
    const auto before = processSeconds(preview.pid());
    QElapsedTimer clock;
    clock.start();
    wait(seconds * 1000);
    const auto after = processSeconds(preview.pid());
    if (!before || !after)
        return std::nullopt;
    return (*after - *before) / (double(clock.elapsed()) / 1000.0) * 100.0;
}

void report(const char *name, std::optional<double> percent)
{
    if (percent)
        std::printf("%-44s %7.2f %% of one core%s\n", name, *percent,
                    *percent <= 5.0 ? "" : "   (over the 5 % target)");
    else
        std::printf("%-44s could not be measured\n", name);
    std::fflush(stdout);
}

enum class Case { active, reducedMotion, inactive };

std::optional<double> measure(const QString &velmora, Case which, int seconds)
{
    Preview preview(velmora, which == Case::reducedMotion);
    const std::optional<QString> id = preview.waitForWindow();
    if (!id) {
        std::fprintf(stderr, "the preview showed no window\n");
        return std::nullopt;
    }
    QWidget other;
    if (which == Case::inactive) {
        other.setWindowTitle(QStringLiteral("another program"));
        other.resize(300, 200);
        other.show();
        other.activateWindow();
    }
    // Past the start: the page's loads, the banners' slide.
    wait(5000);
    const QString active = activeWindow();
    const bool previewActive = active.toULongLong(nullptr, 16) == id->toULongLong(nullptr, 16);
    if (previewActive != (which != Case::inactive))
        std::fprintf(stderr,
                     "warning: the preview's window is %sactive (active: %s, preview: %s)\n",
                     previewActive ? "" : "not ", qPrintable(active), qPrintable(*id));
    return idleCost(preview, seconds);
}

// The gradient backdrop of an active window here, told its renderer is a
// graphics processor's: frames it draws per second, and this process's share
// of one core meanwhile.
void driftRate(int seconds)
{
    QWidget window;
    window.resize(920, 640);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    GlassEnvironment::install(&window)->overrideReduceMotion(false);
    auto *gradient = new GrainientBackdrop(GlassTokens::Grainient::dark, 0.10);
    layout->addWidget(gradient);
    window.show();
    window.activateWindow();
    wait(2000);
    auto *view = gradient->findChild<QOpenGLWidget *>();
    if (!view) {
        std::printf("drift frame rate: no GL view here\n");
        return;
    }
    gradient->activity()->overrideKey(true);
    gradient->activity()->overrideSoftwareRenderer(false);
    struct Frames : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } frames;
    view->installEventFilter(&frames);
    wait(1000);
    frames.count = 0;
    const double cpuBefore = ownSeconds();
    QElapsedTimer clock;
    clock.start();
    wait(seconds * 1000);
    const double elapsed = double(clock.elapsed()) / 1000.0;
    std::printf("drift frame rate (renderer taken as a GPU's): %.1f frames/s (interval %lld ms)\n",
                frames.count / elapsed, qlonglong(BackdropMotion::driftInterval.count()));
    std::printf("  this process meanwhile, drawing on \"%s\": %.1f %% of one core\n",
                BackdropMotion::glRenderer().constData(),
                (ownSeconds() - cpuBefore) / elapsed * 100.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "run on the X server: scripts/with-test-services %s\n", argv[0]);
        return 64;
    }
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const QString velmora = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                     : QDir(QCoreApplication::applicationDirPath())
                                           .filePath(QStringLiteral("../../src/velmora"));
    const QByteArray renderer = BackdropMotion::glRenderer();
    std::printf("GL renderer: \"%s\" (%s)\n", renderer.constData(),
                BackdropMotion::isSoftwareRenderer(renderer) ? "software" : "not software");
    std::printf("over %d s each, after 5 s to settle:\n", seconds);
    report("active window, idle", measure(velmora, Case::active, seconds));
    report("active window, idle, reduced motion", measure(velmora, Case::reducedMotion, seconds));
    report("another window active", measure(velmora, Case::inactive, seconds));
    if (BackdropMotion::isSoftwareRenderer(renderer))
        std::printf("no graphics processor's renderer here: the rate below is drawn on \"%s\"\n",
                    renderer.constData());
    driftRate(std::min(seconds, 10));
    return 0;
}
