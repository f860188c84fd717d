#include "App/LaunchAtLogin.h"

#include "App/Base/Log.h"
#include "Support/AtomicFile.h"
#include "Support/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool isInstalled(const QString &executable, const QString &home)
{
    const QString path = QDir::cleanPath(executable);
    return path.startsWith(QLatin1String("/usr/")) || path.startsWith(QLatin1String("/opt/")) ||
           (!home.isEmpty() && path.startsWith(QDir::cleanPath(home) + QStringLiteral("/.local/")));
}

// Hidden=true in the [Desktop Entry] group turns an entry off.
bool isHidden(const QByteArray &text)
{
    bool inEntry = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inEntry || equals < 0)
            continue;
        if (line.left(equals).trimmed() == "Hidden")
            return line.mid(equals + 1).trimmed() == "true";
    }
    return false;
}

// A quoted Exec argument: the reserved characters escaped, "%" doubled.
QByteArray execArgument(const QString &path)
{
    QByteArray quoted = "\"";
    for (const char c : path.toUtf8()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    return quoted + '"';
}

} // namespace

LaunchAtLogin::Location LaunchAtLogin::Location::session()
{
    return {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/autostart/com.velmora.app.desktop"),
            QCoreApplication::applicationFilePath(), QDir::homePath()};
}

LaunchAtLogin::LaunchAtLogin(Location location, QObject *parent)
    : QObject(parent)
    , m_location(std::move(location))
    , m_status(readStatus(m_location))
{}

void LaunchAtLogin::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void LaunchAtLogin::refreshStatus()
{
    setStatus(readStatus(m_location));
}

LaunchAtLogin::Status LaunchAtLogin::readStatus(const Location &location)
{
    // An entry is a few lines; anything else in its place is read as none.
    const auto entry = RegularFile::readBounded(location.entryPath, 1024 * 1024);
    if (const auto *bytes = std::get_if<QByteArray>(&entry))
        return isHidden(*bytes) ? Status::notRegistered : Status::enabled;
    return isInstalled(location.executable, location.home) ? Status::notRegistered
                                                           : Status::notFound;
}

bool LaunchAtLogin::isUnavailable(Status status, const QString &executable, const QString &home)
{
    return status == Status::notFound && !isInstalled(executable, home);
}

bool LaunchAtLogin::isUnavailable() const
{
    return isUnavailable(m_status, m_location.executable, m_location.home);
}

QByteArray LaunchAtLogin::entryText(const QString &executable)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Velmora\n"
           "Exec=" +
           execArgument(QFileInfo(executable).absoluteFilePath()) +
           "\n"
           "Icon=com.velmora.app\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void LaunchAtLogin::setEnabled(bool enabled)
{
    std::optional<QString> error = write(enabled);
    if (error)
        qCCritical(Log::app(), "Login item change failed: %s", qUtf8Printable(*error));
    setLastError(std::move(error));
    refreshStatus();
}

std::optional<QString> LaunchAtLogin::write(bool enabled) const
{
    const QString path = m_location.entryPath;
    if (!enabled) {
        QFile entry(path);
        if (!entry.exists() || entry.remove())
            return std::nullopt;
        return entry.errorString();
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return tr("Nie można utworzyć folderu %1").arg(QFileInfo(path).absolutePath());
    return writeFileAtomically(path, entryText(m_location.executable));
}

void LaunchAtLogin::setLastError(std::optional<QString> error)
{
    if (error == m_lastError)
        return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}
