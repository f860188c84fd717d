// Search at library size: 10,000 meetings of 100 segments and 2,000 notes,
// written through the Database and indexed as the application does, then
// the index queries, the meetings search and the assistant server's
// search_meetings timed per class of query (p50, p95, max). Two corpora: a
// Zipf-distributed vocabulary of 50,000 Polish word forms, and 20 words
// that each stand in about half the segments. The page is also timed
// after each key as every query is typed. Then queries of 10 kB,
// 100 kB and 1.6 MB, and how soon the server answers a ping after them.
//
//   bench_search [--meetings N] [--segments N] [--notes N]
//                [--corpus realistic|adversarial|both] [--samples N]
//                [--cache FOLDER] [--no-mcp] [--each] [--classes PREFIX]
//                [--opens N]
//
// --each prints every query's own times; --classes times only the classes
// whose name starts with PREFIX (e.g. "common"), for profiling one of them;
// --opens times N opens of the index found in step with the store, and no
// query.
//
// Libraries are kept under the cache folder (default: the temporary
// folder), one per content stamp of the generator's parameters, and built
// again only when the stamp changes.
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Meetings/Search/MeetingSearchResults.h"
#include "Meetings/Search/SearchQuery.h"
#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

namespace {

// Builds or reopens a library on disk for each corpus, brings its index in step with the store,
// then times generated queries through the index, the results page and, unless switched off, a
// server process. Fixed seeds tie the parts together: the vocabulary made in memory on each run
// has the same words a cached library was written from, so queries drawn from it find hits. This
// number goes into the library's stamp and has to be raised when the vocabulary or fill changes,
// or libraries of the old content would be reused.
constexpr int generatorVersion = 1;

// The defaults describe a full run. With opens above 0 the queries are left out, and an unset
// classes prefix matches every class.
struct Options
{
    int meetings = 10000;
    int segments = 100;
    int notes = 2000;
    QStringList corpora{QStringLiteral("realistic"), QStringLiteral("adversarial")};
    int samples = 20;
    QString cache = QDir::tempPath() + QStringLiteral("/velmora-bench-search");
    bool mcp = true;
    bool each = false;
    QString classes;
    int opens = 0;
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        // Flags without a value continue here, before the next argument is consumed as one.
        if (name == QLatin1String("--no-mcp")) {
            options.mcp = false;
            continue;
        }
        if (name == QLatin1String("--each")) {
            options.each = true;
            continue;
        }
        // value() returns an empty string past the end of the list, so an option given last
        // without its value reads as empty text, or 0 for a number.
        const QString value = arguments.value(++i);
        if (name == QLatin1String("--meetings")) {
            options.meetings = value.toInt();
        } else if (name == QLatin1String("--segments")) {
            options.segments = value.toInt();
        } else if (name == QLatin1String("--notes")) {
            options.notes = value.toInt();
        } else if (name == QLatin1String("--samples")) {
            // At least one sample, because Figures::text cannot work on an empty list.
            options.samples = std::max(1, value.toInt());
        } else if (name == QLatin1String("--opens")) {
            options.opens = std::max(0, value.toInt());
        } else if (name == QLatin1String("--classes")) {
            options.classes = value;
        } else if (name == QLatin1String("--cache")) {
            options.cache = value;
        } else if (name == QLatin1String("--corpus")) {
            options.corpora =
                value == QLatin1String("both")
                    ? QStringList{QStringLiteral("realistic"), QStringLiteral("adversarial")}
                    : QStringList{value};
        } else {
            std::fprintf(stderr, "Unknown option %s\n", qUtf8Printable(name));
            std::exit(2);
        }
    }
    return options;
}

// Word forms ranked from most to least frequent.
class Vocabulary
{
public:
    // Advances the caller's generator, so the same seed gives the same words in the same ranks. A
    // change in the order or number of draws changes every word after it.
    static Vocabulary realistic(std::mt19937_64 &random)
    {
        Vocabulary vocabulary;
        const QStringList common = {"się",    "nie",     "to",     "że",     "na",    "jest",
                                    "jak",    "tak",     "ale",    "czy",    "już",   "tylko",
                                    "może",   "jeszcze", "bardzo", "teraz",  "wtedy", "właśnie",
                                    "dobrze", "trzeba",  "mamy",   "będzie", "było",  "jeśli",
                                    "który",  "która",   "które",  "żeby",   "więc",  "też"};
        // Added first, so the real words hold ranks 0 to 29, the most frequent.
        for (const QString &word : common) {
            vocabulary.add(word);
        }
        const QStringList onsets = {"b",  "c",  "d",  "f",  "g",  "h",  "j",  "k",  "l",   "ł",
                                    "m",  "n",  "p",  "r",  "s",  "t",  "w",  "z",  "ś",   "ż",
                                    "ź",  "ć",  "cz", "sz", "rz", "dz", "ch", "pr", "kr",  "tr",
                                    "st", "sp", "zw", "gł", "dr", "br", "pl", "kl", "wsp", "prz"};
        const QStringList vowels = {"a", "e", "i", "o", "u", "y", "ą", "ę", "ó", "ia", "ie", "io"};
        const QStringList endings = {"",    "a",    "y",    "ie",   "ę",    "ą",    "em",  "ami",
                                     "ach", "ów",   "om",   "owi",  "ego",  "emu",  "ych", "ymi",
                                     "ość", "ości", "anie", "aniu", "ania", "ował", "uje", "ują",
                                     "ała", "ali",  "łem",  "owa",  "owe",  "nych"};
        std::uniform_int_distribution<qsizetype> onset(0, onsets.size() - 1);
        std::uniform_int_distribution<qsizetype> vowel(0, vowels.size() - 1);
        std::uniform_int_distribution<int> syllables(2, 3);
        // Counts distinct words, since add drops those already present.
        while (vocabulary.m_words.size() < 50000) {
            QString stem;
            for (int s = syllables(random); s > 0; --s) {
                stem += onsets[onset(random)] + vowels[vowel(random)];
            }
            stem += onsets[onset(random)];
            // Starts at the empty ending, so the bare stem is offered first, then skips ahead by 1
            // to 4 endings: a remainder of 2 goes from index 0 to 3, "ie". The size is tested here
            // too, so the list stops at exactly 50,000 in the middle of a stem.
            for (qsizetype e = 0; e < endings.size() && vocabulary.m_words.size() < 50000;
                 e += 1 + qsizetype(random() % 4)) {
                vocabulary.add(stem + endings[e]);
            }
        }
        // Forms of one stem were added side by side and would get neighbouring frequencies. The
        // shuffle spreads them over the ranks and leaves the common words in front.
        std::shuffle(vocabulary.m_words.begin() + common.size(), vocabulary.m_words.end(), random);
        vocabulary.m_zipf = true;
        return vocabulary;
    }

    // Leaves m_zipf off, which makes text() toss a coin for each word instead of drawing by rank.
    static Vocabulary adversarial()
    {
        Vocabulary vocabulary;
        for (const char *word :
             {"spotkanie", "klient",  "budżet",    "projekt",     "zespół",
              "termin",    "raport",  "wdrożenie", "marketing",   "sprzedaż",
              "umowa",     "faktura", "oferta",    "prezentacja", "analiza",
              "strategia", "produkt", "kampania",  "decyzja",     "harmonogram"}) {
            vocabulary.add(QString::fromUtf8(word));
        }
        return vocabulary;
    }

    const QStringList &words() const { return m_words; }
    bool isZipf() const { return m_zipf; }

    // A segment-like run of text.
    QString text(std::mt19937_64 &random, int minimum, int maximum) const
    {
        QStringList picked;
        if (m_zipf) {
            std::uniform_int_distribution<int> length(minimum, maximum);
            for (int n = length(random); n > 0; --n) {
                picked.append(m_words[zipfRank(random)]);
            }
        } else {
            // The length limits do not apply in this branch. Each of the 20 words is in or out
            // with equal chance, so a text has about 10 words and none of them twice.
            std::bernoulli_distribution half(0.5);
            for (const QString &word : m_words) {
                if (half(random)) {
                    picked.append(word);
                }
            }
            std::shuffle(picked.begin(), picked.end(), random);
        }
        return picked.join(QLatin1Char(' '));
    }

    // Draws a 0-based rank with weight 1 / (rank + 1). For three words the running sums are 1, 1.5
    // and 1.83: a draw of 1.2 falls on rank 1, and rank 0 is hit about 55 % of the time.
    qsizetype zipfRank(std::mt19937_64 &random) const
    {
        // Built at the first draw and not refreshed afterwards, so the word list must be complete
        // by then. It is mutable because drawing is otherwise const.
        if (m_cumulative.isEmpty()) {
            double total = 0;
            for (qsizetype r = 1; r <= m_words.size(); ++r) {
                total += 1.0 / double(r);
                m_cumulative.append(total);
            }
        }
        std::uniform_real_distribution<double> uniform(0, m_cumulative.last());
        return std::lower_bound(m_cumulative.begin(), m_cumulative.end(), uniform(random)) -
               m_cumulative.begin();
    }

private:
    void add(const QString &word)
    {
        // The list gives the rank by position, and the set makes the test for duplicates quick.
        if (!m_seen.contains(word)) {
            m_seen.insert(word);
            m_words.append(word);
        }
    }

    QStringList m_words;
    QSet<QString> m_seen;
    bool m_zipf = false;
    mutable QList<double> m_cumulative;
};

// Members are destroyed in reverse order, so the index goes before the database.
struct Library
{
    QString folder;
    std::unique_ptr<Database> database;
    std::shared_ptr<MeetingSearchIndex> index;
};

// Covers what shapes the stored content, such as "1|realistic|10000|100|2000". Options that affect
// only the queries, like the sample count, are left out so that changing them keeps the library.
QString stamp(const Options &options, const QString &corpus)
{
    const QString parameters = QStringLiteral("%1|%2|%3|%4|%5")
                                   .arg(generatorVersion)
                                   .arg(corpus)
                                   .arg(options.meetings)
                                   .arg(options.segments)
                                   .arg(options.notes);
    return QString::fromLatin1(
        QCryptographicHash::hash(parameters.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

void fill(Database &database, const Vocabulary &vocabulary, const Options &options)
{
    // One generator serves all the records in turn, so an extra draw anywhere changes everything
    // written after it.
    std::mt19937_64 random(7);
    const QDateTime start = QDateTime(QDate(2022, 1, 3), QTime(9, 0), Qt::UTC);
    for (int m = 0; m < options.meetings; ++m) {
        MeetingRecord meeting;
        // Meetings start three hours apart, eight to a day, so no two share a time.
        meeting.createdAt = start.addSecs(qint64(m) * 3 * 3600);
        // The cut matters for the adversarial corpus, where text() ignores the word limits and
        // would give a title of about ten words.
        meeting.title = vocabulary.text(random, 2, 5).left(80);
        meeting.notes = m % 3 == 0 ? vocabulary.text(random, 10, 40) : QString();
        meeting.status = MeetingStatus::completed;
        // Waits for the write, so the meeting is stored before its segments are.
        database.createMeeting(meeting).waitForFinished();
        QList<MeetingSegmentRecord> mine;
        QList<MeetingSegmentRecord> theirs;
        for (int s = 0; s < options.segments; ++s) {
            MeetingSegmentRecord segment;
            segment.meetingID = meeting.id;
            // Speakers alternate in slots of 6 s with half a second of silence: segment 3 is
            // theirs, from 18.0 to 23.5 s.
            segment.track = s % 2 ? MeetingTrack::them : MeetingTrack::me;
            segment.start = s * 6.0;
            segment.end = s * 6.0 + 5.5;
            segment.text = vocabulary.text(random, 6, 24);
            (s % 2 ? theirs : mine).append(segment);
        }
        database.replaceSegments(meeting.id, MeetingTrack::me, mine).waitForFinished();
        database.replaceSegments(meeting.id, MeetingTrack::them, theirs).waitForFinished();
        if (m % 1000 == 999) {
            std::fprintf(stderr, "  %d meetings written\n", m + 1);
        }
    }
    for (int n = 0; n < options.notes; ++n) {
        NoteRecord note;
        note.createdAt = start.addSecs(qint64(n) * 5 * 3600);
        note.title = vocabulary.text(random, 2, 5).left(60);
        note.body = vocabulary.text(random, 20, 200);
        database.createNote(note).waitForFinished();
    }
}

// The postings files beside the index, named by their stamps.
double postingsMegabytes(const QString &indexPath)
{
    const QFileInfo index(indexPath);
    double megabytes = 0;
    // There may be several such files, so their sizes are added up, in units of a million bytes.
    for (const QFileInfo &file : index.absoluteDir().entryInfoList(
             {index.fileName() + QStringLiteral("-postings*")}, QDir::Files)) {
        megabytes += double(file.size()) / 1e6;
    }
    return megabytes;
}

Library open(const Options &options, const QString &corpus, const Vocabulary &vocabulary)
{
    Library library;
    library.folder =
        options.cache + QLatin1Char('/') + corpus + QLatin1Char('-') + stamp(options, corpus);
    // Written at the very end of this function. A folder without it was left by a run that stopped
    // early, so it is emptied and filled again.
    const QString complete = library.folder + QStringLiteral("/complete");
    const bool cached = QFile::exists(complete);
    if (!cached) {
        QDir(library.folder).removeRecursively();
        QDir().mkpath(library.folder);
    }
    QElapsedTimer clock;
    clock.start();
    library.database = std::make_unique<Database>(
        Store::openContainer(library.folder + QStringLiteral("/Velmora.store")), nullptr);
    if (!cached) {
        std::fprintf(stderr, "Writing the %s library into %s\n", qUtf8Printable(corpus),
                     qUtf8Printable(library.folder));
        fill(*library.database, vocabulary, options);
        // restart() returns the time so far and sets the clock back to zero. The figure includes
        // opening the store.
        std::fprintf(stderr, "  store written in %lld ms\n", qlonglong(clock.restart()));
    }
    const QString indexPath =
        library.folder + QLatin1Char('/') + QLatin1String(MeetingSearchIndex::fileName);
    library.index = std::make_shared<MeetingSearchIndex>(indexPath, false);
    clock.restart();
    const auto prepared = QCoro::waitFor(library.index->prepare(*library.database));
    // Set when prepare had to build the index again, as for a freshly written library. Otherwise
    // the time is that of a plain open.
    if (prepared.rebuild) {
        std::fprintf(stderr, "  index rebuilt: %lld meetings, %lld rows in %lld ms\n",
                     qlonglong(prepared.rebuild->meetings), qlonglong(prepared.rebuild->rows),
                     qlonglong(prepared.rebuild->ms));
    } else {
        std::printf("Index opened and found in step with the store in %lld ms\n",
                    qlonglong(clock.elapsed()));
    }
    const auto megabytes = [](const QString &path) { return double(QFileInfo(path).size()) / 1e6; };
    const QString store = library.folder + QStringLiteral("/Velmora.store");
    // Recent writes may still be in the write-ahead log beside the database file, so its size is
    // added. A missing file counts as 0.
    std::printf("Store %.1f MB; index %.1f MB, its postings file %.1f MB\n",
                megabytes(store) + megabytes(store + QStringLiteral("-wal")),
                megabytes(indexPath) + megabytes(indexPath + QStringLiteral("-wal")),
                postingsMegabytes(indexPath));
    // Tested before the marker is written, so a library whose index failed is not taken for
    // complete on the next run.
    if (!library.index->isReady()) {
        std::fprintf(stderr, "The index is not ready\n");
        std::exit(1);
    }
    // What the index's queue is held for when writes since the file are
    // merged into a new one.
    clock.restart();
    library.index->writePostingsNow().waitForFinished();
    std::printf("Postings file written anew in %lld ms\n", qlonglong(clock.elapsed()));
    // Only the file's existence counts, so it stays empty. On a cached library this opens the
    // marker that is already there.
    QFile marker(complete);
    marker.open(QIODevice::WriteOnly);
    return library;
}

struct QueryClass
{
    QString name;
    QStringList queries;
};

// One class for each band and each length of one to three words: nine for the ranked vocabulary,
// three for the other. The fixed seed repeats the queries from run to run, but a different sample
// count shifts the draws of every class after the first.
QList<QueryClass> queryClasses(const Vocabulary &vocabulary, int samples)
{
    std::mt19937_64 random(11);
    struct Band
    {
        const char *name;
        qsizetype from;
        qsizetype to;
    };
    const qsizetype size = vocabulary.words().size();
    // Ranges of ranks, with the end left out. The gaps between them keep the classes clearly apart
    // in frequency.
    const QList<Band> bands =
        vocabulary.isZipf()
            ? QList<Band>{{"common", 0, 100}, {"medium", 1000, 5000}, {"rare", 20000, size}}
            : QList<Band>{{"common", 0, size}};
    QList<QueryClass> classes;
    for (const Band &band : bands) {
        // The distribution includes its upper bound, hence the - 1.
        std::uniform_int_distribution<qsizetype> pick(band.from, band.to - 1);
        for (int words = 1; words <= 3; ++words) {
            QueryClass queryClass{
                QStringLiteral("%1, %2 word%3").arg(band.name).arg(words).arg(words > 1 ? "s" : ""),
                {}};
            while (queryClass.queries.size() < samples) {
                QStringList picked;
                while (picked.size() < words) {
                    const QString &word = vocabulary.words()[pick(random)];
                    // A refused word is simply drawn again. The minimum of three letters also
                    // guarantees that the typed measure, which starts at three characters, has at
                    // least one key per query.
                    if (word.size() >= 3 && !picked.contains(word)) {
                        picked.append(word);
                    }
                }
                queryClass.queries.append(picked.join(QLatin1Char(' ')));
            }
            classes.append(queryClass);
        }
    }
    return classes;
}

class Figures
{
public:
    void add(double ms) { m_samples.append(ms); }
    bool isEmpty() const { return m_samples.isEmpty(); }

    // Sorts a copy and needs at least one sample. The index is cut down, not rounded: with 20
    // samples p50 is index 10 and p95 is index 19, the same value as the maximum.
    QString text() const
    {
        QList<double> sorted = m_samples;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&sorted](double quantile) {
            return sorted[std::min<qsizetype>(sorted.size() - 1,
                                              qsizetype(quantile * double(sorted.size())))];
        };
        return QString::asprintf("p50 %8.2f  p95 %8.2f  max %8.2f ms", at(0.5), at(0.95),
                                 sorted.last());
    }

private:
    QList<double> m_samples;
};

// Wall time in milliseconds. The callable has to wait for its own result, as the callers do with
// waitFor; otherwise just the launch would be timed.
template<typename Run>
double timed(Run run)
{
    QElapsedTimer clock;
    clock.start();
    run();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The assistant server as an assistant runs it: the built binary over pipes.
class AssistantServer
{
public:
    AssistantServer(const QString &dataFolder, const QString &configFolder)
    {
        // Written before the process starts, into the folder that it is then given as
        // XDG_CONFIG_HOME, so the benchmark does not use the settings of whoever runs it.
        UserDefaults::atPath(configFolder + QStringLiteral("/Velmora/com.velmora.app.json"))
            .set(QStringLiteral("meetings.mcp"), true);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMORA_DATA_DIR"), dataFolder);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        // Sends the server's error output to the benchmark's own, which leaves the pipe read by
        // reply() to standard output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VELMORA_BINARY), {QStringLiteral("--mcp")});
        m_process.waitForStarted();
        // Waits for the answer, so the server's start-up is not charged to the first search.
        request(
            R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
    }
    ~AssistantServer()
    {
        // End of input is the signal to leave. The server gets 20 s for that before it is killed,
        // and the second wait collects the killed process.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // A request has to fit on one line, since send() marks its end with a line break. Compact JSON
    // adds none, and any in the query are escaped.
    static QByteArray searchRequest(const QString &query, int id)
    {
        const QJsonObject request{
            {"jsonrpc", "2.0"},
            {"id", id},
            {"method", "tools/call"},
            {"params", QJsonObject{{"name", "search_meetings"},
                                   {"arguments", QJsonObject{{"query", query}}}}}};
        return QJsonDocument(request).toJson(QJsonDocument::Compact);
    }

    void send(const QByteArray &line) { m_process.write(line + '\n'); }

    // Returns the next line, whatever request it belongs to: ids are not compared, so callers must
    // read replies in the order they expect them.
    QByteArray reply()
    {
        QElapsedTimer clock;
        clock.start();
        // A long reply arrives in pieces, so this waits for a whole line and not merely for data.
        // It gives up after ten minutes or once the process has ended.
        while (!m_process.canReadLine()) {
            if (m_process.state() != QProcess::Running || clock.elapsed() > 600000) {
                std::fprintf(stderr, "The assistant server did not answer\n");
                std::exit(1);
            }
            m_process.waitForReadyRead(1000); // false also while a long request is written
        }
        return m_process.readLine();
    }

    // Assumes that no earlier reply is left unread, or it would return that one.
    QByteArray request(const QByteArray &line)
    {
        send(line);
        return reply();
    }

private:
    QProcess m_process;
};

QString longQuery(const Vocabulary &vocabulary, qsizetype bytes)
{
    std::mt19937_64 random(13);
    QByteArray query;
    // Adds runs of 200 words until the size is reached. That count holds because the caller uses
    // this with the ranked vocabulary alone.
    while (query.size() < bytes) {
        query += vocabulary.text(random, 200, 200).toUtf8() + ' ';
    }
    // Cuts by bytes. Polish letters such as "ł" take two in UTF-8, so the query has fewer
    // characters than the size given.
    query.truncate(bytes);
    return QString::fromUtf8(query).trimmed(); // a cut character decodes as U+FFFD
}

// Each open as the application's start makes it: a new index, prepared.
void measureOpens(const Options &options, Library &library)
{
    const QString indexPath =
        library.folder + QLatin1Char('/') + QLatin1String(MeetingSearchIndex::fileName);
    Figures opens;
    // open() has already brought the index in step with the store, so these rounds should find
    // nothing to rebuild.
    for (int i = 0; i < options.opens; ++i) {
        library.index.reset(); // closed cleanly before the next opens
        library.index = std::make_shared<MeetingSearchIndex>(indexPath, false);
        MeetingSearchIndex::Preparation prepared;
        opens.add(
            timed([&] { prepared = QCoro::waitFor(library.index->prepare(*library.database)); }));
        // Stops the run, since the time of any other outcome would not be that of a plain open.
        if (prepared.outcome != MeetingSearchIndex::Preparation::Outcome::ready) {
            std::fprintf(stderr, "The index was not found in step with the store\n");
            std::exit(1);
        }
    }
    std::printf("Opening, %d opens: %s\n", options.opens, qUtf8Printable(opens.text()));
}

void measure(const Options &options, const QString &corpus, const Vocabulary &vocabulary)
{
    Library library = open(options, corpus, vocabulary);
    if (options.opens > 0) {
        measureOpens(options, library);
        return;
    }
    std::printf("\n== %s corpus: %d meetings x %d segments, %d notes ==\n", qUtf8Printable(corpus),
                options.meetings, options.segments, options.notes);
    const QString configFolder = library.folder + QStringLiteral("/config");
    std::unique_ptr<AssistantServer> server;
    // Started once open() has returned, so the server finds the library written and its index
    // built.
    if (options.mcp) {
        server = std::make_unique<AssistantServer>(library.folder, configFolder);
    }
    // 0 went to the initialize request. The count runs on through all classes and the long
    // queries.
    int id = 1;
    for (const QueryClass &queryClass : queryClasses(vocabulary, options.samples)) {
        if (!queryClass.name.startsWith(options.classes)) {
            continue;
        }
        Figures meetingHits;
        Figures meetingCount;
        Figures noteHits;
        Figures load;
        Figures nextScreen;
        Figures mcp;
        qint64 found = 0;
        // Each measure over all the queries in turn: no call follows one of
        // the same query, whose matches it could start from.
        const auto eachQuery = [&queryClass](const auto &measure) {
            for (const QString &query : queryClass.queries) {
                // The terms are worked out before the measure is called, so the times of the index
                // queries do not include parsing. Text without usable terms becomes an empty list.
                measure(query, SearchQuery::terms(query).value_or(QStringList{}));
            }
        };
        eachQuery([&](const QString &query, const QStringList &terms) {
            const double hitsMs = timed([&] {
                const auto hits = QCoro::waitFor(library.index->meetingHits(terms, true, 200, 2));
                found += hits ? hits->size() : 0;
            });
            meetingHits.add(hitsMs);
            if (options.each) {
                std::printf("    %-40s meetingHits %8.2f ms\n", qUtf8Printable(query), hitsMs);
            }
        });
        eachQuery([&](const QString &, const QStringList &terms) {
            meetingCount.add(
                timed([&] { QCoro::waitFor(library.index->meetingCount(terms, true)); }));
        });
        eachQuery([&](const QString &, const QStringList &terms) {
            noteHits.add(timed([&] { QCoro::waitFor(library.index->noteHits(terms, true, 200)); }));
        });
        const auto page = [&library](const QString &query) {
            return QCoro::waitFor(
                MeetingSearchResults::load(query, *library.index, *library.database, 200,
                                           {MeetingSearchResults::firstScreenRows, true}));
        };
        eachQuery([&](const QString &query, const QStringList &) {
            // Kept outside the timed call, because the next screen is fetched from this result.
            std::optional<MeetingSearchResults::Loaded> loaded;
            const double loadMs = timed([&] { loaded = page(query); });
            load.add(loadMs);
            if (options.each) {
                std::printf("    %-40s page        %8.2f ms\n", qUtf8Printable(query), loadMs);
            }
            // The lines of the next screen, as the page asks when it is scrolled.
            const int screen = MeetingSearchResults::firstScreenRows;
            // Queries that fit on one screen are passed over, so a class of rare words may end
            // with no figure here; the report tests for that. mid() returns fewer rows when the
            // second screen is not full.
            if (loaded && loaded->meetings.size() > screen) {
                nextScreen.add(timed([&] {
                    QCoro::waitFor(MeetingSearchResults::fetchLines(
                        loaded->hits, loaded->meetings.mid(screen, screen), *library.database));
                }));
            }
        });
        // The page after each key as the query is typed, and the same
        // queries longest first, where none can start from the one before.
        Figures typed;
        Figures untyped;
        eachQuery([&](const QString &query, const QStringList &) {
            QStringList keys;
            // "budżet" gives four keys: "bud", "budż", "budże" and "budżet".
            for (qsizetype length = 3; length <= query.size(); ++length) {
                keys.append(query.left(length));
            }
            for (const QString &key : std::as_const(keys)) {
                typed.add(timed([&] { page(key); }));
            }
            for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
                untyped.add(timed([&] { page(*key); }));
            }
        });
        if (server) {
            eachQuery([&](const QString &query, const QStringList &) {
                // Built outside the timed call, which then covers the trip through the pipes and
                // the server's own work.
                const QByteArray request = AssistantServer::searchRequest(query, id++);
                const double mcpMs = timed([&] { server->request(request); });
                mcp.add(mcpMs);
                if (options.each) {
                    std::printf("    %-40s MCP         %8.2f ms\n", qUtf8Printable(query), mcpMs);
                }
            });
        }
        std::printf("%-22s (%lld hit rows)\n", qUtf8Printable(queryClass.name), qlonglong(found));
        std::printf("  meetingHits           %s\n", qUtf8Printable(meetingHits.text()));
        std::printf("  meetingCount          %s\n", qUtf8Printable(meetingCount.text()));
        std::printf("  noteHits              %s\n", qUtf8Printable(noteHits.text()));
        std::printf("  MeetingSearchResults  %s\n", qUtf8Printable(load.text()));
        if (!nextScreen.isEmpty()) {
            std::printf("  next screen's lines   %s\n", qUtf8Printable(nextScreen.text()));
        }
        std::printf("  typed, each key       %s\n", qUtf8Printable(typed.text()));
        std::printf("  same, longest first   %s\n", qUtf8Printable(untyped.text()));
        if (server) {
            std::printf("  MCP search_meetings   %s\n", qUtf8Printable(mcp.text()));
        }
        std::fflush(stdout);
    }
    // The long queries belong to a full run over the ranked vocabulary. A run limited to some
    // classes ends here.
    if (!vocabulary.isZipf() || !options.classes.isEmpty()) {
        return;
    }
    std::printf("Long queries of Polish words:\n");
    for (const qsizetype bytes : {qsizetype(10000), qsizetype(100000), qsizetype(1600000)}) {
        const QString query = longQuery(vocabulary, bytes);
        qsizetype terms = 0;
        const double termsMs =
            timed([&] { terms = SearchQuery::terms(query).value_or(QStringList{}).size(); });
        const double loadMs = timed([&] {
            QCoro::waitFor(
                MeetingSearchResults::load(query, *library.index, *library.database, 200,
                                           {MeetingSearchResults::firstScreenRows, true}));
        });
        std::printf("  %7lld bytes, %5lld terms: terms %8.1f ms, load %8.1f ms", qlonglong(bytes),
                    qlonglong(terms), termsMs, loadMs);
        if (server) {
            QElapsedTimer clock;
            clock.start();
            // Both requests are sent before any reply is read, so the ping waits behind the
            // search.
            server->send(AssistantServer::searchRequest(query, id++));
            server->send(R"({"jsonrpc":"2.0","id":"ping","method":"ping"})");
            server->reply();
            const double searchMs = double(clock.nsecsElapsed()) / 1e6;
            server->reply();
            // The clock runs from the sending of the search, so its part is taken off: replies at
            // 850 and 853 ms give 850 for the search and 3 for the ping.
            const double pingMs = double(clock.nsecsElapsed()) / 1e6 - searchMs;
            std::printf(", MCP search %8.1f ms, ping answered %6.1f ms after it", searchMs, pingMs);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const Options options = parse(application.arguments());
    for (const QString &corpus : options.corpora) {
        // Seeded anew for each corpus, so the words do not depend on which corpora ran before and
        // still match those in a cached library.
        std::mt19937_64 random(5);
        const Vocabulary vocabulary = corpus == QLatin1String("adversarial")
                                          ? Vocabulary::adversarial()
                                          : Vocabulary::realistic(random);
        measure(options, corpus, vocabulary);
    }
    return 0;
}
