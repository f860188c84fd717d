#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class ToastPresenting;
class UserDefaults;

// The update checker: notify-only. A configured build reads its feed, our
// own JSON signed with Ed25519 at "<feed>.sig", checks the signature over
// the exact bytes before reading them, and tells of a higher build in a
// toast whose button opens the release page. It never downloads or runs
// anything. Test hosts and the design preview are never configured; an
// unconfigured build (packaged builds update through APT) does nothing.
// Main thread only.
class AppUpdater : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        ToastPresenting *toasts = nullptr;
        // Holds the automatic-check switch and the last check's time.
        UserDefaults *defaults = nullptr;
        std::function<void(const QUrl &)> openPage;
        std::chrono::milliseconds timeout{30000};
        std::chrono::milliseconds checkInterval{std::chrono::hours(24)};
    };
    struct Release
    {
        QString version;
        qint64 build = 0;
        QUrl url;
        QString notes;
        bool operator==(const Release &) const = default;
    };
    enum class Outcome { newer, latest, failed };
    Q_ENUM(Outcome)

    static constexpr const char *automaticChecksKey = "updates.automaticChecks";
    static constexpr const char *lastCheckAtKey = "updates.lastCheckAt";

    AppUpdater(QVariantMap bundleInfo, bool enabled, Services services, QObject *parent = nullptr);
    // No toasts, no stored switch: for reading the configuration only.
    AppUpdater(QVariantMap bundleInfo, bool enabled);
    ~AppUpdater() override;

    bool isEnabled() const { return m_enabled; }
    const QVariantMap &bundleInfo() const { return m_bundleInfo; }
    bool isConfigured() const { return m_isConfigured; }
    // "Wersja 1.4.2 (57)".
    const QString &versionLine() const { return m_versionLine; }
    bool isStarted() const { return m_isStarted; }
    bool canCheckNow() const { return m_canCheckNow; }
    std::optional<QDateTime> lastCheckAt() const;
    bool automaticChecks() const { return m_automaticChecks; }
    void setAutomaticChecks(bool on);

    // Starts the daily automatic checks once; nothing when unconfigured.
    void start();
    // A check the user asked for: every answer is shown. Nothing before
    // start() or when unconfigured.
    void checkNow();
    // One check; `userInitiated` shows the latest-version and failure toasts.
    QCoro::Task<Outcome> check(bool userInitiated);

    // The feed's release when `signature` (base64) is a valid Ed25519
    // signature of exactly `feed` by `publicKey`; else the log reason.
    static std::variant<Release, QString>
    readFeed(const QByteArray &feed, const QByteArray &signature, const QByteArray &publicKey);

Q_SIGNALS:
    void isStartedChanged();
    void canCheckNowChanged();
    void lastCheckAtChanged();
    void automaticChecksChanged();
    void checked(AppUpdater::Outcome outcome);

private:
    struct Feed
    {
        QUrl url;
        QByteArray publicKey;
        std::optional<qint64> build;
    };

    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url);
    void setCanCheckNow(bool value);
    bool storedAutomaticChecks() const;
    void scheduleAutomaticCheck();
    void tell(Outcome outcome, const std::optional<Release> &release, bool userInitiated);

    QVariantMap m_bundleInfo;
    bool m_enabled;
    Services m_services;
    bool m_isConfigured = false;
    QString m_versionLine;
    std::optional<Feed> m_feed;
    bool m_isStarted = false;
    bool m_canCheckNow = false;
    bool m_isChecking = false;
    bool m_ending = false;
    bool m_automaticChecks = false;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QTimer m_daily;
};
