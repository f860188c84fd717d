// A Qt window of its own process whose tab bar holds a tab per argument,
// for the browser check over the accessibility bus. Prints "READY <pid>"
// once shown; quits when standard input closes.
#include <QApplication>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#include <unistd.h>

int main(int argc, char **argv)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Przeglądarka"));
    auto *layout = new QVBoxLayout(&window);
    auto *tabs = new QTabBar(&window);
    for (int i = 1; i < argc; ++i)
        tabs->addTab(QString::fromUtf8(argv[i]));
    layout->addWidget(tabs);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            application.quit();
    });
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("READY %lld\n", QCoreApplication::applicationPid());
        std::fflush(stdout);
    });
    return application.exec();
}
