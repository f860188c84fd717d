/*
 * Drives the notes page, its list and its detail over a note database, while dictation, the
 * router, the enhancer and time are replaced by test doubles. Loads and saves are asynchronous, so
 * the tests wait for a load count or a stored record and then look at the widgets. A change made
 * behind the page's back reaches it when the ticker's version is raised. Typed text is saved when
 * the test clock passes the pause after the last edit. The pure rules for row heights, scrolling,
 * key steps and status texts are checked directly with tables of values.
 */
#include "Data/HistoryFakes.h"
#include "Notes/NoteTestClock.h"
#include "Notes/NotesFixture.h"

#include "App/Settings/AppSettings.h"
#include "Dictation/RecorderCoordinator.h"
#include "Notes/NoteActions.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassShadow.h"
#include "UI/Main/Files/FileTranscriptionWiring.h"
#include "UI/Main/History/HistoryReprocessMenu.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Notes/NoteDetailView.h"
#include "UI/Notes/NoteListView.h"
#include "UI/Notes/NotesView.h"
#include "UI/Player/PlayThrough.h"
#include "support/Await.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>

using namespace std::chrono_literals;

namespace {

// The dictation as the views see it: a phase the test sets, and the takes
// it was asked for.
class FakeDictation : public QObject, public RecorderCoordinator
{
    Q_OBJECT
public:
    DictationPhase phase() const override { return m_phase; }
    // Asking for a take just records where it should go; the phase stays as it is. A test has to
    // follow with setPhase() to make the take appear to run.
    QCoro::Task<> start(TakeDestination destination) override
    {
        started.append(destination);
        co_return;
    }
    // Counted without a change of phase, so the views go on showing a recording until the test
    // sets another one.
    QCoro::Task<> stop() override
    {
        ++stops;
        co_return;
    }
    QCoro::Task<> cancel() override { co_return; }
    void togglePause() override {}
    // A value here is the reason why a take can't start, and nullopt means that it may.
    std::optional<QString> refusal() const override { return refused; }

    // The signal goes out even when the phase is the same as before. Tests use that to tell the
    // views that a take is over although the fake never left idle.
    void setPhase(DictationPhase phase)
    {
        m_phase = phase;
        Q_EMIT phaseChanged();
    }
    QList<TakeDestination> started;
    int stops = 0;
    std::optional<QString> refused;

Q_SIGNALS:
    void phaseChanged();

private:
    DictationPhase m_phase = DictationPhase::idle;
};

// Wires the page's services to the fakes and to the scratch folder. Pages are made by the tests
// themselves, and they hold references to the members here, so none may outlive the fixture.
class NotesViewTest : public NotesTest
{
protected:
    NotesViewTest()
    {
        // The services are filled by position, so their order must match the declaration. The
        // change callback raises the ticker's version, which is how an action's result gets back
        // to an open page. Recordings are looked up by name in the scratch folder, and the engine
        // is fixed to the local one.
        actions = std::make_unique<NoteActions>(NoteActions::Services{
            *database, router, enhancer, [] { return QStringList(); },
            [](const QString &text, const std::optional<QString> &) { return text.trimmed(); },
            [] { return STTEngine::local; }, [] { return std::optional<QString>(); },
            [] { return false; }, [this] { ticker.setVersion(ticker.version() + 1); },
            [](QString path) { return AudioDecoder::decode16kMono(std::move(path)); },
            [this](const QString &name) { return scratch.file(name); },
            [](QString) -> QCoro::Task<> { co_return; }});
        // The queue's save does nothing and reports no failure, so an import leaves no note
        // behind. The tests that add files look at the status line and not at the store.
        FileTranscriptionQueue::Services queueServices;
        queueServices.router = router;
        queueServices.engine = [] { return STTEngine::local; };
        queueServices.language = [] { return std::optional<QString>(); };
        queueServices.vocabulary = [] { return QStringList(); };
        queueServices.clean = [](const QString &text, const std::optional<QString> &) {
            return text;
        };
        queueServices.save = [](DictationRecord) -> QCoro::Task<> { co_return; };
        queueServices.didSave = [] {};
        queueServices.saveHistory = [] { return true; };
        queueServices.recordingURL = [this](QUuid id) {
            return scratch.file(id.toString(QUuid::WithoutBraces) + ".wav");
        };
        imports = std::make_unique<FileTranscriptionQueue>(queueServices);
    }
    // A page left at the end of a test still stores and leaves its note:
    // that ends before the store and the actions go.
    ~NotesViewTest() override
    {
        // The condition is never met, so the event loop runs for the full 300 ms. It has to happen
        // in the destructor's body, which runs before the members are destroyed.
        TestSupport::waitUntil([] { return false; }, 300);
    }

    // Filled by position, in the order in which NotesServices declares its fields. The callbacks
    // capture the fixture and read its members when called, so a test can set `pending` or a phase
    // before or after the page is made.
    NotesServices services()
    {
        return {*database,
                nullptr,
                *actions,
                *imports,
                ticker,
                dictation,
                [this](QObject *context, std::function<void()> changed) {
                    // The connection is tied to the given context object, so it ends with the view
                    // that asked for it, and no callback runs into a destroyed page.
                    return QObject::connect(&dictation, &FakeDictation::phaseChanged, context,
                                            std::move(changed));
                },
                {rewriteMode()},
                [this] { return pending; },
                [this] { pending.reset(); },
                {},
                QStringLiteral("Ctrl+Alt+Super+N"),
                {},
                [this](const QString &name) { return scratch.file(name); },
                clock.sleep(),
                [this] { ++dataFolderOpened; }};
    }
    // Each call makes a new id, so two modes from here are not the same mode even though their
    // name and prompt agree.
    static AIMode rewriteMode()
    {
        AIMode mode;
        mode.id = QUuid::createUuid();
        mode.name = QStringLiteral("Krócej");
        mode.prompt = QStringLiteral("Skróć.");
        mode.kind = AIModeKind::rewrite;
        return mode;
    }
    // Returns after the first load has finished, so a test can read the notes and the selection at
    // once. Notes the page should open with are created before this call.
    std::unique_ptr<NotesView> makePage(QSize size = {1000, 700})
    {
        auto page = std::make_unique<NotesView>(services());
        page->resize(size);
        page->show();
        waitForLoads(*page, 1);
        return page;
    }
    // `count` is the total since the page was made, not a number of further loads: 1 is the first
    // load, 2 the one after the first query. More loads than that also satisfy it. The settling
    // afterwards lets the work that follows a load finish before anything is checked.
    static void waitForLoads(NotesView &page, int count)
    {
        EXPECT_TRUE(TestSupport::waitUntil([&] { return page.loads() >= count; }));
        TestClock::settle();
    }
    // Gives the open note's view once its note has been read, or null when no note is open. A load
    // that never ends is recorded as a failure but the view is still returned, so the test goes
    // on.
    static NoteDetailView *loadedDetail(NotesView &page)
    {
        NoteDetailView *detail = page.detail();
        if (detail) {
            EXPECT_TRUE(TestSupport::waitUntil([detail] { return detail->hasLoaded(); }));
        }
        return detail;
    }

    // The router and the enhancer stand before the actions and the queue that use them. Members
    // are destroyed in reverse order, so the users go first.
    std::shared_ptr<FakeRouter> router = std::make_shared<FakeRouter>();
    FakeEnhancer enhancer;
    std::unique_ptr<NoteActions> actions;
    std::unique_ptr<FileTranscriptionQueue> imports;
    StatsTicker ticker;
    int dataFolderOpened = 0;
    FakeDictation dictation;
    std::optional<QUuid> pending;
    TestClock clock;
};

// No notes are created, so the first load comes back empty and the page has to explain itself,
// including the key chord passed in through the services.
TEST_F(NotesViewTest, AnEmptyLibraryShowsTheEmptyStateWithTheChord)
{
    auto page = makePage();
    EXPECT_EQ(page->state(), NotesView::State::empty);
    const auto texts = page->emptyState()->findChildren<GlassLabel *>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](GlassLabel *label) {
        return label->text().contains(QStringLiteral("naciśnij Ctrl+Alt+Super+N"));
    }));
    // A query of spaces counts as typed: the no-results panel instead.
    page->setQuery(QStringLiteral("  "));
    // A query causes a load of its own, so the test waits for the second one.
    waitForLoads(*page, 2);
    EXPECT_EQ(page->state(), NotesView::State::columns);
    EXPECT_TRUE(page->noResults()->isVisible());
    EXPECT_EQ(page->noResultsText()->text(), QStringLiteral("Nic nie pasuje do „  ”."));
}

// Over a temporary store the empty page says this session's notes are not
// kept, never a new user's invitation to write what to remember.
TEST_F(NotesViewTest, ATemporaryStoreIsNoNewUsersEmptyPage)
{
    NotesServices temporary = services();
    // The one difference from the ordinary services, so the other wording can be put down to this
    // flag alone.
    temporary.storeTemporary = true;
    NotesView page(std::move(temporary));
    page.resize(1000, 700);
    page.show();
    waitForLoads(page, 1);
    ASSERT_EQ(page.state(), NotesView::State::empty);
    // A label that can't be found gives an empty text, so a renamed label fails the comparison
    // below instead of crashing the test.
    const auto shown = [&](const char *name) {
        const auto *label = page.emptyState()->findChild<GlassLabel *>(QString::fromUtf8(name));
        return label ? label->text() : QString();
    };
    EXPECT_EQ(shown("emptyTitle"), QStringLiteral("Biblioteka nie została otwarta"));
    EXPECT_EQ(shown("emptyText"), QStringLiteral("Notatki z tej sesji pokażą się tutaj, ale nie "
                                                 "zostaną zachowane po zamknięciu aplikacji."));
}

TEST_F(NotesViewTest, TheEmptyStateShowsNoShadowOfTheHiddenColumns)
{
    auto page = makePage();
    ASSERT_EQ(page->state(), NotesView::State::empty);
    // In the empty state the columns are hidden, but their shadows are painted by widgets of their
    // own. A caster left visible would draw a shadow with nothing above it, so each visible one
    // must have a visible target.
    for (const QWidget *widget : page->findChildren<QWidget *>()) {
        const auto *caster = dynamic_cast<const GlassShadowCaster *>(widget);
        if (!caster || !caster->isVisibleTo(page.get()))
            continue;
        ASSERT_NE(caster->target(), nullptr);
        EXPECT_TRUE(caster->target()->isVisibleTo(page.get()))
            << caster->target()->metaObject()->className();
    }
}

TEST_F(NotesViewTest, APendingNoteAskedForBeforeTheFirstLoadIsOpenedAfterIt)
{
    create(note(1, QStringLiteral("pierwsza")));
    create(note(2, QStringLiteral("druga")));
    // Set before the page exists, so the request is already waiting when the first load runs.
    // Without it the page would open the newest note, number 2, which is why the older one is
    // asked for.
    pending = fixedID(1);
    auto page = makePage();
    EXPECT_EQ(page->selection(), fixedID(1));
    // The page clears the request through its callback, so a later reload does not pull the user
    // back to this note.
    EXPECT_EQ(pending, std::nullopt) << "taken once";
    ASSERT_NE(page->detail(), nullptr);
    EXPECT_EQ(page->detail()->noteID(), fixedID(1));
}

TEST_F(NotesViewTest, TheSelectionSurvivesReloadsAndASearchThatListsIt)
{
    create(note(1, QStringLiteral("mleko i chleb")));
    create(note(2, QStringLiteral("spotkanie z Leną")));
    create(note(3, QStringLiteral("lista książek")));
    auto page = makePage();
    ASSERT_EQ(page->notes().size(), 3);
    EXPECT_EQ(page->selection(), fixedID(3)) << "newest first";
    // The middle note is chosen because the page would pick the newest by itself, so a lost
    // selection would show up as number 3.
    page->select(fixedID(2));
    // A query that still lists the selected note keeps it open.
    page->setQuery(QStringLiteral("Leną"));
    waitForLoads(*page, 2);
    ASSERT_EQ(page->notes().size(), 1);
    EXPECT_EQ(page->selection(), fixedID(2));
    EXPECT_EQ(page->detail()->noteID(), fixedID(2));
    // Cleared, it lists everything again with the selection kept.
    page->setQuery(QString());
    waitForLoads(*page, 3);
    EXPECT_EQ(page->notes().size(), 3);
    EXPECT_EQ(page->selection(), fixedID(2));
    // A change elsewhere reloads through the ticker.
    create(note(4, QStringLiteral("nowa z zewnątrz")));
    // The note was written straight to the store, which the page does not watch; the raised
    // version is what makes it load again.
    ticker.setVersion(ticker.version() + 1);
    waitForLoads(*page, 4);
    EXPECT_EQ(page->notes().size(), 4);
}

// The editor never shows a note the search hides: the first note listed
// (the newest, as the store searches) takes its place, and a search that
// lists none leaves the editor empty.
TEST_F(NotesViewTest, ASearchThatHidesTheOpenNoteOpensTheFirstItLists)
{
    create(note(0, QStringLiteral("spotkanie z zespołem"), QStringLiteral("Notatka 0: spotkanie")));
    create(note(5, QStringLiteral("telefon od klienta"), QStringLiteral("Notatka 5: klient")));
    create(note(8, QStringLiteral("oferta dla klienta"), QStringLiteral("Notatka 80: klient")));
    auto page = makePage();
    // Starts from the oldest of the three notes, so the first search has to take the open note
    // away.
    page->select(fixedID(0));
    ASSERT_EQ(loadedDetail(*page)->noteID(), fixedID(0));
    // The steps build on one another. \"klient\" matches notes 5 and 8 and the newer one opens;
    // \"Notatka 5\" must find note 5 and not the one titled with 80; \"zzzz\" empties the editor;
    // and the last step shows that a note opens again from that empty state.
    const struct
    {
        const char *query;
        std::optional<QUuid> shown;
    } steps[] = {
        {"klient", fixedID(8)},
        {"Notatka 5", fixedID(5)},
        {"zzzz", std::nullopt},
        {"spotkanie", fixedID(0)},
    };
    // Counting starts from the loads made so far, and each query is expected to add one.
    int loads = page->loads();
    for (const auto &step : steps) {
        SCOPED_TRACE(step.query);
        page->setQuery(QString::fromUtf8(step.query));
        waitForLoads(*page, ++loads);
        EXPECT_EQ(page->selection(), step.shown);
        const std::optional<QUuid> listed =
            page->notes().isEmpty() ? std::nullopt : std::optional(page->notes().first().id);
        EXPECT_EQ(listed, step.shown) << "the first row the list shows";
        NoteDetailView *detail = loadedDetail(*page);
        // Without a selection there is no detail view at all, so a null pointer is turned into the
        // same empty value that the table holds.
        EXPECT_EQ(detail ? std::optional(detail->noteID()) : std::nullopt, step.shown);
    }
}

// The list runs 3, 2, 1 from the top, so deleting the middle note brings note 1 up into its place
// and the selection goes there.
TEST_F(NotesViewTest, DeletingSelectsTheNeighbourAndAFailureIsSaid)
{
    for (int n = 1; n <= 3; ++n)
        create(note(n, QStringLiteral("notatka %1").arg(n)));
    auto page = makePage();
    page->select(fixedID(2));
    page->deleteNote(*stored(2));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return page->notes().size() == 2; }));
    EXPECT_EQ(page->selection(), fixedID(1)) << "the row that moved up into its place";

    // The trigger makes SQLite refuse deletions from the table, which gives a real failure from
    // the store while reading still works.
    peek()->execute("CREATE TRIGGER refuse BEFORE DELETE ON notes BEGIN SELECT RAISE(ABORT, "
                    "'no'); END");
    // Read before the deletion, because a refused deletion is followed by a reload as well, and
    // that load must be counted from here.
    const int loads = page->loads();
    page->deleteNote(*stored(1));
    waitForLoads(*page, loads + 1);
    EXPECT_EQ(page->notes().size(), 2);
    // A refused deletion leaves both the row and the selection as they were, so the user can try
    // again on the same note.
    EXPECT_EQ(page->selection(), fixedID(1));
    ASSERT_TRUE(page->statusLine()->isVisible());
    EXPECT_EQ(page->statusLine()->label()->text(),
              QStringLiteral("Nie udało się odczytać ani zapisać danych."));
}

TEST_F(NotesViewTest, TheDeleteAlertNamesTheRecordingOnlyForAVoiceNote)
{
    NoteRecord voice = note(1, QString());
    // A file name is what makes a note a voice note for the alert, even though no such file exists
    // in this test.
    voice.audioFileName = QStringLiteral("V.wav");
    EXPECT_EQ(NotesView::deleteMessage(voice),
              QStringLiteral("Notatka i jej nagranie znikną z tego komputera."));
    EXPECT_EQ(NotesView::deleteMessage(note(2, QString())),
              QStringLiteral("Notatka zniknie z tego komputera."));
    create(voice);
    auto page = makePage();
    // This opens the alert and deletes nothing; the note goes when the destructive button is
    // clicked.
    page->confirmDelete(voice);
    ASSERT_NE(page->deleteAlert(), nullptr);
    EXPECT_EQ(page->deleteAlert()->message(), NotesView::deleteMessage(voice));
    QAbstractButton *destructive = page->deleteAlert()->destructiveButton();
    EXPECT_EQ(destructive->text(), QStringLiteral("Usuń"));
    destructive->click();
    // The deletion runs asynchronously, so the test waits until the record can no longer be read.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !stored(1); }));
}

TEST_F(NotesViewTest, TheImportLineFollowsTheQueue)
{
    using Kind = FileTranscriptionQueue::Status::Kind;
    using Item = FileTranscriptionQueue::Item;
    // Builds a queue entry by hand, so the status rule can be tried without running a
    // transcription.
    const auto item = [](const char *path, Kind kind) {
        return Item{QUuid::createUuid(), QString::fromUtf8(path),
                    FileTranscriptionQueue::Status::of(kind)};
    };
    struct Case
    {
        QList<Item> items;
        QStringList refused;
        bool processing;
        std::optional<InlineStatus> status;
    };
    // A running queue comes first: one file being transcribed and one waiting make 2, the finished
    // one is not counted, and the refused file is not mentioned. Once the queue stops, a failure
    // outranks a refusal and is named by its file name without the folder. With refusals alone the
    // first of them is named, so b.pdf does not appear.
    const Case cases[] = {
        {{}, {}, false, std::nullopt},
        {{item("/a/x.wav", Kind::done), item("/a/y.ogg", Kind::transcribing),
          item("/a/z.wav", Kind::waiting)},
         {"notes.txt"},
         true,
         InlineStatus{"Przepisuję nagrania: 2", InlineStatus::Tone::neutral}},
        {{item("/a/x.wav", Kind::done), item("/a/zła.wav", Kind::failed)},
         {"notes.txt"},
         false,
         InlineStatus{"Nie udało się przepisać: zła.wav. Jeśli nagranie się otworzyło, jest na "
                      "liście z przyciskiem „Spróbuj ponownie”.",
                      InlineStatus::Tone::error}},
        {{},
         {"notes.txt", "b.pdf"},
         false,
         InlineStatus{"Ten plik nie jest nagraniem: notes.txt", InlineStatus::Tone::error}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NotesView::importStatus(c.items, c.refused, c.processing), c.status);

    create(note(1, QStringLiteral("jest")));
    auto page = makePage();
    const QString text = scratch.file(QStringLiteral("notes.txt"));
    TestSupport::writeFile(text, "zwykły tekst");
    // A text file is refused before any transcription, which makes it a quick way to get a message
    // from the real queue.
    imports->add({text});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return page->statusLine()->isVisible(); }));
    EXPECT_EQ(page->statusLine()->label()->text(),
              QStringLiteral("Ten plik nie jest nagraniem: notes.txt"));
    // Hiding the line is the user's own act, so it must go at once without waiting for the queue
    // to change.
    page->hideStatusButton()->click();
    EXPECT_FALSE(page->statusLine()->isVisible());
}

// Text fields accept dropped text by themselves, so without special handling a file dragged from a
// file manager would be pasted as its path. Both fields are tried, as each could take the drop.
TEST_F(NotesViewTest, AFileDroppedOnTheTitleOrBodyIsImportedNotPasted)
{
    create(note(1, QStringLiteral("treść notatki")));
    auto page = makePage();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return page->detail()->noteID() == fixedID(1); }));
    const QString file = scratch.file(QStringLiteral("notes.txt"));
    TestSupport::writeFile(file, "zwykły tekst");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    // File managers offer a dragged file as a URL and as text. Both are set here, so the field
    // really has something that it could paste.
    data.setText(file);
    NoteDetailView *detail = page->detail();
    // A scrolling text editor receives its drag events in the viewport, so the event for the body
    // goes there and not to the editor.
    const struct
    {
        const char *what;
        QWidget *target;
    } targets[] = {{"body", detail->editor()->viewport()}, {"title", detail->titleField()}};
    for (const auto &target : targets) {
        SCOPED_TRACE(target.what);
        // Clears the message of the previous round; otherwise the wait below would be met by the
        // old line before this drop had done anything.
        page->hideStatusButton()->click();
        const QString title = detail->titleField()->text();
        const QString body = detail->editor()->toPlainText();
        const QPoint at = target.target->rect().center();
        // The drag has to enter and be accepted first, because in Qt a widget that refused the
        // drag gets no drop.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target.target, &enter);
        EXPECT_TRUE(enter.isAccepted()) << "the page takes the drag";
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target.target, &drop);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return page->statusLine()->isVisible(); }));
        EXPECT_EQ(page->statusLine()->label()->text(),
                  QStringLiteral("Ten plik nie jest nagraniem: notes.txt"))
            << "it went to the import";
        EXPECT_EQ(detail->titleField()->text(), title);
        // The message alone does not prove that the field left the drop alone, so the title and
        // body are compared with what they held before it.
        EXPECT_EQ(detail->editor()->toPlainText(), body) << "no path pasted";
    }
}

// A store that does not answer is never a new user's empty notes page: the
// notice says so, with a way to read again and to open the data folder.
TEST_F(NotesViewTest, AStoreFailureIsNeverTheEmptyNotesPage)
{
    create(note(1, QStringLiteral("jest")));
    // With the table renamed the page's query fails, while the rows stay intact for the recovery
    // further down.
    peek()->execute("ALTER TABLE notes RENAME TO notes_gone");
    auto page = makePage();
    EXPECT_TRUE(page->lastLoadFailed());
    EXPECT_NE(page->state(), NotesView::State::empty);
    ASSERT_TRUE(page->failureNotice()->isVisible());
    // An empty result and a failed one both leave no rows to show, so the panel for a search
    // without matches has to stay hidden as well.
    EXPECT_FALSE(page->noResults()->isVisible());
    QStringList texts;
    for (const GlassLabel *label : page->failureNotice()->findChildren<GlassLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Nie udało się wczytać notatek.")))
        << texts.join('|').toStdString();
    // Returns null when no button has the title, so the pointer is checked before each click. The
    // return type is written out because the two return statements would otherwise give different
    // types.
    const auto button = [&](const char *title) -> GlassButton * {
        for (GlassButton *button : page->failureNotice()->findChildren<GlassButton *>())
            if (button->text() == QString::fromUtf8(title))
                return button;
        return nullptr;
    };
    ASSERT_NE(button("Otwórz folder danych"), nullptr);
    button("Otwórz folder danych")->click();
    EXPECT_EQ(dataFolderOpened, 1);

    // Restores the table first, so the retry button has a store that answers again.
    peek()->execute("ALTER TABLE notes_gone RENAME TO notes");
    ASSERT_NE(button("Spróbuj ponownie"), nullptr);
    button("Spróbuj ponownie")->click();
    // The retry is an ordinary second load, and its success is what clears the failure and shows
    // the note again.
    waitForLoads(*page, 2);
    EXPECT_FALSE(page->lastLoadFailed());
    EXPECT_FALSE(page->failureNotice()->isVisible());
    EXPECT_EQ(page->list()->model()->notes().size(), 1);
}

// The layout follows the width of the page's area: at 1000 the list stands beside the detail at a
// fixed width of 300, and at 700 it goes above it.
TEST_F(NotesViewTest, ANarrowAreaStacksTheListAboveTheDetail)
{
    create(note(1, QStringLiteral("jest")));
    auto page = makePage({1000, 700});
    EXPECT_FALSE(page->isStacked());
    EXPECT_EQ(page->list()->width(), 300);
    page->resize(700, 700);
    QApplication::processEvents();
    EXPECT_TRUE(page->isStacked());
    // Stacked, the list takes a height made of whole rows. One row with its hairline is 65 high,
    // so the possible heights run 141, 206, 271 and so on.
    EXPECT_EQ(page->list()->height(), 271);
}

// However short the window, the stacked list shows whole rows: none is cut
// at its bottom edge.
TEST_F(NotesViewTest, AStackedListShowsOnlyWholeRows)
{
    // Eight notes are more than the tallest stacked list can hold, so the height is set by the
    // room and not by the number of notes.
    for (int i = 1; i <= 8; ++i)
        create(note(i, QStringLiteral("notatka %1").arg(i)));
    // In a window as a page is, which does not grow to what the page asks.
    QWidget window;
    window.resize(700, 720);
    auto *page = new NotesView(services(), &window);
    page->setGeometry(0, 0, 700, 720);
    window.show();
    waitForLoads(*page, 1);
    // The step from one row to the next is the row and the hairline above it.
    constexpr int pitch = NoteListDelegate::rowHeight + NoteListDelegate::separatorHeight;
    QSet<int> heights;
    for (int height = 420; height <= 720; height += 25) {
        page->setGeometry(0, 0, 700, height);
        // The first pass may post further layout work, and the second one carries it out, so the
        // height is read after both.
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_TRUE(page->isStacked());
        const int list = page->list()->height();
        // The first row has no hairline, so n rows take n row heights and n - 1 hairlines. Adding
        // one hairline back, after the insets are taken off, makes the rest an exact multiple of
        // the step if no row is cut.
        const int inside = list - 2 * NoteListView::inset + NoteListDelegate::separatorHeight;
        EXPECT_EQ(inside % pitch, 0) << "page " << height << ": list " << list;
        EXPECT_GE(list, NotesView::stackedListMinimum) << height;
        EXPECT_LE(list, NotesView::stackedListMaximum) << height;
        heights.insert(list);
    }
    // A list of one fixed height could pass the checks above, so at least two different heights
    // must have come up.
    EXPECT_GE(heights.size(), 2) << "the list follows the room it has: " << *heights.begin();
    EXPECT_EQ(NoteListView::wholeRowsHeight(NotesView::stackedListMaximum),
              NotesView::stackedListMaximum);
    // The height is rounded down to whole rows: 206 fits exactly and stays, while 205 is one short
    // and falls by a full step of 65 to 141.
    EXPECT_EQ(NoteListView::wholeRowsHeight(205), 141);
    EXPECT_EQ(NoteListView::wholeRowsHeight(206), 206);
}

// The rule for the next row is checked first as a function, then through real key events on the
// list.
TEST_F(NotesViewTest, ArrowKeysMoveTheSelectionWithoutWrapping)
{
    QList<NoteRecord> rows{note(1, "a"), note(2, "b"), note(3, "c")};
    struct Case
    {
        std::optional<QUuid> selection;
        int step;
        std::optional<int> target;
    };
    // Without a selection, or with one that the list does not hold, either key goes to the first
    // row. At the ends the step stays put: up from row 0 gives 0, and down from row 2 gives 2.
    const Case cases[] = {
        {std::nullopt, 1, 0}, {std::nullopt, -1, 0}, {QUuid::createUuid(), -1, 0},
        {rows[0].id, -1, 0},  {rows[2].id, 1, 2},    {rows[1].id, 1, 2},
        {rows[1].id, -1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NoteListView::stepTarget(rows, c.selection, c.step), c.target);
    EXPECT_EQ(NoteListView::stepTarget({}, std::nullopt, 1), std::nullopt);

    NoteListView list;
    list.setNotes(rows);
    QList<QUuid> requested;
    QObject::connect(&list, &NoteListView::selectionRequested,
                     [&requested](QUuid id) { requested.append(id); });
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(list.list(), &down);
    // The list asks for a selection and leaves it to its owner to set it. The test plays the owner
    // here; without this line the second key press would ask for the first row again.
    list.setSelection(requested.value(0));
    QApplication::sendEvent(list.list(), &down);
    EXPECT_EQ(requested, (QList<QUuid>{rows[0].id, rows[1].id}));
    // Consumed on an empty list too.
    NoteListView empty;
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(empty.list(), &up);
    // An accepted key goes no further, so an arrow pressed in an empty list can't set off
    // something in a widget around it.
    EXPECT_TRUE(up.isAccepted());
}

// Runs the same key press with and without reduced motion: one time the list is to spring to the
// row, the other time to be there at once.
TEST_F(NotesViewTest, TheArrowKeysScrollToTheRowUnderASpringOrAtOnce)
{
    QList<NoteRecord> rows;
    for (int n = 1; n <= 30; ++n)
        rows.append(note(n, QStringLiteral("notatka %1").arg(n)));
    GlassAnimator::shared().setManual(true);
    // The shared animator goes back to real time however the test ends, so the tests after it are
    // not left standing still.
    const auto manual = qScopeGuard([] { GlassAnimator::shared().setManual(false); });
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        QWidget host;
        GlassEnvironment::install(&host)->overrideReduceMotion(reduceMotion);
        auto *list = new NoteListView(&host);
        list->resize(300, 300);
        host.resize(300, 300);
        host.show();
        list->setNotes(rows);
        QApplication::processEvents();
        QListView *view = list->list();
        // Rows after the first carry their 1-pt hairline.
        EXPECT_EQ(view->visualRect(list->model()->index(0)).height(), NoteListDelegate::rowHeight);
        EXPECT_EQ(view->visualRect(list->model()->index(1)).height(),
                  NoteListDelegate::rowHeight + NoteListDelegate::separatorHeight);

        // Row 10 is selected but the list is still at the top, as a selection by itself does not
        // scroll. The Down key then moves to row 11, which lies far below a view 300 high.
        list->setSelection(rows[10].id);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(view, &down);
        // True when the whole row is inside the view. QRect's bottom() is the last pixel that
        // belongs to the rectangle, hence the strict comparison and the + 1 further down.
        const auto shown = [&] {
            const QRect rect = view->visualRect(list->model()->index(11));
            return rect.top() >= 0 && rect.bottom() < view->viewport()->height();
        };
        if (reduceMotion) {
            EXPECT_TRUE(shown()) << "the list jumps to the row";
        } else {
            EXPECT_EQ(view->verticalScrollBar()->value(), 0) << "the scroll springs";
            GlassAnimator::shared().advance(0.05);
            EXPECT_GT(view->verticalScrollBar()->value(), 0);
            EXPECT_FALSE(shown());
            // Stops when the spring rests, or after 200 steps, a little over three seconds of
            // animation. The cap makes a spring that never rests fail the next check instead of
            // hanging the test.
            for (int i = 0; i < 200 && GlassAnimator::shared().isRunning(); ++i)
                GlassAnimator::shared().advance(1.0 / 60.0);
            EXPECT_TRUE(shown());
        }
        // The smallest move: the row ends at the bottom edge.
        EXPECT_EQ(view->visualRect(list->model()->index(11)).bottom() + 1,
                  view->viewport()->height());
    }
    // The offset changes by the least that shows the row. A top at -20 takes 100 back to 80; a
    // bottom at 314 in a view of 300 adds 14 and gives 114; a row fully inside leaves 100. A row
    // of 410, taller than the view, is lined up by its top at 290, as going to its bottom would
    // hide its start.
    const struct
    {
        int value, top, bottom, height, expected;
    } moves[] = {{100, -20, 44, 300, 80},
                 {100, 250, 314, 300, 114},
                 {100, 10, 74, 300, 100},
                 {0, 290, 700, 300, 290}};
    for (const auto &m : moves)
        EXPECT_EQ(NoteListView::scrollShowing(m.value, m.top, m.bottom, m.height), m.expected);
}

// Two things could move the list while the user reads: a new selection and the row that is
// refreshed after a save. Both happen here with the list scrolled to its end.
TEST_F(NotesViewTest, ANewSelectionOrASavedRowKeepsTheListWhereItIsScrolled)
{
    for (int n = 1; n <= 30; ++n) {
        NoteRecord row = note(n, QStringLiteral("notatka %1").arg(n));
        // Each note gets its own minute, so the order is certain and note 1, the oldest, is the
        // last row. That is the row on screen after scrolling to the bottom.
        row.createdAt = at(4, 9, n);
        create(row);
    }
    auto page = makePage({1000, 500});
    QListView *list = page->list()->list();
    list->scrollToBottom();
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    page->select(fixedID(1));
    NoteDetailView *detail = loadedDetail(*page);
    ASSERT_NE(detail, nullptr);
    detail->editor()->setPlainText(QStringLiteral("zmieniona"));
    // Passes the pause after typing, so the edited note is saved and its row is updated.
    clock.advance(600ms);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return page->notes().last().body == "zmieniona"; }));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
}

TEST_F(NotesViewTest, TheListRowShowsLengthAndMarkerByTheRecord)
{
    NoteRecord typed = note(1, "a");
    NoteRecord voice = note(2, "b");
    voice.audioFileName = QStringLiteral("V.wav");
    // Copied before the length is set, while `failed` is copied after it. The order of these lines
    // is what gives the three voice records their different contents.
    NoteRecord silent = voice;
    silent.audioDuration = 0;
    voice.audioDuration = 3725;
    NoteRecord failed = voice;
    failed.transcriptError = QStringLiteral("");
    EXPECT_EQ(NoteListDelegate::lengthText(typed), std::nullopt);
    EXPECT_EQ(NoteListDelegate::lengthText(silent), std::nullopt);
    // 3725 seconds are one hour, two minutes and five seconds. A length of zero shows no text at
    // all, but the record keeps its voice marker.
    EXPECT_EQ(NoteListDelegate::lengthText(voice), QStringLiteral("1:02:05"));
    EXPECT_EQ(NoteListDelegate::lengthText(failed), QStringLiteral("1:02:05"));
    EXPECT_EQ(NoteListDelegate::marker(typed), NoteListDelegate::Marker::none);
    EXPECT_EQ(NoteListDelegate::marker(silent), NoteListDelegate::Marker::voice);
    // A transcription error takes the place of the voice marker, while the length is still shown,
    // as the recording itself is there.
    EXPECT_EQ(NoteListDelegate::marker(failed), NoteListDelegate::Marker::failed);
}

// Saving waits for a pause in typing, so a run of quick edits does not write a record for each
// key.
TEST_F(NotesViewTest, TypingIsSavedOnceAfterThePauseAndReportedInPlace)
{
    create(note(1, QStringLiteral("start")));
    auto page = makePage();
    NoteDetailView *detail = loadedDetail(*page);
    ASSERT_NE(detail, nullptr);
    // Five edits 100 ms apart take half a second in all. Each one starts the pause again, so the
    // store still holds the first text when the loop ends.
    for (const char *typed : {"start a", "start ab", "start abc", "start abcd", "start abcde"}) {
        detail->editor()->setPlainText(QString::fromUtf8(typed));
        clock.advance(100ms);
    }
    EXPECT_EQ(stored(1)->body, QStringLiteral("start"));
    clock.advance(600ms);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return stored(1)->body == "start abcde"; }));
    // The list gets the saved text too, so the row beside the editor does not go on showing the
    // old one.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return page->notes()[0].body == "start abcde"; }));
}

// An action that read the store before the typed text was saved would work on old words, or write
// over the new ones. Each action is therefore started straight after an edit, without moving the
// clock, so the pause can't have saved it.
TEST_F(NotesViewTest, EveryActionStoresTheDraftFirst)
{
    // The record carries a recording name, an earlier error and an original text, so all three
    // actions have something to work on. The recording itself is never written, so the retry finds
    // no audio.
    NoteRecord voice = note(1, QStringLiteral("tekst"));
    voice.audioFileName = QStringLiteral("missing.wav");
    voice.transcriptError = QStringLiteral("stary błąd");
    voice.originalBody = QStringLiteral("oryginał");
    create(voice);
    auto page = makePage();
    NoteDetailView *detail = loadedDetail(*page);
    ASSERT_NE(detail, nullptr);
    struct Case
    {
        const char *what;
        std::function<void()> act;
        // What the action worked on.
        std::function<QString()> handed;
    };
    // Each `handed` gives an empty text until its action has got going, which is what the wait
    // below looks for. For a take it is the body stored when the take was asked for, for a rewrite
    // the text the enhancer received, and for a retry the body once the stored error is no longer
    // the old one.
    const Case cases[] = {
        {"dictate", [detail] { detail->toggleDictation(); },
         [this] { return dictation.started.isEmpty() ? QString() : stored(1)->body; }},
        {"rewrite", [detail] { detail->runAI(rewriteMode()); },
         [this] { return enhancer.calls.isEmpty() ? QString() : enhancer.calls.last().text; }},
        {"retry", [detail] { detail->retry(); },
         [this] {
             return stored(1)->transcriptError != "stary błąd" ? stored(1)->body : QString();
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The number makes each text different, so what an earlier action left in the store can't
        // pass for this one.
        const QString typed = QStringLiteral("wpisane przed akcją %1").arg(++n);
        detail->editor()->setPlainText(typed);
        c.act();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !c.handed().isEmpty(); })) << c.what;
        EXPECT_EQ(c.handed(), typed) << c.what;
        // A rewrite or a retry locks the note while it runs, so the next edit waits until both are
        // over.
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            return !detail->isRunningAI() && !detail->isRetrying();
        })) << c.what;
        // Ends the take that the first action asked for. The fake sends its signal though it was
        // idle already, and the detail then stops treating the note as being dictated into.
        dictation.setPhase(DictationPhase::idle);
        // The next action starts from the stored note.
        // The stored note first: reading it runs the event loop, which may
        // replace the draft.
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            const auto note = stored(1);
            return detail->draft()->isShowing(*note);
        }));
    }
    // One start in three actions: neither the rewrite nor the retry may open a take.
    ASSERT_EQ(dictation.started.size(), 1);
    EXPECT_EQ(dictation.started[0], TakeDestination::appendToNote(fixedID(1)));
}

// A recording phase alone does not tell whose take it is. The detail has to know whether the take
// was asked for from this note, and lock the text in that case alone.
TEST_F(NotesViewTest, TheDetailIsBusyOnlyForWhatRunsHere)
{
    create(note(1, QStringLiteral("tekst")));
    auto page = makePage();
    NoteDetailView *detail = loadedDetail(*page);
    ASSERT_NE(detail, nullptr);
    // Idle: everything open.
    EXPECT_TRUE(detail->editor()->isEnabled());
    EXPECT_TRUE(detail->dictateButton()->isEnabled());

    // A take started elsewhere: only the dictate button waits.
    dictation.setPhase(DictationPhase::recording);
    // No toggleDictation() came before, so for this note the recording belongs to something else.
    EXPECT_TRUE(detail->editor()->isEnabled());
    EXPECT_FALSE(detail->dictateButton()->isEnabled());
    dictation.setPhase(DictationPhase::idle);

    // A take into this note: title and body locked, the stop button offered.
    detail->toggleDictation();
    // The fake does not change phase by itself, so the start is asked for first and the recording
    // phase is set here.
    dictation.setPhase(DictationPhase::recording);
    EXPECT_TRUE(detail->isDictatingHere());
    EXPECT_FALSE(detail->editor()->isEnabled());
    EXPECT_FALSE(detail->titleField()->isEnabled());
    EXPECT_EQ(detail->dictateButton()->text(), QStringLiteral("Zakończ dyktowanie"));
    EXPECT_EQ(detail->dictateButton()->style().kind, GlassButtonStyle::Kind::destructive);
    // The same button now ends the take, so it must stay usable while the title and the body are
    // locked.
    EXPECT_TRUE(detail->dictateButton()->isEnabled());
    EXPECT_TRUE(detail->aiMenu()->isEnabled());
    EXPECT_TRUE(detail->deleteButton()->isEnabled());
    detail->toggleDictation();
    // The second press during a recording asks to stop and does not open another take. The note
    // stays locked until the phase changes, which is the next step.
    EXPECT_EQ(dictation.stops, 1);
    dictation.setPhase(DictationPhase::idle);
    EXPECT_FALSE(detail->isDictatingHere());
    EXPECT_TRUE(detail->editor()->isEnabled());
    EXPECT_EQ(detail->dictateButton()->text(), QStringLiteral("Dyktuj"));

    // A rewrite: the menu processing, the dictate button still open.
    detail->showRunningAI();
    // A rewrite replaces the body, so the editor is locked meanwhile.
    EXPECT_TRUE(detail->aiMenu()->isProcessing());
    EXPECT_FALSE(detail->editor()->isEnabled());
    EXPECT_TRUE(detail->dictateButton()->isEnabled());
}

// A take that cannot start says why in the note, which stays on screen;
// the next take that starts clears it.
TEST_F(NotesViewTest, DictatingWithoutAModelSaysWhatIsMissingInTheNote)
{
    create(note(1, QStringLiteral("tekst")));
    auto page = makePage();
    page->show();
    NoteDetailView *detail = loadedDetail(*page);
    ASSERT_NE(detail, nullptr);
    const QString missing =
        QStringLiteral("Model lokalny nie jest gotowy. Pobierz go w zakładce Modele.");
    // The refusal is set on the fake, so the wording on screen can come only from the answer the
    // detail asked for.
    dictation.refused = missing;
    detail->toggleDictation();
    // The refusal is read before anything is started, so a take that can't run leaves no trace in
    // the recorder and no locked note.
    EXPECT_TRUE(dictation.started.isEmpty());
    EXPECT_FALSE(detail->isDictatingHere());
    EXPECT_EQ(detail->actionError(), missing);
    EXPECT_TRUE(detail->actionErrorLine()->isVisible());
    EXPECT_EQ(page->detail(), detail) << "the note stays open";

    dictation.refused.reset();
    detail->toggleDictation();
    EXPECT_EQ(dictation.started.size(), 1);
    // Starting a take clears the earlier message by itself; the user does not have to close it.
    EXPECT_EQ(detail->actionError(), std::nullopt);
    EXPECT_FALSE(detail->actionErrorLine()->isVisible());
}

// An empty note is dropped when the user leaves it, but a take still being transcribed will write
// into it. Dropping the note then would lose what was said.
TEST_F(NotesViewTest, LeavingANoteWhileItsTakeIsTranscribedKeepsIt)
{
    create(note(1, QString()));
    create(note(2, QStringLiteral("inna")));
    auto page = makePage();
    page->select(fixedID(1));
    NoteDetailView *detail = loadedDetail(*page);
    ASSERT_NE(detail, nullptr);
    detail->toggleDictation();
    // The recording is over but its text has not come yet, which is the moment when the note still
    // looks empty.
    dictation.setPhase(DictationPhase::transcribing);
    page->select(fixedID(2));
    // Gives a wrong deletion time to happen, as the check that follows could otherwise pass just
    // by being early.
    TestClock::settle();
    EXPECT_TRUE(stored(1)) << "the take still lands in it";
    // Once idle, an empty note that is left goes.
    dictation.setPhase(DictationPhase::idle);
    page->select(fixedID(1));
    // Waits until the empty note has been read again, so that it is left as a loaded note.
    loadedDetail(*page);
    page->select(fixedID(2));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !stored(1); }));
}

TEST_F(NotesViewTest, AReloadReplacesTheDraftOnlyWithoutUnsavedText)
{
    create(note(1, QStringLiteral("przed")));
    auto page = makePage();
    NoteDetailView *detail = loadedDetail(*page);
    ASSERT_NE(detail, nullptr);
    // A rewrite stored elsewhere replaces a draft with nothing unsaved.
    TestAwait::run(database->modifyNote(fixedID(1), [](NoteRecord &r) { r.body = "po AI"; }));
    // The change went around the page, so the ticker has to announce it before the detail reads
    // the note again.
    ticker.setVersion(ticker.version() + 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return detail->editor()->toPlainText() == "po AI"; }));

    // A failed save keeps the user's text through the next reload.
    peek()->execute("CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, "
                    "'no'); END");
    detail->editor()->setPlainText(QStringLiteral("moje zmiany"));
    // Sets off the save, which the trigger refuses, so the typed text exists in the editor alone.
    clock.advance(600ms);
    TestClock::settle();
    EXPECT_TRUE(detail->draft()->hasUnsavedChanges());
    // The text is the same before and after a correct reload, so the load count is the way to know
    // that a reload really took place.
    const int loads = detail->loads();
    ticker.setVersion(ticker.version() + 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return detail->loads() > loads; }));
    EXPECT_EQ(detail->editor()->toPlainText(), QStringLiteral("moje zmiany"));
    peek()->execute("DROP TRIGGER refuse");
    page.reset();
    // Destroying the page leaves the note, and leaving stores what is still unsaved, now that the
    // trigger is gone. The write ends after the page does, so the test waits for the record.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return stored(1)->body == "moje zmiany"; }));
}

TEST_F(NotesViewTest, AnImportedRecordingBecomesANoteKeepingOnlyWhatItsStatusAllows)
{
    // Holds a text and an error message at once, so the status has to decide which of the two
    // reaches the note.
    DictationRecord record;
    record.id = QUuid::createUuid();
    record.createdAt = QDateTime(QDate(2025, 3, 4), QTime(9, 0), Qt::UTC);
    record.text = QStringLiteral("tekst z pliku");
    record.audioFileName = QStringLiteral("ABC.wav");
    record.audioDuration = 12.5;
    record.language = QStringLiteral("pl");
    record.modelName = QStringLiteral("Whisper Small");
    record.errorMessage = QStringLiteral("Nic nie usłyszałem.");
    struct Case
    {
        DictationStatus status;
        QString body;
        std::optional<QString> error;
    };
    // A completed recording keeps its text and drops the message; a failed one keeps the message
    // as its transcript error and leaves the body empty.
    const Case cases[] = {
        {DictationStatus::completed, QStringLiteral("tekst z pliku"), std::nullopt},
        {DictationStatus::failed, QString(), QStringLiteral("Nic nie usłyszałem.")},
    };
    for (const Case &c : cases) {
        record.status = c.status;
        const NoteRecord imported = FileTranscriptionWiring::importedNote(record);
        // The expected note is built field by field and compared whole, so a field filled in by
        // mistake fails as well. The note takes over the record's id, and both of its dates come
        // from the record's creation.
        NoteRecord expected;
        expected.id = record.id;
        expected.createdAt = record.createdAt;
        expected.updatedAt = record.createdAt;
        expected.body = c.body;
        expected.audioFileName = record.audioFileName;
        expected.audioDuration = 12.5;
        expected.language = record.language;
        expected.transcriptModel = record.modelName;
        expected.transcriptError = c.error;
        EXPECT_EQ(imported, expected);
    }
}

} // namespace

#include "NotesViewTest.moc"

TEST_F(NotesViewTest, ANewNoteTakesTheCursorAndAnOpenedOneDoesNot)
{
    const NoteRecord old = note(1, QStringLiteral("Treść."), QStringLiteral("Stara"));
    create(old);
    auto page = makePage();
    // Focus counts only in an active window, so without this wait the first check would pass for
    // the wrong reason and the last one would fail.
    page->activateWindow();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return page->isActiveWindow(); }));
    page->select(old.id);
    NoteDetailView *opened = loadedDetail(*page);
    ASSERT_NE(opened, nullptr);
    // Focus could also arrive a moment after the load, so pending work is finished before the test
    // says that it did not.
    TestClock::settle();
    EXPECT_FALSE(opened->editor()->hasFocus());

    page->createNote();
    // The new note gets a detail of its own, so the page is asked again on each try. The id tells
    // it from the old note, whose view may still be there at first.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return page->detail() && page->detail()->noteID() != old.id && page->detail()->hasLoaded();
    }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return page->detail()->editor()->hasFocus(); }));
}

TEST_F(NotesViewTest, AVoiceNotesRecordingPlaysToItsEndThroughTheDetail)
{
    // Playing needs a sound server to play to, so the test is skipped and not failed where there
    // is none.
    if (!PlayThrough::haveSoundServer())
        GTEST_SKIP() << "needs the test sound server (scripts/with-test-services)";
    NoteRecord voice = note(1, QStringLiteral("tekst"));
    voice.audioFileName = QStringLiteral("V.wav");
    // The recording is written under the name the note refers to, in the folder where the page's
    // services look for it, and before the page opens the note.
    TestSupport::writeFile(scratch.file(*voice.audioFileName),
                           AudioDecoder::wavData16k(PlayThrough::tone(1.5)));
    create(voice);
    auto page = makePage();
    NoteDetailView *detail = loadedDetail(*page);
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(detail->player(), nullptr);
    // The player is passed as a function that asks the detail each time and not as a fixed
    // pointer, so what is checked is the player the detail has at that moment.
    PlayThrough::expectPlaysToTheEnd(scratch.file(QStringLiteral("monitor.raw")),
                                     PlayThrough::pressPlay(*detail->player()),
                                     [detail] { return detail->player(); });
}
