#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AccountStore;
class AccountTextButton;
class GlassButton;
class GlassTextField;
class OptionalStatusLine;
class ToolCaption;
class ToolSpinner;

// Signs in without a password: the e-mail step asks the store for a code,
// the code step hands the six digits to it. Which step shows is the
// store's state; the form keeps only the two typed texts, which survive the
// change of step. Every check and message is the store's. Main thread.
class AccountSignInForm : public QWidget
{
    Q_OBJECT

public:
    // The store outlives the form and every request the form starts.
    explicit AccountSignInForm(AccountStore &account, QWidget *parent = nullptr);

    // At most six ASCII digits of `text`, in order.
    static QString filteredCode(const QString &text);

    QString email() const;
    QString code() const;
    bool showsCodeStep() const;

    GlassTextField *emailField() const { return m_emailField; }
    GlassTextField *codeField() const { return m_codeField; }
    GlassButton *sendButton() const { return m_sendButton; }
    GlassButton *signInButton() const { return m_signInButton; }
    GlassButton *backButton() const { return m_backButton; }
    AccountTextButton *resendButton() const { return m_resendButton; }
    ToolCaption *codeCaption() const { return m_codeCaption; }
    OptionalStatusLine *errorLine() const { return m_errorLine; }

    void sendCode();
    void verify();
    void back();
    void resend();

private:
    static QCoro::Task<> verifyAndClear(QPointer<AccountSignInForm> self, AccountStore &account,
                                        QString code);
    QWidget *buildEmailStep();
    QWidget *buildCodeStep();
    void filterCode(const QString &text);
    void follow();

    AccountStore &m_account;
    QWidget *m_emailStep = nullptr;
    QWidget *m_codeStep = nullptr;
    GlassTextField *m_emailField = nullptr;
    GlassButton *m_sendButton = nullptr;
    ToolSpinner *m_sendSpinner = nullptr;
    ToolCaption *m_codeCaption = nullptr;
    GlassTextField *m_codeField = nullptr;
    GlassButton *m_signInButton = nullptr;
    ToolSpinner *m_signInSpinner = nullptr;
    GlassButton *m_backButton = nullptr;
    AccountTextButton *m_resendButton = nullptr;
    OptionalStatusLine *m_errorLine = nullptr;
};
