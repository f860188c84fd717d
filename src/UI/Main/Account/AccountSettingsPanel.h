#pragma once

#include "UI/Glass/GlassPanel.h"

#include <QLocale>
#include <QUrl>

#include <functional>

class AccountCard;
class AccountSignInForm;
class AccountStore;
class QVBoxLayout;

// The account section of the settings: "Konto Velmora" over the sign-in
// form or, once signed in, the account card, following the store's state
// the moment it changes. Coming into view it asks the store to re-read a
// stale account, so the usage shown is fresh. Main thread.
class AccountSettingsPanel : public GlassPanel
{
    Q_OBJECT

public:
    struct Services
    {
        // Outlives the panel and every request it starts.
        AccountStore &account;
        // The usage lines' numbers.
        QLocale locale;
        std::function<void(const QUrl &)> openUrl;
    };

    explicit AccountSettingsPanel(Services services, QWidget *parent = nullptr);

    // Exactly one of the two is set.
    AccountSignInForm *form() const { return m_form; }
    AccountCard *card() const { return m_card; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void follow();

    Services m_services;
    QWidget *m_content = nullptr;
    AccountSignInForm *m_form = nullptr;
    AccountCard *m_card = nullptr;
};
