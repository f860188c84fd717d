/*
 * Drives a MeetingDetailView over a test database and checks what it shows, keeps and stores
 * through loads, tab switches, renames, exports, transcript jumps and live recordings. The fixture
 * feeds the view from a loader that can be held back, a recording set by hand, a silent player and
 * lists that collect what the callbacks receive. A test adds meetings, adjusts the fixture's
 * fields, calls make(), and then show() and waitLoaded(). Reads and saves finish while the event
 * loop runs, so results are awaited with waitUntil(); where its condition is a constant false, the
 * call just lets that many milliseconds pass.
 */
#include "App/Base/AppPaths.h"
#include "App/Settings/AppSettings.h"
#include "Data/DatabaseFixture.h"
#include "Data/Sql.h"
#include "Meetings/AI/BuiltInMeetingTemplates.h"
#include "Meetings/AI/MeetingNotesRuns.h"
#include "Meetings/Audio/TrackFileWriter.h"
#include "Meetings/MeetingAskRuns.h"
#include "Meetings/MeetingExport.h"
#include "Meetings/MeetingNotesDraft.h"
#include "Meetings/MeetingTranscriptRuns.h"
#include "Support/FutureResult.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Main/Player/AudioPlayerModel.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Meetings/MeetingAINotesView.h"
#include "UI/Meetings/MeetingAskView.h"
#include "UI/Meetings/MeetingConsentCard.h"
#include "UI/Meetings/MeetingDetailLive.h"
#include "UI/Meetings/MeetingDetailLoader.h"
#include "UI/Meetings/MeetingDetailView.h"
#include "UI/Meetings/MeetingLiveBar.h"
#include "UI/Meetings/MeetingNotesEditor.h"
#include "UI/Meetings/MeetingSpeakerChip.h"
#include "UI/Meetings/MeetingTitleEditor.h"
#include "UI/Meetings/MeetingTranscriptView.h"
#include "UI/Player/PlayThrough.h"

#include "UI/Meetings/FakeLiveState.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace {

// The store's reads, each held back until released or made to fail.
class GatedLoader : public MeetingDetailLoader
{
public:
    explicit GatedLoader(Database &database)
        : m_database(database)
    {}

    // Each read takes the next number as its ticket, so two reads of the same meeting can be let
    // go separately. A read of a held id polls every 5 ms until its own ticket is released or the
    // id leaves held. The failing flag is looked at after that wait, so a read already held can
    // still be turned into a failure.
    QCoro::Task<std::optional<MeetingRecord>> meeting(QUuid id) override
    {
        ++calls;
        // Copied to a local because later reads raise the counter while this one is suspended.
        const int ticket = calls;
        while (held.contains(id) && !released.contains(ticket))
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (failing)
            throw std::runtime_error("disk gone");
        auto reading = FutureResult::await(m_database.meeting(id));
        co_return co_await std::move(reading);
    }

    // Neither held nor failing applies here: a test steers a whole load through its meeting read.
    QCoro::Task<QList<MeetingSegmentRecord>> segments(QUuid meetingID) override
    {
        auto reading = FutureResult::await(m_database.segments(meetingID));
        co_return co_await std::move(reading);
    }

    // The number of meeting() reads begun, and so also the ticket of the newest one.
    int calls = 0;
    QSet<QUuid> held;
    // Holds tickets, not meeting ids, which lets a newer read overtake an older one.
    QSet<int> released;
    bool failing = false;

private:
    // Borrowed from the fixture, so it has to outlive every read still in flight.
    Database &m_database;
};

// Playback that makes no sound and never moves: open() ignores its path, the position stays 0 and
// isPlaying() stays false. Tests of the page's own playback state therefore need neither an audio
// file nor a sound device.
class NoPlayback : public AudioPlayback
{
public:
    void open(const QString &) override {}
    double duration() const override { return 0; }
    double position() const override { return 0; }
    void setPosition(double) override {}
    void setRate(double) override {}
    void play() override {}
    void pause() override {}
    bool isPlaying() const override { return false; }
};

// A recording set by hand; every change is announced.
class FakeDetailLive final : public MeetingDetailLive
{
public:
    FakeDetailLive()
    {
        // Forwards the inner state's signal, so one announcement from bar reaches those listening
        // to either object.
        connect(&bar, &MeetingLiveState::changed, this, &MeetingDetailLive::changed);
    }

    FakeLiveState bar;
    QList<MeetingSegmentRecord> segmentsValue;
    QMap<MeetingTrack, QString> partialsValue;
    bool reminder = false;
    // Counts the calls of stop(), including those that have not finished yet.
    int stops = 0;

    MeetingLiveState &barState() override { return bar; }
    const QList<MeetingSegmentRecord> &liveSegments() const override { return segmentsValue; }
    const QMap<MeetingTrack, QString> &partials() const override { return partialsValue; }
    bool showsConsentReminder() const override { return reminder; }
    // Emits this object's own signal directly; listeners of bar hear nothing, since the forwarding
    // runs the other way.
    void setShowsConsentReminder(bool value) override
    {
        reminder = value;
        Q_EMIT changed();
    }
    // The count rises before the first suspension, so a caller sees it at once, while the phase
    // turns idle about 5 ms later. That gap lets a test observe a page that has asked for the stop
    // but is still live.
    QCoro::Task<void> stop() override
    {
        ++stops;
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        bar.set([](FakeLiveState &state) { state.phaseValue = MeetingRecorder::Phase::idle(); });
    }

    // Announces through bar, whose signal the constructor forwards, so a change to lines, partials
    // or phase reaches listeners of both objects with one emit.
    template<typename Change>
    void set(Change change)
    {
        change(*this);
        Q_EMIT bar.changed();
    }
};

// Holds the services, the recorded callbacks and the view. Members handed over in make() have to
// be set before that call; the recording, the settings and the loader can also be changed
// afterwards through their own objects.
class MeetingDetailTest : public DatabaseTest
{
protected:
    MeetingDetailTest()
    {
        // The base fixture keeps ownership of the database. The deleter does nothing, so dropping
        // the last shared copy does not destroy it a second time.
        shared = std::shared_ptr<Database>(database.get(), [](Database *) {});
        loader = std::make_shared<GatedLoader>(*database);
        draft = std::make_shared<MeetingNotesDraft>(shared, std::chrono::seconds(1));
    }

    ~MeetingDetailTest() override
    {
        // The view goes first, then the event loop runs for 50 ms so that coroutines and queued
        // events it leaves behind can end while the database and the services still exist.
        view.reset();
        TestSupport::waitUntil([] { return false; }, 50);
    }

    // Stores a completed meeting of 300 s and then its segments, each stamped with the meeting's
    // id. The list is taken by value, so the caller's own segments stay without that id, but the
    // segment ids are kept and can be used to look a line up later.
    MeetingRecord addMeeting(const QString &title, QList<MeetingSegmentRecord> segments = {})
    {
        MeetingRecord meeting;
        meeting.title = title;
        meeting.status = MeetingStatus::completed;
        meeting.duration = 300;
        meeting.createdAt = at(4);
        // Just the flag: no track file is written here. A test that really plays sound has to
        // write the files itself.
        meeting.hasAudio = true;
        TestAwait::run(database->createMeeting(meeting));
        for (MeetingSegmentRecord &segment : segments) {
            segment.meetingID = meeting.id;
            TestAwait::run(database->appendSegment(segment));
        }
        return meeting;
    }

    // Builds a segment that lasts four seconds, so a start of 75 gives an end of 79. The meeting
    // id is left for addMeeting() or the caller to fill in.
    static MeetingSegmentRecord line(MeetingTrack track, double start, const QString &text,
                                     std::optional<QString> speaker = std::nullopt)
    {
        MeetingSegmentRecord segment;
        segment.track = track;
        segment.start = start;
        segment.end = start + 4;
        segment.text = text;
        segment.speaker = speaker;
        return segment;
    }

    // Builds and shows the view from the fixture's present values. The callbacks capture the
    // fixture and append to its lists, which is how tests see links opened, text copied, file
    // names proposed and titles saved. The clock is fixed at 15:00 UTC on 4 March 2025, so texts
    // that depend on the current time do not vary between runs.
    MeetingDetailView &make()
    {
        MeetingDetailServices services{
            shared,
            loader,
            live,
            settings,
            notesRuns,
            askRuns,
            transcriptRuns,
            draft,
            [this](const QUrl &url) { opened.append(url); },
            [this](QString name, MeetingDetailServices::ExportFormat,
                   QWidget *) -> QCoro::Task<std::optional<QString>> {
                // Recorded before the answer is given, so a cancelled save leaves its proposed
                // name here too.
                proposed.append(name);
                const std::optional<QString> chosen = chosenFile;
                co_return chosen;
            },
            playback,
            [] { return QDateTime(QDate(2025, 3, 4), QTime(15, 0), Qt::UTC); }};
        // Copying and renaming are recorded; the other callbacks stay empty, so no test here
        // should trigger what they stand for.
        MeetingDetailActions actions{
            [this](const QString &text) { copied.append(text); },
            {},
            {},
            {},
            [this](const MeetingRecord &record) { renamed.append(record); },
            {}};
        view = std::make_unique<MeetingDetailView>(std::move(services), std::move(actions));
        view->resize(720, 640);
        view->show();
        return *view;
    }

    // Hands the view a full set of inputs. Tests raise the token to ask for a fresh load of the
    // same meeting, and repeat it when just the tab or the jump should change.
    void show(const QUuid &id, int token = 0, MeetingDetailTab tab = MeetingDetailTab::transcript,
              std::optional<MeetingTranscriptJump> jump = std::nullopt)
    {
        view->setInputs({id, token, tab, jump, false});
    }

    // Whether a meeting is shown is checked first, because the record is dereferenced right after.
    // On a reload of the meeting already on the page this can be true at once with the earlier
    // record, so tests that need the reload itself wait for a read, a changed field or the loaded
    // signal.
    bool waitLoaded(const QUuid &id)
    {
        return TestSupport::waitUntil(
            [&] { return view->isShowingMeeting() && view->meeting()->id == id; });
    }

    // Reads the database and not the view, to tell a saved title from one that is merely
    // displayed.
    QString storedTitle(const QUuid &id) { return TestAwait::run(database->meeting(id))->title; }

    // Declared before settings, whose initialiser uses it. The file lies in the scratch folder, so
    // each test has settings of its own.
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("settings.json")));
    AppSettings settings{defaults};
    // This and the two runs below get jobs that do no work and end at once, so starting one
    // produces the running state and its end without any service.
    MeetingNotesRuns notesRuns{
        [](QUuid, std::optional<QString>) -> QCoro::Task<void> { co_return; }};
    MeetingAskRuns askRuns{
        [](QUuid, QString) -> QCoro::Task<void> { co_return; },
        [](QString) -> QCoro::Task<std::optional<LibraryAnswer>> { co_return std::nullopt; }};
    MeetingTranscriptRuns transcriptRuns{
        [](QUuid, MeetingTranscriptRuns::Kind) -> QCoro::Task<void> { co_return; }};
    std::shared_ptr<Database> shared;
    std::shared_ptr<GatedLoader> loader;
    std::shared_ptr<FakeDetailLive> live = std::make_shared<FakeDetailLive>();
    std::shared_ptr<MeetingNotesDraft> draft;
    // What the file dialog answers: a path, or nothing for a cancelled dialog. It is read when the
    // view asks, so set it before calling save().
    std::optional<QString> chosenFile;
    QStringList proposed;
    QStringList copied;
    QList<QUrl> opened;
    QList<MeetingRecord> renamed;
    // Handed over in make(); a test that wants another player replaces it before that.
    AudioPlayback::Factory playback = []() -> std::unique_ptr<AudioPlayback> {
        return std::make_unique<NoPlayback>();
    };
    // Declared last and so destroyed first among the members, before the services it works with.
    std::unique_ptr<MeetingDetailView> view;
};

// Two loads are left open at once and finished in the wrong order: B's, which is wanted, and then
// A's, which is stale. The late answer for A must not replace B on the page.
TEST_F(MeetingDetailTest, SwitchingMeetingsDropsTheOldLoadAndWhatBelongedToIt)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"), {line(MeetingTrack::them, 10, "a")});
    const MeetingRecord b = addMeeting(QStringLiteral("B"));
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    view->setNotice(QStringLiteral("Skopiowano do schowka."), InlineStatus::Tone::success);
    view->play(MeetingTrack::them, 10);
    ASSERT_TRUE(view->playback());
    // Both ids are held from here on. A was loaded before this, so its reload is what stays
    // pending.
    loader->held = {a.id, b.id};
    show(a.id, 1);
    // Read straight after show(), the counter is the ticket of the load just begun; this relies on
    // the read starting inside show().
    const int aTicket = loader->calls;
    show(b.id, 1);
    const int bTicket = loader->calls;
    // These go with the change of meeting itself, while B's record has not arrived yet.
    EXPECT_FALSE(view->notice());
    EXPECT_FALSE(view->playback());
    EXPECT_FALSE(view->player().loadedURL());
    TestSupport::waitUntil([] { return false; }, 50);
    EXPECT_FALSE(view->isShowingMeeting()); // the panel is empty while B loads
    loader->released.insert(bTicket);
    ASSERT_TRUE(waitLoaded(b.id));
    loader->released.insert(aTicket);
    // Long enough for several 5 ms polls, so A's read has come back by the time the page is
    // checked.
    TestSupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(view->meeting()->id, b.id);
}

TEST_F(MeetingDetailTest, LeavingATabDropsTheQuestionTypedAndTheTemplatePicked)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"), {line(MeetingTrack::them, 10, "a")});
    make();
    show(a.id, 0, MeetingDetailTab::ask);
    ASSERT_TRUE(waitLoaded(a.id));
    ASSERT_NE(view->askView(), nullptr);
    view->askView()->field()->setText(QStringLiteral("Kto prowadzi?"));
    show(a.id, 1, MeetingDetailTab::ask); // a reload on the same tab keeps it
    ASSERT_TRUE(waitLoaded(a.id));
    EXPECT_EQ(view->askView()->field()->text(), QStringLiteral("Kto prowadzi?"));
    // The token stays at 1 across this switch and the next, so leaving the tab is the one thing
    // that can empty the field.
    show(a.id, 1, MeetingDetailTab::transcript);
    show(a.id, 1, MeetingDetailTab::ask);
    ASSERT_NE(view->askView(), nullptr);
    EXPECT_EQ(view->askView()->field()->text(), QString()) << "a new question field";

    show(a.id, 1, MeetingDetailTab::aiNotes);
    ASSERT_NE(view->aiNotesView(), nullptr);
    const QString first = view->aiNotesView()->currentTemplate().id;
    const auto &templates = BuiltInMeetingTemplates::all();
    // Takes a built-in template other than the preselected one; with the same one, the check after
    // the tab switch could not tell a reset from a kept choice.
    const auto other = std::find_if(templates.begin(), templates.end(),
                                    [&](const MeetingTemplate &t) { return t.id != first; });
    ASSERT_NE(other, templates.end());
    view->aiNotesView()->chooseTemplate(other->id);
    EXPECT_EQ(view->aiNotesView()->currentTemplate().id, other->id);
    show(a.id, 1, MeetingDetailTab::notes);
    show(a.id, 1, MeetingDetailTab::aiNotes);
    EXPECT_EQ(view->aiNotesView()->currentTemplate().id, first) << "the pick went with the tab";
}

// The draft has not been saved when the reload begins, so the stored record may still carry empty
// notes. Taking the notes from that record would wipe what was typed.
TEST_F(MeetingDetailTest, AReloadKeepsNoticePlaybackAndUnsavedNotes)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"), {line(MeetingTrack::me, 1, "x")});
    make();
    show(a.id, 0, MeetingDetailTab::notes);
    ASSERT_TRUE(waitLoaded(a.id));
    ASSERT_TRUE(view->notesEditor());
    view->notesEditor()->editor()->setPlainText(QStringLiteral("moja notatka"));
    view->setNotice(QStringLiteral("Zapisano a.md."), InlineStatus::Tone::success);
    view->play(MeetingTrack::me, 1);
    // The page already shows A, so waiting for it would prove nothing. A higher count shows that
    // the reload has begun, and the 100 ms after it give it time to end.
    const int calls = loader->calls;
    show(a.id, 1, MeetingDetailTab::notes);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return loader->calls > calls; }));
    TestSupport::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(view->notice());
    EXPECT_TRUE(view->playback());
    EXPECT_EQ(draft->text(), QStringLiteral("moja notatka"));
    EXPECT_EQ(view->notesEditor()->editor()->toPlainText(), QStringLiteral("moja notatka"));
}

TEST_F(MeetingDetailTest, AFailedFetchChangesNothing)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"));
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    // The stored title now differs from the displayed one. Had the failing reload changed the page
    // after all, it would read "Inny".
    TestAwait::run(database->modifyMeeting(a.id, [](MeetingRecord &m) { m.title = "Inny"; }));
    loader->failing = true;
    const int calls = loader->calls;
    show(a.id, 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return loader->calls > calls; }));
    TestSupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(view->meeting()->title, QStringLiteral("A"));
    EXPECT_FALSE(view->notice());
}

// The second notice comes 3 s after the first, and the check 3 s after that. At 6 s the first
// one's five seconds are over, so a timer that was not restarted would have cleared the line. The
// second ends at 8 s, 2 s after the check and within the 2.5 s allowed.
TEST_F(MeetingDetailTest, ANoticeStaysFiveSecondsAndAReplacementItsFullFive)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"));
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    view->setNotice(QStringLiteral("pierwsza"), InlineStatus::Tone::success);
    TestSupport::waitUntil([] { return false; }, 3000);
    // The same text on purpose: an equal notice still starts its time afresh.
    view->setNotice(QStringLiteral("pierwsza"), InlineStatus::Tone::success);
    TestSupport::waitUntil([] { return false; }, 3000);
    ASSERT_TRUE(view->notice());
    EXPECT_TRUE(view->noticeLine()->isVisibleTo(view.get()));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !view->notice(); }, 2500));
    EXPECT_FALSE(view->noticeLine()->isVisibleTo(view.get()));
}

TEST_F(MeetingDetailTest, RemovedAudioStopsThePlayer)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"), {line(MeetingTrack::me, 2, "x")});
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    view->play(MeetingTrack::me, 0.4);
    ASSERT_TRUE(view->playback());
    EXPECT_TRUE(view->playbackBar());
    // The store changes behind the view, which learns of it through the reload below and then has
    // to let go of a track that is no longer there.
    TestAwait::run(database->setMeetingAudioRemoved({a.id}));
    show(a.id, 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !view->meeting()->hasAudio; }));
    EXPECT_FALSE(view->playback());
    EXPECT_FALSE(view->player().loadedURL());
    EXPECT_FALSE(view->playbackBar());
}

// The compact page gives the playback bar the meta line's place under the
// title; the full page keeps it under the transcript.
TEST_F(MeetingDetailTest, TheCompactPagePlaysUnderTheTitle)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"), {line(MeetingTrack::me, 2, "x")});
    // Counts the players made, which shows whether moving the bar starts the track over. Inside
    // this test it hides the fixture's list of the same name.
    int opened = 0;
    playback = [&opened]() -> std::unique_ptr<AudioPlayback> {
        ++opened;
        return std::make_unique<NoPlayback>();
    };
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    // The header's texts in view, but the bar's.
    const auto headerTexts = [&] {
        // The title editor's parent serves as the header. In compact mode the bar lives inside it
        // too, so the bar's own labels are left out of the count; otherwise they would make up for
        // the hidden meta line.
        QWidget *header = view->titleEditor()->parentWidget();
        const QWidget *bar = view->playbackBar();
        const auto labels = header->findChildren<GlassLabel *>();
        return std::count_if(labels.cbegin(), labels.cend(), [&](const GlassLabel *label) {
            return label->isVisibleTo(header) && !(bar && bar->isAncestorOf(label));
        });
    };
    // Taken before anything plays, so it includes the meta line.
    const qsizetype withMeta = headerTexts();
    view->play(MeetingTrack::me, 0.4);
    // Compact, full and compact again, so the bar is moved in both directions while the same track
    // stays open.
    for (const bool compact : {true, false, true}) {
        SCOPED_TRACE(compact);
        view->setCompact(compact);
        QWidget *bar = view->playbackBar();
        ASSERT_TRUE(bar);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return bar->isVisibleTo(view.get()); }));
        // Applies the pending layout now; otherwise the positions below could be those from before
        // the move.
        view->layout()->activate();
        EXPECT_EQ(view->titleEditor()->parentWidget()->isAncestorOf(bar), compact);
        // Both rectangles are mapped into the view's coordinates, because the bar and the scroll
        // area may have different parents.
        const QRect scroll(view->scrollRegion()->mapTo(view.get(), QPoint(0, 0)),
                           view->scrollRegion()->size());
        const QRect shown(bar->mapTo(view.get(), QPoint(0, 0)), bar->size());
        EXPECT_EQ(shown.bottom() < scroll.top(), compact);
        EXPECT_EQ(shown.top() > scroll.bottom(), !compact);
        EXPECT_EQ(headerTexts(), compact ? withMeta - 1 : withMeta);
        // The track plays on where the bar moved to.
        EXPECT_EQ(opened, 1);
    }
    // The loop ends in compact mode, so this checks that the meta line returns to its place under
    // the title once the bar is gone.
    view->closePlayback();
    EXPECT_EQ(headerTexts(), withMeta);
}

TEST_F(MeetingDetailTest, HidingTheViewStoresUnsavedNotesAtOnce)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"));
    make();
    show(a.id, 0, MeetingDetailTab::notes);
    ASSERT_TRUE(waitLoaded(a.id));
    view->notesEditor()->editor()->setPlainText(QStringLiteral("zanim zniknie"));
    // The 600 ms allowed below are less than the one second given to the draft in the constructor,
    // so notes that were stored only after that second would come too late.
    view->hide();
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return TestAwait::run(database->meeting(a.id))->notes == "zanim zniknie"; }, 600));
}

TEST_F(MeetingDetailTest, TitleRenameNormalisesAndReportsTheSavedRecord)
{
    const MeetingRecord a = addMeeting(QStringLiteral("Stary"));
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    // Without its outer spaces this equals the present title, and the next one is blank. Neither
    // is a rename, so nothing is reported.
    view->rename(a.id, QStringLiteral("  Stary "));
    view->rename(a.id, QStringLiteral("   "));
    TestSupport::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(renamed.isEmpty());
    view->titleEditor()->heading()->click();
    // The line break has to become a single space, since a title is one line.
    view->titleEditor()->field()->setText(QStringLiteral("Nowy\ntytuł"));
    QTest::keyClick(view->titleEditor()->field(), Qt::Key_Return);
    EXPECT_EQ(view->meeting()->title, QStringLiteral("Nowy tytuł")); // at once
    ASSERT_TRUE(TestSupport::waitUntil([&] { return renamed.size() == 1; }));
    EXPECT_EQ(renamed.first().title, QStringLiteral("Nowy tytuł"));
    // A fresh connection reads it.
    EXPECT_EQ(peek()->queryInteger("SELECT count(*) FROM meetings WHERE title = 'Nowy tytuł'"), 1);
}

// A rename shows the new title before it is stored. When the save fails, the page has to undo that
// in both the record and the editor, and report the error instead of a rename.
TEST_F(MeetingDetailTest, AFailedTitleSaveBringsTheOldTitleBackWithANotice)
{
    const MeetingRecord a = addMeeting(QStringLiteral("Stary"));
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    // Makes every update of a meeting fail. It goes in before the lock below is taken, because
    // creating a trigger is itself a write.
    peek()->execute("CREATE TRIGGER refuse BEFORE UPDATE ON meetings BEGIN SELECT RAISE(ABORT, "
                    "'no'); END");
    // Another writer holds the store, so the save waits for it: a failing
    // save that ends at once would otherwise bring the old title back before
    // the new one could be seen.
    const std::unique_ptr<Sql::Connection> writer = peek();
    writer->execute("BEGIN IMMEDIATE");
    view->rename(a.id, QStringLiteral("Nowy"));
    EXPECT_EQ(view->meeting()->title, QStringLiteral("Nowy"));
    EXPECT_EQ(view->titleEditor()->title(), QStringLiteral("Nowy"));
    EXPECT_FALSE(view->notice().has_value());
    // Frees the lock; the waiting save now goes ahead and is refused by the trigger.
    writer->execute("ROLLBACK");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view->notice().has_value(); }));
    EXPECT_EQ(view->notice()->text, QStringLiteral("Nie udało się zapisać tytułu."));
    EXPECT_EQ(view->notice()->tone, InlineStatus::Tone::error);
    EXPECT_EQ(view->meeting()->title, QStringLiteral("Stary"));
    EXPECT_EQ(view->titleEditor()->title(), QStringLiteral("Stary"));
    EXPECT_TRUE(renamed.isEmpty());
}

// The title last saved is what a rename compares with and what a failed
// one brings back, not the title the editor first showed.
TEST_F(MeetingDetailTest, RenamesCompareWithAndRestoreTheLastSavedTitle)
{
    const MeetingRecord a = addMeeting(QStringLiteral("Pierwszy"));
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    // Renames as a user would, by click, text and Return. It gives back how many renames were
    // reported before the edit, so the caller can wait for exactly one more even if the report
    // comes during the key press.
    const auto renameByEditor = [&](const QString &text) {
        const qsizetype before = renamed.size();
        view->titleEditor()->heading()->click();
        view->titleEditor()->field()->setText(text);
        QTest::keyClick(view->titleEditor()->field(), Qt::Key_Return);
        return before;
    };
    const qsizetype first = renameByEditor(QStringLiteral("Drugi"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return renamed.size() == first + 1; }));
    // Back to the title the editor was made with: a real change.
    const qsizetype second = renameByEditor(QStringLiteral("Pierwszy"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return renamed.size() == second + 1; }));
    EXPECT_EQ(storedTitle(a.id), QStringLiteral("Pierwszy"));
    const qsizetype third = renameByEditor(QStringLiteral("Drugi"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return renamed.size() == third + 1; }));

    // A failing save goes back to the last saved title, "Drugi".
    peek()->execute("CREATE TRIGGER refuse BEFORE UPDATE ON meetings BEGIN SELECT RAISE(ABORT, "
                    "'no'); END");
    // The returned count is ignored because a refused save reports no rename; the notice is the
    // sign that it has ended.
    renameByEditor(QStringLiteral("Trzeci"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view->notice().has_value(); }));
    EXPECT_EQ(view->meeting()->title, QStringLiteral("Drugi"));
    EXPECT_EQ(view->titleEditor()->title(), QStringLiteral("Drugi"));
    EXPECT_EQ(storedTitle(a.id), QStringLiteral("Drugi"));
}

// Two of the three lines carry the speaker key "2". The name is stored once on the meeting under
// that key, so one rename has to change both chips and leave the line of the other track alone.
TEST_F(MeetingDetailTest, ASpeakerNameRelabelsEveryLineAndAnEmptyOneRemovesIt)
{
    const MeetingRecord a =
        addMeeting(QStringLiteral("A"), {line(MeetingTrack::them, 1, "raz", QStringLiteral("2")),
                                         line(MeetingTrack::me, 20, "ja"),
                                         line(MeetingTrack::them, 40, "dwa", QStringLiteral("2"))});
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    view->renameSpeaker(QStringLiteral("2"), QStringLiteral("Ola"));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return view->meeting()->speakerNames.value("2") == QStringLiteral("Ola"); }));
    // Lets the transcript take over the new name before its chips are counted.
    QCoreApplication::processEvents();
    QStringList labels;
    for (const auto *chip : view->transcriptView()->findChildren<MeetingSpeakerChip *>())
        labels << chip->text();
    EXPECT_EQ(labels.count(QStringLiteral("Ola")), 2);
    // An empty name deletes the key's entry, so the map ends up empty instead of holding a blank
    // label.
    view->renameSpeaker(QStringLiteral("2"), QString());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view->meeting()->speakerNames.isEmpty(); }));
    EXPECT_TRUE(TestAwait::run(database->meeting(a.id))->speakerNames.isEmpty());
}

TEST_F(MeetingDetailTest, CopiedAndSavedMarkdownAreTheSameBytes)
{
    const MeetingRecord a =
        addMeeting(QStringLiteral("Plan: Q3/Q4"), {line(MeetingTrack::me, 1, "x")});
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    view->copyMarkdown();
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(view->notice()->text, QStringLiteral("Skopiowano do schowka."));
    chosenFile = scratch.file("plan.md");
    view->save(MeetingDetailServices::ExportFormat::markdown);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(*chosenFile); }))
        << view->notice()->text.toStdString();
    // The colon and the slash of "Plan: Q3/Q4" each turn into a hyphen in the proposed name; the
    // title itself is unchanged.
    EXPECT_EQ(proposed, QStringList{QStringLiteral("Plan- Q3-Q4.md")});
    EXPECT_EQ(TestSupport::readFile(*chosenFile), copied.first().toUtf8());
    EXPECT_EQ(view->notice()->text, QStringLiteral("Zapisano plan.md."));
    chosenFile = scratch.file("plan.json");
    view->save(MeetingDetailServices::ExportFormat::json);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(*chosenFile); }));
    // The export is computed again from the record and segments the view holds, so the file has to
    // match what is on the page.
    EXPECT_EQ(TestSupport::readFile(*chosenFile),
              MeetingExport::json(*view->meeting(), view->segments()));
}

TEST_F(MeetingDetailTest, SavingIntoAFileAsFolderFailsAndCancelWritesNothing)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"));
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    // A plain file stands where the chosen path needs a folder, so writing to plik/a.md cannot
    // succeed.
    TestSupport::writeFile(scratch.file("plik"), "x");
    chosenFile = scratch.file("plik") + QStringLiteral("/a.md");
    view->save(MeetingDetailServices::ExportFormat::markdown);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view->notice().has_value(); }));
    EXPECT_TRUE(view->notice()->text.startsWith(QStringLiteral("Nie udało się zapisać pliku: ")));
    EXPECT_EQ(view->notice()->tone, InlineStatus::Tone::error);
    // Listed after the failed save, so the comparison covers the cancelled one alone.
    const QStringList before = QDir(scratch.path()).entryList(QDir::Files);
    chosenFile.reset();
    view->save(MeetingDetailServices::ExportFormat::markdown);
    // A cancelled save gives no sign to wait for, so a fixed time passes before the folder is
    // compared.
    TestSupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), before);
}

TEST_F(MeetingDetailTest, ExportMenuDisablesDeletingWhatCannotGo)
{
    MeetingRecord a = addMeeting(QStringLiteral("A"));
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    // Looks the entry up afresh by its text on each call. A true result also proves that the entry
    // is in the menu, as a missing one gives false.
    auto enabled = [&](const QString &text) {
        for (const QAction *action : view->exportMenu()->actions()) {
            if (action->text() == text)
                return action->isEnabled();
        }
        return false;
    };
    EXPECT_TRUE(enabled(QStringLiteral("Usuń tylko nagranie")));
    // While a meeting is being processed its recording has to stay, but the meeting as a whole may
    // still be deleted.
    TestAwait::run(database->modifyMeeting(
        a.id, [](MeetingRecord &m) { m.status = MeetingStatus::processing; }));
    show(a.id, 1);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return view->meeting()->status == MeetingStatus::processing; }));
    EXPECT_FALSE(enabled(QStringLiteral("Usuń tylko nagranie")));
    EXPECT_TRUE(enabled(QStringLiteral("Usuń spotkanie")));
}

// Jumps.

class MeetingDetailJumpTest : public MeetingDetailTest
{
protected:
    // 120 lines, 10 s apart, on alternating tracks: number 80 starts at 800 s on the "me" track.
    // The transcript is far taller than the window, so a line well inside it can be scrolled to
    // the middle without meeting either end.
    MeetingRecord longMeeting()
    {
        QList<MeetingSegmentRecord> segments;
        for (int i = 0; i < 120; ++i)
            segments.append(line(i % 2 ? MeetingTrack::them : MeetingTrack::me, i * 10.0,
                                 QStringLiteral("Zdanie %1").arg(i)));
        return addMeeting(QStringLiteral("Długie"), segments);
    }
};

TEST_F(MeetingDetailJumpTest, CentresTheLineAndHighlightsIt)
{
    const MeetingRecord a = longMeeting();
    make();
    // With reduced motion the position and the highlight can be measured without following an
    // animation.
    GlassEnvironment::install(view.get())->overrideReduceMotion(true);
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    const MeetingSegmentRecord target = view->segments().at(80);
    // The token is unchanged, so the jump is the one new input.
    show(a.id, 0, MeetingDetailTab::transcript, MeetingTranscriptJump::make(a.id, target.id));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view->highlightedSegmentID() == target.id; }));
    QScrollArea *scroll = view->scrollRegion();
    // Rows are looked up by segment id, written in upper case and without braces; another form of
    // the same id would not be found.
    const auto row =
        view->transcriptView()->rowRect(target.id.toString(QUuid::WithoutBraces).toUpper());
    ASSERT_TRUE(row);
    // Mapped into the viewport, whose middle is where the row should sit; 2 pixels are allowed for
    // rounding.
    const QPoint centre = view->transcriptView()->mapTo(scroll->viewport(), row->center());
    EXPECT_NEAR(centre.y(), scroll->viewport()->height() / 2, 2);
    EXPECT_GT(
        view->transcriptView()->highlightLevel(target.id.toString(QUuid::WithoutBraces).toUpper()),
        0.9);
    // The highlight is temporary and has to go by itself within 2.5 s.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !view->highlightedSegmentID(); }, 2500));
}

// A jump that cannot run yet stays pending, and so does one interrupted by a change of tab. Were
// either marked as handled, the last show() with the same jump would do nothing.
TEST_F(MeetingDetailJumpTest, WaitsForTheTranscriptTabAndASwitchWithinTheDelayCancels)
{
    const MeetingRecord a = longMeeting();
    make();
    show(a.id, 0, MeetingDetailTab::aiNotes);
    ASSERT_TRUE(waitLoaded(a.id));
    const MeetingTranscriptJump jump = MeetingTranscriptJump::make(a.id, view->segments().at(5).id);
    show(a.id, 0, MeetingDetailTab::aiNotes, jump);
    TestSupport::waitUntil([] { return false; }, 150);
    EXPECT_FALSE(view->handledJumpID());
    show(a.id, 0, MeetingDetailTab::transcript, jump);
    // Leaves the transcript 20 ms after it opened, within the short delay before a jump is carried
    // out. The 150 ms that follow would be enough for a jump that had not been cancelled.
    QTest::qWait(20);
    show(a.id, 0, MeetingDetailTab::notes, jump);
    TestSupport::waitUntil([] { return false; }, 150);
    EXPECT_FALSE(view->handledJumpID());
    EXPECT_FALSE(view->highlightedSegmentID());
    show(a.id, 0, MeetingDetailTab::transcript, jump);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view->handledJumpID() == jump.id; }));
}

TEST_F(MeetingDetailJumpTest, PendingUntilItsSegmentLoadsAndANewIDReplays)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"), {line(MeetingTrack::me, 1, "raz")});
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    // The segment has its id before it is stored, so a jump can already point at a line the page
    // does not know.
    MeetingSegmentRecord later = line(MeetingTrack::them, 50, "później");
    later.meetingID = a.id;
    const MeetingTranscriptJump jump = MeetingTranscriptJump::make(a.id, later.id);
    show(a.id, 0, MeetingDetailTab::transcript, jump);
    TestSupport::waitUntil([] { return false; }, 150);
    EXPECT_FALSE(view->handledJumpID());
    TestAwait::run(database->appendSegment(later));
    // The raised token makes the page read again; the jump, unchanged since before, now finds its
    // line.
    show(a.id, 1, MeetingDetailTab::transcript, jump);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view->handledJumpID() == jump.id; }));
    // Same meeting and same line but a new jump id. Handled jumps are told apart by that id, so
    // asking for the same place again works.
    const MeetingTranscriptJump again = MeetingTranscriptJump::make(a.id, later.id);
    show(a.id, 1, MeetingDetailTab::transcript, again);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return view->handledJumpID() == again.id; }));
}

TEST_F(MeetingDetailTest, PlaysFromASecondBeforeAndCitationsFindTheirTrack)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"), {line(MeetingTrack::me, 0.4, "raz"),
                                                             line(MeetingTrack::me, 75, "dwa")});
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    // 76 s lies inside the second line, which runs from 75 to 79 s, so the citation takes that
    // line's track.
    view->playCitation(76);
    EXPECT_EQ(view->playback()->track, MeetingTrack::me);
    view->playCitation(100000);
    EXPECT_EQ(view->playback()->track, MeetingTrack::me); // the nearest segment still
    view->closePlayback();
    EXPECT_FALSE(view->playback());
    EXPECT_FALSE(view->playbackBar());
}

TEST_F(MeetingDetailTest, TheLiveLayoutFollowsTheRecordingOfThisMeeting)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"));
    const MeetingRecord b = addMeeting(QStringLiteral("B"));
    // Written without an announcement, which is enough as long as no view exists yet to hear it.
    live->bar.phaseValue = MeetingRecorder::Phase::recording(a.id, at(4));
    live->reminder = true;
    make();
    GlassEnvironment::install(view.get())->overrideReduceMotion(true);
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    EXPECT_TRUE(view->isLive());
    ASSERT_TRUE(view->liveBar());
    ASSERT_TRUE(view->consentCard());
    // The tabs and the live columns exclude each other: a live page has no tab picker, and a
    // finished one has no columns.
    EXPECT_FALSE(view->tabPicker());
    ASSERT_TRUE(view->liveColumns());
    MeetingTranscriptView *transcript = view->liveTranscriptView();
    ASSERT_TRUE(transcript);
    EXPECT_TRUE(transcript->inputs().isLive);

    // New lines and partial text land in the same transcript.
    live->set([&](FakeDetailLive &state) {
        state.segmentsValue = {line(MeetingTrack::them, 2, "Dzień dobry")};
        state.partialsValue[MeetingTrack::me] = QStringLiteral("Cze");
    });
    // The pointer is the same as before, so the transcript was updated in place; a rebuilt one
    // would lose its scroll position.
    EXPECT_EQ(view->liveTranscriptView(), transcript);
    EXPECT_EQ(transcript->inputs().segments.size(), 1);
    EXPECT_EQ(transcript->inputs().partials.value(MeetingTrack::me), QStringLiteral("Cze"));

    // Another meeting shown while A records: the finished layout.
    show(b.id);
    ASSERT_TRUE(waitLoaded(b.id));
    EXPECT_FALSE(view->isLive());
    EXPECT_FALSE(view->liveBar());
    EXPECT_TRUE(view->tabPicker());
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));

    // Closing: the card goes, the live columns stay; idle: the tabs.
    live->set([&](FakeDetailLive &state) {
        // Finishing still counts as live, so the lines stay on screen while the recording closes.
        // The reminder flag is still set here, so the phase alone takes the card away.
        state.bar.phaseValue = MeetingRecorder::Phase::finishing(a.id);
    });
    EXPECT_TRUE(view->isLive());
    EXPECT_FALSE(view->showsConsentCard());
    EXPECT_FALSE(view->consentCard());
    EXPECT_TRUE(view->liveColumns());
    EXPECT_EQ(view->liveTranscriptView()->inputs().segments.size(), 1);
    live->set(
        [&](FakeDetailLive &state) { state.bar.phaseValue = MeetingRecorder::Phase::idle(); });
    EXPECT_FALSE(view->isLive());
    EXPECT_FALSE(view->liveColumns());
    EXPECT_TRUE(view->tabPicker());
}

// The columns are resized across the point where they stack. The same widgets must be there
// afterwards, since new ones would lose the caret and the focus.
TEST_F(MeetingDetailTest, TheLiveColumnsStackUnder520AndKeepTheirNotes)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"));
    live->bar.phaseValue = MeetingRecorder::Phase::recording(a.id, at(4));
    make();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    MeetingNotesEditor *editor = view->notesEditor();
    ASSERT_TRUE(editor);
    QWidget *columns = view->liveColumns();
    // The detail's own padding is 22 pt each side.
    view->resize(519 + 44, 640);
    // Lets the resize take effect before sizes are read. 519 is left for the columns, one below
    // the limit, so the notes lie across the page at a fixed height of 110.
    QApplication::processEvents();
    EXPECT_EQ(view->notesColumn()->height(), 110);
    EXPECT_GT(view->notesColumn()->width(), 300);
    // At exactly 520 the columns stand side by side again, and from here on the width of the notes
    // is what counts.
    view->resize(520 + 44, 640);
    QApplication::processEvents();
    EXPECT_EQ(view->notesColumn()->width(), 220);
    view->resize(700 + 44, 640);
    QApplication::processEvents();
    EXPECT_EQ(view->notesColumn()->width(), 294);
    view->resize(800 + 44, 640);
    QApplication::processEvents();
    EXPECT_EQ(view->notesColumn()->width(), 320);
    EXPECT_EQ(view->liveColumns(), columns);
    EXPECT_EQ(view->notesEditor(), editor);
}

TEST_F(MeetingDetailTest, TheConsentCardNeedsBothFlagsAndItsActionsChangeThem)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"));
    live->bar.phaseValue = MeetingRecorder::Phase::recording(a.id, at(4));
    live->reminder = true;
    // The reminder is on but the setting is off, so no card may appear. Turning the setting on
    // below brings it without a reload.
    settings.setMeetingsConsentReminder(false);
    make();
    GlassEnvironment::install(view.get())->overrideReduceMotion(true);
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    EXPECT_FALSE(view->consentCard());
    settings.setMeetingsConsentReminder(true);
    ASSERT_TRUE(view->consentCard());

    // Copy: the bilingual sentence, as it stands.
    view->consentCard()->copyButton()->click();
    ASSERT_EQ(copied.size(), 1);
    // The two functions are called with opposite flags and have to give the same text: the first
    // is told that the recording is local, the second that there is no cloud transcript.
    EXPECT_EQ(copied.first(), MeetingConsentCard::sentence(true));
    EXPECT_EQ(copied.first(), MeetingDetailView::consentSentence(false));

    // Dismiss: gone for this recording only.
    view->consentCard()->closeButton()->click();
    // Closing clears the recording's reminder and leaves the setting on, which is why raising the
    // reminder again brings the card back.
    EXPECT_FALSE(live->reminder);
    EXPECT_TRUE(settings.meetingsConsentReminder());
    EXPECT_FALSE(view->consentCard());
    live->setShowsConsentReminder(true);
    ASSERT_TRUE(view->consentCard());

    // Never show: the setting goes off first, then the reminder.
    view->consentCard()->neverShowButton()->click();
    EXPECT_FALSE(settings.meetingsConsentReminder());
    EXPECT_FALSE(live->reminder);
    EXPECT_FALSE(view->consentCard());
    // With the setting off, a new reminder is no longer enough to show the card.
    live->setShowsConsentReminder(true);
    EXPECT_FALSE(view->consentCard());
}

// The copied sentence says the recording stays on this computer only while
// no cloud re-transcription sends it away.
TEST_F(MeetingDetailTest, TheConsentSentenceClaimsALocalRecordingOnlyWhenItIs)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"));
    live->bar.phaseValue = MeetingRecorder::Phase::recording(a.id, at(4));
    live->reminder = true;
    settings.setMeetingsConsentReminder(true);
    make();
    GlassEnvironment::install(view.get())->overrideReduceMotion(true);
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    const QString stays = QStringLiteral("recording stays on my computer");
    const QString staysPl = QStringLiteral("nagranie zostaje na moim komputerze");
    for (const bool cloud : {false, true}) {
        SCOPED_TRACE(cloud ? "cloud transcript" : "on this computer");
        settings.setMeetingsCloudTranscript(cloud);
        // Emptied on each pass, so the first entry is the sentence copied with the present
        // setting.
        copied.clear();
        // A card of this recording made afresh, as the next meeting gets.
        view->consentCard()->closeButton()->click();
        live->setShowsConsentReminder(true);
        ASSERT_TRUE(view->consentCard());
        view->consentCard()->copyButton()->click();
        ASSERT_EQ(copied.size(), 1);
        // The claim is checked in both languages, as a sentence corrected in one of them would
        // still mislead in the other.
        EXPECT_EQ(copied.first().contains(stays), !cloud);
        EXPECT_EQ(copied.first().contains(staysPl), !cloud);
        EXPECT_TRUE(copied.first().startsWith(QStringLiteral("Dla wygody robię notatki")));
        EXPECT_EQ(view->consentCard()->copyButton()->toolTip().contains(stays), !cloud);
    }
}

// Jobs of this or another meeting and reloads of the page leave an open
// title edit open with its draft and the keyboard, and the notes editor
// with its focus and caret.
TEST_F(MeetingDetailTest, BackgroundJobsAndReloadsKeepEditsAndFocus)
{
    const MeetingRecord a =
        addMeeting(QStringLiteral("Planowanie"), {line(MeetingTrack::me, 1, "x")});
    const MeetingRecord b = addMeeting(QStringLiteral("Inne"));
    make();
    // Keyboard focus is given to widgets of the active window, so the focus checks below mean
    // nothing until the window is active.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    show(a.id, 0, MeetingDetailTab::notes);
    ASSERT_TRUE(waitLoaded(a.id));
    // Shared by every reload in both rounds below, so no token comes twice and each one asks for a
    // new load.
    int token = 0;
    const auto reload = [&] {
        // The spy is in place before the load is asked for; one made afterwards could miss the
        // signal.
        QSignalSpy loads(view.get(), &MeetingDetailView::loaded);
        show(a.id, ++token, MeetingDetailTab::notes);
        // The load may finish inside show() when the store answers at once.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return loads.count() > 0; }));
    };
    // Runs one job from start to end. Two signals are awaited, one for its start and one for its
    // end, so the page has gone through both changes. The runs object and its signal are
    // parameters because the three kinds of job have different types.
    const auto runJob = [&](auto &runs, auto signal, auto start) {
        QSignalSpy changes(&runs, signal);
        start();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return changes.count() >= 2; }));
    };
    using Kind = MeetingTranscriptRuns::Kind;
    // Each event is played twice, first against an open title edit and then against the focused
    // notes editor.
    const std::pair<const char *, std::function<void()>> events[] = {
        {"another meeting's transcript job",
         [&] {
             runJob(transcriptRuns, &MeetingTranscriptRuns::runningChanged,
                    [&] { transcriptRuns.start(Kind::cloud, b.id); });
         }},
        {"this meeting's transcript job",
         [&] {
             runJob(transcriptRuns, &MeetingTranscriptRuns::runningChanged,
                    [&] { transcriptRuns.start(Kind::aiFix, a.id); });
         }},
        {"this meeting's notes job",
         [&] {
             runJob(notesRuns, &MeetingNotesRuns::runningChanged,
                    [&] { notesRuns.regenerate(a.id, std::nullopt); });
         }},
        {"a question on another meeting",
         [&] {
             runJob(askRuns, &MeetingAskRuns::pendingChanged,
                    [&] { askRuns.ask(b.id, QStringLiteral("Co dalej?")); });
         }},
        {"a reload that finds the same meeting", reload},
        {"a reload after its post-processing changed it",
         [&] {
             // Changes fields the page displays while the title stays the same, so the header has
             // a reason to refresh during the edit. In the second round the values are already
             // there.
             TestAwait::run(database->modifyMeeting(a.id, [](MeetingRecord &m) {
                 m.duration = 420;
                 m.transcriptAIModel = QStringLiteral("model-x");
             }));
             reload();
         }},
    };

    // An open title edit, half typed.
    view->titleEditor()->heading()->click();
    // Turns null when the field is destroyed, so a replaced field fails the check instead of
    // leaving a dangling pointer.
    const QPointer<QLineEdit> field = view->titleEditor()->field();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral(" Q3"));
    const QString draft = field->text();
    ASSERT_EQ(draft, QStringLiteral("Planowanie Q3"));
    for (const auto &[name, event] : events) {
        SCOPED_TRACE(name);
        event();
        // Carries out pending deleteLater() calls now. Without this a discarded field could still
        // be alive when it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(field);
        EXPECT_EQ(view->titleEditor()->field(), field.data());
        EXPECT_TRUE(view->titleEditor()->edit().isOpen);
        EXPECT_EQ(field->text(), draft);
        EXPECT_EQ(QApplication::focusWidget(), field.data());
        EXPECT_TRUE(renamed.isEmpty()) << "committed half typed";
    }
    EXPECT_EQ(storedTitle(a.id), QStringLiteral("Planowanie"));
    // Drops the draft before the focus moves to the notes, so that the move cannot save it.
    view->titleEditor()->cancel();

    // The notes editor, focused with its caret inside the text.
    QPlainTextEdit *editor = view->notesEditor()->editor();
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("pierwsza linia"));
    QTextCursor caret = editor->textCursor();
    // Position 5 lies inside the 14 characters typed, so a caret put back at the start or at the
    // end would be noticed.
    caret.setPosition(5);
    editor->setTextCursor(caret);
    for (const auto &[name, event] : events) {
        SCOPED_TRACE(name);
        event();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(view->notesEditor());
        EXPECT_EQ(view->notesEditor()->editor(), editor);
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->textCursor().position(), 5);
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("pierwsza linia"));
    }
}

// The tab picker drops its symbols when the pane is too narrow for them and
// takes them back when it widens again, not only on the first draw.
TEST_F(MeetingDetailTest, TheTabPickerFollowsTheWidth)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"));
    make();
    // A column of the page, which may be narrower than the pane's own minimum.
    QWidget page;
    view->setParent(&page);
    // The page deletes its children when it goes out of scope, and the fixture owns the view as
    // well. The guard runs before the page is destroyed and takes the view out of it, so it is
    // deleted once.
    const auto handBack = qScopeGuard([&] { view->setParent(nullptr); });
    page.resize(800, 640);
    page.show();
    // Setting a parent hides a widget, so the view has to be shown again.
    view->show();
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    const auto hasSymbols = [&] {
        return view->tabPicker()->segments().first().systemImage.has_value();
    };
    // Wide and narrow take turns twice, so both dropping the symbols and taking them back are seen
    // after an earlier change.
    const std::pair<int, bool> widths[] = {{720, true}, {260, false}, {720, true}, {260, false}};
    for (const auto &[width, symbols] : widths) {
        SCOPED_TRACE(width);
        view->resize(width, 640);
        QCoreApplication::processEvents();
        ASSERT_NE(view->tabPicker(), nullptr);
        EXPECT_EQ(hasSymbols(), symbols);
    }
}

TEST_F(MeetingDetailTest, TheCardFadesOutAndTheBarStopsWithoutWaiting)
{
    const MeetingRecord a = addMeeting(QStringLiteral("A"));
    live->bar.phaseValue = MeetingRecorder::Phase::recording(a.id, at(4));
    live->reminder = true;
    make();
    // Motion is allowed here, so the card fades. The page stops wanting it at once, but the widget
    // stays until the fade is over, which is why the flag is checked directly and the card is
    // awaited.
    GlassEnvironment::install(view.get())->overrideReduceMotion(false);
    show(a.id);
    ASSERT_TRUE(waitLoaded(a.id));
    ASSERT_TRUE(view->consentCard());
    live->setShowsConsentReminder(false);
    EXPECT_FALSE(view->showsConsentCard());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !view->consentCard(); }));

    view->liveBar()->stopButton()->click();
    // The click reaches stop() straight away, while the fake recording turns idle about 5 ms
    // later. The page stays live in between and returns to the tabs when the phase changes.
    EXPECT_EQ(live->stops, 1);
    EXPECT_TRUE(view->isLive());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !view->isLive(); }));
    EXPECT_TRUE(view->tabPicker());
}

// The live layout's rules.

TEST(MeetingDetailLiveRules, ColumnsStackBelow520AndTheNotesColumnIsClamped)
{
    // A width of 0 means there is no layout yet and does not count as narrow.
    EXPECT_FALSE(MeetingDetailView::stacksLiveColumns(0));
    EXPECT_TRUE(MeetingDetailView::stacksLiveColumns(519));
    EXPECT_FALSE(MeetingDetailView::stacksLiveColumns(520));
    // At 700 the notes get 294, which is 42 percent. The same share would be 218.4 of 520 and 336
    // of 800, so the results of 220 and 320 there are the lower and the upper bound.
    EXPECT_EQ(MeetingDetailView::liveNotesWidth(520), 220);
    EXPECT_EQ(MeetingDetailView::liveNotesWidth(700), 294);
    EXPECT_EQ(MeetingDetailView::liveNotesWidth(800), 320);
}

TEST(MeetingDetailLiveRules, NoteTimeIsTheRecordingClockThenTheMeetingsEnd)
{
    const QDateTime start(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC);
    // 90,400 ms after the start gives 90.4 s, so parts of a second are kept.
    EXPECT_DOUBLE_EQ(MeetingDetailView::noteTime(true, start, start.addMSecs(90400), {}, 0), 90.4);
    // A clock 3 s before the start gives 0, never a negative time.
    EXPECT_DOUBLE_EQ(MeetingDetailView::noteTime(true, start, start.addSecs(-3), {}, 0), 0);
    MeetingSegmentRecord last;
    last.end = 301.5;
    // Once the recording is over, the time is the end of the last segment, 301.5 s, although the
    // stored duration is 300.
    EXPECT_DOUBLE_EQ(MeetingDetailView::noteTime(false, {}, start, {last}, 300), 301.5);
    EXPECT_DOUBLE_EQ(MeetingDetailView::noteTime(false, {}, start, {}, 0), 0);
}

TEST(MeetingDetailTexts, SourceAndMetaLines)
{
    MeetingRecord meeting;
    // A record that names no model counts as transcribed on the computer; a transcript model makes
    // it a cloud transcript, and an AI model adds the correction.
    EXPECT_EQ(MeetingDetailView::sourceText(meeting), QStringLiteral("Transkrypt z komputera"));
    meeting.transcriptModel = QStringLiteral("scribe");
    meeting.transcriptAIModel = QStringLiteral("ai");
    EXPECT_EQ(MeetingDetailView::sourceText(meeting),
              QStringLiteral("Transkrypt z chmury, poprawiony przez AI"));
    meeting.createdAt = QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC);
    meeting.duration = 3725;
    meeting.appName = QStringLiteral("Zoom");
    // Passed in, so the date part does not depend on the day of the run. The checks look at the
    // end of the line and leave the wording of the date open.
    const QDateTime now = meeting.createdAt.addDays(1);
    // 3725 s is 1 h, 2 min and 5 s. With the live flag set, as in the next checks, the length is
    // left out, since it is still growing.
    EXPECT_TRUE(MeetingDetailView::metaText(meeting, {}, false, now).endsWith(" · 1:02:05 · Zoom"));
    EXPECT_TRUE(MeetingDetailView::metaText(meeting, {}, true, now).endsWith(" · Zoom"));
    EXPECT_FALSE(MeetingDetailView::metaText(meeting, {}, true, now).contains("1:02:05"));
    // Without a stored duration the end of the last segment is used, so 59 s reads as 0:59. The
    // empty application name leaves no separator behind.
    meeting.duration = 0;
    meeting.appName = QString();
    MeetingSegmentRecord segment;
    segment.end = 59;
    EXPECT_TRUE(MeetingDetailView::metaText(meeting, {segment}, false, now).endsWith(" · 0:59"));
}

} // namespace

namespace {

// Plays both tracks through the platform's own player, with files written here, and checks that
// each is heard to its end.
TEST_F(MeetingDetailTest, BothTracksOfAMeetingPlayToTheirEnd)
{
    if (!PlayThrough::haveSoundServer())
        GTEST_SKIP() << "needs the test sound server (scripts/with-test-services)";
    const MeetingRecord meeting =
        addMeeting(QStringLiteral("Dwie ścieżki"),
                   {line(MeetingTrack::me, 0.5, "ja"), line(MeetingTrack::them, 0.5, "oni")});
    // The lengths differ, so the duration checked at the end also shows that the right file was
    // opened.
    const struct
    {
        MeetingTrack track;
        double seconds;
    } tracks[] = {{MeetingTrack::me, 1.5}, {MeetingTrack::them, 2.0}};
    for (const auto &t : tracks) {
        TrackFileWriter writer(AppPaths::meetingTrackURL(meeting.id, t.track));
        writer.append(PlayThrough::tone(t.seconds, t.track == MeetingTrack::me ? 440 : 660));
        // The file has to be finished before the player opens it, or its length might not be
        // readable yet.
        writer.close();
    }
    // Replaces the silent player with the default one; make() hands it to the view, so this has to
    // come first.
    playback = AudioPlayback::makeDefault;
    make();
    show(meeting.id);
    ASSERT_TRUE(waitLoaded(meeting.id));
    for (const auto &t : tracks) {
        SCOPED_TRACE(int(t.track));
        // Looked up on every call, because there is no bar until something plays and a later start
        // may bring a new one.
        const auto bar = [this] {
            return view->playbackBar() ? view->playbackBar()->findChild<AudioPlayerView *>()
                                       : nullptr;
        };
        // As a click on a segment starts it: a second before its start.
        PlayThrough::expectPlaysToTheEnd(
            scratch.file(QStringLiteral("monitor.raw")), [&] { view->play(t.track, 0.5); }, bar);
        EXPECT_EQ(view->playback()->track, t.track);
        EXPECT_EQ(view->player().loadedURL(), AppPaths::meetingTrackURL(meeting.id, t.track));
        // Allows 0.05 s of difference, well below the half second between the two tracks.
        EXPECT_NEAR(view->player().duration(), t.seconds, 0.05);
    }
}

} // namespace
