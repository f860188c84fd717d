/*
 * Keeps one content widget under the section header, the sign-in form or the account card, chosen
 * from the store's state. The constructor and each stateChanged run follow, which updates a card
 * in place, leaves a form alone, or builds the other widget and swaps it in. Showing the panel
 * starts a refresh whose result comes back through the same signal.
 */
#include "UI/Main/Account/AccountSettingsPanel.h"

#include "Account/AccountStore.h"
#include "Support/DetachedTask.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Main/Account/AccountCard.h"
#include "UI/Main/Account/AccountSignInForm.h"
#include "UI/Main/PageLayout.h"

#include <QShowEvent>
#include <QVBoxLayout>

AccountSettingsPanel::AccountSettingsPanel(Services services, QWidget *parent)
    : GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 4}, parent)
    , m_services(std::move(services))
{
    auto *header =
        new GlassSectionHeader(tr("Konto Velmora"), QStringLiteral("person.crop.circle"));
    QWidget *headerFrame = PageLayout::inset(header, 4, 4, 4);
    headerFrame->layout()->setContentsMargins(4, 2, 4, 4);
    addRow(headerFrame);
    connect(&m_services.account, &AccountStore::stateChanged, this, &AccountSettingsPanel::follow);
    follow();
}

void AccountSettingsPanel::follow()
{
    const AccountStore::State &state = m_services.account.state();
    // Signed in without account data counts as signed out, which keeps the dereferences of
    // state.account below valid.
    const bool signedIn = state.kind == AccountStore::State::Kind::signedIn && state.account;
    if (signedIn && m_card) {
        m_card->setInfo(*state.account);
        return;
    }
    // The form serves both of its steps; it is built anew only when it
    // comes back after the card, so it then starts empty.
    if (!signedIn && m_form)
        return;
    QWidget *fresh = nullptr;
    if (signedIn) {
        m_card = new AccountCard(m_services.account, *state.account, m_services.locale,
                                 m_services.openUrl);
        m_form = nullptr;
        fresh = m_card;
    } else {
        m_form = new AccountSignInForm(m_services.account);
        m_card = nullptr;
        fresh = m_form;
    }
    PageLayout::replace(rows(), m_content, fresh, rows()->count());
}

void AccountSettingsPanel::showEvent(QShowEvent *event)
{
    GlassPanel::showEvent(event);
    // Spontaneous shows come from the window system, such as a restored window, and start no
    // refresh.
    if (event->spontaneous())
        return;
    AccountStore &account = m_services.account;
    // Only a signed-in account older than five minutes is read again.
    detachTask([&account] { return account.refreshIfStale(); });
}
