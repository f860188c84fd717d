#include "App/LaunchAtLogin.h"

#include <QFileInfo>
#include <QStandardPaths>

LaunchAtLogin::LaunchAtLogin(Status status, QObject *parent)
    : QObject(parent)
    , m_status(status)
{}

void LaunchAtLogin::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

QString LaunchAtLogin::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/com.velmora.app.desktop");
}

LaunchAtLogin::Status LaunchAtLogin::currentStatus()
{
    return QFileInfo::exists(entryPath()) ? Status::enabled : Status::notRegistered;
}
