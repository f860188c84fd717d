// A Qt line edit of its own process for the accessibility tests, above a
// second one to move the focus to. Same protocol as atspi-field.py:
// "READY <pid>" once shown, "TEXT <base64>" after changes, commands
// "select <from> <to>", "insert <base64>", "focus", "other" (focus the
// second line edit) on standard input.
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Pole Qt"));
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    if (argc > 1 && QByteArray(argv[1]) == "password")
        field->setEchoMode(QLineEdit::Password);
    if (argc > 2)
        field->setText(QString::fromUtf8(QByteArray::fromBase64(argv[2])));
    auto *other = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(other);
    QObject::connect(field, &QLineEdit::textChanged, [](const QString &text) {
        std::printf("TEXT %s\n", text.toUtf8().toBase64().constData());
        std::fflush(stdout);
    });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            application.quit();
            return;
        }
        const QList<QByteArray> parts = QByteArray::fromStdString(line).split(' ');
        if (parts.value(0) == "select") {
            field->setFocus();
            const int from = parts.value(1).toInt();
            field->setSelection(from, parts.value(2).toInt() - from);
        } else if (parts.value(0) == "insert") {
            field->insert(QString::fromUtf8(QByteArray::fromBase64(parts.value(1))));
        } else if (parts.value(0) == "focus") {
            field->setFocus();
            field->end(false);
        } else if (parts.value(0) == "other") {
            other->setFocus();
        }
        std::printf("DONE\n");
        std::fflush(stdout);
    });
    window.show();
    field->setFocus();
    field->end(false);
    QTimer::singleShot(0, [] {
        std::printf("READY %lld\n", QCoreApplication::applicationPid());
        std::fflush(stdout);
    });
    return application.exec();
}
