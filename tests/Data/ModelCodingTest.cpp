/*
 * Pins down the stored form of a meeting's lists, status and segment tracks, and how damaged
 * values are read. SetUp stores a single meeting, which is why the raw statements need no WHERE
 * clause. Tests either write through the database and inspect the bytes with column, or plant
 * bytes with setColumn and setText and then call read. Dropped elements are reported in the log,
 * so tests clear the capture and count its messages. The last test uses no database and checks the
 * text folding of MeetingSearch alone.
 */
#include "MeetingFixture.h"

#include "Data/MeetingSearch.h"
#include "support/Await.h"
#include "support/LogCapture.h"

#include <cmath>

namespace {

class ModelCodingTest : public MeetingFixture
{
protected:
    void SetUp() override
    {
        TestAwait::run(database->createMeeting(m));
        // Anything logged while creating the meeting must not enter the counts of a test.
        LogCapture::clear();
    }
    QByteArray column(const char *sql)
    {
        auto raw = peek();
        Sql::Statement select(*raw, sql);
        // The marker tells a missing row from an empty value, since empty bytes are themselves a
        // valid stored form.
        return select.step() ? select.blob(0) : QByteArray("<none>");
    }
    void setColumn(const char *sql, const QByteArray &value)
    {
        auto raw = peek();
        Sql::Statement update(*raw, sql);
        // The value is bound as raw bytes, in contrast to setText, which binds a string.
        update.bind(1, value).run();
    }
    void setText(const char *sql, const QString &value)
    {
        auto raw = peek();
        Sql::Statement update(*raw, sql);
        update.bind(1, value).run();
    }
    // The optional is dereferenced unchecked, so the meeting from SetUp must still be stored under
    // its id.
    MeetingRecord read() { return *TestAwait::run(database->meeting(m.id)); }

    // Edits go only to the stored row, so this stays the record as it was created and can serve as
    // the expected value.
    const MeetingRecord m = meeting(QStringLiteral("m"), at(2));
    LogCapture log;
};

TEST_F(ModelCodingTest, EmptyListsHaveTheirStoredForms)
{
    // Participants and questions give no bytes at all when empty, while the three lists below give
    // an explicit empty array or object. Both forms must read back as empty.
    EXPECT_EQ(column("SELECT participantsJSON FROM meetings"), QByteArray());
    EXPECT_EQ(column("SELECT questionsJSON FROM meetings"), QByteArray());
    EXPECT_EQ(column("SELECT noteLinesJSON FROM meetings"), QByteArray("[]"));
    EXPECT_EQ(column("SELECT speakerNamesJSON FROM meetings"), QByteArray("{}"));
    EXPECT_EQ(column("SELECT interruptionsJSON FROM meetings"), QByteArray("[]"));
    EXPECT_EQ(read(), m);
}

TEST_F(ModelCodingTest, QuestionsKeepOnlyPresentMembersAndReferenceDates)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6f1c2b9e-8d3a-4c5b-9e7f-0a1b2c3d4e5f"));
    // One minute and 40 seconds after the start of 2001 in UTC, which is stored below as 100:
    // dates are written as seconds from that moment.
    const QDateTime asked(QDate(2001, 1, 1), QTime(0, 1, 40), Qt::UTC);
    TestAwait::run(database->modifyMeeting(m.id, [&](MeetingRecord &r) {
        r.questions = {
            {id, QStringLiteral("Co?"), std::nullopt, std::nullopt, std::nullopt, asked}};
    }));
    const QByteArray stored = column("SELECT questionsJSON FROM meetings");
    // The members stand in alphabetical order and the id is in upper case without braces. The
    // three absent optionals are left out altogether, not written as null.
    EXPECT_EQ(stored, QByteArray(R"([{"askedAt":100,"id":"6F1C2B9E-8D3A-4C5B-9E7F-0A1B2C3D4E5F",)"
                                 R"("question":"Co?"}])"));
    const MeetingQuestion back = read().questions.value(0);
    EXPECT_EQ(back.askedAt, asked);
    EXPECT_EQ(back.answer, std::nullopt);
    EXPECT_EQ(back.model, std::nullopt);
}

TEST_F(ModelCodingTest, ANonFiniteNumberDropsOnlyItsElement)
{
    TestAwait::run(database->modifyMeeting(m.id, [](MeetingRecord &r) {
        // JSON has no form for NaN or infinity. Only 60 and 120 survive, in their order.
        r.interruptions = {60, std::nan(""), 120, INFINITY};
        r.noteLines = {{QUuid::createUuid(), QStringLiteral("a"), NAN},
                       {QUuid::createUuid(), QStringLiteral("b"), 5}};
        // The title is changed in the same edit to show that a bad number does not make the rest
        // of the write fail.
        r.title = QStringLiteral("intact");
    }));
    const MeetingRecord back = read();
    EXPECT_EQ(back.interruptions, (QList<double>{60, 120}));
    ASSERT_EQ(back.noteLines.size(), 1);
    EXPECT_EQ(back.noteLines[0].text, QStringLiteral("b"));
    EXPECT_EQ(back.title, QStringLiteral("intact"));
    // Three elements are lost but only two messages appear, one for each list concerned.
    EXPECT_EQ(LogCapture::count(QStringLiteral("Dropped")), 2);
}

TEST_F(ModelCodingTest, StoredListsDropOnlyMalformedElements)
{
    const struct
    {
        const char *what;
        const char *update;
        QByteArray json;
        std::function<void(const MeetingRecord &)> check;
        // The number of elements named in the message, not the number of messages.
        int dropped;
    } cases[] = {
        {"note line without at", "UPDATE meetings SET noteLinesJSON = ?1",
         R"([{"id":"6f1c2b9e-8d3a-4c5b-9e7f-0a1b2c3d4e5f","text":"ok","at":1,"extra":true},)"
         R"({"id":"6F1C2B9E-8D3A-4C5B-9E7F-0A1B2C3D4E5F","text":"no at"}, 7])",
         [](const MeetingRecord &r) {
             // The kept line shows that a lower-case id and an unknown member are accepted. The
             // second element lacks "at" and the third is a bare number, which makes two drops.
             ASSERT_EQ(r.noteLines.size(), 1);
             EXPECT_EQ(r.noteLines[0].text, QStringLiteral("ok"));
         },
         2},
        {"interruption of the wrong type", "UPDATE meetings SET interruptionsJSON = ?1",
         R"([1.5,"2",null,3])",
         [](const MeetingRecord &r) {
             // Nothing is converted: the string "2" does not become a number and null does not
             // become zero.
             EXPECT_EQ(r.interruptions, (QList<double>{1.5, 3}));
         },
         2},
        {"participant not a string", "UPDATE meetings SET participantsJSON = ?1",
         R"(["Ala",5,"Ola"])",
         [](const MeetingRecord &r) {
             EXPECT_EQ(r.participants,
                       (QList<QString>{QStringLiteral("Ala"), QStringLiteral("Ola")}));
         },
         1},
        {"question with null optionals and one without id",
         "UPDATE meetings SET questionsJSON = ?1",
         R"([{"id":"6F1C2B9E-8D3A-4C5B-9E7F-0A1B2C3D4E5F","question":"q","askedAt":0,)"
         R"("answer":null},{"question":"q","askedAt":0},)"
         R"({"id":"6F1C2B9E-8D3A-4C5B-9E7F-0A1B2C3D4E5F","question":"q","askedAt":0,"model":1}])",
         [](const MeetingRecord &r) {
             // A null answer reads as absent. The second question has no id, and the third has a
             // number for its model, which costs the whole question and not just that member.
             ASSERT_EQ(r.questions.size(), 1);
             EXPECT_EQ(r.questions[0].answer, std::nullopt);
         },
         2},
        {"speaker name not a string", "UPDATE meetings SET speakerNamesJSON = ?1",
         R"({"S1":"Ala","S2":3})",
         [](const MeetingRecord &r) {
             EXPECT_EQ(r.speakerNames, (QMap<QString, QString>{{"S1", "Ala"}}));
         },
         1},
        {"not JSON", "UPDATE meetings SET noteLinesJSON = ?1", "[{oops",
         [](const MeetingRecord &r) { EXPECT_TRUE(r.noteLines.isEmpty()); }, 0},
        {"another shape", "UPDATE meetings SET interruptionsJSON = ?1", R"({"a":1})",
         [](const MeetingRecord &r) { EXPECT_TRUE(r.interruptions.isEmpty()); }, 0},
    };
    for (const auto &c : cases) {
        // Each round ends by writing the cleaned list back, so only the column planted in this
        // round can add a message.
        LogCapture::clear();
        setColumn(c.update, c.json);
        c.check(read());
        // One read logs at most one message per list, however many elements go. Broken JSON and
        // JSON of the wrong shape give an empty list without a message, hence their count of 0.
        EXPECT_EQ(LogCapture::count(QStringLiteral("Dropped")), c.dropped ? 1 : 0) << c.what;
        if (c.dropped) {
            // The space after the number makes the match exact, so "Dropped 1 " cannot match a
            // message about 12 elements.
            EXPECT_EQ(LogCapture::count(QStringLiteral("Dropped %1 ").arg(c.dropped)), 1) << c.what;
        }
        // Writing the record back stores the cleaned list.
        TestAwait::run(database->modifyMeeting(m.id, [](MeetingRecord &) {}));
    }
}

TEST_F(ModelCodingTest, UnknownStatusAndTrackTextsReadLeniently)
{
    for (const char *status : {"", "paused"}) {
        setText("UPDATE meetings SET status = ?1", QString::fromUtf8(status));
        // Texts that name no status, the empty one included, read as interrupted.
        EXPECT_EQ(read().status, MeetingStatus::interrupted) << status;
    }
    MeetingSegmentRecord s = segment(m.id, QStringLiteral("x"), 0);
    s.words = {{QStringLiteral("x"), 0, 0.25}};
    TestAwait::run(database->appendSegment(s));
    EXPECT_EQ(column("SELECT wordsJSON FROM meeting_segments"),
              QByteArray(R"([{"end":0.25,"start":0,"text":"x"}])"));
    for (const auto &[raw, track] :
         {std::pair{"", MeetingTrack::them}, std::pair{"ME", MeetingTrack::them},
          std::pair{"me", MeetingTrack::me}}) {
        // The match is exact and case counts: only "me" gives that track, while "ME" and the empty
        // text fall back to them.
        setText("UPDATE meeting_segments SET track = ?1", QString::fromUtf8(raw));
        EXPECT_EQ(TestAwait::run(database->segments(m.id)).front().track, track) << raw;
    }
}

TEST(SearchFoldTest, FoldsCaseAccentsAndTheBarredL)
{
    // Ł needs a rule of its own: Unicode does not split it into L and an accent, so stripping
    // accents alone would leave it in place.
    const struct
    {
        QList<QString> texts;
        QString transcript;
    } cases[] = {
        {{}, QString()},
        {{QStringLiteral("Łódź"), QStringLiteral("ZAŻÓŁĆ")}, QStringLiteral(" lodz zazolc")},
        {{QStringLiteral("Łąka Spotkanie"), QString()}, QStringLiteral(" laka spotkanie ")},
        {{QStringLiteral("ÉCOLE Ÿ")}, QStringLiteral(" ecole y")},
    };
    for (const auto &c : cases) {
        // Each text is preceded by a space. That is why the list with an empty second text ends in
        // a space, and why no texts give an empty string.
        EXPECT_EQ(MeetingSearch::transcript(c.texts), c.transcript) << c.transcript.toStdString();
    }
    // A query is also trimmed at both ends, line breaks and tabs included, which the transcript
    // form is not.
    EXPECT_EQ(MeetingSearch::foldQuery(QStringLiteral(" \n ŁÓDŹ\t")), QStringLiteral("lodz"));
}

} // namespace
