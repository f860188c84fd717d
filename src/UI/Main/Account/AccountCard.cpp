/*
 * Builds the signed-in account's column of widgets and fills it from one AccountInfo at a time.
 * The constructor creates and connects the widgets and ends in setInfo, which later updates use
 * too, so first and later values take the same path. setInfo turns each used/limit pair into a
 * text and a fraction for its usage line. Sign-out goes to the store as a detached task and the
 * web link to the callback handed in; neither changes the card itself.
 */
#include "UI/Main/Account/AccountCard.h"

#include "Account/AccountStore.h"
#include "Support/DetachedTask.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/Account/AccountTextButton.h"
#include "UI/Main/Tools/ToolProgressTrack.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

double AccountUsageLine::fraction(qint64 used, qint64 limit)
{
    // A zero or negative limit would divide by zero or turn the sign, so such a line shows an
    // empty track.
    if (limit < 1)
        return 0;
    // Cast before dividing, as whole-number division would drop the fraction: 30 of 120 gives
    // 0.25, while 150 of 120 gives 1.25 and is held to 1.
    return std::clamp(double(used) / double(limit), 0.0, 1.0);
}

AccountUsageLine::AccountUsageLine(QWidget *parent)
    : QWidget(parent)
    , m_label(new GlassLabel(QString(), GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                             GlassColor::textSecondary))
    , m_track(new ToolProgressTrack(0.0, 6))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_label);
    column->addWidget(m_track);
}

void AccountUsageLine::setUsage(const QString &text, double fraction)
{
    m_label->setText(text);
    m_track->setValue(fraction);
    // Gives the bar the same words as the label, so a screen reader can tell what it measures.
    m_track->setAccessibleName(text);
}

AccountCard::AccountCard(AccountStore &account, const AccountInfo &info, QLocale locale,
                         std::function<void(const QUrl &)> openUrl, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_locale(std::move(locale))
    , m_email(new GlassLabel(QString(), GlassFont::face(QStringLiteral("Inter-Regular"), 14),
                             GlassColor::textPrimary))
    , m_audio(new AccountUsageLine)
    , m_tokens(new AccountUsageLine)
    , m_signOut(new AccountTextButton(tr("Wyloguj"), true))
    , m_link(new AccountTextButton(tr("Zarządzaj kontem w przeglądarce"), false,
                                   QStringLiteral("arrow.up.right.square")))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 4);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *symbol = new GlassSymbolView(QStringLiteral("sparkles"), 18, GlassColor::icon);
    symbol->setFixedWidth(28);
    header->addWidget(symbol);
    // A long address loses its middle, so its beginning and the end of its domain stay readable.
    m_email->setSingleLine(Qt::ElideMiddle);
    header->addWidget(m_email, 1);
    column->addLayout(header);

    auto *usage = new QVBoxLayout;
    usage->setSpacing(12);
    usage->addWidget(m_audio);
    usage->addWidget(m_tokens);
    column->addLayout(usage);

    auto *signOutRow = new QHBoxLayout;
    signOutRow->setSpacing(8);
    signOutRow->addStretch(1);
    signOutRow->addSpacing(8);
    signOutRow->addWidget(m_signOut);
    column->addLayout(signOutRow);
    connect(m_signOut, &QAbstractButton::clicked, this, &AccountCard::signOut);

    m_link->setToolTip(webAccountURL().host());
    column->addWidget(m_link, 0, Qt::AlignLeft);
    // The connection keeps its own callback. It must not be empty, as calling an empty
    // std::function throws.
    connect(m_link, &QAbstractButton::clicked, this,
            [openUrl = std::move(openUrl)] { openUrl(webAccountURL()); });

    setInfo(info);
}

QUrl AccountCard::webAccountURL()
{
    static const QUrl url(QStringLiteral("https://velmora.app/konto"));
    return url;
}

void AccountCard::setInfo(const AccountInfo &info)
{
    m_info = info;
    m_email->setText(info.email);
    const AccountUsage &usage = info.usage;
    m_audio->setUsage(
        AccountUsageFormat::audio(usage.audioSeconds, usage.audioSecondsLimit, m_locale),
        AccountUsageLine::fraction(usage.audioSeconds, usage.audioSecondsLimit));
    m_tokens->setUsage(AccountUsageFormat::tokens(usage.aiTokens, usage.aiTokensLimit),
                       AccountUsageLine::fraction(usage.aiTokens, usage.aiTokensLimit));
}

void AccountCard::signOut()
{
    // The task gets the store and not the card, because the card may be deleted while the request
    // still runs.
    AccountStore &account = m_account;
    // The store forgets the sign-in before it tells the service, so the
    // panel swaps this card for the form at once, even offline.
    detachTask([&account] { return account.signOut(); });
}
