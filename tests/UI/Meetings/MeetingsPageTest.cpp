/*
 * Checks the meetings page from its plain rules up to the shown widget. Helpers for selection, row
 * heights, badges and card texts are called directly; the page model runs over a real database in
 * a scratch directory; the view runs in a real window. ModelFixture joins the model to a store, a
 * hand-set recorder and a folder remover the test can make fail, while PageFixture builds the
 * whole view around a detail pane that records its inputs. Loads finish later on the event loop,
 * so a test changes something, waits until isLoading() is false, turns the loop once more and then
 * reads. Rows meant for the first load are written before it is started.
 */
#include "App/Base/AppPaths.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/Sql.h"
#include "Data/Store.h"
#include "Meetings/Calendar/CalendarEventSource.h"
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Meetings/MeetingFolders.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Meetings/Search/MeetingSearchResults.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/PageContext.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolNoticePanel.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/Meetings/MeetingListView.h"
#include "UI/Meetings/MeetingRecordButton.h"
#include "UI/Meetings/MeetingsEmptyState.h"
#include "UI/Meetings/MeetingsPageModel.h"
#include "UI/Meetings/MeetingsPageRecorder.h"
#include "UI/Meetings/MeetingsView.h"
#include "UI/Meetings/UpcomingMeetingsStrip.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include "support/Await.h"
#include "support/SilentToasts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Phase = MeetingRecorder::Phase;

// Stands in for the recorder with plain fields the test writes and the overrides read back.
// Writing a field directly tells no listener; a change the model or view must notice goes through
// set().
class FakePageRecorder final : public MeetingsPageRecorder
{
public:
    Phase phaseValue = Phase::idle();
    bool starting = false;
    // Holds the bare reason. The model puts its own sentence in front of it and decides when it
    // may show, as ActionsFollowTheRecorder checks.
    std::optional<QString> error;
    bool needsModel = false;
    // Raising this through set() is how a test says that a meeting's processing has ended, which
    // makes the model load its list again.
    qint64 processed = 0;
    int starts = 0;
    int stops = 0;
    // Empty both before the first start and after a start without an event, so a test that expects
    // nullopt also checks `starts`.
    std::optional<CalendarEvent> startedWith;

    Phase phase() const override { return phaseValue; }
    bool isStarting() const override { return starting; }
    std::optional<QString> lastError() const override { return error; }
    bool needsSpeechModel() const override { return needsModel; }
    std::optional<QUuid> lastFinishedMeetingID() const override { return std::nullopt; }
    qint64 processedCount() const override { return processed; }
    // A QCoro task runs as soon as it is called, up to its first suspension. There is none here,
    // so the count and the event are in place when the call returns and a test can read them
    // without waiting.
    QCoro::Task<void> start(std::optional<CalendarEvent> event) override
    {
        ++starts;
        startedWith = std::move(event);
        // Runs after the count and the event are stored, so a callback that emits changed() lets
        // listeners react while the caller, for instance a button's click, is still on the stack.
        if (onStart)
            onStart();
        co_return;
    }
    // Runs inside start(), as a recorder that reports its start at once.
    std::function<void()> onStart;
    // Counts the call and leaves phaseValue alone; a test that wants the phase to move on sets the
    // next one itself.
    QCoro::Task<void> stop() override
    {
        ++stops;
        co_return;
    }
    // Applies the whole change and then signals once, so listeners see fields written together as
    // one state. Setting `starting` and `error` in one call never shows the error with the start
    // not yet under way.
    void set(std::function<void(FakePageRecorder &)> change)
    {
        change(*this);
        Q_EMIT changed();
    }
};

// Builds a finished two-minute meeting. The id is left to MeetingRecord's default, and the tests
// rely on it differing between records, since rows, selections and successors are compared by id.
MeetingRecord meeting(const QString &title, const QDateTime &at)
{
    MeetingRecord record;
    record.title = title;
    record.createdAt = at;
    record.status = MeetingStatus::completed;
    record.duration = 120;
    return record;
}

// A database in its own scratch directory together with the search index it feeds. The struct has
// the same name as the global Store, so the constructor has to write ::Store to reach
// openContainer. Members are built in declaration order and destroyed in reverse: the directory
// must come first, as the database file lies in it and has to be closed before the directory goes.
struct Store
{
    // The same index object goes to the database and, through the fixtures, to the page model.
    // With two separate indexes the model would search one that never received the rows written
    // here.
    Store()
        : index(std::make_shared<MeetingSearchIndex>(std::nullopt, false))
        , database(::Store::openContainer(scratch.file("Velmora.store")), index)
    {}
    // Writes a meeting and one segment per line, waiting for each write, so the rows are stored
    // when it returns and segments go in in spoken order. It returns the record as it was passed
    // to the database, so the id can be used for later lookups.
    MeetingRecord add(const QString &title, const QDateTime &at, const QStringList &lines = {})
    {
        MeetingRecord record = meeting(title, at);
        database.createMeeting(record).waitForFinished();
        // Segments last four seconds and begin five apart: three lines cover 0 to 4, 5 to 9 and 10
        // to 14 seconds. The citation test picks second 6 to land in the middle one.
        double start = 0;
        for (const QString &text : lines) {
            MeetingSegmentRecord segment;
            segment.meetingID = record.id;
            segment.start = start;
            segment.end = start + 4;
            segment.text = text;
            start += 5;
            database.appendSegment(segment).waitForFinished();
        }
        return record;
    }
    TestSupport::ScratchDir scratch;
    std::shared_ptr<MeetingSearchIndex> index;
    Database database;
};

// A fixed moment in UTC keeps the order of rows and the day offsets independent of the machine's
// clock and time zone.
const QDateTime base = QDateTime(QDate(2026, 11, 2), QTime(9, 0), QTimeZone::utc());

// Meetings "Spotkanie <n>" for n in [first, end), a minute apart from
// `base`, each with `lines` numbered as its title is.
void addNumbered(Store &store, int first, int end, const QStringList &lines = {})
{
    // The minute step makes a higher number a newer meeting, so a newest-first list shows the last
    // one added on top. For i = 3 the line "Omawiamy budżet %1" becomes "Omawiamy budżet 3"; a
    // line passed in needs its %1, as QString::arg warns when there is no place to fill.
    for (int i = first; i < end; ++i) {
        QStringList numbered;
        for (const QString &line : lines)
            numbered.append(line.arg(i));
        store.add(QStringLiteral("Spotkanie %1").arg(i), base.addSecs(i * 60), numbered);
    }
}

// The page model without any widget. The model is declared last so that it is destroyed first: it
// was given the store, the index and the recorder, and its remover writes into `removed` through
// `this`. For the same reason a fixture must stay where it was built and not be copied or moved.
struct ModelFixture
{
    ModelFixture()
    {
        model = std::make_unique<MeetingsPageModel>(
            MeetingsPageModel::Sources{store.database,
                                       *store.index,
                                       recorder,
                                       {},
                                       {},
                                       {},
                                       [this](QUuid id) -> QCoro::Task<bool> {
                                           // The id is noted before the answer is given, so a
                                           // refused removal shows in `removed` too. Tests use
                                           // that to know the remover has been asked.
                                           removed.append(id);
                                           // Reads the flag at the time of the call, so a test can
                                           // let one removal fail and the next succeed on the same
                                           // model.
                                           co_return removes;
                                       },
                                       false});
    }
    // Loads in flight hold the store, which the fixture owns.
    ~ModelFixture()
    {
        // The result is not checked here: a load that never ends costs the wait's time limit and
        // then destruction goes on.
        TestSupport::waitUntil([&] { return !model->isLoading(); });
    }
    // For the first load: add the rows, then call this. Later loads start by themselves when the
    // query or the recorder changes, and need settle() alone.
    void loadAndWait()
    {
        model->reloadIfNeeded();
        settle();
    }
    // Waits for the list load and then turns the event loop once, so that queued signals and
    // posted events from the end of the load are delivered before the test reads. ASSERT_TRUE
    // leaves just this method: on a time-out the test is marked failed, but the caller carries on
    // with its next line.
    void settle()
    {
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->isLoading(); }));
        QCoreApplication::processEvents();
    }
    // Reads the titles in the model's row order, so comparing them checks order as well as
    // content.
    QStringList titles() const
    {
        QStringList list;
        for (const MeetingRecord &row : model->meetings())
            list.append(row.title);
        return list;
    }
    Store store;
    FakePageRecorder recorder;
    QList<QUuid> removed;
    bool removes = true;
    std::unique_ptr<MeetingsPageModel> model;
};

// The rules by which a selected meeting stays in the list, which row is selected after a load, and
// which follows a deletion. They are static functions over plain lists, so no store or event loop
// is needed.
TEST(MeetingListSelectionRules, RowsSelectionAndSuccessor)
{
    const MeetingRecord a = meeting("a", base.addDays(3));
    const MeetingRecord b = meeting("b", base.addDays(2));
    const MeetingRecord c = meeting("c", base.addDays(1));
    const MeetingRecord older = meeting("older", base);
    const MeetingRecord newer = meeting("newer", base.addDays(9));
    // Created at the same moment as b, to see where a tie goes.
    MeetingRecord sameDay = meeting("same", base.addDays(2));
    const QList<MeetingRecord> rows{a, b, c};
    const auto titles = [](const QList<MeetingRecord> &list) {
        QStringList names;
        for (const MeetingRecord &row : list)
            names.append(row.title);
        return names;
    };
    EXPECT_EQ(titles(MeetingListSelection::rows(rows, std::nullopt)), QStringList({"a", "b", "c"}));
    // A selected meeting that is already listed must not appear a second time.
    EXPECT_EQ(titles(MeetingListSelection::rows(rows, b)), QStringList({"a", "b", "c"}));
    // The added row goes where its date puts it in a newest-first list: `older`, a day before c,
    // lands at the end, and `newer`, six days after a, at the front.
    EXPECT_EQ(titles(MeetingListSelection::rows(rows, older)),
              QStringList({"a", "b", "c", "older"}));
    EXPECT_EQ(titles(MeetingListSelection::rows(rows, newer)),
              QStringList({"newer", "a", "b", "c"}));
    // With equal dates the added row goes behind the one already listed: b and `same` both lie two
    // days after base, and b stays ahead.
    EXPECT_EQ(titles(MeetingListSelection::rows(rows, sameDay)),
              QStringList({"a", "b", "same", "c"}));

    EXPECT_EQ(MeetingListSelection::selection(std::nullopt, {}), std::nullopt);
    // Without an earlier selection the first row is taken; with no rows either, as in the line
    // above, nothing is selected.
    EXPECT_EQ(MeetingListSelection::selection(std::nullopt, rows), a.id);
    EXPECT_EQ(MeetingListSelection::selection(c.id, rows), c.id);
    // An id that is not among the rows falls back to the first row. A selection therefore survives
    // a load only while its meeting is in the list handed over, which is what the rows() rule
    // above provides for.
    EXPECT_EQ(MeetingListSelection::selection(older.id, rows), a.id);

    // Each list is given as it stood before the deletion, with the deleted row still in it; its
    // position is what the neighbour is found from. The last entry deletes an id that is not
    // listed, which gives no successor rather than the first row.
    const struct
    {
        QList<MeetingRecord> rows;
        QUuid deleted;
        std::optional<QUuid> next;
    } successors[] = {
        {rows, b.id, c.id}, // the row below moves up
        {rows, c.id, b.id}, // the last row: the new last
        {rows, a.id, b.id},
        {{a}, a.id, std::nullopt}, // nothing remains
        {rows, older.id, std::nullopt},
    };
    for (const auto &s : successors)
        EXPECT_EQ(MeetingListSelection::successor(s.rows, s.deleted), s.next);
}

// Walks one model through no query, a two-character query, a longer one and one that matches
// nothing. Each step starts from the selection the step before left, so the order of the queries
// matters to what is expected.
TEST(MeetingsPageLoad, ListingHitsAndNotes)
{
    ModelFixture fixture;
    fixture.store.add("Planowanie", base,
                      {"Omawiamy budżet na przyszły rok", "Kto robi prezentację?"});
    fixture.store.add("Retro", base.addDays(1), {"Sprint poszedł dobrze"});
    fixture.store.add("Abecadło", base.addDays(2), {"Nic o pieniądzach"});
    NoteRecord note;
    note.title = QStringLiteral("Budżet domowy");
    note.body = QStringLiteral("Budżet na wakacje");
    // Written before the first load and never touched again, so whether the note shows depends on
    // the query alone.
    fixture.store.database.createNote(note).waitForFinished();

    fixture.loadAndWait();
    EXPECT_TRUE(fixture.model->isLoaded());
    // The meetings were added oldest first, so the reversed order shows that the listing sorts by
    // date and not by insertion.
    EXPECT_EQ(fixture.titles(), QStringList({"Abecadło", "Retro", "Planowanie"}));
    EXPECT_TRUE(fixture.model->hitLines().isEmpty());
    EXPECT_EQ(fixture.model->selectedID(), fixture.model->meetings().first().id);

    // Two characters: the store's folded match, no hit lines, no notes.
    fixture.model->setQuery(QStringLiteral("ab"));
    // "ab" finds "Abecadło" although the case differs.
    fixture.settle();
    EXPECT_EQ(fixture.titles(), QStringList({"Abecadło"}));
    EXPECT_TRUE(fixture.model->hitLines().isEmpty());
    EXPECT_TRUE(fixture.model->noteMatches().isEmpty());

    // Three and more: the index in rank order with hit lines, and notes.
    fixture.model->setQuery(QStringLiteral("budżet"));
    // The word stands in no meeting title, just in a line of "Planowanie", so a listed row proves
    // that spoken text was searched.
    fixture.settle();
    EXPECT_EQ(fixture.titles(), QStringList({"Planowanie"}));
    const QUuid planning = fixture.model->meetings().first().id;
    // An assertion that stops the test, as value() would quietly give an empty list for a meeting
    // without lines.
    ASSERT_FALSE(fixture.model->hitLines().value(planning).isEmpty());
    ASSERT_EQ(fixture.model->noteMatches().size(), 1);
    EXPECT_EQ(fixture.model->noteMatches().first().id, note.id);
    // "Abecadło" was selected until now and is not among these results, so the selection moves to
    // the first row listed.
    EXPECT_EQ(fixture.model->selectedID(), planning);

    fixture.model->setQuery(QStringLiteral("zzzqqq"));
    fixture.settle();
    EXPECT_TRUE(fixture.model->meetings().isEmpty());
    // An empty result clears the selection instead of keeping the id of a meeting that is no
    // longer shown.
    EXPECT_EQ(fixture.model->selectedID(), std::nullopt);
}

// A meeting the user has open stays listed and selected when a reload would leave it out of the
// newest rows.
TEST(MeetingsPageLoad, ASelectionOutsideTheNewest200IsKept)
{
    ModelFixture fixture;
    const MeetingRecord oldest = fixture.store.add("Najstarsze", base);
    // Starting at 1 leaves minute 0 to the oldest meeting alone. With listLimit newer ones beside
    // it, it is outside the list by exactly one place.
    addNumbered(fixture.store, 1, MeetingsPageModel::listLimit + 1);
    fixture.loadAndWait();
    EXPECT_EQ(fixture.model->meetings().size(), MeetingsPageModel::listLimit);
    // select() accepts an id whose row is not in the list at that moment; the row is joined to the
    // list by the next load.
    fixture.model->select(oldest.id);
    // A meeting's processing ends: the list loads again.
    fixture.recorder.set([](FakePageRecorder &r) { r.processed = 1; });
    fixture.settle();
    // One more than the limit: the selected row is added to the newest rows and pushes none of
    // them out. Being the oldest, it comes last.
    ASSERT_EQ(fixture.model->meetings().size(), MeetingsPageModel::listLimit + 1);
    EXPECT_EQ(fixture.model->meetings().last().id, oldest.id);
    EXPECT_EQ(fixture.model->selectedID(), oldest.id);
}

// Types three queries without a pause and checks that every list applied belongs to the query
// current at that moment, and that the last query's list is the one that stays.
TEST(MeetingsPageLoad, ALoadOvertakenByTypingAppliesNothing)
{
    ModelFixture fixture;
    fixture.store.add("Budżet", base, {"Omawiamy budżet"});
    fixture.store.add("Retro", base.addDays(1), {"Sprint"});
    fixture.store.add("Raport", base.addDays(2));
    // "r" finds both "Retro" and "Raport", "re" just "Retro", and "budżet" just the first meeting.
    // The short ones are answered by the store and the long one by the index, so answers from two
    // sources compete.
    const QStringList keys{QStringLiteral("r"), QStringLiteral("re"), QStringLiteral("budżet")};
    // What each query lists alone. The lists differ, so a list applied for a
    // query the user has already typed past shows.
    QHash<QString, QStringList> alone;
    for (const QString &query : keys) {
        fixture.model->setQuery(query);
        fixture.settle();
        alone.insert(query, fixture.titles());
    }
    // Without these differences a list applied for the wrong query would look right and the checks
    // below would prove nothing.
    ASSERT_NE(alone.value(keys[0]), alone.value(keys[1]));
    ASSERT_NE(alone.value(keys[1]), alone.value(keys[2]));
    ASSERT_EQ(alone.value(keys[2]), QStringList({"Budżet"}));
    // Back to the full list, so the first key typed below is a change of query like the others.
    fixture.model->setQuery({});
    fixture.settle();

    // Each entry pairs the query at the moment of the signal with the titles shown then. Reading
    // them afterwards would see the final state alone.
    QList<std::pair<QString, QStringList>> applied;
    // The model is also the context object, so the connection ends with it.
    QObject::connect(fixture.model.get(), &MeetingsPageModel::listChanged, fixture.model.get(),
                     [&] {
                         applied.append({fixture.model->query(), fixture.titles()});
                     });
    const int version = fixture.model->listVersion();
    // Each key starts a load at once. One may end before the next key (the
    // store answers at once on a busy machine); one a newer key overtook
    // applies nothing.
    for (const QString &query : keys)
        fixture.model->setQuery(query);
    fixture.settle();
    // The loop below passes over an empty list without checking anything, so at least one applied
    // list is required first.
    ASSERT_FALSE(applied.isEmpty());
    for (const auto &[query, titles] : applied)
        EXPECT_EQ(titles, alone.value(query)) << query.toStdString();
    // However the loads overlap, the last list applied must be the last query's, and it must be
    // applied exactly once.
    EXPECT_EQ(applied.last().first, keys[2]);
    EXPECT_EQ(std::count_if(applied.begin(), applied.end(),
                            [&](const auto &list) { return list.first == keys[2]; }),
              1);
    // The version rises by one with each applied list and not with an overtaken one. If the two
    // short queries are both overtaken, one signal came and the version is one higher.
    EXPECT_EQ(fixture.model->listVersion(), version + applied.size());
    EXPECT_EQ(fixture.titles(), QStringList({"Budżet"}));
}

// Lines asked for while a newer query loads belong to the list they were
// asked for: once the newer list is in they are never applied to it.
TEST(MeetingsPageLoad, LinesOfAReplacedListNeverReachTheNewOne)
{
    // Every meeting holds both a "budżet" line and a "Sprint" line, so both queries list the same
    // meetings. That is what makes the test sharp: late lines of the old query would find a row
    // with their id in the new list and could be applied unnoticed.
    ModelFixture fixture;
    const int rows = MeetingSearchResults::firstScreenRows + 8;
    addNumbered(fixture.store, 0, rows, {"Omawiamy budżet %1", "Sprint numer %1"});
    fixture.model->setQuery(QStringLiteral("budżet"));
    fixture.settle();
    ASSERT_EQ(fixture.model->meetings().size(), rows);
    // A load brings lines for the first screen alone. The eight rows beyond it start without and
    // must ask through wantLines().
    ASSERT_EQ(fixture.model->hitLines().size(), MeetingSearchResults::firstScreenRows);
    // Collected from the list as shown and not assumed from the numbering, since an index search
    // orders its results by rank.
    QList<QUuid> unlined;
    for (const MeetingRecord &row : fixture.model->meetings())
        if (!fixture.model->hitLines().contains(row.id))
            unlined.append(row.id);
    ASSERT_EQ(unlined.size(), rows - MeetingSearchResults::firstScreenRows);

    // One entry per signal, keyed by meeting, so both the number of deliveries and the meetings
    // each one covered can be checked.
    QList<QHash<QUuid, QList<MeetingSearchHitLine>>> arrived;
    QObject::connect(fixture.model.get(), &MeetingsPageModel::linesArrived, fixture.model.get(),
                     [&](const auto &lines) { arrived.append(lines); });
    // The older list still shows while the newer loads; its rows scroll in.
    fixture.model->setQuery(QStringLiteral("sprint"));
    // No event loop turn lies between the new query and this request, so the rows asked for are
    // still those of the "budżet" list.
    fixture.model->wantLines(unlined.first(4));
    fixture.settle();
    ASSERT_EQ(fixture.model->query(), QStringLiteral("sprint"));
    // Asked after the others, so these come after them.
    QList<QUuid> later;
    // Leaves out the four rows asked for above: if their old request were delivered after all, its
    // keys could then not be mistaken for this one's.
    for (const MeetingRecord &row : fixture.model->meetings())
        if (!fixture.model->hitLines().contains(row.id) && !unlined.first(4).contains(row.id))
            later.append(row.id);
    ASSERT_FALSE(later.isEmpty());
    fixture.model->wantLines(later);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !arrived.isEmpty(); }));
    // Another turn gives a second, unwanted delivery the chance to arrive before the count is
    // checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(arrived.size(), 1);
    // Compared as sets, because the order of keys in a QHash is not defined.
    EXPECT_EQ(QSet<QUuid>(arrived[0].keyBegin(), arrived[0].keyEnd()),
              QSet<QUuid>(later.begin(), later.end()));
    // Covers the first screen's lines as well as those that arrived later. An old line would begin
    // with "Omawiamy", so the first word is enough to tell which query a line came from.
    for (auto lines = fixture.model->hitLines().cbegin(); lines != fixture.model->hitLines().cend();
         ++lines) {
        ASSERT_FALSE(lines.value().isEmpty());
        for (const MeetingSearchHitLine &line : lines.value())
            EXPECT_TRUE(line.snippet.text.startsWith(QStringLiteral("Sprint")))
                << line.snippet.text.toStdString();
    }
}

// Hits are opened with made-up ids and an empty store, so tab, selection and jump follow from the
// hit itself and need no loaded row.
TEST(MeetingsPageHits, NotesAndSegmentsOpenTheirTab)
{
    ModelFixture fixture;
    const QUuid id = QUuid::createUuid();
    const QUuid segment = QUuid::createUuid();
    fixture.model->openHit({MeetingSearchHitLine::Notes{}, "Notatki", {}}, id);
    EXPECT_EQ(fixture.model->selectedID(), id);
    EXPECT_EQ(fixture.model->tab(), MeetingDetailTab::notes);
    // Notes have no position in the transcript, so opening them leaves no jump behind.
    EXPECT_EQ(fixture.model->jump(), std::nullopt);

    const MeetingSearchHitLine line{MeetingSearchHitLine::Segment{segment, 12}, "Ja", {}};
    fixture.model->openHit(line, id);
    ASSERT_TRUE(fixture.model->jump());
    const MeetingTranscriptJump first = *fixture.model->jump();
    EXPECT_EQ(first.segmentID, segment);
    EXPECT_EQ(fixture.model->tab(), MeetingDetailTab::transcript);
    fixture.model->openHit(line, id);
    // Opening the same line twice gives two jumps that differ in id while pointing to the same
    // segment, so a second click can be told from the jump already made.
    EXPECT_NE(fixture.model->jump()->id, first.id);
}

// A citation names a meeting and a second. When the current search hides that meeting, the search
// is dropped so that the meeting can be listed and selected.
TEST(MeetingsPageHits, ACitationIntoAHiddenMeetingClearsTheSearch)
{
    ModelFixture fixture;
    const MeetingRecord hidden =
        fixture.store.add("Ukryte", base, {"pierwsze zdanie", "drugie zdanie", "trzecie zdanie"});
    fixture.store.add("Budżet", base.addDays(1), {"Omawiamy budżet"});
    fixture.loadAndWait();
    fixture.model->setQuery(QStringLiteral("budżet"));
    fixture.settle();
    ASSERT_EQ(fixture.titles(), QStringList({"Budżet"}));
    // Moves away from the transcript first, so that the tab found below must have been set by the
    // citation.
    fixture.model->setTab(MeetingDetailTab::notes);

    // Second 6 lies in the second line, which runs from 5 to 9. Query, selection and tab change
    // inside this call and are checked before anything is waited for.
    fixture.model->openCitation(hidden.id, 6.0);
    EXPECT_EQ(fixture.model->query(), QString());
    EXPECT_EQ(fixture.model->selectedID(), hidden.id);
    EXPECT_EQ(fixture.model->tab(), MeetingDetailTab::transcript);
    fixture.settle();
    // The jump has a wait of its own, since settle() watches the list load and the segment for the
    // given second may be found later than that.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fixture.model->jump().has_value(); }));
    EXPECT_EQ(fixture.model->jump()->meetingID, hidden.id);
    // result() blocks until the store has answered, so the segments can be read in place.
    const QList<MeetingSegmentRecord> segments =
        fixture.store.database.segments(hidden.id).result();
    EXPECT_EQ(fixture.model->jump()->segmentID, segments[1].id);
    // Checked again after the reload: the list that came with the cleared query must not have
    // moved the selection to its first row.
    EXPECT_EQ(fixture.model->selectedID(), hidden.id);
    EXPECT_TRUE(fixture.titles().contains("Ukryte"));
}

// The list reads a, b, c. Deleting the selected b must select c, the row that moves up into its
// place, and ask for the removal of b's folder once.
TEST(MeetingsPageDeletes, TheSuccessorIsSelectedAndTheFolderRemoved)
{
    ModelFixture fixture;
    const MeetingRecord c = fixture.store.add("c", base);
    const MeetingRecord b = fixture.store.add("b", base.addDays(1));
    fixture.store.add("a", base.addDays(2));
    fixture.loadAndWait();
    fixture.model->select(b.id);
    fixture.model->deleteMeeting(b.id);
    // Waits for the delete itself first and for the list load after it. Waiting for the load alone
    // could succeed before the delete had started one.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fixture.model->deletions() == 1; }));
    fixture.settle();
    EXPECT_EQ(fixture.removed, QList<QUuid>{b.id});
    EXPECT_EQ(fixture.model->selectedID(), c.id);
    EXPECT_EQ(fixture.titles(), QStringList({"a", "c"}));
}

// Neither the meeting nor its audio may go while the recorder is still recording or finishing it.
TEST(MeetingsPageDeletes, TheLiveMeetingIsNeverDeleted)
{
    ModelFixture fixture;
    const MeetingRecord live = fixture.store.add("live", base);
    fixture.loadAndWait();
    for (const Phase &phase : {Phase::recording(live.id, base), Phase::finishing(live.id)}) {
        // The phase is captured by value and put in through set(), so the model has been told of
        // the live meeting before the deletes are tried.
        fixture.recorder.set([phase](FakePageRecorder &r) { r.phaseValue = phase; });
        fixture.settle();
        fixture.model->deleteMeeting(live.id);
        fixture.model->deleteAudio(live.id);
        // There is no event to wait for when nothing is meant to happen, so a fixed pause gives a
        // wrong delete time to show.
        QTest::qWait(50);
        EXPECT_EQ(fixture.model->deletions(), 0);
        EXPECT_TRUE(fixture.removed.isEmpty());
        EXPECT_TRUE(fixture.store.database.meeting(live.id).result().has_value());
    }
}

// The record may say that its audio is gone only once the folder really is. Otherwise the files
// would stay on disk while the page no longer offered to delete them.
TEST(MeetingsPageDeletes, AudioStaysWhenItsFolderCannotBeRemoved)
{
    ModelFixture fixture;
    const MeetingRecord kept = fixture.store.add("kept", base);
    fixture.loadAndWait();
    fixture.removes = false;
    fixture.model->deleteAudio(kept.id);
    // The remover has been asked at this point but its answer may not have been acted on yet; the
    // pause below covers what follows the answer.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fixture.removed.size() == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(fixture.model->deletions(), 0);
    EXPECT_TRUE(fixture.store.database.meeting(kept.id).result()->hasAudio);
    // The failed try leaves nothing that blocks a second one. Deleting audio counts in deletions()
    // just as deleting a meeting does.
    fixture.removes = true;
    fixture.model->deleteAudio(kept.id);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fixture.model->deletions() == 1; }));
    EXPECT_FALSE(fixture.store.database.meeting(kept.id).result()->hasAudio);
}

// Deleting a meeting goes through even when its folder cannot be removed, unlike deleting its
// audio, and the sweep at the next start clears what was left.
TEST(MeetingFoldersSweep, AFolderADeleteLeftBehindGoesAtTheNextStart)
{
    TestSupport::ScratchDir data;
    // Set before anything asks AppPaths for a folder, so that the folders made and removed below
    // lie in the scratch directory and not in the user's data.
    qputenv("VELMORA_DATA_DIR", data.path().toUtf8());
    ModelFixture fixture;
    const MeetingRecord gone = fixture.store.add("gone", base);
    const MeetingRecord alive = fixture.store.add("alive", base.addDays(1));
    // An id no record was ever written for.
    const QUuid stranger = QUuid::createUuid();
    // Each folder gets a file, so the sweep has to remove a folder with content, as a real
    // recording leaves it.
    for (const QUuid &id : {gone.id, alive.id, stranger}) {
        QDir().mkpath(AppPaths::meetingFolder(id));
        TestSupport::writeFile(AppPaths::meetingFolder(id) + "/me.caf", "track");
    }
    fixture.loadAndWait();
    // The remover fails: the row goes, the folder stays behind.
    fixture.removes = false;
    fixture.model->deleteMeeting(gone.id);
    // The count rises although the remover refused: it is the removal of the row that counts.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fixture.model->deletions() == 1; }));
    EXPECT_TRUE(QDir(AppPaths::meetingFolder(gone.id)).exists());

    // The next start: only the folder of the deleted meeting goes.
    const int removed = TestAwait::run(
        MeetingFolders::sweepDeleted(fixture.store.database, &MeetingFolders::removeOf));
    // Three folders were there and one goes.
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(QDir(AppPaths::meetingFolder(gone.id)).exists());
    EXPECT_TRUE(QDir(AppPaths::meetingFolder(alive.id)).exists());
    // Neither this id nor the deleted one has a row in the store, yet just the deleted one's
    // folder was swept. A missing row is therefore not reason enough to remove a folder; a
    // maintainer who simplifies the sweep to that rule would lose this one.
    EXPECT_TRUE(QDir(AppPaths::meetingFolder(stranger)).exists());
    // The variable belongs to the whole process and would otherwise point later tests at a
    // directory that is gone.
    qunsetenv("VELMORA_DATA_DIR");
}

// The model hands out actions as callables, and an empty one means that the action is not offered
// now. The test moves the recorder through idle, starting, failed, recording and finishing and
// reads the actions anew after each step, as their meaning depends on the phase.
TEST(MeetingsPageRecording, ActionsFollowTheRecorder)
{
    ModelFixture fixture;
    EXPECT_TRUE(fixture.model->recordAction());
    // While the recorder is idle the action starts a recording without a calendar event.
    fixture.model->recordAction()();
    EXPECT_EQ(fixture.recorder.starts, 1);
    EXPECT_EQ(fixture.recorder.startedWith, std::nullopt);
    CalendarEvent event;
    event.id = "e1";
    // The event passes through to the recorder unchanged, so the recording can be tied to it.
    fixture.model->recordEventAction()(event);
    EXPECT_EQ(fixture.recorder.startedWith, event);

    // With a start under way neither action is offered, so a second click cannot start twice. The
    // error set along with it is held back until the start is over.
    fixture.recorder.set([](FakePageRecorder &r) {
        r.starting = true;
        r.error = "Brak modelu.";
    });
    EXPECT_FALSE(fixture.model->recordAction());
    EXPECT_FALSE(fixture.model->recordEventAction());
    EXPECT_EQ(fixture.model->startFailure(), std::nullopt);
    // The same stored error shows once the start has ended with the recorder still idle, now with
    // the sentence that says what failed in front.
    fixture.recorder.set([](FakePageRecorder &r) { r.starting = false; });
    EXPECT_EQ(fixture.model->startFailure(),
              QStringLiteral("Nie udało się rozpocząć nagrywania. Brak modelu."));
    // A running recording hides the old error, though the field still holds it, and turns the same
    // action into stop.
    fixture.recorder.set(
        [](FakePageRecorder &r) { r.phaseValue = Phase::recording(QUuid::createUuid(), base); });
    EXPECT_EQ(fixture.model->startFailure(), std::nullopt);
    fixture.model->recordAction()();
    EXPECT_EQ(fixture.recorder.stops, 1);
    // Finishing offers neither start nor stop, so the callable is empty again.
    fixture.recorder.set(
        [](FakePageRecorder &r) { r.phaseValue = Phase::finishing(QUuid::createUuid()); });
    EXPECT_FALSE(fixture.model->recordAction());
}

// Search matches count characters as a user sees them, while QString counts UTF-16 units. The two
// drift apart after an emoji or a combining mark, and highlights would slide off their words
// without the mapping.
TEST(MeetingSnippetHighlights, MapUserCharactersToUtf16)
{
    // "ł", an emoji (two UTF-16 units) and "e" with a combining acute.
    MeetingSearchSnippet snippet;
    snippet.text = QStringLiteral("Paweł 🙂 mówi: cafe\u0301 i budżet");
    // Characters: P a w e ł _ 🙂 _ m ó w i : _ c a f é _ i _ b u d ż e t
    snippet.matches = {{0, 5}, {14, 18}, {21, 27}};
    // The emoji is character 6 but fills units 6 and 7, so "cafe" begins at unit 15 instead of 14.
    // Its accent is a unit of its own, which ends the word at 20 instead of 18. "budżet",
    // characters 21 to 27, therefore becomes units 23 to 29.
    const auto ranges = MeetingSnippetText::utf16Ranges(snippet);
    ASSERT_EQ(ranges.size(), 3);
    // Ranges are half-open, first included and second not, while mid() takes a length.
    const auto slice = [&](const std::pair<qsizetype, qsizetype> &r) {
        return snippet.text.mid(r.first, r.second - r.first);
    };
    EXPECT_EQ(slice(ranges[0]), QStringLiteral("Paweł"));
    EXPECT_EQ(slice(ranges[1]), QStringLiteral("cafe\u0301"));
    EXPECT_EQ(slice(ranges[2]), QStringLiteral("budżet"));

    // 3725 seconds are one hour (3600), two minutes (120) and five seconds, which the marker shows
    // as 1:02:05.
    MeetingSearchHitLineButton button(
        {MeetingSearchHitLine::Segment{QUuid::createUuid(), 3725}, "Ja", snippet});
    EXPECT_EQ(button.marker(), QStringLiteral("1:02:05"));
    const QString text = button.plainText();
    // emphasized() counts in the button's plainText(), which is not the bare snippet text, so its
    // ranges are cut out of that string.
    for (const auto &[start, end] : button.emphasized())
        EXPECT_FALSE(text.mid(start, end - start).contains(QStringLiteral("🙂")));
    EXPECT_EQ(text.mid(button.emphasized()[2].first, 6), QStringLiteral("budżet"));
}

// When a hit line is shortened to the width at hand, the bold ranges have to be moved to the new
// start, clipped at the end and kept apart from the ellipsis.
TEST(MeetingSnippetHighlights, ACutLineKeepsItsMatchedWordsBold)
{
    const QFont font = GlassFont::face(QStringLiteral("Inter-Regular"), 12);
    QTextCharFormat plain;
    plain.setFont(font);
    QTextCharFormat strong;
    strong.setFont(GlassFont::ui(12, QFont::DemiBold));
    const QString text = QStringLiteral("Ja: omawiamy budżet na kwartał i budżet roczny zespołu");
    const qsizetype second = text.lastIndexOf(QStringLiteral("budżet"));
    // The plain format covers the whole text and the bold ones lie over it. "Ja: " takes 4
    // characters and "omawiamy " 9, so the first match begins at 13; the second begins at 33.
    const QList<QTextLayout::FormatRange> formats{
        {0, int(text.size()), plain}, {13, 6, strong}, {int(second), 6, strong}};
    const qsizetype from = 13; // the last shown line starts at the first match
    // Measured in the bold face and doubled, so the whole rest of the text fits with room to
    // spare.
    const double wide = QFontMetricsF(strong.font()).horizontalAdvance(text) * 2;
    const struct
    {
        double width;
        const char *starts; // what the shown line begins with
        bool endsCut;
    } cases[] = {
        {wide, "budżet na kwartał i budżet roczny zespołu", true},
        {QFontMetricsF(font).horizontalAdvance(QStringLiteral("budżet na kwartał i bu…")) + 2,
         "budżet na kwartał", true},
        {0, "", true},
    };
    // The wide case keeps every word and still ends in an ellipsis. The middle width is measured
    // in the regular face, so with bold words the cut may fall earlier than "bu…", and just the
    // beginning is expected. At width 0 any beginning will do, but the ellipsis must still be
    // there.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const auto [shown, kept] = MeetingSnippetText::cutLine(text, formats, from, c.width, font);
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.starts))) << shown.toStdString();
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.endsCut);
        EXPECT_FALSE(shown.contains(QStringLiteral(" …"))) << "no space before the ellipsis";
        // Every bold range on the line covers a matched word's characters.
        int bold = 0;
        // The second match may be cut inside the word, so a bold range passes when it is a
        // beginning of "budżet" once the ellipsis is taken off. A range shifted by even one
        // character would fail.
        for (const QTextLayout::FormatRange &range : kept) {
            if (range.format.font().weight() != QFont::DemiBold)
                continue;
            ++bold;
            EXPECT_TRUE(QStringLiteral("budżet").startsWith(
                shown.mid(range.start, range.length).remove(QChar(0x2026))))
                << shown.mid(range.start, range.length).toStdString();
        }
        // "budżet" has six characters, so a longer line reaches past the first match and must show
        // it in bold. The line at width 0 is too short to ask that of it.
        if (shown.size() > 6) {
            EXPECT_GE(bold, 1) << "the match on the cut line stays bold";
        }
    }
}

// Plain rules the list and the page share: pixel heights, the width at which the columns stack,
// which badge wins, and where the arrow keys stop.
TEST(MeetingListRules, HeightsBadgesAndKeys)
{
    EXPECT_EQ(MeetingListView::rowHeightFor(0), 64);
    EXPECT_EQ(MeetingListView::rowHeightFor(2), 142);
    // The expected heights agree with 12 pixels around the rows and 1 between them: 64 + 142 + 64
    // = 270, plus 2 gaps, plus 12, is 284. Six rows are cut to four, 256 + 3 + 12 = 271, and an
    // empty list still keeps one row's height, 64 + 12 = 76.
    EXPECT_EQ(MeetingListView::collapsedHeight({64, 142, 64}), 284);
    EXPECT_EQ(MeetingListView::collapsedHeight({64, 64, 64, 64, 64, 64}), 271);
    EXPECT_EQ(MeetingListView::collapsedHeight({}), 76);
    // Zero is not treated as a narrow page, although it is below the limit. The limit itself, 760,
    // already counts as wide.
    EXPECT_FALSE(MeetingsView::stacks(0));
    EXPECT_TRUE(MeetingsView::stacks(759));
    EXPECT_FALSE(MeetingsView::stacks(760));

    MeetingRecord row = meeting("x", base);
    // The record says completed, yet the live phase for its id decides the badge. The stored
    // status counts once the recorder is idle, and completed then shows none.
    EXPECT_EQ(MeetingListView::badge(row, Phase::recording(row.id, base)),
              MeetingListView::Badge::recording);
    EXPECT_EQ(MeetingListView::badge(row, Phase::finishing(row.id)),
              MeetingListView::Badge::processing);
    EXPECT_EQ(MeetingListView::badge(row, Phase::idle()), std::nullopt);
    row.status = MeetingStatus::interrupted;
    EXPECT_EQ(MeetingListView::badge(row, Phase::idle()), MeetingListView::Badge::interrupted);

    const QList<MeetingRecord> rows{meeting("a", base), meeting("b", base), meeting("c", base)};
    // With nothing selected a step down takes the first row. At either end a further step stays
    // where it is instead of wrapping round.
    EXPECT_EQ(MeetingListView::moved(rows, std::nullopt, 1), rows[0].id);
    EXPECT_EQ(MeetingListView::moved(rows, rows[0].id, -1), rows[0].id);
    EXPECT_EQ(MeetingListView::moved(rows, rows[2].id, 1), rows[2].id);
    EXPECT_EQ(MeetingListView::moved(rows, rows[1].id, 1), rows[2].id);
}

// A long list shows the rows in view at once and builds the rest in later
// turns of the event loop; a newer content replaces an older one at once,
// whatever the older one had left to build, and a row scrolled to is built
// as it comes into view.
TEST(MeetingListSlices, RowsInViewAtOnceTheRestLaterAndTheNewestWins)
{
    // Each row is a second older than the one before, so the list is already newest first and
    // titles can be compared by position.
    const auto many = [](const QString &prefix, int count) {
        QList<MeetingRecord> rows;
        for (int i = 0; i < count; ++i)
            rows.append(meeting(prefix + QString::number(i), base.addSecs(-i)));
        return rows;
    };
    const auto names = [](const QList<QAbstractButton *> &buttons) {
        QStringList texts;
        for (const QAbstractButton *button : buttons)
            texts.append(button->accessibleName());
        return texts;
    };
    const auto titles = [](const QList<MeetingRecord> &rows) {
        QStringList texts;
        for (const MeetingRecord &row : rows)
            texts.append(row.title);
        return texts;
    };
    MeetingListView list;
    // 360 pixels show between five and six rows of 64, so a list of 200 is far longer than the
    // view.
    list.resize(420, 360);
    // Needed before the content is set: visibility and the size of the viewport decide which rows
    // have to be built at once.
    list.show();
    QWidget *rows = list.widget();
    // The row buttons standing in the list's view.
    const auto shown = [&] {
        // Just the direct children are row buttons; hit lines are buttons too but sit deeper. The
        // view's rectangle starts at the scroll position, which puts it in the same coordinates as
        // the buttons' geometry.
        QStringList texts;
        const QRect view(QPoint(0, list.verticalScrollBar()->value()), list.viewport()->size());
        for (const QAbstractButton *button :
             rows->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
            if (button->isVisibleTo(rows) && button->geometry().intersects(view))
                texts.append(button->accessibleName());
        return texts;
    };

    const QList<MeetingRecord> first = many(QStringLiteral("first "), 200);
    list.setContent(first, {}, {}, Phase::idle(), first[0].id);
    // No event loop turn has passed since setContent(), so what is checked here is what that call
    // built by itself.
    ASSERT_FALSE(list.isComplete());
    EXPECT_GE(list.rowButtons().size(), 4);
    EXPECT_LT(list.rowButtons().size(), 200);
    // The rows built so far must be the top of the list without gaps, in order.
    EXPECT_EQ(names(list.rowButtons()), titles(first).first(list.rowButtons().size()));

    const QList<MeetingRecord> second = many(QStringLiteral("second "), 150);
    // Set while most of the first list is still unbuilt, so its remaining work has to be dropped
    // and its buttons must not be seen.
    list.setContent(second, {}, {}, Phase::idle(), std::nullopt);
    EXPECT_EQ(shown(), titles(second).first(shown().size()));
    // The comparison above also holds when no row is shown at all, so that case is ruled out here.
    EXPECT_FALSE(shown().isEmpty());
    // Counts the real child buttons as well, since isComplete() alone would not show leftovers of
    // the first list.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return list.isComplete() &&
               rows->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly).size() == 150;
    }));
    EXPECT_EQ(names(list.rowButtons()), titles(second));
    // In order, one under the other.
    const QList<QAbstractButton *> built = list.rowButtons();
    for (qsizetype i = 1; i < built.size(); ++i)
        EXPECT_GT(built[i]->geometry().top(), built[i - 1]->geometry().bottom());

    const QList<MeetingRecord> third = many(QStringLiteral("third "), 200);
    list.setContent(third, {}, {}, Phase::idle(), std::nullopt);
    // Delivers just the layout requests, so the scroll range is right for 200 rows while the turns
    // that build the remaining slices have not run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    // Still unfinished after the jump to the end, so the last row seen below was built because it
    // came into view.
    EXPECT_FALSE(list.isComplete());
    EXPECT_TRUE(shown().contains(QStringLiteral("third 199"))) << shown().join(", ").toStdString();
    // No row of the second list may be left standing in the view.
    for (const QString &name : shown())
        EXPECT_TRUE(name.startsWith(QStringLiteral("third "))) << name.toStdString();
}

// Which events the strip shows at a given moment and in what order, and how it writes a time in a
// 24-hour and a 12-hour locale.
TEST(UpcomingMeetingsRules, TheTwelveHourHorizonAndClockTexts)
{
    const QDateTime now = base;
    // Both offsets are seconds from `now`, and a negative one lies in the past.
    const auto event = [&](QString id, qint64 startOffset, qint64 endOffset, bool allDay = false) {
        CalendarEvent e;
        e.id = id;
        e.start = now.addSecs(startOffset);
        e.end = now.addSecs(endOffset);
        e.isAllDay = allDay;
        return e;
    };
    // The all-day event is left out though it is running. "ended" ends exactly now and is out,
    // while "endsSoon" has one second left and stays. 43'200 seconds are twelve hours, and an
    // event that starts just then is not listed.
    const QList<CalendarEvent> events{event("allday", -600, 3600, true),
                                      event("ended", -3600, 0),
                                      event("endsSoon", -3600, 1),
                                      event("atHorizon", 43'200, 46'000),
                                      event("beforeHorizon", 43'199, 46'000),
                                      event("b", 600, 1200),
                                      event("a", 600, 1200)};
    QStringList ids;
    for (const CalendarEvent &e : UpcomingMeetingsStrip::visible(events, now))
        ids.append(e.id);
    // Sorted by start, so the meeting already running comes first. "a" and "b" start together and
    // follow their ids, not their order in the input.
    EXPECT_EQ(ids, QStringList({"endsSoon", "a", "b"}));

    const QDateTime at(QDate(2026, 11, 2), QTime(14, 5), QTimeZone::utc());
    EXPECT_EQ(UpcomingMeetingsStrip::time(at, QLocale(QLocale::Polish, QLocale::Poland),
                                          QTimeZone::utc()),
              QStringLiteral("14:05"));
    // Some locale data puts a narrow no-break space (U+202F) before PM and some a plain one.
    // Turning it into a plain space makes the check hold with either.
    EXPECT_EQ(UpcomingMeetingsStrip::time(at, QLocale(QLocale::English, QLocale::UnitedStates),
                                          QTimeZone::utc())
                  .replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("2:05 PM"));
}

// The card follows from three values. With the calendar off, a dismissed prompt stays away. With
// it on, dismissal no longer counts: access not yet decided asks to connect, and access that
// cannot read events says so, while full access needs no card.
TEST(CalendarConnectRowRules, WhichCard)
{
    using Case = CalendarConnectRow::Kind::Case;
    const struct
    {
        bool on;
        bool dismissed;
        CalendarAccess access;
        std::optional<Case> card;
    } cases[] = {
        {false, false, CalendarAccess::fullAccess, Case::connect},
        {false, true, CalendarAccess::notDetermined, std::nullopt},
        {true, true, CalendarAccess::notDetermined, Case::connect},
        {true, false, CalendarAccess::fullAccess, std::nullopt},
        {true, false, CalendarAccess::writeOnly, Case::noAccess},
        {true, true, CalendarAccess::denied, Case::noAccess},
        {true, false, CalendarAccess::restricted, Case::noAccess},
    };
    for (const auto &c : cases) {
        // kind() gives nothing when no card is due, so the case is read only if there is one and
        // an empty result can be compared like the others.
        const auto kind = CalendarConnectRow::kind(c.on, c.dismissed, c.access);
        EXPECT_EQ(kind ? std::optional<Case>(kind->kind) : std::nullopt, c.card);
    }
    // Write-only access shares its case with denied but has its own text, since the user has to
    // widen a permission that was already given.
    EXPECT_EQ(CalendarConnectRow::kind(true, false, CalendarAccess::writeOnly)->text,
              QStringLiteral("Velmora ma tylko dostęp do zapisu. Włącz pełny dostęp."));
}

// Records what the page hands its detail column.
class RecordingPane final : public MeetingDetailPane
{
public:
    using MeetingDetailPane::MeetingDetailPane;
    // Appends instead of replacing: last() is what the pane would show now, and an empty list
    // means the page has not handed over anything yet.
    void setInputs(const MeetingDetailInputs &inputs) override { received.append(inputs); }
    QList<MeetingDetailInputs> received;
};

// The calendar for tests that are about something else: access is undecided, a request is refused
// and there are no events.
class NoCalendar final : public CalendarEventSource
{
public:
    CalendarAccess access() override { return CalendarAccess::notDetermined; }
    QCoro::Task<CalendarAccess> requestAccess() override { co_return CalendarAccess::denied; }
    QCoro::Task<QList<CalendarEvent>> events(QDateTime, QDateTime) override { co_return {}; }
    std::unique_ptr<CalendarChanges> changes() override
    {
        return std::make_unique<CalendarChanges>();
    }
};

// A calendar that gives the answer it is told when asked for access.
class AnsweringCalendar final : public CalendarEventSource
{
public:
    // Takes the answer given to a request. With notDetermined as the answer, access reads the same
    // before and after asking, which is how a computer without a readable calendar is played.
    explicit AnsweringCalendar(CalendarAccess answer)
        : m_answer(answer)
    {}
    CalendarAccess access() override { return m_asked ? m_answer : CalendarAccess::notDetermined; }
    QCoro::Task<CalendarAccess> requestAccess() override
    {
        // Set before the answer is returned, so a caller that reads access() right after its
        // request already gets the new value.
        m_asked = true;
        co_return m_answer;
    }
    QCoro::Task<QList<CalendarEvent>> events(QDateTime, QDateTime) override { co_return {}; }
    std::unique_ptr<CalendarChanges> changes() override
    {
        return std::make_unique<CalendarChanges>();
    }

private:
    CalendarAccess m_answer;
    bool m_asked = false;
};

// The whole page in a window of its own. The window is declared after the store, settings, router,
// recorder and calendar, so it is destroyed before them and takes the view along while what the
// view was given still exists. `view` and `pane` are plain pointers into that widget tree; the
// fixture does not delete them.
struct PageFixture
{
    // Settings live in a file in the store's scratch directory, so neither the user's settings nor
    // another test's are touched. The calendar gets a wait function that returns at once, so its
    // pauses cost no time.
    explicit PageFixture(
        std::unique_ptr<CalendarEventSource> source = std::make_unique<NoCalendar>())
        : settings(
              std::make_shared<UserDefaults>(UserDefaults::atPath(store.scratch.file("s.json"))))
        , router(selection)
        , calendar(
              std::move(source), [this] { return settings.meetingsCalendar(); },
              [] { return QDateTime::currentDateTime(); },
              [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; })
    {
        // Keeps the connect card off the page by default. A test about the card sets this back to
        // false before build().
        settings.setMeetingsCalendarPromptDismissed(true);
    }
    // Kept apart from the constructor so that a test can fill the store, change settings or break
    // the database before the page first loads. Call it once; `view` and `pane` are null until
    // then.
    void build(QSize size = {1000, 700}, bool storeTemporary = false)
    {
        PageContext context{settings, router, toasts, {}, {}, false, storeTemporary};
        view = new MeetingsView(
            context, {MeetingsPageModel::Sources{store.database,
                                                 *store.index,
                                                 recorder,
                                                 {},
                                                 {},
                                                 {},
                                                 [](QUuid) -> QCoro::Task<bool> { co_return true; },
                                                 false},
                      settings,
                      calendar,
                      [this](MeetingDetailActions actions, QWidget *parent) {
                          // Keeps the page's own callbacks, so a test can act as the pane by
                          // calling them, and remembers the pane to read its inputs.
                          detailActions = std::move(actions);
                          pane = new RecordingPane(parent);
                          return pane;
                      },
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      std::nullopt,
                      std::nullopt,
                      false,
                      false});
        // Sized before it is shown, so the first layout already has the width and height that
        // decide between the stacked, compact and side-by-side forms.
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        GlassEnvironment::install(&window);
        layout->addWidget(view);
        window.show();
        // A failed load counts as loaded too: the store failure test builds its page over a
        // missing table and gets past this line.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return view->model().isLoaded(); }));
        QCoreApplication::processEvents();
    }
    Store store;
    AppSettings settings;
    SelectedSection selection;
    MainRouter router;
    SilentToasts toasts;
    FakePageRecorder recorder;
    MeetingCalendar calendar;
    QWidget window;
    MeetingsView *view = nullptr;
    RecordingPane *pane = nullptr;
    MeetingDetailActions detailActions;
};

// The page's face depends on more than the number of rows: an empty store shows the empty state,
// yet a search over the same store shows the normal page with a panel for no results.
TEST(MeetingsPageFaces, EmptyThenPopulatedThenNoResults)
{
    PageFixture fixture;
    fixture.build();
    EXPECT_EQ(fixture.view->face(), MeetingsView::Face::empty);
    fixture.view->searchField()->setText(QStringLiteral("zzzqqq"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !fixture.view->model().isLoading(); }));
    QCoreApplication::processEvents();
    // A query is enough to leave the empty face, even though the store still holds nothing.
    EXPECT_EQ(fixture.view->face(), MeetingsView::Face::populated);
    EXPECT_TRUE(fixture.view->noResultsPanel()->isVisible());
    // The flag says whether notes matched. If they did, the text must not claim that nothing fits,
    // as the notes stand just above it.
    EXPECT_EQ(MeetingsView::noResultsTexts("zzzqqq", false),
              std::make_pair(QStringLiteral("Brak wyników"),
                             QStringLiteral("Nic nie pasuje do „zzzqqq”.")));
    EXPECT_EQ(MeetingsView::noResultsTexts("ab", true).second,
              QStringLiteral("Żadne spotkanie nie pasuje do „ab”, ale pasują notatki powyżej."));
}

// Over a temporary store the empty page says this session's meetings are
// not kept, never a new user's "record the first"; recording still offers.
TEST(MeetingsPageFaces, ATemporaryStoreIsNoNewUsersEmptyPage)
{
    // The store is as empty as a new user's, so the flag given to build() is the one thing that
    // can change the texts.
    PageFixture fixture;
    fixture.build({1000, 700}, true);
    ASSERT_EQ(fixture.view->face(), MeetingsView::Face::empty);
    auto *empty = qobject_cast<MeetingsEmptyState *>(fixture.view->emptyState());
    ASSERT_NE(empty, nullptr);
    QStringList texts;
    // Gathers every label, so the texts are found wherever the empty state places them and the
    // absent ones can be ruled out as well.
    for (const GlassLabel *label : empty->findChildren<GlassLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Biblioteka nie została otwarta")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Spotkania z tej sesji pokażą się tutaj, ale nie "
                                              "zostaną zachowane po zamknięciu aplikacji.")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Tu pojawią się Twoje spotkania.")));
    EXPECT_FALSE(texts.join(' ').contains(QStringLiteral("Nagraj pierwsze")));
    EXPECT_NE(empty->recordButton(), nullptr);
}

// A click whose outcome builds the empty state or the calendar card anew
// leaves the clicked button alive until the click has returned.
TEST(MeetingsPageFaces, AButtonOutlivesTheClickThatReplacesIt)
{
    // The widgets are looked up through functions and not stored, because the click replaces them
    // and the test has to find the new one afterwards.
    struct Case
    {
        const char *name;
        bool populated;
        std::function<QAbstractButton *(MeetingsView &)> button;
        std::function<QWidget *(MeetingsView &)> replaced;
    };
    // Takes either the card itself or a widget that holds it, as the page shows the card directly
    // while the empty state has it inside. It clicks the last of the card's buttons and gives null
    // if there is none.
    const auto cardButton = [](QWidget *in) -> QAbstractButton * {
        auto *card = qobject_cast<CalendarConnectRow *>(in);
        if (!card && in)
            card = in->findChild<CalendarConnectRow *>();
        return card && !card->buttons().isEmpty() ? card->buttons().last() : nullptr;
    };
    const Case cases[] = {
        {"the empty state's record button", false,
         [](MeetingsView &view) -> QAbstractButton * {
             auto *empty = qobject_cast<MeetingsEmptyState *>(view.emptyState());
             return empty ? empty->recordButton()->button() : nullptr;
         },
         [](MeetingsView &view) { return view.emptyState(); }},
        {"the empty state's calendar card", false,
         [&](MeetingsView &view) { return cardButton(view.emptyState()); },
         [](MeetingsView &view) { return view.emptyState(); }},
        {"the page's calendar card", true,
         [&](MeetingsView &view) { return cardButton(view.calendarCard()); },
         [](MeetingsView &view) { return view.calendarCard(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageFixture fixture;
        // Has to come before build(), or the page would have no card to click.
        fixture.settings.setMeetingsCalendarPromptDismissed(false);
        if (c.populated)
            fixture.store.add("Planowanie", base, {"Omawiamy budżet"});
        // Reports the start from inside start(), so the page rebuilds its empty state while the
        // click is still running. Reporting it later would miss the case this test is for.
        fixture.recorder.onStart = [&] {
            fixture.recorder.set([](FakePageRecorder &recorder) { recorder.starting = true; });
        };
        fixture.build();
        ASSERT_EQ(fixture.view->face(),
                  c.populated ? MeetingsView::Face::populated : MeetingsView::Face::empty);
        // A QPointer turns null when its object is destroyed, so the button's end can be seen
        // without touching freed memory.
        const QPointer<QAbstractButton> button = c.button(*fixture.view);
        ASSERT_TRUE(button);
        const QPointer<QWidget> before = c.replaced(*fixture.view);
        button->click();
        EXPECT_TRUE(button) << "deleted inside its own click";
        // The click must really have led to a replacement; otherwise a surviving button would
        // prove nothing.
        EXPECT_NE(c.replaced(*fixture.view), before.data());
        // Deferred deletions wait for the event loop, and naming the event type runs them here.
        // The button must then be gone, so a replaced widget does not linger either.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(button.isNull());
    }
}

// "Połącz" answers on its card: connected (acknowledged with "OK"), no
// calendar to read, or no access; the card never just vanishes.
TEST(MeetingsPageFaces, ConnectingTheCalendarSaysWhatCameOfIt)
{
    using Case = CalendarConnectRow::Kind::Case;
    // One row per answer to the request. The calendar gives no events, so the granted case gets
    // the text for an empty twelve hours.
    const struct
    {
        const char *name;
        CalendarAccess answer;
        Case card;
        QString text;
    } cases[] = {
        {"granted", CalendarAccess::fullAccess, Case::connected,
         QStringLiteral("Kalendarz połączony. W najbliższych 12 godzinach nie ma w nim spotkań; "
                        "gdy się pojawią, zobaczysz je tutaj.")},
        {"no calendar on this computer", CalendarAccess::notDetermined, Case::connect,
         QStringLiteral("Nie udało się połączyć: na tym komputerze nie ma kalendarza, który "
                        "Velmora może odczytać. Google i Outlook działają po dodaniu w Kontach "
                        "online.")},
        {"refused", CalendarAccess::denied, Case::noAccess,
         QStringLiteral("Brak dostępu do kalendarza. Zezwól w Ustawieniach systemowych.")},
    };
    // Looked up afresh on each use, as the page may put a new card in place of the old one.
    const auto card = [](MeetingsView &view) {
        return qobject_cast<CalendarConnectRow *>(view.calendarCard());
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PageFixture fixture(std::make_unique<AnsweringCalendar>(c.answer));
        fixture.settings.setMeetingsCalendarPromptDismissed(false);
        fixture.store.add("Planowanie", base, {"Omawiamy budżet"});
        fixture.build();
        ASSERT_NE(card(*fixture.view), nullptr);
        card(*fixture.view)->buttons().last()->click(); // "Połącz"
        // The answer comes through a coroutine, so the text is polled. If the time runs out, the
        // message shows the text the card had instead.
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            CalendarConnectRow *now = card(*fixture.view);
            return now && now->text() == c.text;
        })) << (card(*fixture.view) ? card(*fixture.view)->text().toStdString() : "no card");
        // The other two outcomes keep their card on the page; just the connected one is there to
        // be acknowledged.
        if (c.card != Case::connected)
            continue;
        ASSERT_EQ(card(*fixture.view)->buttons().size(), 1);
        EXPECT_EQ(card(*fixture.view)->buttons()[0]->text(), QStringLiteral("OK"));
        card(*fixture.view)->buttons()[0]->click();
        // Goes within the click itself, with no wait between.
        EXPECT_EQ(fixture.view->calendarCard(), nullptr);
        EXPECT_TRUE(fixture.settings.meetingsCalendar()) << "acknowledged, still connected";
    }
    // With two upcoming events the text points to them instead of saying there are none; the
    // calendar above never reaches this wording.
    EXPECT_EQ(CalendarConnectRow::afterConnect(CalendarAccess::fullAccess, 2)->text,
              QStringLiteral("Kalendarz połączony. Nadchodzące spotkania widać na tej stronie, a "
                             "przed rozmową przypomnę o nagraniu."));
}

// The page is the only link between list and detail: it passes selection, tab, jump and list
// version down as inputs and takes the pane's wishes back through the actions.
TEST(MeetingsPageDetail, TheHostHandsTheSelectionAndActsForThePane)
{
    PageFixture fixture;
    const MeetingRecord older = fixture.store.add("Starsze", base, {"Omawiamy budżet"});
    const MeetingRecord newer = fixture.store.add("Nowsze", base.addDays(1));
    fixture.build();
    EXPECT_EQ(fixture.view->face(), MeetingsView::Face::populated);
    ASSERT_NE(fixture.pane, nullptr);
    ASSERT_FALSE(fixture.pane->received.isEmpty());
    // The newest meeting is selected without a click, and the pane has been told so by the time
    // the page is built.
    EXPECT_EQ(fixture.pane->received.last().meetingID, newer.id);
    // The token follows the list version, so the pane can tell a reloaded list from inputs that
    // are otherwise the same.
    EXPECT_EQ(fixture.pane->received.last().reloadToken, fixture.view->model().listVersion());
    EXPECT_EQ(fixture.pane->received.last().tab, MeetingDetailTab::transcript);

    // Rows are newest first, so index 1 is the older meeting. The pane gets its new inputs within
    // the click.
    fixture.view->list()->rowButtons()[1]->click();
    EXPECT_EQ(fixture.pane->received.last().meetingID, older.id);
    fixture.detailActions.onTabChanged(MeetingDetailTab::aiNotes);
    EXPECT_EQ(fixture.pane->received.last().tab, MeetingDetailTab::aiNotes);
    MeetingRecord renamed = older;
    renamed.title = QStringLiteral("Nowy tytuł");
    // The row takes the new title straight from the record passed in. Nothing is waited for, and
    // the store itself still holds the old title.
    fixture.detailActions.onRenamed(renamed);
    EXPECT_EQ(fixture.view->model().meetings()[1].title, QStringLiteral("Nowy tytuł"));

    // The word occurs in one line of the older meeting, so exactly one hit button is expected.
    fixture.view->searchField()->setText(QStringLiteral("budżet"));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return fixture.view->list()->hitButtons().size() == 1; }));
    EXPECT_EQ(fixture.view->countText(), QStringLiteral("1 spotkanie"));
    fixture.view->list()->hitButtons().first()->click();
    ASSERT_TRUE(fixture.pane->received.last().jump.has_value());
    EXPECT_EQ(fixture.pane->received.last().jump->meetingID, older.id);
    // The tab was left on aiNotes above, so the click on a spoken line must have switched it back.
    EXPECT_EQ(fixture.pane->received.last().tab, MeetingDetailTab::transcript);
}

// The list keeps 200 rows; the count above it says how many match, as the
// store itself counts them, through the index and through the store's search.
TEST(MeetingsPageDetail, ACappedSearchCountsEveryMatch)
{
    // There are 37 more matches than the list can hold, so a count taken from the rows would be
    // too low.
    PageFixture fixture;
    const int matching = MeetingsPageModel::listLimit + 37;
    addNumbered(fixture.store, 0, matching, {"Omawiamy budżet działu %1"});
    // Newer than the matching meetings and without a match, so they would show up in the count if
    // the query were ignored.
    for (int i = 0; i < 5; ++i)
        fixture.store.add(QStringLiteral("Retro %1").arg(i), base.addDays(1).addSecs(i * 60),
                          {QStringLiteral("Sprint poszedł dobrze")});
    fixture.build();
    // The store's own search, with no cap.
    const auto storeCount = [&](const QString &query) {
        // The limit of 100000 is far above the number of meetings here, so it does not cut the
        // result.
        return fixture.store.database.meetings(query, 100000).result().size();
    };
    // Three characters and more ask the index, fewer the store.
    for (const char *query : {"budżet", "dz"}) {
        const QString typed = QString::fromUtf8(query);
        fixture.view->searchField()->setText(typed);
        // The query is compared too: the field's text may reach the model later, and until then
        // isLoading() is false for the old list.
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            return !fixture.view->model().isLoading() && fixture.view->model().query() == typed &&
                   !fixture.view->countText().isEmpty();
        })) << query;
        QCoreApplication::processEvents();
        // Makes sure that the data match as intended before the page's own numbers are compared
        // with it.
        ASSERT_EQ(storeCount(typed), matching) << query;
        EXPECT_EQ(fixture.view->model().meetings().size(), MeetingsPageModel::listLimit) << query;
        EXPECT_EQ(fixture.view->model().matchCount(), matching) << query;
        EXPECT_EQ(fixture.view->countText(), MeetingSearchResults::countText(matching)) << query;
    }
}

// Rows below the first screen come without their lines, already as high as
// the lines will make them; scrolled into view they get them and keep their
// place.
TEST(MeetingsPageDetail, RowsScrolledIntoViewGetTheirLinesInPlace)
{
    // Ten rows lie beyond the first screen and each meeting has two matching lines, so the last
    // row has to reserve room for two.
    PageFixture fixture;
    const int rows = MeetingSearchResults::firstScreenRows + 10;
    addNumbered(fixture.store, 0, rows, {"Omawiamy budżet %1", "Znowu budżet %1"});
    fixture.build();
    fixture.view->searchField()->setText(QStringLiteral("budżet"));
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return !fixture.view->model().isLoading() &&
               fixture.view->model().meetings().size() == rows;
    }));
    QCoreApplication::processEvents();
    MeetingListView *list = fixture.view->list();
    // Rows are built over several turns of the event loop, and the last button exists only when
    // that is done.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return list->isComplete(); }));
    const QString lastTitle = fixture.view->model().meetings().last().title;
    const auto row = [&](const QString &title) -> QAbstractButton * {
        for (QAbstractButton *button : list->rowButtons())
            if (button->accessibleName() == title)
                return button;
        return nullptr;
    };
    const auto linesOf = [&](const QAbstractButton *button) {
        QStringList texts;
        for (const MeetingSearchHitLineButton *hit :
             button->findChildren<MeetingSearchHitLineButton *>())
            texts.append(hit->line().snippet.text);
        return texts;
    };
    // The same pointer is used to the end, so the lines must be put into this button; a replaced
    // row would not pass.
    QAbstractButton *last = row(lastTitle);
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(linesOf(last).isEmpty());
    const QRect before = last->geometry();
    // The row already has the height for two lines, 142 pixels, while it holds none.
    EXPECT_EQ(before.height(), MeetingListView::rowHeightFor(2));

    // The scrolling itself is what makes the page ask for the missing lines.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return linesOf(last).size() == 2; }));
    QCoreApplication::processEvents();
    // "Spotkanie 7" split at the space gives "7", the number that also stands in the meeting's
    // lines.
    const QString number = lastTitle.section(QLatin1Char(' '), 1);
    EXPECT_EQ(linesOf(last), QStringList({QStringLiteral("Omawiamy budżet ") + number,
                                          QStringLiteral("Znowu budżet ") + number}));
    // Neither place nor height may change, or the content would move under the reader's eyes as
    // lines come in.
    EXPECT_EQ(last->geometry(), before);
    for (const MeetingSearchHitLineButton *hit : last->findChildren<MeetingSearchHitLineButton *>())
        EXPECT_TRUE(hit->isVisible());
}

// A store that does not answer is never a new user's empty meetings page:
// the notice says so, and reading again brings the list once it answers.
TEST(MeetingsPageDetail, AStoreFailureIsNeverTheEmptyPage)
{
    // The table is renamed away behind the page's back and later renamed again, so the failure and
    // the recovery are real answers of the database.
    PageFixture fixture;
    fixture.store.add("Planowanie", base, {"Omawiamy budżet"});
    // Opens a second connection to the same file. Used as a temporary, it is closed at the end of
    // the statement and is not left open beside the page's own.
    const auto peek = [&] {
        return std::make_unique<Sql::Connection>(fixture.store.scratch.file("Velmora.store"),
                                                 Sql::Connection::Mode::readWrite);
    };
    // Before build(), so that it is the very first load that fails and the page has no earlier
    // rows to show.
    peek()->execute("ALTER TABLE meetings RENAME TO meetings_gone");
    fixture.build();
    ASSERT_TRUE(fixture.view->model().lastLoadFailed());
    EXPECT_NE(fixture.view->face(), MeetingsView::Face::empty);
    ToolNoticePanel *notice = fixture.view->findChild<ToolNoticePanel *>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    QStringList texts;
    for (const GlassLabel *label : notice->findChildren<GlassLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Nie udało się wczytać spotkań.")));
    GlassButton *retry = nullptr;
    for (GlassButton *button : notice->findChildren<GlassButton *>())
        if (button->text() == QStringLiteral("Spróbuj ponownie"))
            retry = button;
    ASSERT_NE(retry, nullptr);

    // The table has to be back before the click, as the click starts the new read.
    peek()->execute("ALTER TABLE meetings_gone RENAME TO meetings");
    retry->click();
    // Both conditions are needed: the failure stays noted until a load has succeeded.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return !fixture.view->model().isLoading() && !fixture.view->model().lastLoadFailed();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.view->model().meetings().size(), 1);
    EXPECT_FALSE(notice->isVisible());
}

// When a recording begins, the page turns to it: the search is dropped, the live meeting is
// selected and the list gives way until the user asks for it.
TEST(MeetingsPageDetail, TheLiveMeetingHidesTheListUntilAsked)
{
    PageFixture fixture;
    fixture.store.add("Stare", base);
    fixture.build();
    // Added after the page has loaded, so the list does not know this meeting when the recording
    // starts and has to load again to show it.
    const MeetingRecord live = fixture.store.add("Na żywo", base.addDays(1));
    fixture.view->searchField()->setText(QStringLiteral("sta"));
    fixture.recorder.set(
        [&](FakePageRecorder &r) { r.phaseValue = Phase::recording(live.id, base); });
    // Query and selection change while the signal is being handled, before the new list has come.
    EXPECT_EQ(fixture.view->model().query(), QString());
    EXPECT_EQ(fixture.view->model().selectedID(), live.id);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !fixture.view->model().isLoading(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(fixture.view->isListShown());
    EXPECT_TRUE(fixture.view->listToggle()->isVisible());
    EXPECT_EQ(fixture.view->listToggle()->toolTip(), QStringLiteral("Pokaż listę spotkań"));
    EXPECT_EQ(fixture.view->recordButton()->button()->text(), QStringLiteral("Zakończ spotkanie"));
    fixture.view->listToggle()->click();
    EXPECT_TRUE(fixture.view->isListShown());
    EXPECT_EQ(fixture.view->listToggle()->toolTip(), QStringLiteral("Ukryj listę spotkań"));
}

// 700 pixels are below the limit of 760, so the list stands above the detail and is as high as its
// two rows: 64 + 64 + 1 + 12 = 141. At 1200 the columns go side by side and the list takes its
// fixed width.
TEST(MeetingsPageDetail, NarrowColumnsStack)
{
    PageFixture fixture;
    fixture.store.add("a", base);
    fixture.store.add("b", base.addDays(1));
    fixture.build({700, 700});
    EXPECT_TRUE(fixture.view->isStacked());
    EXPECT_EQ(fixture.view->list()->height(), MeetingListView::collapsedHeight({64, 64}));
    fixture.window.resize(1200, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(fixture.view->isStacked());
    EXPECT_EQ(fixture.view->list()->width(), MeetingsView::listWidth);
}

// Stacked in a short window, the list gives the detail the room it needs,
// down to one row; when even that does not fit, the page scrolls instead of
// laying the two over each other.
TEST(MeetingsPageDetail, StackedListLeavesTheDetailItsRoom)
{
    // How much of its height the list should keep: the full four rows, something between, or the
    // smallest it may have.
    enum class List { whole, between, oneRow };
    struct Case
    {
        const char *name;
        int detailNeeds;
        List list;
        bool pageScrolls;
    };
    // The window is 700 high in each case and just the detail's minimum grows, so the change in
    // the list comes from that alone.
    const Case cases[] = {
        {"room for both", 120, List::whole, false},
        {"the list gives way", 400, List::between, false},
        {"the page scrolls", 650, List::oneRow, true},
    };
    // Five meetings are added but the stacked list is capped at four rows, 256 + 3 + 12 = 271
    // pixels. The smallest height is 76, which is what collapsedHeight() gives for an empty list.
    const int whole = MeetingListView::collapsedHeight({64, 64, 64, 64});
    const int oneRow = MeetingListView::collapsedHeight({});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageFixture fixture;
        for (int day = 0; day < 5; ++day)
            fixture.store.add(QString::number(day), base.addDays(day));
        fixture.build({700, 700});
        ASSERT_TRUE(fixture.view->isStacked());
        ASSERT_NE(fixture.pane, nullptr);
        ASSERT_TRUE(fixture.pane->isVisible());
        // Set after the page is shown, so the layout has to react to a detail that asks for more
        // room later on.
        fixture.pane->setMinimumHeight(c.detailNeeds);
        const MeetingListView *list = fixture.view->list();
        // This and the list's lower edge are both measured in the view's coordinates, so they can
        // be compared although the two widgets have different parents.
        const auto paneTop = [&] { return fixture.pane->mapTo(fixture.view, QPoint(0, 0)).y(); };
        const auto listBottom = [&] {
            return list->mapTo(fixture.view, QPoint(0, list->height())).y();
        };
        const QList<QScrollArea *> areas = fixture.view->findChildren<QScrollArea *>();
        // Counts just a scroll area that holds the pane. The list scrolls by itself and must not
        // be taken for the page.
        const auto pageScrolls = [&] {
            return std::any_of(areas.cbegin(), areas.cend(), [&](const QScrollArea *area) {
                return area->isAncestorOf(fixture.pane) && area->verticalScrollBar()->maximum() > 0;
            });
        };
        const auto listFits = [&] {
            switch (c.list) {
            case List::whole:
                return list->height() == whole;
            case List::between:
                return list->height() > oneRow && list->height() < whole;
            case List::oneRow:
                return list->height() == oneRow;
            }
            return false;
        };
        // The layouts settle over a few turns of the event loop.
        TestSupport::waitUntil([&] {
            return listFits() && fixture.pane->height() >= c.detailNeeds &&
                   listBottom() <= paneTop() && pageScrolls() == c.pageScrolls;
        });
        // The wait's result is not used; these separate checks say which of the four conditions
        // did not come true.
        EXPECT_TRUE(listFits()) << list->height();
        EXPECT_GE(fixture.pane->height(), c.detailNeeds);
        EXPECT_LE(listBottom(), paneTop());
        EXPECT_EQ(pageScrolls(), c.pageScrolls);
    }
}

// In a short stacked page the detail and the list take the page in turn:
// the detail first, with the calendar card folded away; the list toggle
// brings the list (as tall as its rows, with the card), a row takes the
// detail back. Taller or wider, the page keeps the list beside or above.
TEST(MeetingsPageDetail, AShortPageShowsTheListAndTheDetailInTurn)
{
    // Compact needs both a narrow and a short page. The other two cases drop one condition each
    // and must keep list, detail and card in view together.
    struct Case
    {
        const char *name;
        QSize size;
        bool compact;
    };
    const Case cases[] = {
        {"short and narrow", {700, 560}, true},
        {"tall and narrow", {700, 700}, false},
        {"short and wide", {1200, 560}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageFixture fixture;
        fixture.settings.setMeetingsCalendarPromptDismissed(false);
        // Eight meetings, more than the four rows a stacked list shows, so that the list can be
        // seen to grow when it has the page to itself.
        for (int day = 0; day < 8; ++day)
            fixture.store.add(QString::number(day), base.addDays(day));
        fixture.build(c.size);
        MeetingsView &view = *fixture.view;
        ASSERT_TRUE(TestSupport::waitUntil([&] { return view.model().selectedID().has_value(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(view.isCompact(), c.compact);
        EXPECT_EQ(view.listToggle()->isVisible(), c.compact);
        EXPECT_TRUE(view.detailColumn()->isVisible());
        // Comparing two flags for inequality means here: the list is shown exactly when the page
        // is not compact. The card's check works the same way.
        EXPECT_NE(view.isListShown(), c.compact);
        ASSERT_NE(view.calendarCard(), nullptr);
        EXPECT_NE(view.calendarCard()->isVisible(), c.compact);
        // The rest is about switching between list and detail, which the roomier forms do not do.
        if (!c.compact)
            continue;
        EXPECT_EQ(view.listToggle()->toolTip(), QStringLiteral("Pokaż listę spotkań"));
        view.listToggle()->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.isListShown());
        EXPECT_FALSE(view.detailColumn()->isVisible());
        EXPECT_TRUE(view.calendarCard()->isVisible());
        EXPECT_EQ(view.listToggle()->toolTip(), QStringLiteral("Ukryj listę spotkań"));
        // The list takes the room down to the page's end, more than the
        // four rows it keeps above a detail.
        EXPECT_TRUE(TestSupport::waitUntil([&] {
            return view.list()->height() > MeetingListView::collapsedHeight({64, 64, 64, 64});
        })) << view.list()->height();
        const MeetingListView &list = *view.list();
        // Growing is limited too: the list's lower edge has to stay within the page.
        EXPECT_LE(list.mapTo(&view, QPoint(0, list.height())).y(), view.height());
        // Rows may still be being built, and the third one is clicked next.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return list.rowButtons().size() > 2; }));
        // Read before the click, and not the newest meeting, which is the one already selected; so
        // the click has to change the selection.
        const QUuid other = view.model().meetings().at(2).id;
        list.rowButtons().at(2)->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(view.model().selectedID(), other);
        EXPECT_FALSE(view.isListShown());
        EXPECT_TRUE(view.detailColumn()->isVisible());
        EXPECT_FALSE(view.calendarCard()->isVisible());
    }
}

// The search field keeps its width where the header has room and narrows
// beside the buttons where it has not.
TEST(MeetingsPageDetail, SearchFieldGivesWayToTheButtons)
{
    // One width where the header is too tight for the full field and one where it is not.
    for (const int width : {560, 1000}) {
        SCOPED_TRACE(width);
        PageFixture fixture;
        fixture.store.add("a", base);
        fixture.build({width, 700});
        const ToolSearchField *search = fixture.view->searchField();
        const QWidget *record = fixture.view->recordButton();
        // The field's right edge in the view's coordinates, so it can be compared with the left
        // edge of the record button. At neither width may the two overlap.
        const int searchRight = search->mapTo(fixture.view, QPoint(search->width(), 0)).x();
        EXPECT_LE(searchRight, record->mapTo(fixture.view, QPoint(0, 0)).x());
        if (width == 1000)
            EXPECT_EQ(search->width(), MeetingsView::searchWidth);
        else
            EXPECT_LT(search->width(), MeetingsView::searchWidth);
    }
}

} // namespace
