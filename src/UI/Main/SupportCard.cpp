/*
 * Picks the day's promotion, the coffee invitation or a sponsor's notice, and builds the sidebar
 * card that shows it. The constructor turns its fixed time into a day number, chooses the
 * promotion from that and fills the rows from the promotion's accessors. The close button only
 * writes a hidden-until moment to the settings; their change signal leads back to applyHidden,
 * which sets the card's visibility. The action button hands the promotion's address to the
 * callback it was given.
 */
#include "UI/Main/SupportCard.h"

#include "App/Base/AppLanguage.h"
#include "App/Settings/AppSettings.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPlainButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>

SupportPromo SupportPromo::current(qint64 day, const std::optional<SponsorAd> &sponsor)
{
    const qint64 count = sponsor ? 2 : 1;
    // C++ remainders keep the dividend's sign, so a day before the reference needs the second
    // step: with a sponsor, day -1 gives -1 % 2 = -1, then (-1 + 2) % 2 = 1, the sponsor's turn.
    // Without a sponsor the count is 1 and the index is 0 on every day.
    const qint64 index = ((day % count) + count) % count;
    return index == 0 ? SupportPromo{} : SupportPromo{sponsor};
}

QString SupportPromo::title() const
{
    return sponsor ? sponsor->title
                   : QCoreApplication::translate("SupportCard", "Postaw kawę twórcy");
}

QString SupportPromo::message() const
{
    return sponsor ? sponsor->message
                   : QCoreApplication::translate(
                         "SupportCard", "Velmora jest darmowe i takie zostanie. Jeśli oszczędza "
                                        "Ci czas, postaw kawę za 20 zł.");
}

QString SupportPromo::actionTitle() const
{
    return sponsor ? sponsor->actionTitle
                   : QCoreApplication::translate("SupportCard", "Postaw kawę");
}

QUrl SupportPromo::url(const QString &languageCode) const
{
    return sponsor ? sponsor->url : QUrl(SiteLinks::url(QStringLiteral("/kawa/"), languageCode));
}

QString SupportPromo::badgeSymbol() const
{
    return sponsor ? QStringLiteral("megaphone") : QStringLiteral("cup.and.saucer");
}

QColor SupportPromo::badgeTint() const
{
    return sponsor ? PevrinColor::brandPink : PevrinColor::brandOrange;
}

namespace SupportCardRules {

// The zone decides both which date `now` falls on and when that date starts. One hour ahead of
// UTC, 2001-01-01 starts at -3600 seconds, which gives -((3600 + 86399) / 86400) = -1; plain
// integer division would give 0.
qint64 dayNumber(const QDateTime &now, const QTimeZone &zone)
{
    const QDate localDay = now.toTimeZone(zone).date();
    const QDateTime start = localDay.startOfDay(zone);
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    const qint64 seconds = reference.secsTo(start);
    // Rounded down, also before the reference day.
    return seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
}

// The end is exclusive: at the stored moment itself the card is no longer hidden, and with nothing
// stored it never is.
bool isHidden(const std::optional<QDateTime> &hiddenUntil, const QDateTime &now)
{
    return hiddenUntil && now < *hiddenUntil;
}

} // namespace SupportCardRules

// m_now is declared before m_promo, so it already holds the moved-in time when the day number is
// worked out. Keep that order, and read m_now rather than `now` here.
SupportCard::SupportCard(AppSettings &settings, QDateTime now, QTimeZone zone, OpenUrl openUrl,
                         QWidget *parent)
    : GlassCard({Style::raised, 12, 18, 8}, parent)
    , m_settings(settings)
    , m_now(std::move(now))
    , m_promo(SupportPromo::current(SupportCardRules::dayNumber(m_now, zone), SponsorAd::current()))
    , m_openUrl(std::move(openUrl))
{
    setShadow(true);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(new GlassIconBadge(m_promo.badgeSymbol(), 26, m_promo.badgeTint(), this), 0,
                      Qt::AlignTop);
    header->addStretch(1);
    header->addSpacing(8);
    m_close = new GlassPlainButton(QStringLiteral("xmark"), 10, GlassColor::textTertiary,
                                   QSize(20, 20), this);
    const QString hide = QCoreApplication::translate("SupportCard", "Ukryj na dwa tygodnie");
    m_close->setToolTip(hide);
    m_close->setAccessibleName(hide);
    header->addWidget(m_close, 0, Qt::AlignTop);
    addRow(header);

    QFont titleFont = GlassFont::face(QStringLiteral("Inter-Regular"), 13);
    titleFont.setWeight(QFont::DemiBold);
    m_title = new GlassLabel(m_promo.title(), titleFont, GlassColor::textPrimary, this);
    m_title->setWrapping(0);
    addRow(m_title);
    m_message =
        new GlassLabel(m_promo.message(), GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                       GlassColor::textSecondary, this);
    m_message->setWrapping(0);
    addRow(m_message);
    rows()->addSpacing(2);
    m_action = new GlassButton(m_promo.actionTitle(),
                               GlassButtonStyle{GlassButtonStyle::Kind::accent,
                                                GlassButtonStyle::Size::small,
                                                GlassButtonStyle::Shape::capsule, true},
                               this);
    addRow(m_action);
    setAccessibleName(m_promo.title());

    connect(m_close, &QAbstractButton::clicked, this, [this] {
        // Counted from the card's fixed time, the same one applyHidden compares with, not from the
        // moment of the click.
        m_settings.setSupportCardHiddenUntil(m_now.addSecs(SupportCardRules::hideSeconds));
    });
    connect(m_action, &QAbstractButton::clicked, this, [this] {
        if (m_openUrl)
            m_openUrl(m_promo.url(AppLanguages::runningCode()));
    });
    connect(&m_settings, &AppSettings::supportCardHiddenUntilChanged, this,
            &SupportCard::applyHidden);
    // The signal reports only later changes, so a moment stored earlier has to be applied once
    // here.
    applyHidden();
}

// m_now does not advance, so a hidden card does not come back by itself when the moment passes; it
// takes a changed setting or a newly built card.
void SupportCard::applyHidden()
{
    setVisible(!SupportCardRules::isHidden(m_settings.supportCardHiddenUntil(), m_now));
}
