/*
 * Drives the main window's shell with real widgets and checks routing between sections, the
 * banners, the sidebar, the support card, page building, the edge fade and the confirmation sheet.
 * Most tests follow one path: a fixture holds the sources, a test changes one of them, and the
 * view, banners or sidebar built over that fixture are read back. The section shown lives in one
 * SelectedSection that routers, sidebar and view share, so a write through one of them shows in
 * the others. Work that finishes later needs the event loop to run before it is checked. Slides
 * run on one process-wide GlassAnimator, which the tests advance by hand.
 */
#include "../App/AppPagesFixture.h"
#include "../App/DesignPreview/PreviewRunFixture.h"
#include "DesktopSourcesFixture.h"

#include "App/AppState.h"
#include "App/Base/AppLanguage.h"
#include "App/Base/AppPaths.h"
#include "App/Base/AppTranslations.h"
#include "App/MainPages.h"
#include "App/Settings/AppSettings.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Desktop/OldAppDetector.h"
#include "Platform/Desktop/Permissions.h"
#include "Support/Settings/UserDefaults.h"
#include "Transcription/LocalModelStore.h"
#include "Transcription/WhisperEngine.h"
#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPlainButton.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/MainBanners.h"
#include "UI/Main/MainColumn.h"
#include "UI/Main/MainGlassPage.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/MainSidebar.h"
#include "UI/Main/MainView.h"
#include "UI/Main/SheetPlacement.h"
#include "UI/Main/SupportCard.h"

#include "support/Await.h"
#include "support/TestSupport.h"
#include "support/WriteFaults.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The desktop's sources, the section shown, and what the shell opened and
// built.
struct ShellFixture : DesktopSourcesFixture
{
    // The one place that holds the section shown. Tests write it directly to act as an outside
    // presenter, or go through a router; the view must react alike to both.
    SelectedSection selection;
    QList<QUrl> opened;
    // Counts calls of the page callback, not pages: the callback returns null each time, so a rise
    // by one means the view asked for a section's page.
    int pagesBuilt = 0;

    // The model starts out as ready, so a test that never pins a status sees no model banner.
    ShellFixture()
        : DesktopSourcesFixture(LocalModelStore::Status::ready())
    {
        modelStore.refresh();
    }

    // The members are given by position, so their order has to match MainViewServices. The lambdas
    // capture this and the sources stay in the fixture, so the fixture must outlive each window
    // built from it. The tests declare it first for that reason.
    MainViewServices services()
    {
        return {settings,
                selection,
                accessibility,
                permissions,
                detector,
                modelStore,
                {},
                [this](const QUrl &url) { opened.append(url); },
                [this](MainSection, MainRouter &) -> QWidget * {
                    // With null returned the view still has a page to show; tests that use this
                    // fixture reach it through page() without building widgets of their own.
                    ++pagesBuilt;
                    return nullptr;
                },
                std::nullopt};
    }
    // The value is stored before the refresh, because the refresh is what makes the watcher read
    // it and tell its listeners. Tests check the banners right after this call, without running
    // the event loop.
    void setTrusted(bool value)
    {
        trusted = value;
        permissions.refresh();
    }
    void setOldApp(bool running)
    {
        // The list is replaced rather than added to, so asking twice for a running app still
        // leaves a single entry, and false leaves an empty list.
        oldApps = running ? QList<OldAppDetector::RunningApp>{{77, QStringLiteral("dictation-old"),
                                                               QStringLiteral("dictation-old"), 1}}
                          : QList<OldAppDetector::RunningApp>{};
        detector.refresh();
    }
};

// A main window on screen at the preview's size, motion as asked.
struct ShownShell
{
    // Reduced motion is set explicitly, and before the window shows, so the animation checks
    // depend on the argument and not on how the desktop running the tests is configured.
    explicit ShownShell(bool reduceMotion)
    {
        view = MainView::install(window, fixture.services());
        view->environment()->overrideReduceMotion(reduceMotion);
        window.resize(1120, 720);
        window.show();
        // Lets the pending layout happen first, so heights and item positions read by the tests
        // are settled ones.
        QCoreApplication::processEvents();
    }
    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the view inside the window still uses these sources and callbacks until it is gone.
    ShellFixture fixture;
    QMainWindow window;
    MainView *view = nullptr;
};

// Keeps the order of the stack, first banner first, so comparing the result with a list checks the
// order of the banners as well as which ones show.
QStringList bannerTexts(const MainBanners &banners)
{
    QStringList texts;
    for (const MainBanner *banner : banners.banners())
        texts.append(banner->text());
    return texts;
}

// Keeps the order of actions(), where index 0 is the leftmost button. The tests click by that
// index, so a changed button order shows up here first.
QStringList buttonTitles(const MainBanner &banner)
{
    QStringList titles;
    for (const GlassButton *button : banner.actions())
        titles.append(button->text());
    return titles;
}

// The expected texts are the Polish sources themselves, so the comparisons hold only while the
// interface runs in Polish.
const QString trustText =
    QStringLiteral("Brak uprawnienia Dostępność: skrót i wklejanie nie działają.");
const QString oldAppText =
    QStringLiteral("Uruchomiona jest stara wersja aplikacji, która używa tego samego skrótu.");
const QString missingText = QStringLiteral(
    "Model lokalny nie jest pobrany. Dyktowanie nie zadziała, dopóki go nie pobierzesz.");

// A page the application's factory builds for a test, and what its builder
// was handed. Its button switches the page through the context's router, as
// a page's link to another page would.
struct TestPage
{
    // Holds addresses rather than values, so a test can tell that the builder got the very same
    // object and not an equal one.
    struct Seen
    {
        AppState *state = nullptr;
        AppSettings *settings = nullptr;
        ToastPresenting *toasts = nullptr;
        Permissions *permissions = nullptr;
        AccessibilityWatcher *accessibility = nullptr;
        OldAppDetector *oldApps = nullptr;
        MainRouter *router = nullptr;
        bool isDesignPreview = false;
        // A copy, unlike the pointers above, so it can be read after the builder has returned. It
        // stays empty when the sources carry no preview environment.
        std::optional<QProcessEnvironment> previewEnvironment;
    };
    int built = 0;
    // Empty until the first build and overwritten by each later one. Tests assert that built is 1
    // before they dereference it.
    std::optional<Seen> seen;

    // The returned function captures this, so the TestPage must stay alive, and must not move, for
    // as long as the factory may call it.
    MainPages::Builder builder()
    {
        return [this](const MainPageSources &sources) -> QWidget * {
            ++built;
            const PageContext &context = sources.context;
            seen = Seen{&sources.state,
                        &context.settings,
                        &context.toasts,
                        &sources.permissions,
                        &sources.accessibility,
                        &sources.oldApps,
                        &context.router,
                        context.isDesignPreview,
                        sources.previewEnvironment ? std::optional(*sources.previewEnvironment)
                                                   : std::nullopt};
            // Made without a parent: the page is handed to the caller, which puts it into its own
            // widgets.
            auto *page = new QPushButton(QStringLiteral("Do modeli"));
            page->setObjectName(QStringLiteral("test-page"));
            // Binds the router itself, because the click happens long after this call. Capturing
            // context instead would leave the lambda with a reference into the sources, which are
            // only an argument of the builder.
            MainRouter &router = context.router;
            QObject::connect(page, &QPushButton::clicked,
                             [&router] { router.select(MainSection::modele); });
            return page;
        };
    }
};

// A null page gives false, since qobject_cast passes null through. A true result therefore also
// says that there is a page.
bool isPlaceholder(const QWidget *page)
{
    return qobject_cast<const PagePlaceholder *>(page) != nullptr;
}

} // namespace

TEST(MainSectionTest, KeysAreExactAndTitlesFollowTheTable)
{
    struct Case
    {
        const char *raw;
        std::optional<MainSection> section;
        const char *title;
    };
    // Keys match exactly: "Pulpit" fails on its capital, "słownik" on the letter that only the
    // title has, and "ustawienia " on its trailing space. Rows without a section leave the title
    // empty because it is not read.
    const Case cases[] = {
        {"pulpit", MainSection::pulpit, "Pulpit"},
        {"Pulpit", std::nullopt, ""},
        {"slownik", MainSection::slownik, "Słownik"},
        {"słownik", std::nullopt, ""},
        {"plik", MainSection::plik, "Transkrypcja pliku"},
        {"ustawienia ", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        const auto parsed = fromRawValue<MainSection>(QString::fromUtf8(c.raw));
        EXPECT_EQ(parsed, c.section);
        if (parsed) {
            EXPECT_EQ(title(*parsed), QString::fromUtf8(c.title));
        }
    }
    // The order of the cases matters beyond this test: arrow keys walk it, Control with a digit
    // counts along it, and both ends are where the arrows stop.
    const auto order = allCases<MainSection>();
    EXPECT_EQ(order.front(), MainSection::pulpit);
    EXPECT_EQ(order.back(), MainSection::ustawienia);
}

TEST(MainRouterTest, NotifiesOnlyOnChangeAndRoutersShareThePage)
{
    // Two routers over one selection stand for two parts of the window that navigate
    // independently.
    SelectedSection selection;
    MainRouter first(selection);
    MainRouter second(selection);
    QSignalSpy firstSpy(&first, &MainRouter::selectionChanged);
    QSignalSpy secondSpy(&second, &MainRouter::selectionChanged);

    // A new selection already stands on pulpit, so this is no change and must stay silent.
    first.select(MainSection::pulpit);
    EXPECT_EQ(firstSpy.count(), 0);
    first.select(MainSection::historia);
    // Repeats the section just selected through the other setter, so two calls end in a single
    // signal.
    first.setSelection(MainSection::historia);
    EXPECT_EQ(firstSpy.count(), 1);
    EXPECT_EQ(secondSpy.count(), 1);
    EXPECT_EQ(second.selection(), MainSection::historia);
    // The presenter's own write is seen by every router.
    selection.setValue(MainSection::modele);
    EXPECT_EQ(first.selection(), MainSection::modele);
    // One signal for historia and one for modele: the second router has reported two changes
    // although nobody ever called it.
    EXPECT_EQ(secondSpy.count(), 2);
}

TEST(MainViewTest, PagesAreBuiltOnceAndKeptAndTheTitleFollows)
{
    ShellFixture f;
    QMainWindow window;
    MainView *view = MainView::install(window, f.services());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pulpit"));
    EXPECT_EQ(window.minimumSize(), QSize(920, 640));
    // Installing the view builds the first page at once; there is no need to show the window for
    // that.
    EXPECT_EQ(f.pagesBuilt, 1);

    // A QPointer turns null when its widget is deleted, so a page that was thrown away fails the
    // checks below instead of leaving a dangling pointer.
    QPointer<QWidget> dashboard = view->page();
    view->router().select(MainSection::pulpit);
    EXPECT_EQ(f.pagesBuilt, 1) << "selecting the page shown keeps it";
    EXPECT_EQ(view->page(), dashboard.data());

    // Writes the shared selection directly, past the view's router, and the page, window title and
    // header must still follow.
    f.selection.setValue(MainSection::ustawienia);
    EXPECT_EQ(f.pagesBuilt, 2);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ustawienia"));
    EXPECT_EQ(view->header()->title(), QStringLiteral("Ustawienia"));
    QPointer<QWidget> settings = view->page();
    f.selection.setValue(MainSection::pulpit);
    EXPECT_EQ(f.pagesBuilt, 2) << "a page shown before is kept";
    QTest::qWait(0);
    // A page dropped with deleteLater would still be alive at this point, and ordinary event
    // processing need not deliver deferred deletes outside exec(). Sending them explicitly makes
    // the two null checks below mean something.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dashboard.isNull());
    EXPECT_EQ(view->page(), dashboard.data());
    // Asks isHidden rather than isVisible: the window was never shown, so isVisible would be false
    // for both pages and could not tell them apart.
    EXPECT_FALSE(dashboard->isHidden());
    ASSERT_FALSE(settings.isNull());
    EXPECT_TRUE(settings->isHidden()) << "the page left stays, hidden";
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pulpit"));
    EXPECT_EQ(view->header()->title(), QStringLiteral("Pulpit"));
}

TEST(MainViewTest, ClosingHidesTheWindowAndKeepsThePage)
{
    ShellFixture f;
    QMainWindow window;
    MainView::install(window, f.services());
    window.show();
    f.selection.setValue(MainSection::historia);
    EXPECT_TRUE(window.close() == false || !window.isVisible());
    EXPECT_FALSE(window.isVisible());
    // The same window is shown again without a new install, so the title proves that the section
    // chosen before closing was kept.
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Historia"));
}

TEST(MainBannersTest, SetOrderAndSignatureFollowTheWatchers)
{
    struct Case
    {
        const char *name;
        bool trusted;
        bool oldApp;
        STTEngine engine;
        LocalModelStore::Status status;
        MainSection page;
        QStringList texts;
        // The three flags given here are trust, old app and model, in that order. The signature's
        // other flags keep their defaults, so each row also says that they are off.
        BannerSignature signature;
    };
    const Case cases[] = {
        {"all well",
         true,
         false,
         STTEngine::local,
         LocalModelStore::Status::ready(),
         MainSection::pulpit,
         {},
         {false, false, false}},
        {"trust and download",
         false,
         false,
         STTEngine::local,
         LocalModelStore::Status::downloading(0.42),
         MainSection::pulpit,
         {trustText, QStringLiteral("Pobieram model... 42%")},
         {true, false, true}},
        {"all three",
         false,
         true,
         STTEngine::local,
         LocalModelStore::Status::missing(),
         MainSection::historia,
         {trustText, oldAppText, missingText},
         {true, true, true}},
        {"failed download counts as missing",
         true,
         false,
         STTEngine::local,
         LocalModelStore::Status::failed(QStringLiteral("network")),
         MainSection::pulpit,
         {missingText},
         {false, false, true}},
        {"cloud engine: no model banner",
         true,
         false,
         STTEngine::elevenLabs,
         LocalModelStore::Status::missing(),
         MainSection::pulpit,
         {},
         {false, false, false}},
        {"models page hides only the model banner",
         false,
         true,
         STTEngine::local,
         LocalModelStore::Status::missing(),
         MainSection::modele,
         {trustText, oldAppText},
         {true, true, false}},
        {"optimizing",
         true,
         false,
         STTEngine::local,
         LocalModelStore::Status::optimizing(),
         MainSection::pulpit,
         {},
         {false, false, false}},
    };
    // Fixture, router and banners are made anew for each row, so no status or trust carries over
    // from the row before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f;
        MainRouter router(f.selection);
        MainBanners banners(
            {f.settings, f.accessibility, f.permissions, f.detector, f.modelStore, {}}, router);
        QSignalSpy signatures(&banners, &MainBanners::signatureChanged);
        f.settings.setSttEngine(c.engine);
        f.modelStore.pinStatus(c.status);
        f.setTrusted(c.trusted);
        f.setOldApp(c.oldApp);
        // The page is chosen last, after the sources are set. In the row for the models page the
        // model banner therefore has to go away again because of the page, not merely fail to
        // appear.
        router.select(c.page);
        EXPECT_EQ(bannerTexts(banners), c.texts);
        EXPECT_EQ(banners.signature(), c.signature);
        // Rows that end with no banner may never have changed the signature, so only the others
        // must have signalled. The count is a lower bound because the sources change one after
        // another and each may signal by itself.
        if (!(c.signature == BannerSignature{})) {
            EXPECT_GE(signatures.count(), 1);
        }
    }
}

TEST(MainBannersTest, ButtonsActOnTheirOwners)
{
    ShellFixture f;
    MainRouter router(f.selection);
    // Counts calls of the relaunch callback, which stands in for really restarting the
    // application.
    int relaunches = 0;
    MainBanners banners({f.settings, f.accessibility, f.permissions, f.detector, f.modelStore,
                         [&relaunches] { ++relaunches; }},
                        router);
    f.setTrusted(false);
    ASSERT_EQ(banners.banners().size(), 1);
    EXPECT_EQ(buttonTitles(*banners.banners()[0]), QStringList{QStringLiteral("Włącz dostęp")});

    // A request that finds no trust afterwards offers the relaunch, left of the request.
    banners.banners()[0]->actions()[0]->click();
    // The answer to the request arrives later, so the test waits for it. The fixture still reports
    // no trust, which is what brings up the relaunch offer.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.permissions.suggestsRelaunch(); }));
    ASSERT_EQ(banners.banners().size(), 1);
    EXPECT_EQ(buttonTitles(*banners.banners()[0]),
              (QStringList{QStringLiteral("Uruchom ponownie"), QStringLiteral("Włącz dostęp")}));
    // The same expression as the earlier click now reaches a different button: the relaunch has
    // taken index 0 and moved the request to index 1.
    banners.banners()[0]->actions()[0]->click();
    EXPECT_EQ(relaunches, 1);
    // Granting trust removes the whole banner and the hint.
    f.setTrusted(true);
    EXPECT_TRUE(banners.banners().isEmpty());
    // The relaunch offer ends together with the missing trust, so losing trust later starts again
    // with the request alone.
    EXPECT_FALSE(f.permissions.suggestsRelaunch());

    f.setOldApp(true);
    ASSERT_EQ(banners.banners().size(), 1);
    banners.banners()[0]->actions()[0]->click();
    // Empties the list without refreshing the detector, unlike setOldApp, so the wait succeeds
    // only if the detector looks again without being told by the test.
    f.oldApps.clear();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return banners.banners().isEmpty(); }));

    f.setOldApp(false);
    f.modelStore.pinStatus(LocalModelStore::Status::missing());
    ASSERT_EQ(banners.banners().size(), 1);
    EXPECT_EQ(buttonTitles(*banners.banners()[0]),
              QStringList{QStringLiteral("Przejdź do Modele")});
    banners.banners()[0]->actions()[0]->click();
    // The button leads to the page where the model banner is not shown, so the stack becomes empty
    // although the model is still missing.
    EXPECT_EQ(router.selection(), MainSection::modele);
    EXPECT_TRUE(banners.banners().isEmpty());
}

// A settings write that fails (a full or read-only disk) shows its banner
// once, whichever writer it was; the file stays as it was; closing hides it
// until the next failure, and a write that lands again removes it.
TEST(MainBannersTest, ASettingsWriteThatFailsIsShownOnce)
{
    const QString unsavedText =
        QStringLiteral("Nie udało się zapisać ustawień, więc ostatnia zmiana nie została "
                       "zachowana. Sprawdź, czy na dysku jest wolne miejsce.");
    struct Row
    {
        const char *name;
        // Applied to a disk that already holds a written settings file, so the failure hits a
        // later write and not the first one.
        std::function<void(WriteFaults::SmallDisk &)> fault;
    };
    const Row rows[] = {
        {"full", [](WriteFaults::SmallDisk &disk) { disk.fill(0); }},
        {"read-only", [](WriteFaults::SmallDisk &disk) { disk.setReadOnly(true); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A file system of 64 KiB for this row alone, so it can be filled or made read-only
        // without touching the real disk.
        WriteFaults::SmallDisk disk(64 * 1024);
        // Skipping returns from the whole test, so without the right to mount neither row runs.
        if (!disk.isMounted())
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        ShellFixture f;
        // These settings write to the small disk, while the fixture's own settings stay elsewhere.
        // The banners below are given this object, so only its failures reach them.
        UserDefaults defaults = UserDefaults::atPath(disk.file(QStringLiteral("settings.json")));
        AppSettings settings(defaults);
        MainRouter router(f.selection);
        MainBanners banners(
            {settings, f.accessibility, f.permissions, f.detector, f.modelStore, {}}, router);
        QSignalSpy changes(&settings, &AppSettings::saveErrorChanged);
        // A write that succeeds first, so that there is a file whose bytes can be compared after
        // the failures.
        settings.setSounds(false);
        const QByteArray before = TestSupport::readFile(defaults.filePath());
        ASSERT_FALSE(before.isEmpty());

        row.fault(disk);
        settings.setLanguage(QStringLiteral("en"));
        // A second writer that goes past AppSettings straight to the defaults. Its failure must be
        // reported through the same signal, which is why the wait is for two changes.
        defaults.set(QStringLiteral("another.writer"), 1);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return changes.count() == 2; }));
        QCoreApplication::processEvents();
        // Two failures have been reported by now, yet the list holds the text once.
        EXPECT_EQ(bannerTexts(banners), QStringList{unsavedText});
        EXPECT_TRUE(banners.signature().settingsUnsaved);
        EXPECT_EQ(TestSupport::readFile(defaults.filePath()), before);
        // The value in memory goes back as well: after the failed write the setting reads "pl"
        // again, so what the application uses matches what is on disk.
        EXPECT_EQ(settings.language(), QStringLiteral("pl"));

        // Button 0 closes the banner. The disk is still broken, so the next write fails again and
        // must bring the banner back.
        banners.banners()[0]->actions()[0]->click();
        EXPECT_TRUE(banners.banners().isEmpty());
        settings.setLanguage(QStringLiteral("en"));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return changes.count() == 3; }));
        EXPECT_EQ(bannerTexts(banners), QStringList{unsavedText});

        // Undoes both faults, so the same steps serve either row whichever fault it applied.
        disk.setReadOnly(false);
        disk.release();
        settings.setLanguage(QStringLiteral("en"));
        // The fourth change is the error being cleared, not another failure. The banner goes with
        // it although nobody closed it this time.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return changes.count() == 4; }));
        EXPECT_TRUE(banners.banners().isEmpty());
        EXPECT_EQ(settings.saveError(), std::nullopt);
        EXPECT_EQ(settings.language(), QStringLiteral("en"));
    }
}

// A store that could not be opened is said above every page, first, with
// the way to its folder, and beside the other banners; an opened store
// shows no such banner.
TEST(MainBannersTest, ATemporaryStoreIsSaidAboveEveryPage)
{
    const QString temporaryText = QStringLiteral(
        "Nie udało się otworzyć biblioteki Velmory. Ta sesja działa na bazie tymczasowej: nic, "
        "co teraz zapiszesz, nie zostanie zachowane po zamknięciu aplikacji.");
    // The false row is the control: the same window over an opened store must have no banner at
    // all.
    for (const bool temporary : {false, true}) {
        SCOPED_TRACE(temporary);
        ShellFixture f;
        MainViewServices services = f.services();
        // Set before the install, since the view takes the services over there and the flag is not
        // changed afterwards.
        services.storeTemporary = temporary;
        QMainWindow window;
        MainView *view = MainView::install(window, std::move(services));
        const MainBanners &banners = *view->banners();
        EXPECT_EQ(banners.signature().storeTemporary, temporary);
        if (!temporary) {
            EXPECT_TRUE(banners.banners().isEmpty());
            continue;
        }
        // Includes modele, the page that hides the model banner, to show that this banner follows
        // no such rule.
        for (const MainSection section : allCases<MainSection>()) {
            SCOPED_TRACE(int(section));
            f.selection.setValue(section);
            ASSERT_FALSE(banners.banners().isEmpty());
            EXPECT_EQ(banners.banners()[0]->text(), temporaryText);
            EXPECT_EQ(banners.banners()[0]->tone(), MainBanner::Tone::danger);
        }
        f.setTrusted(false);
        f.selection.setValue(MainSection::historia);
        // The store banner was there first and trust is lost only now, yet the expected list fixes
        // the order by kind: the store stays above trust.
        EXPECT_EQ(bannerTexts(banners), (QStringList{temporaryText, trustText}));
        MainBanner *banner = banners.banners()[0];
        EXPECT_EQ(buttonTitles(*banner), QStringList{QStringLiteral("Otwórz folder danych")});
        banner->actions()[0]->click();
        // Comparing the whole list also checks that one click opens the folder once and nothing
        // else.
        EXPECT_EQ(f.opened, QList<QUrl>{QUrl::fromLocalFile(AppPaths::dataDirectory())});
    }
}

// A download's ticks and a change beside it leave every banner the same
// object (a pointer held over it, a focused button keeps its focus); only a
// banner that comes or goes, or a button that does, builds the stack again.
TEST(MainBannersTest, DownloadTicksUpdateTheBannerInPlace)
{
    ShellFixture f;
    MainRouter router(f.selection);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // Created without a parent. Adding it to the column below hands it to the window, which
    // deletes it. The window is declared after the fixture and the router, so the banners are gone
    // before what they refer to.
    auto *banners = new MainBanners(
        {f.settings, f.accessibility, f.permissions, f.detector, f.modelStore, {}}, router);
    column->addWidget(banners);
    window.show();
    window.activateWindow();
    // QApplication::focusWidget() reports a widget only in the active window, so without this wait
    // the focus checks below could fail for reasons unrelated to the banners.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    f.setTrusted(false);
    f.modelStore.pinStatus(LocalModelStore::Status::downloading(0.10));
    ASSERT_EQ(banners->banners().size(), 2);
    // Guarded pointers to the two banners as first built. Comparing them with the current list
    // tells an update in place from a rebuild that merely looks the same.
    const QPointer<MainBanner> trust = banners->banners()[0];
    const QPointer<MainBanner> model = banners->banners()[1];
    GlassButton *request = trust->actions()[0];
    request->setFocus();
    // Attached once both banners are up, so it counts only what the ticks and the page change
    // cause.
    QSignalSpy signatures(banners, &MainBanners::signatureChanged);
    for (const double fraction : {0.11, 0.5, 0.995}) {
        SCOPED_TRACE(fraction);
        f.modelStore.pinStatus(LocalModelStore::Status::downloading(fraction));
        ASSERT_EQ(banners->banners().size(), 2);
        EXPECT_EQ(banners->banners()[0], trust.data());
        EXPECT_EQ(banners->banners()[1], model.data());
        // The expected number comes from percentOf itself, so this checks only that the text
        // follows each tick. The rounding has its own test below.
        EXPECT_EQ(model->text(),
                  QStringLiteral("Pobieram model... %1%").arg(ModelBanner::percentOf(fraction)));
        // The accessible name has to be renewed with each tick too, or a screen reader would go on
        // reading an old percentage.
        EXPECT_EQ(model->accessibleName(), model->text());
        EXPECT_EQ(QApplication::focusWidget(), request);
    }
    router.select(MainSection::historia);
    EXPECT_EQ(banners->banners()[1], model.data()) << "another page with the banner shown";
    EXPECT_EQ(signatures.count(), 0);

    // A failed download turns it into the missing banner with its button.
    f.modelStore.pinStatus(LocalModelStore::Status::failed(QStringLiteral("network")));
    ASSERT_EQ(banners->banners().size(), 2);
    EXPECT_EQ(banners->banners()[1]->text(), missingText);
    EXPECT_EQ(buttonTitles(*banners->banners()[1]),
              QStringList{QStringLiteral("Przejdź do Modele")});
    // The signature tells which banners show, not what they say. Going from a download to a
    // missing model keeps the model flag on, so listeners hear nothing although the banner gains a
    // button.
    EXPECT_EQ(signatures.count(), 0) << "the same banners show";
    // Delivers the deferred delete of the replaced banner. The pointer then turns null, which
    // shows that this change, unlike the ticks, made a new banner.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(model.isNull());
}

TEST(ModelBannerTest, DownloadPercentRoundsHalvesUpAndIgnoresNotANumber)
{
    struct Case
    {
        double fraction;
        int percent;
    };
    // Halves go up: 0.125 is 12.5 percent and shows as 13, while 0.004 is 0.4 percent and shows as
    // 0. Converting a NaN or an infinity to int is undefined in C++, so both have to be caught
    // first and give 0.
    const Case cases[] = {{0.125, 13},
                          {0.004, 0},
                          {1.0, 100},
                          {0.0, 0},
                          {std::numeric_limits<double>::quiet_NaN(), 0},
                          {std::numeric_limits<double>::infinity(), 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fraction);
        const auto banner =
            ModelBanner::from(STTEngine::local, LocalModelStore::Status::downloading(c.fraction));
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->percent, c.percent);
        EXPECT_EQ(banner->text(), QStringLiteral("Pobieram model... %1%").arg(c.percent));
    }
    // The model is missing here too; with a cloud engine the local model does not matter, so there
    // is no banner to build.
    EXPECT_FALSE(ModelBanner::from(STTEngine::elevenLabs, LocalModelStore::Status::missing()));
}

TEST(MainViewTest, BannerAreaAnimatesUnlessMotionIsReduced)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        ShownShell shell(reduce);
        ShellFixture &f = shell.fixture;
        MainView *view = shell.view;
        // With no banner the area takes no height at all, so the page begins where it would
        // without it.
        EXPECT_EQ(view->bannerAreaHeight(), 0);
        f.setTrusted(false);
        // The slide starts within setTrusted itself, so it can be checked before the event loop
        // runs.
        EXPECT_EQ(view->isBannerAnimating(), !reduce);
        // Moves the animator two seconds on in one step, which ends the slide without waiting for
        // real time.
        GlassAnimator::shared().advance(2.0);
        QCoreApplication::processEvents();
        EXPECT_FALSE(view->isBannerAnimating());
        EXPECT_GT(view->bannerAreaHeight(), 40);
    }
}

// The banners may come to rest at another height while they slide in (one
// laid out anew): the slide ends there rather than short of it, with a jump.
TEST(MainViewTest, ABannerSlideEndsWhereTheBannersComeToRest)
{
    // In manual mode only frame() below moves the slide, so the number of steps taken does not
    // depend on the speed of the machine.
    GlassAnimator::shared().setManual(true);
    // The animator is shared by the whole process, and a failing ASSERT returns at once. The guard
    // gives automatic ticking back on that path as well.
    const auto manual = qScopeGuard([] { GlassAnimator::shared().setManual(false); });
    ShownShell shell(false);
    MainView *view = shell.view;
    // One step of a sixtieth of a second, followed by the events it causes, so the layout has
    // caught up before the next height is read.
    const auto frame = [] {
        GlassAnimator::shared().advance(1.0 / 60.0);
        QCoreApplication::processEvents();
    };
    shell.fixture.setTrusted(false);
    ASSERT_TRUE(view->isBannerAnimating());
    for (int i = 0; i < 4; ++i)
        frame();
    MainBanners *banners = view->banners();
    // Raises the height the banners need by 30 while the slide is still heading for the earlier
    // one, which is the situation under test.
    banners->setMinimumHeight(banners->height() + 30);
    int beforeRest = view->bannerAreaHeight();
    // At most 600 frames, ten seconds of animation, so a slide that never ends fails the assertion
    // below instead of hanging. The height is read before each frame, so it ends up as the height
    // just before the last one.
    for (int i = 0; i < 600 && view->isBannerAnimating(); ++i) {
        beforeRest = view->bannerAreaHeight();
        frame();
    }
    ASSERT_FALSE(view->isBannerAnimating());
    QCoreApplication::processEvents();
    // One pixel is left for rounding. A slide that still aimed at the earlier height would jump by
    // about 30 when the layout takes over.
    EXPECT_LE(std::abs(view->bannerAreaHeight() - beforeRest), 1)
        << "from " << beforeRest << " to " << view->bannerAreaHeight() << " at the end";
}

TEST(MainSidebarTest, ArrowsStopAtTheEndsAndAreConsumed)
{
    // Steps are clamped to the list and never wrap around, so even 20 steps from the first section
    // end on the last.
    EXPECT_EQ(MainSidebar::moved(MainSection::pulpit, -1), MainSection::pulpit);
    EXPECT_EQ(MainSidebar::moved(MainSection::ustawienia, 1), MainSection::ustawienia);
    EXPECT_EQ(MainSidebar::moved(MainSection::notatki, 1), MainSection::historia);
    EXPECT_EQ(MainSidebar::moved(MainSection::pulpit, 20), MainSection::ustawienia);

    ShellFixture f;
    MainRouter router(f.selection);
    MainSidebar sidebar(f.settings, router, {});
    QSignalSpy changes(&router, &MainRouter::selectionChanged);
    const auto press = [&](Qt::Key key, bool repeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        // A QKeyEvent starts out accepted, so without this an ignored key would look consumed in
        // the result.
        event.ignore();
        QCoreApplication::sendEvent(sidebar.column(), &event);
        return event.isAccepted();
    };
    // Up on the first item changes nothing but is still consumed, so the key does not travel on to
    // a parent that might scroll or move the focus.
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(changes.count(), 0);
    // Ten presses, all but the first marked as repeats, as when the key is held down. Those beyond
    // the last item must still be consumed.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(press(Qt::Key_Down, i > 0));
    EXPECT_EQ(router.selection(), MainSection::ustawienia);
    // Eight sections need seven steps from the first to the last; the three presses left over
    // signal nothing.
    EXPECT_EQ(changes.count(), 7);
    EXPECT_FALSE(press(Qt::Key_Left)) << "other keys pass on";
}

// The selected item's symbol is drawn at medium weight: more ink for its
// colour than the same symbol unselected.
TEST(MainSidebarTest, TheSelectedSymbolIsHeavier)
{
    // Sums the alpha of the pixels in the symbol's columns as a measure of how much is painted.
    // The image starts transparent, so an untouched pixel adds nothing.
    const auto symbolInk = [](MainSection section, bool selected) {
        SidebarItem item(section);
        item.resize(200, item.sizeHint().height());
        item.setSelected(selected);
        QImage drawn(item.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        // Passing only DrawChildren leaves out the window background, which would otherwise fill
        // the image and drown the symbol.
        item.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        // The symbol's frame: 22 points from 12 in.
        double ink = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 12; x < 34; ++x)
                ink += qAlpha(drawn.pixel(x, y));
        // Dividing by the colour's own alpha takes out the difference in opacity between the two
        // states. A fully covered unselected pixel has an alpha of about 199, and 199 / 0.78 gives
        // about 255 again, so what remains is the area covered.
        const double colourAlpha = selected ? GlassColor::textPrimary.alphaF() : 0.78;
        return ink / colourAlpha;
    };
    for (const MainSection section : allCases<MainSection>()) {
        SCOPED_TRACE(title(section).toStdString());
        const double regular = symbolInk(section, false);
        // Guards the comparison below: if nothing were drawn unselected, any ink at all would pass
        // as heavier.
        EXPECT_GT(regular, 0);
        EXPECT_GT(symbolInk(section, true), regular * 1.08);
    }
}

TEST(MainSidebarTest, ControlDigitSelectsFromAnyFocus)
{
    ShellFixture f;
    QMainWindow window;
    MainView *view = MainView::install(window, f.services());
    window.show();
    window.activateWindow();
    // Key handling across the window depends on it being active, so the test waits for that before
    // it sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy changes(&view->router(), &MainRouter::selectionChanged);
    // A button in the support card, outside the item column, so the shortcut cannot rest on the
    // column having the focus.
    QWidget *focus = view->sidebar()->supportCard()->actionButton();
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(f.selection.value(), MainSection::historia);
    QTest::keyClick(view->sidebar()->column(), Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 1) << "pressing it again changes nothing";
    // Sent to the window itself. The eighth section is the last one, so this also covers the end
    // of the digits in use.
    QTest::keyClick(&window, Qt::Key_8, Qt::ControlModifier);
    EXPECT_EQ(f.selection.value(), MainSection::ustawienia);
}

TEST(MainSidebarTest, PillSlidesWithMotionAndJumpsWithout)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        ShownShell shell(reduce);
        MainView *view = shell.view;
        SidebarItemColumn *column = view->sidebar()->column();
        const double start = column->pillRect().top();
        view->router().select(MainSection::historia);
        // The slide must have begun by the time select returns; with reduced motion the pill has
        // to be in place already.
        EXPECT_EQ(column->isPillMoving(), !reduce);
        GlassAnimator::shared().advance(2.0);
        // Index 3 is historia. The pill must land exactly on that item's top edge, not just near
        // it.
        EXPECT_DOUBLE_EQ(column->pillRect().top(), column->items()[3]->geometry().top());
        // Guards against a pass in which the items were never laid out and all of them sit at the
        // same height.
        EXPECT_GT(column->pillRect().top(), start);
    }
}

// A keyboard move and at once a layout change (a maximized window, a
// relaid column): the pill lands on the selected item wherever it now is.
TEST(MainSidebarTest, PillLandsOnTheSelectedItemAfterTheItemsMoveMidSlide)
{
    struct Case
    {
        const char *name;
        // Gets both the view and the window, since one row changes the layout inside the column
        // and the other changes the size around it.
        std::function<void(MainView &, QMainWindow &)> change;
    };
    const Case cases[] = {
        {"the items spread out",
         [](MainView &view, QMainWindow &) {
             view.sidebar()->column()->layout()->setSpacing(30);
             // Applies the new spacing at once, so the items have already moved when the animation
             // goes on.
             view.sidebar()->column()->layout()->activate();
         }},
        {"the window is maximized",
         [](MainView &, QMainWindow &window) {
             window.showMaximized();
             // The shell starts at 1120 by 720, so this size makes the layout run again while the
             // pill is under way.
             window.resize(1600, 1200);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShownShell shell(false);
        MainView *view = shell.view;
        QMainWindow &window = shell.window;
        SidebarItemColumn *column = view->sidebar()->column();
        // From here only the calls to advance below move the pill, so the change surely falls
        // within the slide.
        GlassAnimator::shared().setManual(true);
        // Keeps the top of each item before the change, so that the end can tell whether the
        // change moved anything.
        const QList<int> before = [&] {
            QList<int> tops;
            for (const SidebarItem *item : column->items())
                tops.append(item->geometry().top());
            return tops;
        }();
        // Two moves in a row take the selection from index 0 to index 2, and the second retargets
        // a slide that has only just begun.
        column->move(1);
        column->move(1);
        ASSERT_TRUE(column->isPillMoving());
        GlassAnimator::shared().advance(0.05);
        c.change(*view, window);
        QCoreApplication::processEvents();
        // A pill that kept the target computed at the start of the slide would stop at the old
        // position here.
        GlassAnimator::shared().advance(2.0);
        GlassAnimator::shared().setManual(false);
        EXPECT_FALSE(column->isPillMoving());
        const SidebarItem *selected = column->items()[2];
        EXPECT_TRUE(selected->isSelected());
        EXPECT_DOUBLE_EQ(column->pillRect().top(), selected->geometry().top());
        // The conversion to std::string compares the text; two const char pointers would compare
        // addresses. Only this row has to move the items, since a larger window may leave their
        // tops where they were.
        if (c.name == std::string("the items spread out")) {
            EXPECT_NE(selected->geometry().top(), before[2]) << "the change moved the items";
        }
    }
}

TEST(MainSidebarTest, FooterVersionLinksAndSmoke)
{
    // The version belongs to the whole process, so it is put back at the end for the tests that
    // follow.
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(MainSidebar::version(), QStringLiteral("?"));
    {
        // A sidebar built while the version is empty, so its label must show the question mark as
        // well. The block ends before the version is changed.
        ShellFixture f;
        MainRouter router(f.selection);
        MainSidebar sidebar(f.settings, router, [&f](const QUrl &url) { f.opened.append(url); });
        EXPECT_EQ(sidebar.versionLabel()->text(), QStringLiteral("Wersja ?"));
        sidebar.siteLink()->click();
        ASSERT_EQ(f.opened.size(), 1);
        // The link is opened for the language the application runs in, through the callback handed
        // to the sidebar.
        EXPECT_EQ(f.opened[0], MainSidebar::siteURL(AppLanguages::runningCode()));
    }
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    EXPECT_EQ(MainSidebar::version(), QStringLiteral("1.2.3"));
    QCoreApplication::setApplicationVersion(saved);

    // Polish has its own folder, while English lives at the root without a language part.
    EXPECT_EQ(MainSidebar::siteURL(QStringLiteral("pl")).toString(),
              SiteLinks::root() + QStringLiteral("/pl/"));
    EXPECT_EQ(MainSidebar::siteURL(QStringLiteral("en")).toString(),
              SiteLinks::root() + QStringLiteral("/"));
    // The three points lie on one line, 0.2 plus a hundredth of the argument: 20 gives 0.2 + 0.2 =
    // 0.4 and 50 gives 0.2 + 0.5 = 0.7.
    EXPECT_DOUBLE_EQ(MainSidebar::smokeOpacity(0), 0.2);
    EXPECT_DOUBLE_EQ(MainSidebar::smokeOpacity(20), 0.4);
    EXPECT_DOUBLE_EQ(MainSidebar::smokeOpacity(50), 0.7);
}

TEST(SupportCardTest, DayNumbersFollowTheLocalDay)
{
    struct Case
    {
        const char *name;
        QDateTime now;
        QTimeZone zone;
        // The rows agree with whole days, rounded down, from midnight UTC on 1 January 2001 to the
        // moment the local day began.
        qint64 day;
    };
    const QTimeZone utc = QTimeZone::utc();
    const QTimeZone plusTwo(2 * 3600);
    // At UTC+2, 22:30 UTC on 1 January is 00:30 on 2 January. That local day began at 22:00 UTC on
    // the 1st, 22 hours after the reference, so its number is 0. At 21:59 UTC the local day is
    // still the 1st, which began two hours before the reference: rounding down gives -1, where
    // cutting off would give 0.
    const Case cases[] = {
        {"UTC first day", QDateTime(QDate(2001, 1, 1), QTime(12, 0), utc), utc, 0},
        {"UTC second day", QDateTime(QDate(2001, 1, 2), QTime(0, 0), utc), utc, 1},
        {"UTC+2 second local day starts the day before in UTC",
         QDateTime(QDate(2001, 1, 1), QTime(22, 30), utc), plusTwo, 0},
        {"UTC+2 just before", QDateTime(QDate(2001, 1, 1), QTime(21, 59), utc), plusTwo, -1},
        {"before the reference day", QDateTime(QDate(2000, 12, 31), QTime(23, 59), utc), utc, -1},
        {"two days before", QDateTime(QDate(2000, 12, 30), QTime(0, 0), utc), utc, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SupportCardRules::dayNumber(c.now, c.zone), c.day);
    }
}

TEST(SupportCardTest, PromoOfTheDayAlternatesOnlyWithASponsor)
{
    const SponsorAd ad{QStringLiteral("Sponsor"), QStringLiteral("Wiadomość"),
                       QStringLiteral("Zobacz"), QUrl(QStringLiteral("https://example.com/"))};
    // Even days show the coffee and odd days the sponsor, also below zero. In C++ -1 % 2 is -1, so
    // a test for a remainder of 1 would miss the odd negative days; -1 is here to catch that.
    EXPECT_TRUE(SupportPromo::current(9000, ad).isCoffee());
    EXPECT_EQ(SupportPromo::current(9001, ad).sponsor, ad);
    EXPECT_EQ(SupportPromo::current(-1, ad).sponsor, ad);
    EXPECT_TRUE(SupportPromo::current(-2, ad).isCoffee());
    // Odd days are among these too: with no sponsor the day number has no say.
    for (const qint64 day : {0, 1, 9001, -7}) {
        SCOPED_TRACE(day);
        EXPECT_TRUE(SupportPromo::current(day, std::nullopt).isCoffee());
    }
    // A promo made without a sponsor is the coffee, so the default needs no further setup.
    const SupportPromo coffee;
    EXPECT_EQ(coffee.title(), QStringLiteral("Postaw kawę twórcy"));
    EXPECT_EQ(coffee.message(), QStringLiteral("Velmora jest darmowe i takie zostanie. Jeśli "
                                               "oszczędza Ci czas, postaw kawę za 20 zł."));
    EXPECT_EQ(coffee.actionTitle(), QStringLiteral("Postaw kawę"));
    EXPECT_EQ(coffee.url(QStringLiteral("pl")).toString(),
              SiteLinks::root() + QStringLiteral("/pl/kawa/"));
    EXPECT_EQ(coffee.url(QStringLiteral("en")).toString(),
              SiteLinks::root() + QStringLiteral("/kawa/"));
    EXPECT_EQ(SupportPromo{ad}.title(), QStringLiteral("Sponsor"));
}

TEST(SupportCardTest, HidesUntilTheStoredMomentAndCloseStoresTwoWeeks)
{
    ShellFixture f;
    // A fixed moment passed to each card, so the result does not depend on the day the test runs.
    const QDateTime now(QDate(2026, 12, 17), QTime(9, 0), QTimeZone::utc());
    {
        SupportCard card(f.settings, now, QTimeZone::utc(), {});
        EXPECT_FALSE(card.isHidden()) << "nothing stored";
    }
    f.settings.setSupportCardHiddenUntil(now);
    // The card is back at the stored moment itself. It hides only while the present is strictly
    // earlier, as the row one second later shows.
    EXPECT_FALSE(SupportCard(f.settings, now, QTimeZone::utc(), {}).isHidden()) << "equal";
    f.settings.setSupportCardHiddenUntil(now.addSecs(1));
    EXPECT_TRUE(SupportCard(f.settings, now, QTimeZone::utc(), {}).isHidden()) << "+1 s";

    // The stored moment is cleared first, or the next card would start out hidden by the step
    // above.
    f.settings.setSupportCardHiddenUntil(std::nullopt);
    QList<QUrl> opened;
    SupportCard card(f.settings, now, QTimeZone::utc(),
                     [&opened](const QUrl &url) { opened.append(url); });
    EXPECT_EQ(card.closeButton()->toolTip(), QStringLiteral("Ukryj na dwa tygodnie"));
    card.actionButton()->click();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(card.isHidden()) << "the action leaves the card";
    card.closeButton()->click();
    // Two weeks are 14 x 86,400 = 1,209,600 seconds, counted from the moment the card was given
    // and not from the real clock at the click.
    EXPECT_EQ(f.settings.supportCardHiddenUntil(), now.addSecs(1'209'600));
    EXPECT_TRUE(card.isHidden());
    // Back on the first card built at the stored moment.
    EXPECT_FALSE(SupportCard(f.settings, now.addSecs(1'209'600), QTimeZone::utc(), {}).isHidden());
}

TEST(MainShellTextsTest, EveryPolishTextHasAnEnglishEntry)
{
    const std::unique_ptr<QTranslator> english = AppTranslations::catalogue(QStringLiteral("en"));
    ASSERT_TRUE(english);
    // Each pair is a translation context and a source text. The lookup needs both to match
    // exactly, so a text reworded in the interface has to be reworded here and in the catalogue as
    // well.
    const std::pair<const char *, const char *> texts[] = {
        {"MainBanners", "Brak uprawnienia Dostępność: skrót i wklejanie nie działają."},
        {"MainBanners", "Uruchom ponownie"},
        {"MainBanners", "Włącz dostęp"},
        {"MainBanners", "Uruchomiona jest stara wersja aplikacji, która używa tego samego "
                        "skrótu."},
        {"MainBanners", "Zamknij starą wersję"},
        {"MainBanners", "Model lokalny nie jest pobrany. Dyktowanie nie zadziała, dopóki go nie "
                        "pobierzesz."},
        {"MainBanners", "Przejdź do Modele"},
        {"MainBanners", "Pobieram model... %1%"},
        {"MainBanners", "Nie udało się zapisać ustawień, więc ostatnia zmiana nie została "
                        "zachowana. Sprawdź, czy na dysku jest wolne miejsce."},
        {"MainBanners", "Zamknij"},
        {"MainBanners", "Nie udało się otworzyć biblioteki Velmory. Ta sesja działa na bazie "
                        "tymczasowej: nic, co teraz zapiszesz, nie zostanie zachowane po "
                        "zamknięciu aplikacji."},
        {"MainBanners", "Otwórz folder danych"},
        {"HistoryList", "Biblioteka nie została otwarta"},
        {"HistoryList", "Dyktowania z tej sesji pokażą się tutaj, ale nie zostaną zachowane po "
                        "zamknięciu aplikacji."},
        {"SavedTimeHero", "Biblioteka nie jest otwarta, więc statystyk nie ma."},
        {"MeetingsEmptyState", "Spotkania z tej sesji pokażą się tutaj, ale nie zostaną zachowane "
                               "po zamknięciu aplikacji."},
        {"NotesView", "Notatki z tej sesji pokażą się tutaj, ale nie zostaną zachowane po "
                      "zamknięciu aplikacji."},
        {"MenuBarMenu", "Biblioteka nie została otwarta, a w tej sesji nie ma jeszcze "
                        "dyktowań."},
        {"TranscribeFileView", "Gotowe transkrypcje trafiają do Historii tylko do zamknięcia "
                               "aplikacji."},
        {"TranscribeFileView", "Gotowe transkrypcje trafiają do Historii."},
        {"MainSidebar", "Wersja %1"},
        {"SupportCard", "Postaw kawę twórcy"},
        {"SupportCard", "Velmora jest darmowe i takie zostanie. Jeśli oszczędza Ci czas, postaw "
                        "kawę za 20 zł."},
        {"SupportCard", "Postaw kawę"},
        {"SupportCard", "Ukryj na dwa tygodnie"},
        {"MeetingAudioError", "Nie udało się nagrać dźwięku systemu, bo serwer dźwięku odmówił "
                              "dostępu. Zezwól Velmorze na nagrywanie dźwięku w ustawieniach "
                              "systemu."},
        {"MeetingAudioError", "Nie udało się nagrać dźwięku systemu, bo serwer dźwięku nie "
                              "udostępnia tego, co grają inne aplikacje. Sprawdź w ustawieniach "
                              "dźwięku, czy wyjście dźwięku jest włączone."},
        {"MainSection", "Pulpit"},
        {"MainSection", "Słownik"},
    };
    for (const auto &[context, source] : texts) {
        SCOPED_TRACE(source);
        const QString translated = english->translate(context, source);
        // QTranslator gives back an empty string when it has no entry for the context and text.
        EXPECT_FALSE(translated.isEmpty());
        // Catches an entry that merely repeats the Polish text. A word spelled alike in both
        // languages would fail too, so it cannot be listed here.
        EXPECT_NE(translated, QString::fromUtf8(source));
    }
}

// The factory the running application hands its main view: pages over the
// state's own settings, toasts and watchers, and the placeholder where a
// section builds nothing.
TEST(MainPagesTest, TheApplicationsFactoryBuildsPagesOverItsState)
{
    const IsolatedAppState isolated(QStringLiteral("com.velmora.app.main-pages-test"),
                                    QStringLiteral("velmora-main-pages-test"));
    AppState &state = *isolated.state;
    // Built over the isolated state, so what the builders are handed must come from this state and
    // not from the fixture created below.
    MainPages pages(state);
    TestPage notes;
    pages.setBuilder(MainSection::notatki, notes.builder());
    int nullBuilt = 0;
    pages.setBuilder(MainSection::historia, [&](const MainPageSources &) -> QWidget * {
        ++nullBuilt;
        return nullptr;
    });
    // Clears the builder for this section, so the test controls what it shows: a placeholder.
    pages.setBuilder(MainSection::modele, nullptr);

    // Supplies what the shell itself needs: banners, sidebar and selection. It has settings and
    // watchers of its own, which makes the address checks below able to tell the two sets apart.
    ShellFixture f;
    MainViewServices services = f.services();
    services.pages = pages.factory();
    QMainWindow window;
    MainView *view = MainView::install(window, std::move(services));
    // Builders run when their section is first shown, not when the view is installed.
    EXPECT_EQ(notes.built, 0) << "the dashboard shows first";

    f.selection.setValue(MainSection::notatki);
    ASSERT_EQ(notes.built, 1);
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("test-page"));
    EXPECT_EQ(view->title(), QStringLiteral("Notatki"));
    const TestPage::Seen &seen = *notes.seen;
    EXPECT_EQ(seen.state, &state);
    EXPECT_EQ(seen.settings, &state.settings());
    EXPECT_EQ(seen.toasts, &state.toasts());
    EXPECT_EQ(seen.permissions, &state.permissions());
    EXPECT_EQ(seen.accessibility, &state.accessibility());
    EXPECT_EQ(seen.oldApps, &state.oldAppDetector());
    // The router is the view's own, which did not exist yet when the factory was made, so it has
    // to be passed in with each build.
    EXPECT_EQ(seen.router, &view->router());
    EXPECT_FALSE(seen.isDesignPreview);
    EXPECT_FALSE(seen.previewEnvironment);

    // The page's own link goes through the router it was handed.
    qobject_cast<QPushButton *>(view->page())->click();
    EXPECT_EQ(f.selection.value(), MainSection::modele);
    EXPECT_TRUE(isPlaceholder(view->page())) << "no builder: the placeholder";
    f.selection.setValue(MainSection::historia);
    EXPECT_EQ(nullBuilt, 1);
    EXPECT_TRUE(isPlaceholder(view->page())) << "a builder that builds nothing: the placeholder";
    f.selection.setValue(MainSection::notatki);
    // The count stays at 1 after leaving through the page's own link and coming back by way of two
    // other sections.
    EXPECT_EQ(notes.built, 1) << "built once and kept";
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("test-page"));
}

// The design preview's main targets take their pages from the same factory,
// over the preview's sample state and its stand-in watchers.
TEST(MainPagesTest, TheDesignPreviewShowsThePagesOfTheFactory)
{
    struct Case
    {
        DesignPreviewTarget target;
        // Tells which of the two outcomes the target must show: the test's own page, or the
        // placeholder where no builder is set.
        bool testPage;
    };
    for (const Case &c : {Case{DesignPreviewTarget::mainNotatki, true},
                          Case{DesignPreviewTarget::mainModele, false}}) {
        SCOPED_TRACE(rawValue(c.target).toStdString());
        PreviewRunFixture preview;
        TestPage notes;
        // The builders are set before the run, because the run creates the main view and builds
        // the page for its target.
        preview.runner.pages().setBuilder(MainSection::notatki, notes.builder());
        preview.runner.pages().setBuilder(MainSection::modele, nullptr);

        // Waits for the whole run to finish; 0 is its result when it succeeds.
        EXPECT_EQ(TestAwait::run(preview.runner.run(c.target)), 0);
        // Checks that the run left a picture with content. The view stays available afterwards,
        // which the checks below rely on.
        EXPECT_TRUE(QFileInfo(preview.scratch.file("shot.png")).size() > 0);
        ASSERT_TRUE(preview.runner.mainView());
        QWidget *page = preview.runner.mainView()->page();
        if (!c.testPage) {
            EXPECT_TRUE(isPlaceholder(page));
            // Only the target's section is built; the builder for the other one was ready but
            // never called.
            EXPECT_EQ(notes.built, 0);
            continue;
        }
        ASSERT_EQ(notes.built, 1);
        EXPECT_EQ(page->objectName(), QStringLiteral("test-page"));
        const TestPage::Seen &seen = *notes.seen;
        EXPECT_EQ(seen.state, preview.state->appState.get());
        EXPECT_EQ(seen.settings, preview.state->settings.get());
        EXPECT_EQ(seen.permissions, &preview.runner.permissions()) << "the preview's stand-in";
        EXPECT_EQ(seen.oldApps, &preview.runner.oldApps());
        // The sample state has permissions of its own. The page must get the runner's instead, so
        // being different from these is checked as well.
        EXPECT_NE(seen.permissions, &preview.state->appState->permissions());
        EXPECT_EQ(seen.router, &preview.runner.mainView()->router());
        EXPECT_TRUE(seen.isDesignPreview);
        ASSERT_TRUE(seen.previewEnvironment);
        // The variable holds the path of the picture, so the environment handed on is the one this
        // run was started with.
        EXPECT_EQ(seen.previewEnvironment->value(QStringLiteral("VELMORA_PREVIEW_SHOT")),
                  preview.scratch.file("shot.png"));
    }
}

namespace {

// A dressed window of a scroll area over a tall, bright page, scrolled into
// its middle; with or without the edge fade; right on the backdrop or on a
// glass surface between.
struct FadeWindow
{
    explicit FadeWindow(bool faded, bool onGlass)
    {
        GlassEnvironment::install(&window);
        // A strong, even colour makes the page differ clearly from the dark backdrop, so the share
        // of each in a mixed pixel can be measured.
        page->setAutoFillBackground(true);
        QPalette bright = page->palette();
        bright.setColor(QPalette::Window, QColor(250, 60, 40));
        page->setPalette(bright);
        // Far taller than the window of 320, so there is page beyond both edges once it is
        // scrolled to 800.
        page->setMinimumHeight(2000);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        // The viewport paints nothing itself, so hiding the page uncovers what really lies behind
        // it.
        area->viewport()->setAutoFillBackground(false);
        area->setWidget(page);
        if (faded)
            applyMainEdgeFade(area);
        QWidget *content = area;
        // The margins keep the glass away from the window's edges, so its area lies behind the
        // page while the backdrop shows around it.
        if (onGlass) {
            content = new QWidget;
            auto *margins = new QVBoxLayout(content);
            margins->setContentsMargins(30, 20, 30, 20);
            auto *glass =
                new GlassSurfaceWidget(GlassSurfaceKind::card, GlassShape::roundedRectangle(18));
            auto *inside = new QVBoxLayout(glass);
            inside->setContentsMargins(0, 0, 0, 0);
            inside->addWidget(area);
            margins->addWidget(glass);
        }
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new DuskWindowModifier(WindowBackdropRole::window, false, content));
        window.resize(480, 320);
        window.show();
        QCoreApplication::processEvents();
        // Set only after the events have run: the scroll bar clamps to its range, and the range is
        // known only once the page has been laid out.
        area->verticalScrollBar()->setValue(800);
        QCoreApplication::processEvents();
    }
    // Drawing changes the widget's internal state, so grab() is not const and the cast is needed.
    // The format has no alpha, so the colours compare directly.
    QImage picture() const
    {
        return const_cast<QWidget &>(window).grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QWidget window;
    // Both are created before the constructor's body runs and enter the window's widget tree
    // there, so the window deletes them.
    QScrollArea *area = new QScrollArea;
    QWidget *page = new QWidget;
};

} // namespace

// The page fades into what lies behind it (the backdrop, a glass surface
// between) at both edges as under an opacity mask (page x mask + behind x
// (1 - mask)), and is untouched between them.
class MainEdgeFadeTest : public ::testing::TestWithParam<bool>
{};

INSTANTIATE_TEST_SUITE_P(Behind, MainEdgeFadeTest, ::testing::Values(false, true),
                         [](const auto &info) {
                             return std::string(info.param ? "onGlass" : "onBackdrop");
                         });

TEST_P(MainEdgeFadeTest, PageFadesIntoWhatLiesBehindAsUnderAMask)
{
    // Two windows alike in everything but the fade, so any difference between their pictures comes
    // from it.
    FadeWindow plain(false, GetParam());
    FadeWindow faded(true, GetParam());
    const QImage content = plain.picture();
    const QImage shown = faded.picture();
    // Hidden only after its picture was taken. The same window then gives the picture of what lies
    // behind, at the same size and position.
    plain.page->hide();
    QCoreApplication::processEvents();
    const QImage backdrop = plain.picture();
    ASSERT_EQ(shown.size(), content.size());

    // The pictures show the whole window, so the viewport has to be expressed in the window's
    // coordinates.
    const QRect viewport(faded.area->viewport()->mapTo(&faded.window, QPoint(0, 0)),
                         faded.area->viewport()->size());
    // The ramp is 14 pixels long at the top and 24 at the bottom, sampled at pixel centres. The
    // first row gives 0.5 / 14, about 0.04, and the last 0.5 / 24, about 0.02. The eighth row
    // gives 7.5 / 14, about 0.54, and rows far from both edges are cut off at 1.
    const auto mask = [&](int y) {
        const double inside = y - viewport.top() + 0.5;
        const double fromBottom = viewport.height() - inside;
        return std::clamp(std::min(inside / 14.0, fromBottom / 24.0), 0.0, 1.0);
    };
    int worst = 0;
    for (int y = viewport.top(); y <= viewport.bottom(); ++y) {
        const double m = mask(y);
        // Each row is checked in full detail of the ramp, but every seventh column is enough,
        // since the mask depends only on the row.
        for (int x = viewport.left(); x <= viewport.right(); x += 7) {
            const QColor c = content.pixelColor(x, y);
            const QColor b = backdrop.pixelColor(x, y);
            const QColor f = shown.pixelColor(x, y);
            // How far one channel is from the expected mix: with a mask of 0.5, a page of 250 and
            // 30 behind it, 140 is expected.
            const auto off = [&](int cc, int bb, int ff) {
                return std::abs(ff - int(std::lround(cc * m + bb * (1 - m))));
            };
            worst =
                std::max({worst, off(c.red(), b.red(), f.red()),
                          off(c.green(), b.green(), f.green()), off(c.blue(), b.blue(), f.blue())});
        }
    }
    // Within the rounding of an 8-bit mask.
    EXPECT_LE(worst, 8) << "the edges mix page and backdrop as the mask says";
    // The fade is there at all: the first row is nearly the backdrop.
    const QPoint edge(viewport.center().x(), viewport.top());
    const int apart = std::abs(content.pixelColor(edge).red() - backdrop.pixelColor(edge).red());
    // Without a clear distance between page and backdrop the checks around this one would pass
    // even with no fade.
    EXPECT_GT(apart, 60);
    // The mask lets only about 4 percent of the page through in the first row, so staying within
    // an eighth of the distance leaves room for rounding.
    EXPECT_LT(std::abs(shown.pixelColor(edge).red() - backdrop.pixelColor(edge).red()), apart / 8);
    EXPECT_EQ(shown.pixelColor(viewport.center()), content.pixelColor(viewport.center()));
}

// A sheet is a window of its own: it stays in the middle of its window
// however the window moves or grows while it shows.
TEST(SheetPlacementTest, ASheetFollowsItsWindow)
{
    QWidget window;
    window.setGeometry(100, 100, 920, 640);
    window.show();
    QCoreApplication::processEvents();
    // The call returns while the sheet is still open, so the window can be moved underneath it.
    // The action is empty because the test never confirms.
    ConfirmSheet *sheet = confirmDestructive(&window, QStringLiteral("Usunąć?"),
                                             QStringLiteral("Nie da się tego cofnąć."),
                                             QStringLiteral("Usuń"), [] {});
    QCoreApplication::processEvents();
    // Both rectangles are in screen coordinates, since the sheet is a window itself. Read anew at
    // each call, so it always describes the present position.
    const auto offCentre = [&] { return sheet->geometry().center() - window.geometry().center(); };
    EXPECT_EQ(offCentre(), QPoint(0, 0));
    // The first step only moves the window, the second only enlarges it, and the third does both
    // at once.
    const QRect windowAt[] = {{400, 260, 920, 640}, {400, 260, 1280, 860}, {0, 0, 1000, 700}};
    for (const QRect &at : windowAt) {
        window.setGeometry(at);
        QCoreApplication::processEvents();
        // QRect::center() works in whole pixels, so a size that does not halve evenly can put the
        // middles one apart.
        EXPECT_LE(offCentre().manhattanLength(), 1) << at.x() << "," << at.y() << " " << at.width();
    }
    // A sheet whose content grows stays in the middle too.
    sheet->resize(sheet->width(), sheet->height() + 80);
    QCoreApplication::processEvents();
    EXPECT_LE(offCentre().manhattanLength(), 1);
    // Rounded, over its window dimmed all over while it waits.
    EXPECT_FALSE(sheet->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(sheet->mask().contains(sheet->rect().center()));
    // Looks the widget up by name each time instead of keeping a pointer, so it can be asked again
    // after the sheet has closed.
    const auto scrim = [&] {
        return window.findChild<QWidget *>(QLatin1String(SheetPlacement::scrimName));
    };
    ASSERT_NE(scrim(), nullptr);
    EXPECT_TRUE(scrim()->isVisible());
    EXPECT_EQ(scrim()->geometry(), window.rect());
    sheet->reject();
    QCoreApplication::processEvents();
    // Null means the dimming widget has left the window altogether; one that was merely hidden
    // would still be found.
    EXPECT_EQ(scrim(), nullptr) << "the window is itself again";
}
