#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

struct LidWatchOptions
{
    QString root = QStringLiteral("/proc/acpi/button/lid");
    int intervalMs = 2000;
};

// Reads and watches the laptop lid through the ACPI button states
// (/proc/acpi/button/lid/*/state). No lid switch means the lid is open.
// The kernel sends no change notification for these files, so they are read
// again at a fixed interval; onChange gets every reading, the receiver
// filters repeats.
class LidMonitor : public QObject
{
    Q_OBJECT

public:
    using Options = LidWatchOptions;

    explicit LidMonitor(std::function<void(bool closed)> onChange, Options options = {},
                        QObject *parent = nullptr);

    // Read afresh on every call.
    bool isClosed() const;

private:
    QString m_root;
    std::function<void(bool)> m_onChange;
    QTimer m_timer;
};
