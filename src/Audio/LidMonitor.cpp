#include "Audio/LidMonitor.h"

#include "Audio/AudioLog.h"

#include <QDir>
#include <QFile>

LidMonitor::LidMonitor(std::function<void(bool)> onChange, Options options, QObject *parent)
    : QObject(parent)
    , m_root(std::move(options.root))
    , m_onChange(std::move(onChange))
{
    if (QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) {
        qCInfo(Log::audio(), "No lid switch found; the lid counts as open");
        return;
    }
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_onChange)
            m_onChange(isClosed());
    });
    m_timer.start(options.intervalMs);
}

bool LidMonitor::isClosed() const
{
    const QDir root(m_root);
    for (const QString &lid : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile state(root.filePath(lid + QStringLiteral("/state")));
        // "state:      closed"
        if (state.open(QIODevice::ReadOnly) && state.readAll().contains("closed"))
            return true;
    }
    return false;
}
