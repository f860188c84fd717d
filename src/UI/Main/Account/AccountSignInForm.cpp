/*
 * Runs the two-step sign-in as a view of the store's state. Typing and the store's signals lead to
 * follow, which picks the visible step and sets the captions, buttons, spinners and error line.
 * The actions start requests as detached tasks and do not switch steps themselves; the step
 * changes when the store reports a new state. Requests may outlast the form, so they work on the
 * store, and the one that returns to the form checks that it still exists.
 */
#include "UI/Main/Account/AccountSignInForm.h"

#include "Account/AccountStore.h"
#include "Support/DetachedTask.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/Account/AccountTextButton.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolSpinner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Shared by the filter, the check in verify and the enabling of the sign-in button, so all three
// agree on when a code is complete.
constexpr int codeLength = 6;

// The primary button of a step: its title, or a small spinner in its place
// while a request runs. The button keeps the width of its title.
GlassButton *primaryButton(const QString &title, ToolSpinner *&spinner)
{
    auto *button =
        new GlassButton(title, GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::accent));
    // Measured while the title is still set. showBusy empties the text later, and a button sized
    // by its text would then shrink and move its neighbours.
    button->setFixedWidth(button->sizeHint().width());
    auto *inside = new QHBoxLayout(button);
    inside->setContentsMargins(0, 0, 0, 0);
    // Handed back through the reference argument for later showBusy calls; the layout makes the
    // button its parent, so the button deletes it.
    spinner = new ToolSpinner(11);
    // The spinner lies over the button, so it lets mouse events through to it.
    spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(spinner, 0, Qt::AlignCenter);
    spinner->hide();
    return button;
}

void showBusy(GlassButton *button, ToolSpinner *spinner, const QString &title, bool busy)
{
    button->setText(busy ? QString() : title);
    // The visible text is gone while busy, so the accessible name keeps the button recognisable to
    // a screen reader.
    button->setAccessibleName(title);
    spinner->setVisible(busy);
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

AccountSignInForm::AccountSignInForm(AccountStore &account, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_errorLine(new OptionalStatusLine(0))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 4);
    column->setSpacing(10);
    m_emailStep = buildEmailStep();
    m_codeStep = buildCodeStep();
    column->addWidget(m_emailStep);
    column->addWidget(m_codeStep);
    column->addWidget(m_errorLine);

    // Connected after both steps are built, because follow touches the widgets of both. These
    // three signals cover what follow reads from the store; the field texts report through
    // textChanged.
    connect(&m_account, &AccountStore::stateChanged, this, &AccountSignInForm::follow);
    connect(&m_account, &AccountStore::isBusyChanged, this, &AccountSignInForm::follow);
    connect(&m_account, &AccountStore::lastErrorChanged, this, &AccountSignInForm::follow);
    follow();
}

QWidget *AccountSignInForm::buildEmailStep()
{
    auto *step = new QWidget;
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ToolCaption(
        tr("Zaloguj się, aby Velmora mógł rozpoznawać mowę i poprawiać tekst w chmurze bez "
           "własnych kluczy. Wyślemy Ci jednorazowy kod, bez hasła.")));

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_emailField = new GlassTextField(tr("ola@przyklad.pl"));
    m_emailField->setAccessibleName(tr("Adres e-mail"));
    m_emailField->setMaximumWidth(320);
    m_emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText |
                                      Qt::ImhNoAutoUppercase);
    connect(m_emailField, &QLineEdit::returnPressed, this, &AccountSignInForm::sendCode);
    connect(m_emailField, &QLineEdit::textChanged, this, &AccountSignInForm::follow);
    m_sendButton = primaryButton(tr("Wyślij kod"), m_sendSpinner);
    connect(m_sendButton, &QAbstractButton::clicked, this, &AccountSignInForm::sendCode);
    row->addWidget(m_emailField, 1);
    row->addWidget(m_sendButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    return step;
}

QWidget *AccountSignInForm::buildCodeStep()
{
    auto *step = new QWidget;
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_codeCaption = new ToolCaption(QString());
    column->addWidget(m_codeCaption);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_codeField = new GlassTextField(QStringLiteral("123456"));
    m_codeField->setAccessibleName(tr("Kod z e-maila"));
    m_codeField->setFont(GlassFont::face(QStringLiteral("Inter-Regular"), 14));
    m_codeField->setFixedWidth(140);
    // These are hints for on-screen keyboards only. A hardware keyboard or a paste can still bring
    // other characters, which filterCode removes.
    m_codeField->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    connect(m_codeField, &QLineEdit::textChanged, this, &AccountSignInForm::filterCode);
    connect(m_codeField, &QLineEdit::returnPressed, this, &AccountSignInForm::verify);
    m_signInButton = primaryButton(tr("Zaloguj"), m_signInSpinner);
    connect(m_signInButton, &QAbstractButton::clicked, this, &AccountSignInForm::verify);
    m_backButton = new GlassButton(tr("Wróć"),
                                   GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral));
    connect(m_backButton, &QAbstractButton::clicked, this, &AccountSignInForm::back);
    row->addWidget(m_codeField, 0, Qt::AlignVCenter);
    row->addWidget(m_signInButton, 0, Qt::AlignVCenter);
    row->addWidget(m_backButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);

    m_resendButton = new AccountTextButton(tr("Wyślij ponownie"), true);
    connect(m_resendButton, &QAbstractButton::clicked, this, &AccountSignInForm::resend);
    column->addWidget(m_resendButton, 0, Qt::AlignLeft);
    return step;
}

QString AccountSignInForm::filteredCode(const QString &text)
{
    // Compares with '0' and '9' because QChar::isDigit also accepts digits of other scripts.
    // Separators in a pasted code fall out and the scan stops at the sixth digit: "12 34-567"
    // gives "123456".
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
        if (digits.size() == codeLength)
            break;
    }
    return digits;
}

QString AccountSignInForm::email() const
{
    return m_emailField->text();
}

QString AccountSignInForm::code() const
{
    return m_codeField->text();
}

bool AccountSignInForm::showsCodeStep() const
{
    return m_account.state().kind == AccountStore::State::Kind::codeSent;
}

void AccountSignInForm::filterCode(const QString &text)
{
    const QString digits = filteredCode(text);
    if (digits != text) {
        // Writing back re-enters this slot once, with nothing left to filter.
        m_codeField->setText(digits);
        // The nested call has already run follow with the filtered text, so running it here would
        // repeat the work.
        return;
    }
    follow();
}

void AccountSignInForm::sendCode()
{
    // Return in the field gets here even while the button is disabled, so the busy check is needed
    // again. Judging the address is left to the store.
    if (m_account.isBusy())
        return;
    AccountStore &account = m_account;
    // The address is copied into the task, so typing on does not alter the request.
    detachTask([&account, email = email()] { return account.requestCode(email); });
}

void AccountSignInForm::verify()
{
    // Return skips the button's enabled state here too, so a code of five digits or a second press
    // during a request stops at this line.
    if (code().size() != codeLength || m_account.isBusy())
        return;
    detachTask([this] { return verifyAndClear(this, m_account, code()); });
}

// Static, with the form held by a QPointer, because the panel may replace the form while the
// coroutine waits. `self` then turns null, whereas `this` would dangle; the store reference stays
// valid as the store outlives the request.
QCoro::Task<> AccountSignInForm::verifyAndClear(QPointer<AccountSignInForm> self,
                                                AccountStore &account, QString code)
{
    co_await account.verify(std::move(code));
    // A sign-in usually replaces the form by the card before this line.
    if (self && account.state().kind == AccountStore::State::Kind::signedIn) {
        // Reached only after a successful sign-in with the form still alive. After a rejected code
        // both texts stay, ready to be corrected.
        self->m_codeField->clear();
        self->m_emailField->clear();
    }
}

void AccountSignInForm::back()
{
    // The digits go, so the code step is empty when it comes back; the e-mail text stays for
    // another try.
    m_codeField->clear();
    m_account.cancelCode();
}

void AccountSignInForm::resend()
{
    // Outside the code step there is no sent code to replace, and the address taken from the state
    // below belongs to that step.
    if (m_account.isBusy() || !showsCodeStep())
        return;
    // What was typed belongs to the earlier code, so the field starts again for the new one.
    m_codeField->clear();
    AccountStore &account = m_account;
    // The address the code went to, not what the e-mail field holds now.
    detachTask([&account, email = account.state().email] { return account.requestCode(email); });
}

// Derives everything from the store and the two fields and remembers nothing between calls, so it
// can run after any signal and as often as needed. It must not write to the fields: their
// textChanged leads back here.
void AccountSignInForm::follow()
{
    const bool codeStep = showsCodeStep();
    const bool busy = m_account.isBusy();
    m_emailStep->setVisible(!codeStep);
    m_codeStep->setVisible(codeStep);
    if (codeStep)
        m_codeCaption->setText(
            tr("Wysłałem kod na %1. Sprawdź pocztę (także spam).").arg(m_account.state().email));

    // isBusy does not tell which request runs, so both main buttons turn busy together; the hidden
    // step's button is simply not seen.
    showBusy(m_sendButton, m_sendSpinner, tr("Wyślij kod"), busy);
    m_sendButton->setEnabled(!busy && !isBlank(email()));
    showBusy(m_signInButton, m_signInSpinner, tr("Zaloguj"), busy);
    // Five digits leave the button off; the sixth turns it on, as filterCode calls follow after
    // each accepted change.
    m_signInButton->setEnabled(!busy && code().size() == codeLength);
    m_backButton->setEnabled(!busy);
    m_resendButton->setEnabled(!busy);

    // Without an error the line gets nullopt, so an old message does not linger once the store
    // drops it.
    const std::optional<QString> &error = m_account.lastError();
    m_errorLine->setStatus(error ? std::optional<InlineStatus>({*error, InlineStatus::Tone::error})
                                 : std::nullopt);
}
