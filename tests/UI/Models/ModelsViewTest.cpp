// The whole page over real services and the loopback fakes.
#include "../PressInScrolledPage.h"
#include "ModelsPageFixture.h"

#include "Networking/ServiceBase.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassSecureField.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Main/Models/KeySections.h"
#include "UI/Main/Models/LocalModelSection.h"
#include "UI/Main/Models/ModelPicker.h"
#include "UI/Main/Models/ModelsView.h"
#include "UI/Main/Models/SourcePicker.h"
#include "UI/Main/Models/TestButtonRow.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolPage.h"
#include "UI/Main/Tools/ToolSearchField.h"

#include "support/Await.h"

#include <QDir>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using Kind = CloudSource::Kind;

namespace {

// Returns the first button under `root` with exactly this text, or null. Visibility is judged
// relative to the window, so a button inside a hidden section is passed over even though it
// exists. `root` must not be null, so callers first make sure that the section they search is
// there.
GlassButton *buttonIn(QWidget *root, const QString &text)
{
    for (GlassButton *button : root->findChildren<GlassButton *>()) {
        if (button->text() == text && button->isVisibleTo(root->window()))
            return button;
    }
    return nullptr;
}

// The id and the name differ, so a label shows which of the two it was given.
OpenRouterModel alpha()
{
    OpenRouterModel model;
    model.id = QStringLiteral("acme/alpha");
    model.name = QStringLiteral("Alpha");
    return model;
}

// Adds to the fixture a way to build the page and bring it to rest: each test gets it after its
// first check of the stored keys. Settings, keys and cached models that the first state depends on
// are therefore set before makePage().
class ModelsViewTest : public ModelsPageFixture
{
protected:
    // The signal is connected before the page is shown, so a check that finishes while the page is
    // being shown is not missed. The tall window leaves room for the whole page, which the
    // scrolling test later takes away by shrinking it.
    ModelsView *makePage(ModelsPageServices pageServices)
    {
        auto *page = new ModelsView(context(), std::move(pageServices));
        bool checked = false;
        QObject::connect(page, &ModelsView::keysChecked, page, [&] { checked = true; });
        show(page, {900, 1400});
        // EXPECT and not ASSERT, because the fatal GoogleTest macros work only in functions that
        // return void.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return checked; }));
        QCoreApplication::processEvents();
        return page;
    }
    ModelsView *makePage() { return makePage(services()); }
};

} // namespace

TEST_F(ModelsViewTest, SignedOutWithoutKeysTheCloudSummaryLeadsToTheKeySection)
{
    // The cloud engine is what makes the page show a cloud summary; with neither a key nor a
    // signed-in account its route resolves to none, and the summary's button then offers to add a
    // key.
    settings.setSttEngine(STTEngine::elevenLabs);
    ModelsView *page = makePage();
    EXPECT_EQ(page->level(), SettingsLevel::basic);
    EXPECT_EQ(page->speechRoute().kind, Kind::none);
    ASSERT_NE(page->cloudSummary(), nullptr);
    GlassButton *add = buttonIn(page->cloudSummary(), QStringLiteral("Dodaj klucz"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(page->localModel()->showsCloudNote());
    add->click();
    // Settings and level changes reach the widgets through the event loop, so the tests let it run
    // before they look at the page.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->level(), SettingsLevel::advanced);
    EXPECT_EQ(page->levelPicker()->level(), SettingsLevel::advanced);
    // The picker exists at the advanced level even while signed out and is merely hidden, so the
    // test checks the object first and its visibility after.
    ASSERT_NE(page->sourcePicker(), nullptr);
    EXPECT_FALSE(page->sourcePicker()->isVisibleTo(page)) << "no route choice while signed out";
    EXPECT_FALSE(page->findChildren<ElevenLabsSection *>().isEmpty());
    EXPECT_FALSE(page->localEngineCaption()->isVisibleTo(page)) << "the cloud engine is chosen";

    delete page; // leaving the page; a new visit starts at basic
    EXPECT_EQ(makePage()->level(), SettingsLevel::basic);
}

// Signed in and with an own key saved, both routes are open, so the preference alone moves the
// summary from one to the other.
TEST_F(ModelsViewTest, TheSpeechSummaryFollowsKeyRelayAndPreference)
{
    signIn();
    // Stored before the page is made, because makePage() returns after the page's first key check
    // and hasOwnCloudKey() is read straight after.
    keys->set(QStringLiteral("sk_own"), QString::fromLatin1(KeyStore::elevenLabsAccount));
    settings.setSttEngine(STTEngine::elevenLabs);
    settings.setSttVelmora(true);
    ModelsView *page = makePage();
    EXPECT_TRUE(page->hasOwnCloudKey());
    EXPECT_EQ(page->speechRoute().kind, Kind::velmora);
    EXPECT_NE(buttonIn(page->cloudSummary(), QStringLiteral("Zmień")), nullptr);

    settings.setSttVelmora(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->speechRoute().kind, Kind::ownKey);
    EXPECT_EQ(page->cloudSummary()->row()->subtitleLabel()->text(), "Twój klucz API chmury");

    page->setLevel(SettingsLevel::advanced);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->sourcePicker()->isVisibleTo(page));
    EXPECT_TRUE(page->sourcePicker()->ownKeyRow()->content().isSelected);
    // Closes the circle: the setting was changed from outside and the picker followed, and now a
    // click in the picker has to write the setting.
    page->sourcePicker()->relayRow()->click();
    EXPECT_TRUE(settings.sttVelmora());
}

// Stepped by the test: poses mid-animation, put back on the clock after.
struct ManualAnimation
{
    // The animator is shared by the whole process, so the destructor puts it back on the clock
    // even when a failed ASSERT leaves the test early. The tests create this guard after
    // makePage(), so the page first comes to rest in real time.
    ManualAnimation() { GlassAnimator::shared().setManual(true); }
    ~ManualAnimation() { GlassAnimator::shared().setManual(false); }
    void advance(double seconds) { GlassAnimator::shared().advance(seconds); }
};

// Follows the block through both directions. While it moves, its maximum height is what the spring
// drives, so the poses are read from there and not from the laid-out height.
TEST_F(ModelsViewTest, TheCloudSummaryOpensAndClosesUnderASpring)
{
    // Starting on the local engine gives a closed block, so the switch below has something to
    // open.
    settings.setSttEngine(STTEngine::local);
    ModelsView *page = makePage();
    QWidget *block = page->cloudBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->isVisibleTo(page)) << "the page opens as the engine is";
    ManualAnimation animation;

    settings.setSttEngine(STTEngine::elevenLabs);
    QCoreApplication::processEvents();
    QLayout *rows = block->layout();
    const int width = block->parentWidget()->width();
    // The height the rows want is asked of the layout, as the block itself is still held at zero.
    // Rows with wrapped text need more height in a narrower page, so a layout that depends on
    // width is asked with the parent's width.
    const int natural =
        rows->hasHeightForWidth() ? rows->totalHeightForWidth(width) : rows->sizeHint().height();
    ASSERT_GT(natural, 40);
    EXPECT_TRUE(block->isVisibleTo(page));
    EXPECT_EQ(block->maximumHeight(), 0) << "it starts closed";
    animation.advance(0.06);
    const int opening = block->maximumHeight();
    EXPECT_GT(opening, 0);
    EXPECT_LT(opening, natural);
    animation.advance(0.06);
    EXPECT_GT(block->maximumHeight(), opening) << "and keeps opening";
    animation.advance(2.0);
    // Once open the limit is lifted altogether instead of left at the natural height, so rows that
    // grow later are not cut off.
    EXPECT_EQ(block->maximumHeight(), QWIDGETSIZE_MAX);
    // The limit is gone, but the new height arrives with a layout pass, so the test waits for it.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return block->height() == natural; }, 2000))
        << block->height() << " of " << natural;

    settings.setSttEngine(STTEngine::local);
    QCoreApplication::processEvents();
    // The accessor reports the new state at once, while the old rows stay in the block until it
    // has closed. Code that asks cloudSummary() must therefore expect null even though a summary
    // is still on screen.
    EXPECT_EQ(page->cloudSummary(), nullptr) << "the route is gone at once";
    EXPECT_TRUE(block->isVisibleTo(page)) << "its rows close in sight";
    animation.advance(0.08);
    EXPECT_LT(block->maximumHeight(), natural);
    EXPECT_GT(block->findChildren<CloudSummary *>().size(), 0);
    animation.advance(2.0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(block->isVisibleTo(page));
    // The rows go after the closing has ended; removed earlier, the block would have nothing to
    // show while it shrinks.
    EXPECT_TRUE(block->findChildren<CloudSummary *>().isEmpty());
}

// The level and its widgets change at once and the fade is laid over them as an opacity effect, so
// nothing else has to wait for the animation.
TEST_F(ModelsViewTest, TheSummarysButtonFadesTheAdvancedLevelIn)
{
    settings.setSttEngine(STTEngine::elevenLabs);
    ModelsView *page = makePage();
    ManualAnimation animation;
    GlassButton *add = buttonIn(page->cloudSummary(), QStringLiteral("Dodaj klucz"));
    ASSERT_NE(add, nullptr);
    add->click();
    EXPECT_EQ(page->level(), SettingsLevel::advanced) << "the level itself changes at once";
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(page->content()->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->opacity(), 0);
    animation.advance(0.06);
    EXPECT_GT(fade->opacity(), 0);
    EXPECT_LT(fade->opacity(), 1);
    animation.advance(2.0);
    // QWidget deletes an effect it gives up, so `fade` is not read after this point and the page
    // is asked anew.
    EXPECT_EQ(page->content()->graphicsEffect(), nullptr) << "at rest nothing is left on it";

    // The level picker switches without the fade.
    page->setLevel(SettingsLevel::basic);
    EXPECT_EQ(page->content()->graphicsEffect(), nullptr);
}

TEST_F(ModelsViewTest, TheRouteMarkMovesBetweenTheRowsUnderASpring)
{
    // The flag plays the owner's setting: a click writes it through the callback, and the test
    // hands it back with setInputs(), as the page would.
    bool velmora = true;
    auto *picker = new SourcePicker(velmora, true, QStringLiteral("Chmura Velmora"),
                                    [&velmora](bool on) { velmora = on; });
    show(picker);
    EXPECT_EQ(picker->relayRow()->selectionWeight(), 1);
    EXPECT_EQ(picker->ownKeyRow()->selectionWeight(), 0);
    ManualAnimation animation;

    picker->ownKeyRow()->click();
    ASSERT_FALSE(velmora);
    // The click reports the choice, and the new inputs are what move the selection to the other
    // row.
    picker->setInputs(velmora, true);
    EXPECT_TRUE(picker->ownKeyRow()->content().isSelected) << "the choice itself is at once";
    animation.advance(0.05);
    const double arriving = picker->ownKeyRow()->selectionWeight();
    EXPECT_GT(arriving, 0);
    EXPECT_LT(arriving, 1);
    // The two weights add up to 1 in mid-move, so the mark leaves one row exactly as fast as it
    // reaches the other. The tolerance covers floating-point rounding.
    EXPECT_NEAR(picker->relayRow()->selectionWeight(), 1 - arriving, 1e-9);
    animation.advance(2.0);
    EXPECT_EQ(picker->ownKeyRow()->selectionWeight(), 1);
    EXPECT_EQ(picker->relayRow()->selectionWeight(), 0);

    picker->setInputs(velmora, true); // the same inputs again move nothing
    EXPECT_EQ(picker->ownKeyRow()->selectionWeight(), 1);
}

// Goes from local to cloud and back with the page open, so the summary has to be both added and
// taken away without a new visit.
TEST_F(ModelsViewTest, SwitchingTheEngineAddsAndRemovesTheCloudSummary)
{
    settings.setSttEngine(STTEngine::local);
    ModelsView *page = makePage();
    EXPECT_EQ(page->cloudSummary(), nullptr);
    EXPECT_FALSE(page->localModel()->showsCloudNote());
    settings.setSttEngine(STTEngine::elevenLabs);
    QCoreApplication::processEvents();
    ASSERT_NE(page->cloudSummary(), nullptr);
    EXPECT_TRUE(page->localModel()->showsCloudNote());
    // The picker holds its selection as a variant with the engine's integer value, so the enum is
    // converted before the comparison.
    EXPECT_EQ(page->enginePicker()->selection().toInt(), int(STTEngine::elevenLabs));
    settings.setSttEngine(STTEngine::local);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->cloudSummary(), nullptr);

    page->setLevel(SettingsLevel::advanced);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->localEngineCaption()->isVisibleTo(page));
}

TEST_F(ModelsViewTest, ThePreviousModelRowShowsOnlyWhileItsFolderExists)
{
    // The folder is made before the page, so the row is there from the first show; deleting it
    // through the store then has to reach the open page.
    const QString legacy = legacyRoot.file(QStringLiteral("parakeet"));
    ASSERT_TRUE(QDir().mkpath(legacy));
    ModelsView *page = makePage();
    ASSERT_TRUE(store->hasLegacyParakeet());
    EXPECT_TRUE(page->legacyRow()->isVisibleTo(page));
    store->deleteLegacyParakeet();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->legacyRow()->isVisibleTo(page));
}

TEST_F(ModelsViewTest, TheAISummaryNamesTheModelOrItsId)
{
    keys->set(QStringLiteral("sk-or-own"), QString::fromLatin1(KeyStore::openRouterAccount));
    cacheModels({alpha()});
    // The cached list holds Alpha alone, so this id has no name to show and the summary falls back
    // to the id itself.
    settings.setAiModel(QStringLiteral("gone/model"));
    // The relay is preferred but nobody is signed in, so the preference has no effect and the
    // saved key is used.
    settings.setAiVelmora(true);
    ModelsView *page = makePage();
    EXPECT_EQ(page->aiRoute().kind, Kind::ownKey) << "signed out, the own key is the route";
    EXPECT_EQ(page->aiSummary()->row()->subtitleLabel()->text(),
              "gone/model, przez Twój klucz API do AI");
    settings.setAiModel(QStringLiteral("acme/alpha"));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->aiSummary()->row()->subtitleLabel()->text(),
              "Alpha, przez Twój klucz API do AI");
}

TEST_F(ModelsViewTest, TheModesPanelStandsInItsSlot)
{
    // The panel comes from a callback in the services, so the page can hold it without knowing its
    // type. Keeping the returned pointer lets the test check that the page shows that very widget.
    ModelsPageServices withPanel = services();
    QWidget *made = nullptr;
    withPanel.aiModesPanel = [&made](QWidget *parent) {
        made = new QWidget(parent);
        made->setObjectName(QStringLiteral("modes"));
        return made;
    };
    ModelsView *page = makePage(withPanel);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(page->aiModesPanel(), made);
    page->setLevel(SettingsLevel::advanced);
    QCoreApplication::processEvents();
    // The panel belongs to the basic level, so the accessor gives null once the advanced level is
    // shown.
    EXPECT_EQ(page->aiModesPanel(), nullptr);
}

// The account signs in while the picker is on screen, so the relay entry has to appear in the open
// picker without a change of level.
TEST_F(ModelsViewTest, SigningInOffersTheRelayEntryAtTheAdvancedLevel)
{
    cacheModels({alpha()});
    ModelsView *page = makePage();
    page->setLevel(SettingsLevel::advanced);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->modelPicker()->inputs().relayGiven);
    signIn();
    QCoreApplication::processEvents();
    ASSERT_NE(page->modelPicker(), nullptr);
    EXPECT_TRUE(page->modelPicker()->inputs().relayGiven);
    // Signing in gives the relay but no key of one's own, so the listed models stay out although
    // one is cached.
    EXPECT_FALSE(page->modelPicker()->inputs().showsModels) << "no own AI key";
    EXPECT_EQ(page->modelPicker()->row()->subtitleLabel()->text(), "Velmora AI");
}

// Signing in, a usage refresh and signing out update the shown level in
// place: what is typed, searched and open on it stays, the same objects
// with the same text and focus.
TEST_F(ModelsViewTest, AccountChangesKeepWhatIsTypedAndOpen)
{
    cacheModels({alpha()});
    ModelsPageServices withPanel = services();
    // A QPointer turns null when its object is destroyed, so a page that rebuilt the panel is
    // caught even if the new one looks the same.
    QPointer<QLineEdit> draft;
    withPanel.aiModesPanel = [&draft](QWidget *parent) {
        auto *panel = new QWidget(parent);
        draft = new QLineEdit(panel);
        return panel;
    };
    ModelsView *page = makePage(withPanel);
    // hasFocus() is true only in the active window, so the focus checks below would fail without
    // this wait.
    page->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page->window()));
    // The order matters: the refresh needs a signed-in account, and the sign-out at the end
    // returns to the starting state, so the same list can run again at the advanced level.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"sign in", [&] { signIn(); }},
        {"usage refresh", [&] { TestAwait::run(account->refresh()); }},
        {"sign out", [&] { TestAwait::run(account->signOut()); }},
    };

    // Basic level: an open editor of the modes panel with its draft.
    ASSERT_TRUE(draft);
    const QPointer<QWidget> panel = page->aiModesPanel();
    draft->setText(QStringLiteral("Mój nowy tryb"));
    draft->setFocus();
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        QCoreApplication::processEvents();
        // processEvents() leaves objects waiting in deleteLater() alone. Delivering those
        // deletions here destroys a replaced widget now, so the pointer checks that follow can
        // notice it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(draft);
        EXPECT_EQ(page->aiModesPanel(), panel.data());
        EXPECT_EQ(draft->text(), QStringLiteral("Mój nowy tryb"));
        EXPECT_TRUE(draft->isVisible());
        EXPECT_TRUE(draft->hasFocus());
    }

    // Advanced level: a typed, unsaved key and a model search.
    page->setLevel(SettingsLevel::advanced);
    QCoreApplication::processEvents();
    auto *key = page->content()->findChild<ElevenLabsSection *>();
    ASSERT_NE(key, nullptr);
    const QPointer<QLineEdit> entry = key->field()->field()->entry();
    entry->setText(QStringLiteral("sk-nie-zapisany"));
    const QPointer<ModelPicker> picker = page->modelPicker();
    // The typed key and the search stand in two different sections, so both have to survive; the
    // focus is then put back in the key field.
    picker->searchField()->setText(QStringLiteral("alp"));
    entry->setFocus();
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(picker);
        EXPECT_EQ(page->modelPicker(), picker.data());
        EXPECT_EQ(entry->text(), QStringLiteral("sk-nie-zapisany"));
        EXPECT_TRUE(entry->hasFocus());
        EXPECT_EQ(picker->searchField()->text(), QStringLiteral("alp"));
        // What to expect is read from the account: true after signing in and after the refresh,
        // false after signing out. The relay choice must follow it while the typed texts stay.
        const bool relay = account->state().kind == AccountStore::State::Kind::signedIn;
        EXPECT_EQ(page->sourcePicker()->isVisible(), relay);
        EXPECT_EQ(picker->inputs().relayGiven, relay);
    }
}

TEST_F(ModelsViewTest, TheModelListIsFetchedOnlyWithARouteOrWhenOpened)
{
    // Counts the requests for the model list alone, as the same fake also answers chats and key
    // checks. The comparison yields a bool, which adds 0 or 1.
    const auto listRequests = [this] {
        size_t count = 0;
        for (const FakeChatService::Recorded &request : ai.requests())
            count += request.path.find("/models") != std::string::npos;
        return count;
    };
    ai.setHandler([](size_t, const httplib::Request &, httplib::Response &res) {
        res.set_content(modelList({{"acme/alpha", "Alpha"}}), "application/json");
    });
    settings.setAiEnabled(false);
    // With no cached list a page that wanted one would have to ask for it, so a count of zero
    // below really means that nothing was asked.
    settings.setOpenRouterModelsCache(std::nullopt);

    // Signed out, no key: neither level asks the AI service anything.
    ModelsView *page = makePage();
    page->setLevel(SettingsLevel::advanced);
    QCoreApplication::processEvents();
    ASSERT_NE(page->modelPicker(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(listRequests(), 0u);
    EXPECT_FALSE(page->modelPicker()->errorLine()->status()) << "no network error unasked";
    ASSERT_FALSE(page->modelPicker()->shownEntries().isEmpty());
    // Before any fetch the picker shows an invitation to click in place of models, so an unasked
    // list does not look like an empty one.
    EXPECT_TRUE(page->modelPicker()->shownEntries().first().message.contains("Kliknij tutaj"));

    // Opening the picker's search asks for the list.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    // The event is sent straight to the field, so the test needs neither an active window nor a
    // real click.
    QCoreApplication::sendEvent(page->modelPicker()->searchField()->field(), &focusIn);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return models->models().size() == 1; }));
    EXPECT_EQ(listRequests(), 1u);
    // The first page goes before the key is stored, so the next request can come only from the new
    // page.
    delete page;

    // An own key is a route: the basic level fetches the list by itself.
    settings.setOpenRouterModelsCachedAt(QDateTime::currentDateTimeUtc().addDays(-30));
    keys->set(QStringLiteral("sk-or-own"), QString::fromLatin1(KeyStore::openRouterAccount));
    makePage();
    // The list was dated 30 days back, so the page has a reason to fetch it again. The count
    // includes the request of the first page, so 2 means one new fetch.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return listRequests() == 2; }));
}

TEST_F(ModelsViewTest, APressedButtonKeepsThePageInPlaceAndTheFocusNearIt)
{
    // Nothing listens there: the download fails at once.
    qputenv(ServiceBase::hubVariable, "http://127.0.0.1:1");
    // The variable belongs to the whole process, so it is removed even when an ASSERT ends the
    // test early, or later tests would use the dead address too.
    const auto unset = qScopeGuard([] { qunsetenv(ServiceBase::hubVariable); });
    settings.setSttEngine(STTEngine::local);
    ModelsView *page = makePage();
    // The page was laid out 1400 high; at 420 it no longer fits, which gives the scroll bar a
    // range to move in.
    window.resize(900, 420); // the page scrolls
    QCoreApplication::processEvents();
    QScrollArea &area = *page->page()->scrollArea();
    ASSERT_GT(area.verticalScrollBar()->maximum(), 0);

    auto *test = page->findChild<TestButtonRow *>();
    ASSERT_NE(test, nullptr);
    GlassButton *download = buttonIn(page->localModel(), QStringLiteral("Pobierz"));
    ASSERT_NE(download, nullptr);
    // `result` is the widget where the press leaves its outcome and where the focus may go if the
    // button can no longer hold it. `settled` tells when the action has ended, for good or ill.
    struct Case
    {
        const char *name;
        QAbstractButton *button;
        QWidget *result;
        std::function<bool()> settled;
    };
    // Both presses can disable or hide their button while they work. Qt then moves the focus on,
    // and a scroll area scrolls to the widget that receives it, which is the jump this test rules
    // out.
    const Case cases[] = {
        {"Testuj", test->button(), test,
         [test] { return !test->isTesting() && test->result().has_value(); }},
        {"Pobierz", download, page->localModel(),
         [this] { return store->status().kind == LocalModelStore::Status::Kind::failed; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PressInScrolledPage pressed = PressInScrolledPage::press(area, *c.button, c.settled);
        // A negative offset means that the press never settled, so it is ruled out before the two
        // offsets are compared.
        ASSERT_GE(pressed.offsetAfter, 0) << "the press never settled";
        EXPECT_EQ(pressed.offsetAfter, pressed.offsetBefore) << "the page moved";
        EXPECT_TRUE(pressed.focusOnButtonOr(c.button, c.result))
            << (pressed.focusAfter ? pressed.focusAfter->metaObject()->className() : "no focus");
    }
    EXPECT_FALSE(test->result()->text.isEmpty());
}
