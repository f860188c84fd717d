/*
 * Runs the history page over a test store with faked output, router, enhancer and confirmation,
 * and checks what the page shows, selects, exports and deletes. Tests store entries first, build
 * the page with open(), then act through loading() or flow(), which block until the list or the
 * page reports the end of the work. A change written straight to the store reaches an open page
 * once the version in the shared ticker is raised. One derived fixture records the widgets and
 * values a user holds and compares them after each background change. One test needs no page: it
 * drives the list alone and resolves its fetches in reverse order.
 */
#include "../../Data/DatabaseFixture.h"
#include "../../Data/HistoryFakes.h"

#include "App/Base/AppPaths.h"
#include "App/Settings/AppSettings.h"
#include "Audio/AudioDecoder.h"
#include "Data/HistoryActions.h"
#include "Support/Settings/UserDefaults.h"
#include "Text/DictionaryStore.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Main/Dashboard/DashboardView.h"
#include "UI/Main/History/HistoryList.h"
#include "UI/Main/History/HistoryView.h"
#include "UI/Main/MainColumn.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/Player/AudioPlayerModel.h"
#include "UI/Main/Player/AudioPlayerView.h"
#include "UI/Main/Tools/ToolNoticePanel.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Player/PlayThrough.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QScrollBar>
#include <QTest>

#include "support/SilentToasts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Answers each question as told and remembers the titles.
class FakeConfirmation : public HistoryConfirming
{
public:
    // Answers before it returns, by running exactly one of the two callbacks, so a test can look
    // at the page right after asking. The answer is read from accept at the time of the question
    // and can be switched between two questions.
    void confirm(QWidget *, const QString &title, const QString &, std::function<void()> onConfirm,
                 std::function<void()> onCancel) override
    {
        // Recorded before the answer, so a refused question counts too: one refusal, one accepted
        // delete and one delete of the selection give three titles.
        titles.append(title);
        if (accept)
            onConfirm();
        else
            onCancel();
    }
    bool accept = true;
    QStringList titles;
};

// Each call makes a new id, so two modes from here differ even though their other values are
// equal.
AIMode listMode()
{
    AIMode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Lista zadań");
    mode.prompt = QStringLiteral("Zrób listę.");
    mode.kind = AIModeKind::rewrite;
    mode.deadlineSeconds = 5;
    return mode;
}

class HistoryPageTest : public DatabaseTest
{
protected:
    HistoryPageTest()
    {
        // The directory has to exist before a test writes a take into it.
        QDir().mkpath(recordings());
        // Built in the constructor body, when all members below are already initialised; the
        // lambdas read them later through this. The second callback raises the same version that
        // tests raise by hand after writing to the store.
        actions = std::make_unique<HistoryActions>(HistoryActions::Services{
            *database, output, router, enhancer, [] { return QStringList(); },
            [this] { stats.setVersion(stats.version() + 1); },
            [this](QString) -> QCoro::Task<std::optional<QString>> {
                // A copy: g++ 12 moves a member named in co_return.
                const std::optional<QString> chosen = exportPath;
                co_return chosen;
            },
            [](const QString &, const QString &) {}, recordings()});
    }

    QString recordings() const { return scratch.file(QStringLiteral("Recordings")); }

    // Stores one entry and blocks until the write is done, so a page opened next can load it. An
    // empty text is replaced by a numbered default, which means an entry with no text can't be
    // made here.
    void save(int n, int minutesAgo, QString text = {})
    {
        DictationRecord record;
        record.id = fixedID(n);
        // Counted back from the fixture's clock: save(1, 60) dates the entry 3600 seconds ago.
        // Tests that pass the same n for both numbers get entry 1 as the newest and so at the top.
        record.createdAt = clock.now().addSecs(-60 * minutesAgo);
        record.text = text.isEmpty() ? QStringLiteral("wpis numer %1").arg(n) : text;
        record.wordCount = 3;
        record.audioDuration = 2;
        database->save(record).waitForFinished();
    }

    // Builds and shows the page and returns once its first load is over. A failed load must end
    // this wait as well, since the store failure test opens its page here too. The reference is
    // good until view is reset or open() is called again.
    HistoryView &open(HistoryList::SampleRow sampleRow = {}, bool storeTemporary = false)
    {
        view = std::make_unique<HistoryView>(
            PageContext{settings,
                        mainRouter,
                        toasts,
                        [this](const QUrl &url) { opened.append(url); },
                        {},
                        false,
                        storeTemporary},
            HistoryPageServices{*database, *actions, stats, dictionary, recordings(), confirmation,
                                std::move(sampleRow)});
        // Connected after the constructor, so a first load that ended inside it is not counted.
        // That is why the wait below asks isLoaded() and not the counter.
        QObject::connect(view->list(), &HistoryList::loadFinished, [this] { ++loads; });
        view->resize(900, 700);
        view->show();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return view->list()->isLoaded(); }));
        // Delivers the events the load left behind, such as layout requests, before a test reads
        // sizes or visibility.
        QCoreApplication::processEvents();
        return *view;
    }
    // Runs what starts a load and waits until that load finished.
    template<typename Trigger>
    void loading(Trigger trigger)
    {
        // Taken before the trigger runs, so a load that ends inside the trigger is noticed as
        // well. A trigger that starts no load makes the expectation below fail.
        const int before = loads;
        trigger();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return loads > before; }));
        QCoreApplication::processEvents();
    }
    // Runs a flow and waits until its result is on the page.
    template<typename Start>
    void flow(Start start)
    {
        // Set through a connection made before start(), because a flow can end before the call
        // that started it returns.
        bool finished = false;
        auto connection =
            QObject::connect(view.get(), &HistoryView::flowFinished, [&] { finished = true; });
        start();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return finished; }));
        // The slot writes to a local variable of this method, so the connection must not outlive
        // the call.
        QObject::disconnect(connection);
    }
    // Down, then Shift+Down twice in the focused list.
    void selectTopThreeByKeys()
    {
        view->list()->setFocus();
        // With nothing selected, the first Down takes the top row; each Shift+Down then extends
        // the selection by one. For entries saved newest first that gives 1, 2 and 3.
        QTest::keyClick(view->list(), Qt::Key_Down);
        QTest::keyClick(view->list(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view->list(), Qt::Key_Down, Qt::ShiftModifier);
    }
    // setText replaces the whole query in one change, so a second call doesn't append to the
    // first. It emits textChanged but not textEdited.
    void type(const QString &text) { view->searchField()->field()->setText(text); }
    // The ids of the loaded rows in list order, so comparing with a QList checks order as well as
    // content.
    QList<QUuid> ids() const
    {
        QList<QUuid> list;
        for (const DictationRecord &record : view->list()->rows())
            list.append(record.id);
        return list;
    }

    // Members are initialised in the order they are declared: defaults must stand before settings,
    // and section before mainRouter, because each is passed to the other's constructor.
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("settings.json")));
    AppSettings settings{defaults};
    SelectedSection section;
    MainRouter mainRouter{section};
    SilentToasts toasts;
    StatsTicker stats;
    DictionaryStore dictionary{scratch.file("dictionary.json"), false};
    FakeOutput output;
    FakeRouter router;
    FakeEnhancer enhancer;
    // Read when an export asks for its target, so a test can change it between two flows. Until a
    // test sets it, the answer is that no path was chosen.
    std::optional<QString> exportPath;
    std::unique_ptr<HistoryActions> actions;
    std::shared_ptr<FakeConfirmation> confirmation = std::make_shared<FakeConfirmation>();
    // Declared after the services it is given, and therefore destroyed before them.
    std::unique_ptr<HistoryView> view;
    QList<QUrl> opened;
    // Counts finished loads across all pages a test opens; loading() compares it with an earlier
    // value, so it needs no reset.
    int loads = 0;
};

// Changes limit, selection and expansion first, then searches, to tell apart what a new query
// resets and what it leaves alone.
TEST_F(HistoryPageTest, SearchResetsLimitAndExpansionButKeepsTheSelection)
{
    // 120 entries are more than two steps of 50 and fewer than three, so the button for more is
    // needed twice and then has nothing left to show. Entry 7 alone has a text the search below
    // can find.
    for (int n = 1; n <= 120; ++n)
        save(n, n, n == 7 ? QStringLiteral("spotkanie z zarządem") : QString());
    open();
    EXPECT_EQ(view->list()->rows().size(), 50);
    EXPECT_FALSE(view->countLabel()->isVisible());
    ASSERT_TRUE(view->list()->showMoreButton()->isVisible());
    loading([&] { view->list()->showMoreButton()->click(); });
    loading([&] { view->list()->showMoreButton()->click(); });
    // The limit grows in steps of 50 whatever the store holds: 50, 100, 150. With 120 entries all
    // are listed, and the button goes.
    EXPECT_EQ(view->limit(), 150);
    EXPECT_EQ(view->list()->rows().size(), 120);
    EXPECT_FALSE(view->list()->showMoreButton()->isVisible());

    HistoryRow *row = view->list()->row(fixedID(3));
    ASSERT_NE(row, nullptr);
    // The circle's place depends on the width of the summary, so it is computed from the present
    // width and the click goes to its centre.
    const QRectF circle = row->summary()->geometry(row->summary()->width()).circle;
    QTest::mouseMove(row->summary(), circle.center().toPoint());
    QTest::mouseClick(row->summary(), Qt::LeftButton, {}, circle.center().toPoint());
    EXPECT_EQ(view->selection().selected(), QSet<QUuid>{fixedID(3)});
    EXPECT_TRUE(view->countLabel()->isVisible());
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("Zaznaczono: 1"));
    view->list()->row(fixedID(5));
    // Moves on from the clicked entry 3 to entry 4, which becomes the whole selection; Return then
    // expands it. The checks after the search therefore expect 4, not 3.
    QTest::keyClick(view->list(), Qt::Key_Down);
    QTest::keyClick(view->list(), Qt::Key_Return);
    EXPECT_EQ(view->selection().expanded(), fixedID(4));

    // Matching ignores case and diacritics: this query finds "zarządem" in entry 7.
    loading([&] { type(QStringLiteral("Zarzad")); });
    // A new query starts again from the first step, down from 150.
    EXPECT_EQ(view->limit(), 50);
    EXPECT_EQ(view->selection().expanded(), std::nullopt);
    EXPECT_EQ(ids(), QList<QUuid>{fixedID(7)});
    // The hidden entry stays selected.
    EXPECT_EQ(view->selection().selected(), QSet<QUuid>{fixedID(4)});
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("Zaznaczono: 1"));

    loading([&] { type(QStringLiteral("nic takiego")); });
    ASSERT_NE(view->list()->emptyState(), nullptr);
    EXPECT_EQ(
        view->list()->emptyState()->findChild<GlassLabel *>(QStringLiteral("emptyTitle"))->text(),
        QStringLiteral("Brak wyników"));
}

// Nothing is saved, so the page opens on its empty state.
TEST_F(HistoryPageTest, TheEmptyStateShowsAllOfItsWrappedText)
{
    open();
    ASSERT_NE(view->list()->emptyState(), nullptr);
    auto *text = view->list()->emptyState()->findChild<GlassLabel *>(QStringLiteral("emptyText"));
    ASSERT_NE(text, nullptr);
    // heightForWidth is what the wrapped text needs at the width the label really got. A smaller
    // height would cut off the last line.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    const QWidget *panel = text->parentWidget();
    // The label's rectangle is moved into the panel's coordinates, so this also catches text that
    // is tall enough but sticks out of the panel.
    EXPECT_TRUE(panel->rect().contains(QRect(text->mapTo(panel, QPoint()), text->size())));
}

// Over a temporary store an empty history tells what this session's
// dictations become, never a new user's welcome; what the session saves
// still lists, and a search without hits says so as always.
TEST_F(HistoryPageTest, ATemporaryStoreIsNoNewUsersEmptyHistory)
{
    open({}, true);
    // Looks the label up again on each call, because the empty state comes and goes with the rows.
    // If the state or the label is missing it gives an empty string, and the comparison fails
    // without a null access.
    const auto shown = [&](const char *name) {
        const QWidget *empty = view->list()->emptyState();
        const auto *label =
            empty ? empty->findChild<GlassLabel *>(QString::fromUtf8(name)) : nullptr;
        return label ? label->text() : QString();
    };
    EXPECT_EQ(shown("emptyTitle"), QStringLiteral("Biblioteka nie została otwarta"));
    EXPECT_EQ(shown("emptyText"),
              QStringLiteral("Dyktowania z tej sesji pokażą się tutaj, ale nie zostaną zachowane "
                             "po zamknięciu aplikacji."));
    // A temporary store is not a failed load, so the failure notice stays hidden.
    EXPECT_FALSE(view->list()->failureNotice()->isVisible());

    save(1, 1);
    // The entry went straight into the store; raising the version is what makes the open page read
    // it.
    loading([&] { stats.setVersion(stats.version() + 1); });
    EXPECT_EQ(ids(), QList<QUuid>{fixedID(1)});
    EXPECT_EQ(view->list()->emptyState(), nullptr);

    loading([&] { type(QStringLiteral("nic takiego")); });
    EXPECT_EQ(shown("emptyTitle"), QStringLiteral("Brak wyników"));
}

TEST_F(HistoryPageTest, KeysDriveTheSelectionOffscreen)
{
    for (int n = 1; n <= 6; ++n)
        save(n, n);
    open();
    selectTopThreeByKeys();
    EXPECT_EQ(view->selection().selected(), (QSet<QUuid>{fixedID(1), fixedID(2), fixedID(3)}));
    // Return with three selected is not ours; Escape clears.
    QTest::keyClick(view->list(), Qt::Key_Return);
    // Return expands a single selected row, as other tests show; with three selected it must leave
    // the expansion empty.
    EXPECT_EQ(view->selection().expanded(), std::nullopt);
    QTest::keyClick(view->list(), Qt::Key_Escape);
    EXPECT_TRUE(view->selection().selected().isEmpty());
    QTest::keyClick(view->list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->selection().selected().size(), 6);
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("Zaznaczono: 6"));
    // The row's own state has to follow the selection, not just the counter in the header.
    EXPECT_TRUE(view->list()->row(fixedID(6))->state().isSelected);
}

// Stages each mark by hand and tries the other action, then runs both actions for real to see that
// their marks are gone at the end.
TEST_F(HistoryPageTest, BusyAndAIRunsExcludeEachOther)
{
    save(1, 1, QStringLiteral("tekst do poprawy"));
    open();
    // Staged marks: a started flow may finish before the call returns.
    HistoryMarks running;
    running.aiRuns.insert(fixedID(1), QStringLiteral("Lista zadań"));
    view->showMarks(running);
    EXPECT_TRUE(view->list()->row(fixedID(1))->state().aiRunMode.has_value());
    // Refused because an AI run is marked on the entry: the call must leave no busy mark. The
    // opposite order is tried below.
    view->retranscribe(fixedID(1));
    EXPECT_FALSE(view->marks().busy.contains(fixedID(1)));
    HistoryMarks busy;
    busy.busy.insert(fixedID(1));
    view->showMarks(busy);
    view->reprocess(fixedID(1), listMode());
    EXPECT_FALSE(view->marks().aiRuns.contains(fixedID(1)));
    // Clears the staged marks; the busy mark would otherwise block the real run that follows.
    view->showMarks(HistoryMarks());

    flow([&] { view->reprocess(fixedID(1), listMode()); });
    // Working on a stored text with a given mode goes straight to the enhancer, once, and asks the
    // router nothing.
    EXPECT_TRUE(router.calls.isEmpty());
    ASSERT_EQ(enhancer.calls.size(), 1);
    EXPECT_TRUE(view->marks().aiRuns.isEmpty());

    // The entry has no recording: the message stays on the row.
    flow([&] { view->retranscribe(fixedID(1)); });
    EXPECT_TRUE(view->marks().busy.isEmpty());
    EXPECT_EQ(view->marks().rowMessages.value(fixedID(1)),
              QStringLiteral("Ten wpis nie ma zapisanego nagrania."));
    EXPECT_EQ(view->list()->row(fixedID(1))->state().message,
              view->marks().rowMessages.value(fixedID(1)));
}

// Follows one selection of three through an export, a refused delete, a delete of one entry and a
// delete of the rest, checking after each what is still selected.
TEST_F(HistoryPageTest, SelectionIsPrunedOnlyAfterADeleteAndExportGetsExactlyTheSelection)
{
    for (int n = 1; n <= 5; ++n)
        save(n, n);
    open();
    selectTopThreeByKeys();

    ASSERT_EQ(view->selection().selected().size(), 3);
    exportPath = scratch.file(QStringLiteral("eksport.csv"));
    flow([&] { view->exportSelection(); });
    const QString csv = QString::fromUtf8(TestSupport::readFile(*exportPath));
    ASSERT_FALSE(csv.isEmpty());
    // The ids of entries 1 to 3 must be in the file and those of 4 and 5 must not. Braces are
    // dropped and case is ignored, so the check doesn't hang on how the file writes an id.
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(csv.contains(fixedID(n).toString(QUuid::WithoutBraces), Qt::CaseInsensitive),
                  n <= 3)
            << n;
    // An export leaves the selection as it was.
    EXPECT_EQ(view->selection().selected().size(), 3);
    EXPECT_FALSE(view->headerStatus()->isVisible());

    // A single delete takes exactly its entry and leaves the others selected.
    confirmation->accept = false;
    view->askDelete(fixedID(2));
    // The refusal has already been given when askDelete returns, so no delete may be pending and
    // all five entries must still be stored.
    EXPECT_EQ(view->pendingDelete(), std::nullopt);
    EXPECT_EQ(database->count().result(), 5);
    confirmation->accept = true;
    view->list()->row(fixedID(2));
    flow([&] { view->askDelete(fixedID(2)); });
    // Of {1, 2, 3} just the deleted entry is taken out.
    EXPECT_EQ(view->selection().selected(), (QSet<QUuid>{fixedID(1), fixedID(3)}));
    // The flow can end before the list has read the store again, so the row's disappearance is
    // waited for separately.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !ids().contains(fixedID(2)); }));

    flow([&] { view->askDeleteSelection(); });
    // Both questions about one entry are here, the refused one included. The two entries still
    // selected are asked about once, under the title for several.
    EXPECT_EQ(confirmation->titles,
              (QStringList{QStringLiteral("Usunąć ten wpis?"), QStringLiteral("Usunąć ten wpis?"),
                           QStringLiteral("Usunąć zaznaczone wpisy?")}));
    EXPECT_TRUE(view->selection().selected().isEmpty());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return ids().size() == 2; }));
    // Five entries less one, less two.
    EXPECT_EQ(database->count().result(), 2);
}

TEST_F(HistoryPageTest, AFailedExportShowsItsMessageInTheHeader)
{
    save(1, 1);
    open();
    view->list()->setFocus();
    QTest::keyClick(view->list(), Qt::Key_Down);
    // The directories in this path don't exist, so the file can't be written.
    exportPath = scratch.file(QStringLiteral("brak/katalogu/eksport.csv"));
    flow([&] { view->exportSelection(); });
    ASSERT_TRUE(view->headerStatus()->isVisible());
    EXPECT_FALSE(view->headerStatus()->label()->text().isEmpty());
    exportPath = scratch.file(QStringLiteral("eksport.csv"));
    // The next export that succeeds also takes the old message away.
    flow([&] { view->exportSelection(); });
    EXPECT_FALSE(view->headerStatus()->isVisible());
}

// Makes reads fail by renaming the table and checks three moments: a failed first load, a retry
// that works, and a failure when rows are already shown.
TEST_F(HistoryPageTest, AStoreFailureIsNeverTheEmptyHistory)
{
    save(1, 1);
    // The first fetch fails: the notice with what to do, no empty state.
    peek()->execute("ALTER TABLE dictations RENAME TO dictations_gone");
    open();
    EXPECT_TRUE(view->list()->lastLoadFailed());
    ToolNoticePanel *notice = view->list()->failureNotice();
    EXPECT_TRUE(notice->isVisible());
    QStringList texts;
    for (const GlassLabel *label : notice->findChildren<GlassLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Nie udało się wczytać historii.")));
    EXPECT_EQ(view->list()->emptyState(), nullptr);
    // Finds a button by its visible text and returns null if there is none, so each use is
    // preceded by an assertion.
    const auto button = [&](const char *title) -> GlassButton * {
        for (GlassButton *button : notice->findChildren<GlassButton *>())
            if (button->text() == QString::fromUtf8(title))
                return button;
        return nullptr;
    };
    ASSERT_NE(button("Otwórz folder danych"), nullptr);
    button("Otwórz folder danych")->click();
    // The page doesn't open the folder itself: it hands the address to the callback from its
    // context, which the fixture collects.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(AppPaths::dataDirectory())});

    // Read again by the user, once the store answers.
    peek()->execute("ALTER TABLE dictations_gone RENAME TO dictations");
    ASSERT_NE(button("Spróbuj ponownie"), nullptr);
    loading([&] { button("Spróbuj ponownie")->click(); });
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(ids(), QList<QUuid>{fixedID(1)});

    // A later failure keeps the rows and shows the same notice.
    peek()->execute("ALTER TABLE dictations RENAME TO dictations_gone");
    // loading() waits for the end of a load, not for its success, so it serves a failing read too.
    loading([&] { stats.setVersion(stats.version() + 1); });
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(ids(), QList<QUuid>{fixedID(1)});
    EXPECT_EQ(view->list()->emptyState(), nullptr);
}

// The fetch handed to the list returns futures the test completes itself, so it can let the newer
// query answer before the older one.
TEST(HistoryListLoads, ASlowFetchNeverOverwritesANewerResult)
{
    QList<std::shared_ptr<QPromise<QList<DictationRecord>>>> pending;
    HistoryRowContext context;
    HistorySelection selection;
    HistoryMarks marks;
    HistoryList list(
        [&pending](QString, int) {
            // QPromise can be moved but not copied; the shared pointer lets it sit in the list. It
            // also keeps the promise alive: destroying an unfinished one would cancel its future.
            auto promise = std::make_shared<QPromise<QList<DictationRecord>>>();
            promise->start();
            pending.append(promise);
            return promise->future();
        },
        context, selection, marks, {}, {});
    list.setLoadKey(QStringLiteral("stary"), 50, 0);
    list.setLoadKey(QStringLiteral("nowy"), 50, 0);
    // The second key has started its own fetch without waiting for the first. Index 0 is the old
    // query, index 1 the new.
    ASSERT_EQ(pending.size(), 2);
    DictationRecord newer;
    newer.text = QStringLiteral("nowy");
    pending[1]->addResult(QList<DictationRecord>{newer});
    pending[1]->finish();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return list.isLoaded(); }));
    DictationRecord older;
    older.text = QStringLiteral("stary");
    // Two rows against one in the newer result, so an overwrite would show in the count as well as
    // in the text.
    pending[0]->addResult(QList<DictationRecord>{older, older});
    pending[0]->finish();
    // The right outcome is that nothing changes, so there is no condition to wait for. Several
    // rounds of events give the late result its chance to arrive.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(list.rows().size(), 1);
    EXPECT_EQ(list.rows().first().text, QStringLiteral("nowy"));
}

} // namespace

namespace {

// Checks the heights twice, since the details can be built in two ways: by a double click on a
// visible page, or during the opening of a new one.
TEST_F(HistoryPageTest, AnExpandedRowGetsTheHeightItsDetailsNeed)
{
    // Four repetitions make the text long enough to wrap.
    save(1, 1,
         QStringLiteral("Przypomnij mi jutro o dziesiątej, żeby zadzwonić do księgowej. ")
             .repeated(4));
    // save() fills in only the basic fields, so the entry is read back, extended and stored again
    // before the page opens.
    DictationRecord record = database->record(fixedID(1)).result().value();
    record.enhancedText = QStringLiteral("- Zadzwonić do księgowej o 10:00\n- Wysłać fakturę\n");
    record.enhancementMode = QStringLiteral("Lista zadań");
    record.audioFileName = QStringLiteral("take.wav");
    writeTake(QDir(recordings()).filePath(*record.audioFileName), 16000);
    database->update(record).waitForFinished();
    open();
    HistoryRow *row = view->list()->row(fixedID(1));
    ASSERT_NE(row, nullptr);
    // A press, then the double click within the interval, as the desktop delivers them.
    const auto send = [&](QEvent::Type type, ulong timestamp) {
        // Near the top of the summary, away from its left edge.
        const QPointF at(200, 10);
        QMouseEvent event(type, at, row->summary()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        // Times are in milliseconds: the double click comes 150 after the first press. Set by
        // hand, they don't depend on how fast the test runs.
        event.setTimestamp(timestamp);
        QApplication::sendEvent(row->summary(), &event);
    };
    send(QEvent::MouseButtonPress, 10'000);
    send(QEvent::MouseButtonRelease, 10'050);
    send(QEvent::MouseButtonDblClick, 10'150);
    send(QEvent::MouseButtonRelease, 10'200);
    ASSERT_EQ(view->selection().expanded(), fixedID(1));
    EXPECT_EQ(view->selection().selected(), QSet<QUuid>{fixedID(1)});
    loading([&] { stats.setVersion(stats.version() + 1); });
    row = view->list()->row(fixedID(1));
    ASSERT_NE(row->details(), nullptr);
    QCoreApplication::processEvents();
    // Goes from the details up through their parents for as long as height depends on width, then
    // over the direct children. Each must be at least as tall as it needs to be at its present
    // width. Hidden children are skipped, as a layout gives them no room.
    const auto fits = [](HistoryRow *row) {
        for (QWidget *w = row->details(); w && w->hasHeightForWidth(); w = w->parentWidget())
            EXPECT_GE(w->height(), w->heightForWidth(w->width())) << w->metaObject()->className();
        for (QWidget *child : row->details()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible() || !child->hasHeightForWidth())
                continue;
            EXPECT_GE(child->height(), child->heightForWidth(child->width()))
                << child->metaObject()->className();
        }
    };
    fits(row);
    // Expanded before the page is on screen, as the design preview does.
    view.reset();
    // The callback gets the loaded rows and names the one to expand, so no click is needed.
    open([](const QList<DictationRecord> &rows) { return rows.first().id; });
    ASSERT_EQ(view->selection().expanded(), fixedID(1));
    row = view->list()->row(fixedID(1));
    ASSERT_TRUE(row->state().isExpanded);
    ASSERT_NE(row->details(), nullptr);
    QCoreApplication::processEvents();
    fits(row);
}

TEST_F(HistoryPageTest, AnExpandedRowPlaysItsRecordingToTheEnd)
{
    if (!PlayThrough::haveSoundServer())
        GTEST_SKIP() << "needs the test sound server (scripts/with-test-services)";
    save(1, 1);
    DictationRecord record = database->record(fixedID(1)).result().value();
    record.audioFileName = QStringLiteral("take.wav");
    TestSupport::writeFile(QDir(recordings()).filePath(*record.audioFileName),
                           AudioDecoder::wavData16k(PlayThrough::tone(1.5)));
    database->update(record).waitForFinished();
    open([](const QList<DictationRecord> &rows) { return rows.first().id; });
    // Searches the page afresh on every call, so the check isn't tied to one player object that
    // could be replaced.
    const auto player = [this] {
        return view->findChild<AudioPlayerView *>(QStringLiteral("historyPlayer"));
    };
    ASSERT_NE(player(), nullptr);
    // Arguments are evaluated before the call, so play has been pressed by the time the check
    // itself begins.
    PlayThrough::expectPlaysToTheEnd(scratch.file(QStringLiteral("monitor.raw")),
                                     PlayThrough::pressPlay(*player()), player);
}

} // namespace

namespace {

TEST_F(HistoryPageTest, ASavedDictationAppearsInTheOpenPageAndTheDashboard)
{
    save(1, 60);
    open();
    // Shares the store and the ticker with the open page, so a single version change has to
    // refresh both.
    DashboardView dashboard(
        PageContext{settings, mainRouter, toasts, {}, {}, false},
        DashboardPageServices{[this](int days, QDateTime now, Calendar calendar) {
                                  return database->dashboard(days, now, calendar);
                              },
                              stats, [] { return std::optional<double>(); }});
    // The first load may finish inside the constructor: its result is watched, not its signal.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return dashboard.snapshot().sessions == 1; }));
    // Kept so that the new entry is measured as a difference from what was there.
    const int wordsBefore = dashboard.snapshot().words;
    const int sessionsBefore = dashboard.snapshot().sessions;

    DictationRecord record;
    record.id = fixedID(2);
    // Uses the real time, unlike save(), which goes by the fixture's clock, because the entry has
    // to count in the dashboard's last activity figure.
    record.createdAt = QDateTime::currentDateTimeUtc();
    record.text = QStringLiteral("nowe dyktowanie z dzisiaj");
    record.wordCount = 4;
    record.audioDuration = 3;
    // As the application saves a take: the store, then the ticker.
    loading([&] {
        database->save(record).waitForFinished();
        stats.setVersion(stats.version() + 1);
    });
    EXPECT_EQ(ids().first(), fixedID(2));
    ASSERT_NE(view->list()->row(fixedID(2)), nullptr);
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return dashboard.snapshot().sessions == sessionsBefore + 1; }));
    EXPECT_EQ(dashboard.snapshot().words, wordsBefore + 4);
    EXPECT_EQ(dashboard.hero()->figures()[1].second,
              DashboardView::integer(dashboard.snapshot().activity.last().words));
    // A lower bound, because the earlier entry may fall on the same day: then the figure is 3 + 4
    // = 7, otherwise 4.
    EXPECT_GE(dashboard.snapshot().activity.last().words, 4);
}

} // namespace

namespace {

// What the user holds in the open page, taken before a background change
// and compared after it: the same objects with the same values.
struct HeldState
{
    // A QPointer turns null when its object is deleted, so a row that was destroyed and rebuilt
    // for the same entry is noticed. A plain pointer would dangle, and a new object could even get
    // the old address.
    QPointer<HistoryRow> expanded;
    QPointer<AudioPlayerView> player;
    int rateIndex = 0;
    QPointer<HistoryRow> hovered;
    QSet<QUuid> selection;
    int scroll = 0;
};

// Adds a longer history and a snapshot of the user's hold on the page, for tests in which widgets
// must survive a change and not merely be rebuilt alike.
class HistoryInPlaceTest : public HistoryPageTest
{
protected:
    // Gives null for a missing row, a row without details, or details without a player, so callers
    // can check just the result.
    static AudioPlayerView *playerOf(const HistoryRow *row)
    {
        return row && row->details() ? row->details()->findChild<AudioPlayerView *>() : nullptr;
    }
    // Forty entries over several days, the first with a recording.
    void seed()
    {
        // 90 minutes apart, entry 40 is 3600 minutes old, or two and a half days, so the list has
        // several day groups and is long enough to scroll.
        for (int n = 1; n <= 40; ++n)
            save(n, n * 90);
        DictationRecord first = database->record(fixedID(1)).result().value();
        first.audioFileName = QStringLiteral("take.wav");
        writeTake(QDir(recordings()).filePath(*first.audioFileName), 16000);
        database->update(first).waitForFinished();
    }
    // The first entry selected and expanded by the keys, its player sped up,
    // the second hovered, the list scrolled a little.
    HeldState hold()
    {
        view->list()->setFocus();
        QTest::keyClick(view->list(), Qt::Key_Down);
        QTest::keyClick(view->list(), Qt::Key_Return);
        QCoreApplication::processEvents();
        HeldState held;
        held.expanded = view->list()->row(fixedID(1));
        EXPECT_TRUE(held.expanded && held.expanded->state().isExpanded);
        held.player = playerOf(held.expanded);
        EXPECT_TRUE(held.player);
        // The expectation above doesn't stop the method, hence the guard. An assertion can't be
        // used here, because it returns no value and this method must return one.
        if (held.player) {
            // Moves the rate away from its starting value; a rebuilt player would be back at the
            // start and give itself away.
            held.player->model().cycleRate();
            held.rateIndex = held.player->model().rateIndex();
        }
        held.hovered = view->list()->row(fixedID(2));
        // The event is sent directly to the row, so the hover doesn't depend on where the real
        // pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(held.hovered, &enter);
        EXPECT_TRUE(held.hovered->summary()->copyVisible());
        view->list()->verticalScrollBar()->setValue(40);
        // Read back because a scroll bar limits a value to its range; the comparison must use the
        // value it accepted.
        held.scroll = view->list()->verticalScrollBar()->value();
        held.selection = view->selection().selected();
        return held;
    }
    // Compares pointers as well as values. The assertions leave before a deleted object is
    // touched, but they end just this method, so the calling test goes on to its next step.
    void expectKept(const HeldState &held)
    {
        ASSERT_TRUE(held.expanded);
        EXPECT_EQ(view->list()->row(fixedID(1)), held.expanded.data());
        EXPECT_TRUE(held.expanded->state().isExpanded);
        ASSERT_TRUE(held.player);
        EXPECT_EQ(playerOf(held.expanded), held.player.data());
        EXPECT_TRUE(held.player->isVisible());
        EXPECT_EQ(held.player->model().rateIndex(), held.rateIndex);
        ASSERT_TRUE(held.hovered);
        EXPECT_EQ(view->list()->row(fixedID(2)), held.hovered.data());
        EXPECT_TRUE(held.hovered->summary()->copyVisible());
        EXPECT_EQ(view->selection().selected(), held.selection);
        EXPECT_EQ(view->selection().expanded(), fixedID(1));
        EXPECT_EQ(view->list()->verticalScrollBar()->value(), held.scroll);
    }
    void bump()
    {
        loading([&] { stats.setVersion(stats.version() + 1); });
    }
};

TEST_F(HistoryInPlaceTest, BackgroundChangesKeepTheRowsAndWhatTheUserHolds)
{
    seed();
    open();
    const HeldState held = hold();
    // A row the user isn't holding, watched to show that untouched rows survive as well.
    const QPointer<HistoryRow> third = view->list()->row(fixedID(3));

    struct Step
    {
        const char *name;
        std::function<void()> change;
    };
    // The order matters, as each step builds on the one before: marks set by one are cleared by
    // the next, and the last text change lands on an entry that already has its AI version.
    const Step steps[] = {
        {"a reload that finds nothing new", [&] { bump(); }},
        {"a new dictation elsewhere",
         [&] {
             DictationRecord record;
             record.id = fixedID(99);
             // Newer than all seeded entries, the youngest of which is 90 minutes old, so its row
             // comes in above the held ones.
             record.createdAt = clock.now();
             record.text = QStringLiteral("nowe dyktowanie");
             record.wordCount = 2;
             record.audioDuration = 1;
             database->save(record).waitForFinished();
             bump();
         }},
        {"an AI run starts on the expanded entry",
         [&] {
             HistoryMarks marks;
             marks.aiRuns.insert(fixedID(1), QStringLiteral("Lista zadań"));
             view->showMarks(marks);
         }},
        {"its AI version lands",
         [&] {
             DictationRecord first = database->record(fixedID(1)).result().value();
             first.enhancedText = QStringLiteral("- wpis numer 1");
             first.enhancementMode = QStringLiteral("Lista zadań");
             database->update(first).waitForFinished();
             view->showMarks(HistoryMarks());
             bump();
         }},
        {"a re-transcription runs on it",
         [&] {
             HistoryMarks marks;
             marks.busy.insert(fixedID(1));
             view->showMarks(marks);
         }},
        {"the re-transcription ends with a new text",
         [&] {
             DictationRecord first = database->record(fixedID(1)).result().value();
             first.text = QStringLiteral("wpis numer jeden");
             database->update(first).waitForFinished();
             view->showMarks(HistoryMarks());
             bump();
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Carries out pending deleteLater() calls now. Otherwise a discarded row could still be
        // alive here and pass as kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        expectKept(held);
        EXPECT_EQ(view->list()->row(fixedID(3)), third.data());
    }
    // The new entry came in first; the changed one repainted.
    EXPECT_EQ(ids().first(), fixedID(99));
    ASSERT_NE(view->list()->row(fixedID(99)), nullptr);
    EXPECT_EQ(held.expanded->state().record.text, QStringLiteral("wpis numer jeden"));
    EXPECT_EQ(held.expanded->state().record.enhancedText, QStringLiteral("- wpis numer 1"));

    // A deleted entry's row leaves; the others stay.
    database->deleteDictations({fixedID(3)}).waitForFinished();
    bump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The row object itself must be gone, not just missing from the lookup.
    EXPECT_TRUE(third.isNull());
    EXPECT_EQ(view->list()->row(fixedID(3)), nullptr);
    expectKept(held);
}

// A button of the expanded details outlives its own click, whatever the
// click brings about on the row.
TEST_F(HistoryInPlaceTest, ADetailsButtonOutlivesItsOwnClick)
{
    seed();
    open();
    hold();
    HistoryRow *row = view->list()->row(fixedID(1));
    QPointer<GlassButton> again;
    for (GlassButton *button : row->details()->findChildren<GlassButton *>()) {
        if (button->text() == QStringLiteral("Transkrybuj ponownie"))
            again = button;
    }
    ASSERT_TRUE(again);
    // Starts false, so the test also fails if the click never reaches the slot below.
    bool alive = false;
    // Slots run in the order they were connected, so this direct one comes after the direct slots
    // the row set up earlier, while the click is still being delivered. It records whether the
    // button has survived them.
    QObject::connect(
        again, &QAbstractButton::clicked, view.get(), [&] { alive = !again.isNull(); },
        Qt::DirectConnection);
    flow([&] {
        again->click();
        EXPECT_TRUE(again) << "deleted inside its click";
    });
    EXPECT_TRUE(alive);
}

// Clicks nobody handles keep the selection; only a left click on the
// list's own empty space clears it. The page keys scroll.
TEST_F(HistoryInPlaceTest, UnhandledClicksKeepTheSelectionAndPageKeysScroll)
{
    seed();
    open();
    hold();
    // Extends the held selection from entry 1 to entries 1 and 2.
    QTest::keyClick(view->list(), Qt::Key_Down, Qt::ShiftModifier);
    const QSet<QUuid> selected = view->selection().selected();
    ASSERT_EQ(selected.size(), 2);
    HistoryRow *expanded = view->list()->row(fixedID(1));
    HistoryRow *plain = view->list()->row(fixedID(4));
    HistoryRow *busy = view->list()->row(fixedID(5));
    HistoryMarks marks;
    marks.busy.insert(fixedID(5));
    view->showMarks(marks);
    QCoreApplication::processEvents();
    // Sends a press and release to one widget. A mouse event that a widget ignores travels on to
    // its parents, which is how an unhandled click on a row could reach the list and clear the
    // selection.
    const auto press = [](QWidget *target, QPoint at, Qt::MouseButton button) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), target->mapToGlobal(QPointF(at)),
                          button, button, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at),
                            target->mapToGlobal(QPointF(at)), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    };
    struct Click
    {
        const char *name;
        QWidget *target;
        QPoint at;
        Qt::MouseButton button;
    };
    const QWidget *details = expanded->details();
    ASSERT_NE(details, nullptr);
    // The list scrolls a frame, and the rows sit in the content inside it; a click on the list's
    // own empty space has to be aimed at that content.
    auto *frame = qobject_cast<MainColumnFrame *>(view->list()->widget());
    ASSERT_NE(frame, nullptr);
    QWidget *content = frame->content();
    const Click clicks[] = {
        {"a row's margin", plain, {3, 3}, Qt::LeftButton},
        {"a right click on a summary", plain->summary(), {200, 8}, Qt::RightButton},
        {"empty details",
         expanded->details(),
         {details->width() - 4, details->height() - 2},
         Qt::LeftButton},
        {"a busy row", busy->summary(), {200, 8}, Qt::LeftButton},
        {"a right click on the empty space",
         content,
         {content->width() / 2, content->height() - 4},
         Qt::RightButton},
    };
    for (const Click &click : clicks) {
        SCOPED_TRACE(click.name);
        press(click.target, click.at, click.button);
        EXPECT_EQ(view->selection().selected(), selected);
    }

    // Under load the day panels' heights can still be settling here.
    QScrollBar *bar = view->list()->verticalScrollBar();
    // With a maximum above two pages, the second PageDown lands on exactly two page steps and
    // isn't cut short by the end of the list.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return bar->maximum() > 2 * bar->pageStep(); }))
        << bar->maximum() << " against a page of " << bar->pageStep();
    bar->setValue(0);
    // The expected position is a function, evaluated after the key press, because the maximum and
    // the page step can still change with the layout.
    struct Key
    {
        Qt::Key key;
        std::function<int()> expected;
    };
    // The keys run as one sequence from the top: one page, two pages, back to one, the end, then
    // 0.
    const Key keys[] = {
        {Qt::Key_PageDown, [&] { return bar->pageStep(); }},
        {Qt::Key_PageDown, [&] { return 2 * bar->pageStep(); }},
        {Qt::Key_PageUp, [&] { return bar->pageStep(); }},
        {Qt::Key_End, [&] { return bar->maximum(); }},
        {Qt::Key_Home, [] { return 0; }},
    };
    for (const Key &key : keys) {
        SCOPED_TRACE(QKeySequence(key.key).toString().toStdString());
        QTest::keyClick(view->list(), key.key);
        EXPECT_EQ(bar->value(), key.expected());
    }
    EXPECT_EQ(view->selection().selected(), selected);

    // The list's own empty space: the selection goes.
    press(content, {content->width() / 2, content->height() - 4}, Qt::LeftButton);
    EXPECT_TRUE(view->selection().selected().isEmpty());
}

} // namespace
