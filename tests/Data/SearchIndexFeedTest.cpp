// The texts a write replaces, handed to the index before the write's own
// call: the index takes its rows out by them and holds no copy itself.
#include "MeetingFixture.h"
#include "support/Await.h"

#include <functional>

namespace {

using Kind = ReplacedTexts::Kind;

// Stores one meeting with a spoken segment on each track and an echo, plus a note with title and
// body, so that a write can replace each kind of text. The index's calls are drained last, leaving
// the tests to see what their own writes cause.
class SearchIndexFeedTest : public MeetingFixture
{
protected:
    void SetUp() override
    {
        m.notes = QStringLiteral("notatki");
        TestAwait::run(database->createMeeting(m));
        for (MeetingSegmentRecord *s : {&a, &b, &echo}) {
            TestAwait::run(database->appendSegment(*s));
        }
        note.title = QStringLiteral("Zakupy");
        note.body = QStringLiteral("mleko");
        TestAwait::run(database->createNote(note));
        index->take();
    }

    static MeetingSegmentRecord echoed(MeetingSegmentRecord s)
    {
        s.isEcho = true;
        return s;
    }

    // Members are initialised in the order declared: m has to come before the segments, which take
    // its id. Its notes are set in SetUp, before the meeting is stored.
    MeetingRecord m = meeting(QStringLiteral("Plan"), at(2));
    MeetingSegmentRecord a = segment(m.id, QStringLiteral("raz"), 0);
    MeetingSegmentRecord b = segment(m.id, QStringLiteral("dwa"), 1, MeetingTrack::them);
    MeetingSegmentRecord echo = echoed(segment(m.id, QStringLiteral("echo"), 2));
    NoteRecord note;
};

// Flattens the (kind, id) keys to strings such as "<kind number> <uuid without braces>". The key
// lambda in the test below builds the same form, so the two must change together. Comparing whole
// maps catches a surplus text as well as a missing one.
QMap<QString, QString> handed(const ReplacedTexts &texts)
{
    QMap<QString, QString> byName;
    for (auto it = texts.texts.cbegin(); it != texts.texts.cend(); ++it) {
        byName.insert(QString::number(it.key().first) + QLatin1Char(' ') +
                          it.key().second.toString(QUuid::WithoutBraces),
                      it.value());
    }
    return byName;
}

TEST_F(SearchIndexFeedTest, EachWriteHandsTheTextsItReplacedAndNoOthers)
{
    const auto key = [](Kind kind, const QUuid &id) {
        return QString::number(int(kind)) + QLatin1Char(' ') + id.toString(QUuid::WithoutBraces);
    };
    const struct
    {
        const char *what;
        std::function<void()> write;
        QMap<QString, QString> expected;
    } cases[] = {
        {"retitled",
         [&] {
             TestAwait::run(database->modifyMeeting(
                 m.id, [](MeetingRecord &r) { r.title = QStringLiteral("Plan B"); }));
         },
         {{key(Kind::meetingTitle, m.id), QStringLiteral("Plan")}}},
        {"neither title nor notes changed",
         [&] {
             TestAwait::run(database->modifyMeeting(
                 m.id, [](MeetingRecord &r) { r.status = MeetingStatus::completed; }));
         },
         {}},
        {"a segment's text and another's start",
         [&] {
             // b only moves and keeps its text, so nothing of it is handed over; a's former text
             // is.
             MeetingSegmentRecord moved = b;
             moved.start = 5;
             MeetingSegmentRecord rewritten = a;
             rewritten.text = QStringLiteral("raz dwa");
             TestAwait::run(database->updateSegments({rewritten, moved}));
         },
         {{key(Kind::segment, a.id), QStringLiteral("raz")}}},
        {"a segment found to be an echo",
         [&] {
             // An echo does not belong in the index, so b's text is handed over although it has
             // not changed. The start of 5 repeats what the previous case stored, leaving the echo
             // mark as the one difference.
             MeetingSegmentRecord marked = echoed(b);
             marked.start = 5;
             TestAwait::run(database->updateSegments({marked}));
         },
         {{key(Kind::segment, b.id), QStringLiteral("dwa")}}},
        {"a note's body",
         [&] {
             TestAwait::run(database->modifyNote(
                 note.id, [](NoteRecord &r) { r.body = QStringLiteral("chleb"); }));
         },
         {{key(Kind::noteBody, note.id), QStringLiteral("mleko")}}},
        {"the note deleted",
         [&] { TestAwait::run(database->deleteNote(note.id)); },
         {{key(Kind::noteTitle, note.id), QStringLiteral("Zakupy")},
          {key(Kind::noteBody, note.id), QStringLiteral("chleb")}}},
        {"the meeting deleted: its texts but the echoes'",
         [&] { TestAwait::run(database->deleteMeeting(m.id)); },
         {{key(Kind::meetingTitle, m.id), QStringLiteral("Plan B")},
          {key(Kind::meetingNotes, m.id), QStringLiteral("notatki")},
          {key(Kind::segment, a.id), QStringLiteral("raz dwa")}}},
    };
    // The cases build on each other and cannot be reordered: the deletions expect "Plan B", "raz
    // dwa" and "chleb", which earlier cases wrote, and b's text is missing from the last one
    // because b has become an echo by then.
    for (const auto &c : cases) {
        c.write();
        EXPECT_EQ(handed(index->takeReplaced()), c.expected) << c.what;
    }
}

TEST_F(SearchIndexFeedTest, ATrackTranscribedAgainHandsTheTextsOfTheSegmentsItReplaced)
{
    // The `me` track holds a and the echo, and both are replaced. Just one text is handed over,
    // since the echo's was never indexed; b stays out of it, being on the other track.
    MeetingSegmentRecord again = segment(m.id, QStringLiteral("trzy"), 0);
    TestAwait::run(database->replaceSegments(m.id, MeetingTrack::me, {again}));
    const ReplacedTexts texts = index->takeReplaced();
    EXPECT_EQ(texts.texts.size(), 1);
    EXPECT_EQ(texts.find(Kind::segment, a.id), QStringLiteral("raz"));
}

} // namespace
