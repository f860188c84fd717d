// A program that relaunches itself from the main window's banner: the first
// copy shows the main view in its window (hidden, never closed, on a close
// request) without the accessibility permission, asks for it, clicks the
// banner's "Uruchom ponownie" once it is offered, and notes in
// $VELMORA_PROBE_DIR/stopped when its loop ended through the normal way
// out; the new copy (told VELMORA_REPLACES_PID) writes "<pid> <replaced
// pid>" to $VELMORA_PROBE_DIR/replacement and runs until it is ended.

#include "App/AppRelauncher.h"
#include "App/Settings/AppSettings.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Desktop/OldAppDetector.h"
#include "Platform/Desktop/Permissions.h"
#include "Support/Settings/UserDefaults.h"
#include "Transcription/LocalModelStore.h"
#include "Transcription/WhisperEngine.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/MainView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

namespace {

void note(const QString &name, const QByteArray &text)
{
    QFile file(QDir(qEnvironmentVariable("VELMORA_PROBE_DIR")).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    if (qEnvironmentVariableIsSet("VELMORA_REPLACES_PID")) {
        note(QStringLiteral("replacement"), pid + ' ' + qgetenv("VELMORA_REPLACES_PID"));
        return QApplication::exec();
    }

    auto defaults = std::make_shared<UserDefaults>(UserDefaults::atPath(
        QDir(qEnvironmentVariable("VELMORA_PROBE_DIR")).filePath(QStringLiteral("settings.json"))));
    AppSettings settings(defaults);
    SelectedSection selection;
    AccessibilityWatcher accessibility(false);
    Permissions permissions([] { return MicrophonePermission::Status::Authorized; }, accessibility,
                            {[] { return true; }, std::chrono::milliseconds(0), {}});
    OldAppDetector oldApps({[] { return QList<OldAppDetector::RunningApp>{}; },
                            [](qint64) { return true; },
                            std::chrono::milliseconds(0),
                            std::chrono::milliseconds(5000),
                            {}});
    WhisperEngine engine;
    LocalModelStore modelStore(engine, LocalModelStore::Status::ready());
    QMainWindow window;
    MainView::install(window, {settings,
                               selection,
                               accessibility,
                               permissions,
                               oldApps,
                               modelStore,
                               [] { AppRelauncher::relaunch(); },
                               [](const QUrl &) {},
                               {},
                               std::nullopt});
    window.show();
    QObject::connect(&application, &QCoreApplication::aboutToQuit,
                     [&] { note(QStringLiteral("stopped"), pid); });
    permissions.requestAccessibility();
    QTimer offered;
    QObject::connect(&offered, &QTimer::timeout, &window, [&] {
        for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
            if (button->text() == QLatin1String("Uruchom ponownie") && button->isVisible()) {
                offered.stop();
                button->click();
            }
        }
    });
    offered.start(50);
    return QApplication::exec();
}
