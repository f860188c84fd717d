#pragma once

#include "Account/AccountInfo.h"

#include <QLocale>
#include <QUrl>
#include <QWidget>

#include <functional>

class AccountStore;
class AccountTextButton;
class GlassLabel;
class ToolProgressTrack;

// One line of this month's use: its text over a thin track.
class AccountUsageLine : public QWidget
{
    Q_OBJECT

public:
    // 0 for a limit below 1, else used / limit held to 0...1.
    static double fraction(qint64 used, qint64 limit);

    explicit AccountUsageLine(QWidget *parent = nullptr);
    void setUsage(const QString &text, double fraction);

    GlassLabel *label() const { return m_label; }
    ToolProgressTrack *track() const { return m_track; }

private:
    GlassLabel *m_label;
    ToolProgressTrack *m_track;
};

// The signed-in account: the address, this month's cloud speech and AI
// use against the limits, sign-out and the account's web page. It reads
// only what it is handed; the panel hands it every newer account.
class AccountCard : public QWidget
{
    Q_OBJECT

public:
    // The store outlives the card and its sign-out.
    AccountCard(AccountStore &account, const AccountInfo &info, QLocale locale,
                std::function<void(const QUrl &)> openUrl, QWidget *parent = nullptr);

    static QUrl webAccountURL();

    void setInfo(const AccountInfo &info);
    const AccountInfo &info() const { return m_info; }

    GlassLabel *emailLabel() const { return m_email; }
    AccountUsageLine *audioLine() const { return m_audio; }
    AccountUsageLine *tokensLine() const { return m_tokens; }
    AccountTextButton *signOutButton() const { return m_signOut; }
    AccountTextButton *webAccountLink() const { return m_link; }

    void signOut();

private:
    AccountStore &m_account;
    AccountInfo m_info;
    QLocale m_locale;
    GlassLabel *m_email;
    AccountUsageLine *m_audio;
    AccountUsageLine *m_tokens;
    AccountTextButton *m_signOut;
    AccountTextButton *m_link;
};
