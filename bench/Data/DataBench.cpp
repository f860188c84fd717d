// The store at the size of a long-used library: 10,000 dictations and 1,000
// meetings of 100 segments each, written through the Database as the
// application writes them, then the reads the pages make.
#include "Data/Database.h"
#include "Data/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int dictationCount = 10000;
constexpr int meetingCount = 1000;
constexpr int segmentsPerMeeting = 100;

// The text depends on n alone. With nine vocabulary entries, i * 3 reaches just three of them, so
// three words repeat four times, followed by the number: n = 1 picks entries 7, 1, 4 (raport,
// budżet, termin) and ends in "1".
QString words(int n)
{
    static const QStringList vocabulary = {
        QStringLiteral("spotkanie"), QStringLiteral("budżet"), QStringLiteral("łódź"),
        QStringLiteral("projekt"),   QStringLiteral("termin"), QStringLiteral("klient"),
        QStringLiteral("zażółć"),    QStringLiteral("raport"), QStringLiteral("wdrożenie")};
    QStringList picked;
    for (int i = 0; i < 12; ++i) {
        picked.append(vocabulary[(n * 7 + i * 3) % vocabulary.size()]);
    }
    return picked.join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(n);
}

// The filled store that the benches share. Building it doubles as a measurement of the writes,
// printed once to stderr, apart from the benchmark's own table.
struct Library
{
    // Declared before the database so that it is destroyed after it: the store's folder is removed
    // only once the Database object is gone.
    QTemporaryDir folder;
    std::unique_ptr<Database> database;
    QList<QUuid> meetingIDs;

    Library()
    {
        database = std::make_unique<Database>(
            Store::openContainer(folder.filePath(QStringLiteral("Velmora.store"))));
        QElapsedTimer timer;
        timer.start();
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
        for (int n = 0; n < dictationCount; ++n) {
            DictationRecord record;
            // Ten minutes apart, 10,000 dictations cover about 69 days from the start; the
            // meetings, an hour apart, cover about 42.
            record.createdAt = start.addSecs(n * 600);
            record.text = words(n);
            // Twelve words and the closing number from words().
            record.wordCount = 13;
            record.audioDuration = 5;
            // Waiting on each save makes the printed average the full cost of a single write, not
            // of a queued batch.
            database->save(record).waitForFinished();
        }
        // restart() returns the time so far and begins again from zero, so the meetings' figure
        // excludes the dictations.
        const qint64 dictationMs = timer.restart();
        for (int m = 0; m < meetingCount; ++m) {
            MeetingRecord meeting;
            meeting.createdAt = start.addSecs(m * 3600);
            meeting.title = QStringLiteral("Spotkanie %1").arg(m);
            database->createMeeting(meeting).waitForFinished();
            meetingIDs.append(meeting.id);
            for (int s = 0; s < segmentsPerMeeting; ++s) {
                MeetingSegmentRecord segment;
                segment.meetingID = meeting.id;
                segment.track = s % 2 ? MeetingTrack::them : MeetingTrack::me;
                segment.start = s * 6.0;
                segment.end = s * 6.0 + 5.5;
                // The number runs through the whole library without repeating: meeting 3, segment
                // 7 gets 307, and the last segment gets 99999.
                segment.text = words(m * segmentsPerMeeting + s);
                // Gives the segment 13 timed words, as the text has. They all share the segment's
                // first 0.4 s: the amount of data matters here, not the timing.
                for (const QString &word : segment.text.split(QLatin1Char(' '))) {
                    segment.words.append({word, segment.start, segment.start + 0.4});
                }
                database->appendSegment(segment).waitForFinished();
            }
        }
        const qint64 meetingMs = timer.elapsed();
        // The time per segment also carries its share of creating the meetings, one creation per
        // 100 segments.
        std::fprintf(stderr,
                     "Inserted %d dictations in %lld ms (%.3f ms each); %d meetings with %d "
                     "segments in %lld ms (%.3f ms per segment)\n",
                     dictationCount, qlonglong(dictationMs), double(dictationMs) / dictationCount,
                     meetingCount, meetingCount * segmentsPerMeeting, qlonglong(meetingMs),
                     double(meetingMs) / (meetingCount * segmentsPerMeeting));
    }
};

// Built on the first call and then reused. The benches call it before their loops, so filling
// never falls inside a timed pass.
Library &library()
{
    static Library shared;
    return shared;
}

void historyPage(benchmark::State &state)
{
    Database &database = *library().database;
    for (auto _ : state) {
        // result() blocks until the future is done, so a pass covers the whole round trip and not
        // just the queueing.
        benchmark::DoNotOptimize(database.history(QString(), 50).result());
    }
}
BENCHMARK(historyPage)->Unit(benchmark::kMicrosecond);

void historySearch(benchmark::State &state)
{
    Database &database = *library().database;
    for (auto _ : state) {
        // Capitals without Polish letters, while words() stores "łódź" and "zażółć": a plain
        // comparison would find neither.
        benchmark::DoNotOptimize(database.history(QStringLiteral("LODZ ZAZOLC"), 50).result());
    }
}
BENCHMARK(historySearch)->Unit(benchmark::kMillisecond);

void meetingFullFetch(benchmark::State &state)
{
    Library &shared = library();
    int next = 0;
    for (auto _ : state) {
        // Moves to another meeting on each pass and wraps after 1,000, so the same one is not read
        // over and over.
        const QUuid id = shared.meetingIDs[next++ % meetingCount];
        benchmark::DoNotOptimize(shared.database->meeting(id).result());
        benchmark::DoNotOptimize(shared.database->segments(id).result());
    }
}
BENCHMARK(meetingFullFetch)->Unit(benchmark::kMicrosecond);

void meetingsPage(benchmark::State &state)
{
    Database &database = *library().database;
    for (auto _ : state) {
        benchmark::DoNotOptimize(database.meetings(QString(), 50).result());
    }
}
BENCHMARK(meetingsPage)->Unit(benchmark::kMicrosecond);

void meetingSearch(benchmark::State &state)
{
    Database &database = *library().database;
    for (auto _ : state) {
        // 99999 closes the text of one segment only, the last of the last meeting.
        benchmark::DoNotOptimize(database.meetings(QStringLiteral("wdrożenie 99999"), 50).result());
    }
}
BENCHMARK(meetingSearch)->Unit(benchmark::kMillisecond);

// Adds to the shared library for good, so it is registered last: the reading benches run on the
// size the constructor left.
void appendLiveSegment(benchmark::State &state)
{
    Library &shared = library();
    int n = 0;
    for (auto _ : state) {
        MeetingSegmentRecord segment;
        // Spread over the library, as live meetings would be.
        segment.meetingID = shared.meetingIDs[n % meetingCount];
        // Starts past 599.5 s, where the filled segments end. n goes up only in the next
        // statement, so the meeting, start and text of a pass share one number.
        segment.start = 10000 + n;
        segment.text = words(n++);
        shared.database->appendSegment(segment).waitForFinished();
    }
}
BENCHMARK(appendLiveSegment)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Fills the store up front, so the insertion figures come out before the benches start.
    library();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
