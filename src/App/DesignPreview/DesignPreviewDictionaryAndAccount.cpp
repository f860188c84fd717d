/*
 * Puts a running design preview into one particular dictionary or account situation per function.
 * The dictionary functions change the preview's stores first and then, if the dictionary page is
 * showing, its widgets. The account functions show the settings panel alone, either on the
 * preview's own account store or on one made for that window, where a pinned state or the address
 * it talks to decides what the panel ends up showing. Scrolling and signing in finish after the
 * function has returned, so they hold guarded pointers to widgets that may be gone by then.
 */
#include "App/DesignPreview/DesignPreviewDictionaryAndAccount.h"

#include "Account/AccountSettings.h"
#include "Account/AccountStore.h"
#include "App/AppState.h"
#include "App/Base/AppLanguage.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "App/Settings/AppSettings.h"
#include "Learning/LearningStore.h"
#include "Learning/SelfLearning.h"
#include "Networking/HTTP.h"
#include "Networking/KeyStore.h"
#include "Platform/Logging/UILog.h"
#include "Support/DetachedTask.h"
#include "Text/DictionaryStore.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Main/Account/AccountSettingsPanel.h"
#include "UI/Main/Account/AccountSignInForm.h"
#include "UI/Main/Dictionary/DictionaryView.h"
#include "UI/Main/Dictionary/LearnedPanel.h"
#include "UI/Main/Dictionary/ObservedPanel.h"
#include "UI/Main/Dictionary/ReplacementRow.h"
#include "UI/Main/Dictionary/ReplacementsPanel.h"
#include "UI/Main/MainView.h"
#include "UI/Main/Tools/ToolPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QScrollArea>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace DesignPreviewDictionaryAndAccount {
namespace {

// Used when there is no main window to take the size from.
constexpr QSize accountWindowSize{720, 460};

// Nothing the preview's own stores keep survives the window.
class ForgetfulAccountSettings : public AccountSettings
{
public:
    // Reads find nothing even straight after a write, so code using these settings can't count on
    // getting back what it stored.
    std::optional<QString> accountCache() const override { return std::nullopt; }
    void setAccountCache(const std::optional<QString> &) override {}
    std::optional<QDateTime> accountRefreshedAt() const override { return std::nullopt; }
    void setAccountRefreshedAt(const std::optional<QDateTime> &) override {}
};

// An account service on 127.0.0.1 that mails every code at once and never
// answers a verification, so the form stays mid-request.
class StalledAccountService : public QTcpServer
{
public:
    explicit StalledAccountService(QObject *parent)
        : QTcpServer(parent)
    {
        // No port is given, so the system picks a free one. base() has a usable address only after
        // this call.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, hence the loop
            // until none is left.
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->readAll();
                    // The length of 2 is that of the body "{}" and must change with it. Requests
                    // for other paths get no answer and their connection stays open, which is what
                    // holds the form in its waiting state.
                    if (request.contains("/auth/code"))
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                      "Content-Length: 2\r\n\r\n{}");
                });
            }
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(serverPort())); }
};

// A store of the preview window's own (which takes it), reaching only `base`.
AccountStore *ownStore(const QUrl &base, std::optional<AccountStore::State> pinned)
{
    // The store starts from nothing: no cached account here and no entry in the key store below.
    // It is returned without a parent, so the caller has to give it one, as showAlone() does.
    auto settings = std::make_shared<ForgetfulAccountSettings>();
    return new AccountStore(
        AccountClient(base, std::make_shared<HttpSession>(HTTP::accountSession())),
        KeyStore::inMemory(), settings, std::move(pinned));
}

QCoro::Task<> signInSlowly(AccountStore *store, QPointer<AccountSettingsPanel> panel)
{
    co_await store->requestCode(DesignPreviewData::sampleAccount().email);
    // The window may have been closed while the request was running, which clears `panel`; the
    // form is asked for anew because the panel may not be showing one.
    if (!panel || !panel->form())
        co_return;
    // The digits don't matter, since the service never answers the verification that follows.
    panel->form()->codeField()->setText(QStringLiteral("482913"));
    panel->form()->verify();
}

// The panel on the window dressing, a settings column wide.
AccountSettingsPanel *showAlone(DesignPreviewRunner &runner, AccountStore *ownedStore = nullptr)
{
    AccountStore &account = ownedStore ? *ownedStore : runner.state().appState->account();
    // Links are written to the log and not opened, so a preview never leaves its own window.
    auto *panel = new AccountSettingsPanel({account, AppLocale::current(), [](const QUrl &url) {
                                                qCInfo(Log::ui(), "Design preview: open %s",
                                                       qUtf8Printable(url.toString()));
                                            }});
    // In place of the main window, at its size.
    const QSize size = runner.mainView() ? runner.mainView()->window()->size() : accountWindowSize;
    // A settings column wide, in the middle.
    const int side = std::max(40, (size.width() - 680) / 2);
    // The margins leave 680 for the panel when there is room: at a width of 1200 each side gets
    // 260. At 720 the sum gives only 20, so the minimum of 40 applies and the panel is 640 wide.
    QWidget *window = runner.showAlone(panel, size, {side, 40, side, 40});
    // The window becomes the owner, so the store lives as long as the panel that refers to it and
    // is deleted with the window. The preview's own store belongs to AppState and is left alone.
    if (ownedStore)
        ownedStore->setParent(window);
    return panel;
}

// Null when there is no main window or when it shows another page; callers have to check.
DictionaryView *dictionaryPage(DesignPreviewRunner &runner)
{
    MainView *view = runner.mainView();
    return view ? qobject_cast<DictionaryView *>(view->page()) : nullptr;
}

// Brings `widget`'s top into view once the page has its final layout.
void scrollTo(DictionaryView *page, QWidget *widget)
{
    // `page` is the timer's context, so nothing runs if the page is destroyed first. The guarded
    // pointer covers the other case, where the page stays but has replaced the widget.
    QTimer::singleShot(250, page, [page, widget = QPointer<QWidget>(widget)] {
        if (widget)
            page->page()->scrollArea()->ensureWidgetVisible(widget, 0, 24);
    });
}

} // namespace

void dictionaryEmpty(DesignPreviewRunner &runner)
{
    AppState &state = *runner.state().appState;
    DictionaryStore &dictionary = state.dictionary();
    // A copy, because the loop removes words from the list it would otherwise be walking through.
    // The rules below are copied for the same reason.
    const QStringList words = dictionary.data().vocabulary;
    for (const QString &word : words)
        dictionary.removeVocabulary(word);
    const QList<ReplacementRule> rules = dictionary.data().replacements;
    for (const ReplacementRule &rule : rules)
        dictionary.removeRule(rule.id);
    dictionary.setFillers({});
    // Learned corrections are kept outside the dictionary and need clearing on their own.
    state.selfLearning().resetAll();
}

void dictionaryDamaged(DesignPreviewRunner &runner)
{
    DictionaryStore &dictionary = runner.state().appState->dictionary();
    const QString file = dictionary.fileURL();
    const QString folder = QFileInfo(file).absolutePath();
    // Only names a backup, with no file made at that path; it is the failing save below that
    // touches the disk.
    dictionary.setCorruptBackupURL(folder +
                                   QStringLiteral("/dictionary.corrupt-2026-10-14-091502.json"));
    // A folder where the file belongs, so the next save fails.
    QFile::remove(file);
    // Works only because the file was removed first: a directory can't be made where a file has
    // the same name.
    QDir().mkpath(file);
    // An entry inside keeps the folder from being empty, so a plain directory removal can't clear
    // it out of the way.
    QFile blocker(file + QStringLiteral("/keep"));
    if (blocker.open(QIODevice::WriteOnly))
        blocker.write("x");
    // Saves now, so the failure is there when the function returns and doesn't wait for a later
    // edit.
    dictionary.commit();
}

void dictionaryEditing(DesignPreviewRunner &runner)
{
    DictionaryView *page = dictionaryPage(runner);
    // constFirst() below needs a row to exist, so an empty list ends the step here.
    if (!page || page->replacementsPanel()->rows().isEmpty())
        return;
    ReplacementRow *row = page->replacementsPanel()->rows().constFirst();
    row->beginEditing();
    // Adds "wel mora" to the two triggers of the sample's first rule. The edit is left open and
    // nothing is saved.
    row->triggersField()->setText(QStringLiteral("welmora, welmura, wel mora"));
    scrollTo(page, page->replacementsPanel());
}

void dictionaryObservations(DesignPreviewRunner &runner)
{
    AppState &state = *runner.state().appState;
    // Taken by value before the update, since the loop adds to the very list it reads from. Five
    // samples become ten.
    const QList<LearningObservation> sample = state.learningStore().data().observations;
    state.learningStore().update([&](LearningData &data) {
        // The sample twice over, a day older: more than the eight shown.
        for (LearningObservation observation : sample) {
            // The originals stay in the list, so the copies need identifiers of their own.
            observation.id = QUuid::createUuid();
            observation.date = observation.date.addDays(-1);
            data.observations.prepend(observation);
        }
    });
    DictionaryView *page = dictionaryPage(runner);
    if (!page)
        return;
    // This is a toggle, so it relies on the panel still being collapsed.
    page->observedPanel()->toggleShowsAll();
}

void dictionaryLearningOff(DesignPreviewRunner &runner)
{
    AppSettings &settings = runner.state().appState->settings();
    // Both settings change even when the dictionary page isn't open; only the scrolling depends on
    // it.
    settings.setLearningEnabled(false);
    settings.setAiEnabled(false);
    if (DictionaryView *page = dictionaryPage(runner))
        scrollTo(page, page->learnedPanel());
}

void accountPanel(DesignPreviewRunner &runner)
{
    // Without a store of its own the panel uses the preview's, so VELMORA_PREVIEW_ACCOUNT decides
    // which state it shows.
    showAlone(runner);
}

void accountOverLimit(DesignPreviewRunner &runner)
{
    AccountInfo info = DesignPreviewData::sampleAccount();
    // Built on the limits, so it stays above them if the sample changes: 72,000 + 5,400 = 77,400
    // seconds and 3,000,000 + 120,000 = 3,120,000 tokens.
    info.usage.audioSeconds = info.usage.audioSecondsLimit + 5'400;
    info.usage.aiTokens = info.usage.aiTokensLimit + 120'000;
    showAlone(runner, ownStore(QUrl(), AccountStore::State::signedIn(info)));
}

void accountError(DesignPreviewRunner &runner)
{
    // A port nothing listens on: the request is refused at once.
    QTcpServer probe;
    // Listening for a moment yields a port number that was free. It has to be read before close(),
    // after which serverPort() returns 0.
    probe.listen(QHostAddress::LocalHost);
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1/v1").arg(probe.serverPort()));
    probe.close();
    AccountSettingsPanel *panel = showAlone(runner, ownStore(closed, std::nullopt));
    panel->form()->emailField()->setText(DesignPreviewData::sampleAccount().email);
    // Sent through the form itself, after the address is filled in, so the error arrives the way a
    // real one would.
    panel->form()->sendCode();
}

void accountVerifying(DesignPreviewRunner &runner)
{
    auto *service = new StalledAccountService(nullptr);
    AccountStore *store = ownStore(service->base(), std::nullopt);
    // The service is made first because the store needs its address, then handed to the store. The
    // window owns the store, so closing it ends both.
    service->setParent(store);
    AccountSettingsPanel *panel = showAlone(runner, store);
    // Returns at once while the sign-in goes on. The lambda only calls signInSlowly(), which keeps
    // its arguments in its own frame and so doesn't depend on the lambda staying alive.
    detachTask([store, panel] { return signInSlowly(store, panel); });
}

} // namespace DesignPreviewDictionaryAndAccount
