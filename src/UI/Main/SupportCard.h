#pragma once

#include "UI/Glass/GlassCard.h"

#include <QColor>
#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <optional>

class AppSettings;
class GlassButton;
class GlassLabel;
class GlassPlainButton;

// A sponsor's notice built into the application.
struct SponsorAd
{
    QString title;
    QString message;
    QString actionTitle;
    QUrl url;
    bool operator==(const SponsorAd &) const = default;

    // The built-in notice: none.
    static std::optional<SponsorAd> current() { return std::nullopt; }
};

// What the support card shows on one day: the invitation to buy the maker a
// coffee, or a sponsor's notice.
struct SupportPromo
{
    std::optional<SponsorAd> sponsor; // none: the coffee invitation
    bool operator==(const SupportPromo &) const = default;

    // [coffee, sponsor] indexed by the day number, never negatively.
    static SupportPromo current(qint64 day, const std::optional<SponsorAd> &sponsor);

    bool isCoffee() const { return !sponsor; }
    QString title() const;
    QString message() const;
    QString actionTitle() const;
    QUrl url(const QString &languageCode) const;
    QString badgeSymbol() const;
    QColor badgeTint() const;
};

namespace SupportCardRules {
inline constexpr qint64 hideSeconds = 1'209'600; // fourteen days

// Whole days from 2001-01-01 00:00 UTC to the start of `now`'s local day in
// `zone`, rounded down.
qint64 dayNumber(const QDateTime &now, const QTimeZone &zone);
// Hidden while `now` is before the stored moment.
bool isHidden(const std::optional<QDateTime> &hiddenUntil, const QDateTime &now);
} // namespace SupportCardRules

// The small card near the bottom of the sidebar. Its reference time is fixed
// when it is built; the sidebar builds a new one on every rebuild. Main
// thread only; `settings` must outlive it.
class SupportCard : public GlassCard
{
    Q_OBJECT

public:
    using OpenUrl = std::function<void(const QUrl &)>;

    SupportCard(AppSettings &settings, QDateTime now, QTimeZone zone, OpenUrl openUrl,
                QWidget *parent = nullptr);

    const SupportPromo &promo() const { return m_promo; }
    QDateTime now() const { return m_now; }
    GlassPlainButton *closeButton() const { return m_close; }
    GlassButton *actionButton() const { return m_action; }
    GlassLabel *titleLabel() const { return m_title; }
    GlassLabel *messageLabel() const { return m_message; }

private:
    void applyHidden();

    AppSettings &m_settings;
    QDateTime m_now;
    SupportPromo m_promo;
    OpenUrl m_openUrl;
    GlassPlainButton *m_close;
    GlassButton *m_action;
    GlassLabel *m_title;
    GlassLabel *m_message;
};
