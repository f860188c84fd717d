#pragma once

#include <QObject>
#include <QVariantMap>

// The update checker. Disabled in isolated runs (test hosts, the design
// preview), which never look for updates. Main thread only.
class AppUpdater : public QObject
{
    Q_OBJECT
public:
    AppUpdater(QVariantMap bundleInfo, bool enabled, QObject *parent = nullptr)
        : QObject(parent)
        , m_bundleInfo(std::move(bundleInfo))
        , m_enabled(enabled)
    {}
    virtual ~AppUpdater() override = default;

    bool isEnabled() const { return m_enabled; }
    const QVariantMap &bundleInfo() const { return m_bundleInfo; }
    // Starts the periodic check when enabled; the feed check itself is the
    // updater's own.
    virtual void start() {}

private:
    QVariantMap m_bundleInfo;
    bool m_enabled;
};
