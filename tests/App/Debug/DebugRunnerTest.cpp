// Runs the built application's developer commands as processes on fixtures
// in temporary folders and reads their JSON and exit status.
#include "App/Debug/DebugRunner.h"
#include "../../Enhancement/FakeChatService.h"
#include "../../Meetings/Cloud/FakeSpeechService.h"
#include "Audio/AudioDecoder.h"
#include "Data/Database.h"
#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Data/NoteRecord.h"
#include "Data/Store.h"
#include "Networking/ServiceBase.h"
#include "Transcription/WhisperEngine.h"
#include "support/Await.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/TinyWhisperModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pages of the store's schema table: page 1, and when the schema no
// longer fits there, the leaves page 1 points to (SQLite's table b-tree
// layout). Damage there makes the file no database at all.
QSet<qsizetype> schemaPages(const QByteArray &file)
{
    // Without the cast, a char of 0x80 or more could be negative and, once widened, would fill the
    // upper bits of the numbers assembled below.
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(file.at(at)); };
    // SQLite stores its numbers with the highest byte first. Widening to qsizetype before the
    // shift keeps a high first byte from overflowing int; the bytes 00 00 01 02 give 258.
    const auto number = [&](qsizetype at) {
        return (qsizetype(byte(at)) << 24) | (qsizetype(byte(at + 1)) << 16) |
               (qsizetype(byte(at + 2)) << 8) | qsizetype(byte(at + 3));
    };
    // Pages count from 1, so page 1 is file offset 0. Callers must turn an offset into a page
    // number by dividing by the page size and adding 1.
    QSet<qsizetype> pages{1};
    // The first 100 bytes of page 1 are the database header, so this page's own b-tree header
    // starts after them, not at offset 0.
    constexpr qsizetype header = 100;
    if (byte(header) != 0x05) // a leaf: the whole schema is on page 1
        return pages;
    // The cell count is two bytes at offset 3 of the b-tree header. It does not include the
    // right-most child, which has its own field.
    const qsizetype cells = (qsizetype(byte(header + 3)) << 8) | byte(header + 4);
    // The right-most child is named only in the page header. Without this line the last schema
    // leaf would count as ordinary data and get damaged.
    pages.insert(number(header + 8));
    // An interior header is 12 bytes long, so the array of two-byte cell offsets starts there.
    // Just one level is followed: the children are taken to be leaves, which holds for a schema
    // small enough to need a single interior page.
    for (qsizetype cell = 0; cell < cells; ++cell) {
        // A cell offset counts from the start of the page, not from the b-tree header. On page 1
        // that is also the start of the file, so it can be used as a file offset unchanged. The
        // cell opens with the four-byte number of its left child.
        const qsizetype at =
            (qsizetype(byte(header + 12 + 2 * cell)) << 8) | byte(header + 12 + 2 * cell + 1);
        pages.insert(number(at));
    }
    return pages;
}

const QString binary = QStringLiteral(VELMORA_BINARY);

// The tiny model, written once into a data folder of its own that the
// commands which need a model are pointed at.
class ModelHome : public ::testing::Environment
{
public:
    // Empty until SetUp has run, so it may be read from fixtures and test bodies but not from
    // initialisers at namespace scope.
    static QString path() { return s_path; }

    // Google Test calls this once, before the first test. A fatal failure here means that no test
    // runs, since the commands would have no model to read.
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and after
        // the call that buffer holds the real folder name.
        QByteArray pattern = QDir::temp().filePath("velmora-runner-model-XXXXXX").toLocal8Bit();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        s_path = QString::fromLocal8Bit(pattern);
        // Set in the test process itself, so that WhisperEngine::modelFolder() called from a test
        // names the same folder a command gets through useModel(). The fixture takes the variable
        // out again for commands that should not see it.
        qputenv("VELMORA_DATA_DIR", pattern);
        TinyWhisper::install();
    }
    // Everything the commands wrote into the shared folder, stores included, stays from test to
    // test until this runs after the last one.
    void TearDown() override { QDir(s_path).removeRecursively(); }

private:
    static inline QString s_path;
};

// The variable exists only so that its initialiser registers the environment before the tests are
// run. Google Test takes ownership of the object and deletes it, so nothing here may.
[[maybe_unused]] const auto *const modelHome = ::testing::AddGlobalTestEnvironment(new ModelHome);

// 16 kHz mono 16-bit WAV of a quiet tone.
void writeTone(const QString &path, double seconds, float amplitude = 0.2f)
{
    // Rounding keeps a product that lands just below a whole number from losing a sample. 1.456 s
    // gives 23296 samples and 1.2345 s gives 19752, lengths the tests rely on when they check the
    // rounded duration.
    std::vector<float> samples(static_cast<size_t>(std::lround(seconds * 16000)));
    // A step of 0.07 radians per sample is 0.07 * 16000 / 6.283, about 178 Hz. An amplitude of 0
    // turns the same loop into a silent file.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * std::sin(static_cast<float>(i) * 0.07f);
    TestSupport::writeFile(path, AudioDecoder::wavData16k(samples));
}

bool withSecretService()
{
    // Tests that touch the keychain ask this first and skip when it is false. A variable that is
    // set but empty counts as not set.
    return !qEnvironmentVariableIsEmpty("VELMORA_TEST_SERVICES");
}

// An item of the application's keychain service, as the application stores it.
void storeSecret(const QString &account, const QString &secret)
{
    // The fatal assertions below leave only this function, which is why it returns void. The
    // calling test goes on after a failure here and then fails on its own checks.
    QProcess store;
    store.start("secret-tool", {"store", "--label=velmora test", "user", account, "server",
                                "com.velmora.app", "type", "plaintext"});
    ASSERT_TRUE(store.waitForStarted());
    // The secret travels over standard input, not as an argument. secret-tool reads until the end
    // of its input, so without closing the channel the wait below would run into its timeout.
    store.write(secret.toUtf8());
    store.closeWriteChannel();
    ASSERT_TRUE(store.waitForFinished());
    ASSERT_EQ(store.exitCode(), 0) << store.readAllStandardError().toStdString();
}

void clearSecret(const QString &account)
{
    // The exit status is ignored on purpose: there may be nothing to remove, for instance after a
    // skipped SetUp, and that must not fail a test.
    QProcess::execute("secret-tool", {"clear", "user", account, "server", "com.velmora.app"});
}

// The expected value is kept as JSON text, not as a number, because the digits that get printed
// are what is being checked.
struct DecimalCase
{
    double value;
    int places;
    QByteArray json;
};

TEST(DebugRunnerDecimal, RoundsHalvesAwayFromZeroAndSerialisesWithoutNoise)
{
    // 12.25 has an exact binary form, so it is a true half: away from zero gives 12.3 and -12.3,
    // where rounding to even would give 12.2. 0.1 + 0.2 is stored as 0.30000000000000004 and has
    // to print as 0.3, and 0.0004 at three places prints as a bare 0.
    const DecimalCase cases[] = {
        {12.3456, 2, "12.35"}, {12.25, 1, "12.3"},    {-12.25, 1, "-12.3"},
        {0.0004, 3, "0"},      {0.1 + 0.2, 2, "0.3"}, {1.0 / 3.0, 3, "0.333"},
    };
    for (const DecimalCase &c : cases) {
        // QJsonDocument holds only an array or an object at its top level, so the number is
        // wrapped in an array and the brackets are added to the expected text.
        const QByteArray json = QJsonDocument(QJsonArray{DebugRunner::decimal(c.value, c.places)})
                                    .toJson(QJsonDocument::Compact);
        EXPECT_EQ(json, "[" + c.json + "]") << c.value << " " << c.places;
    }
}

// Each test gets its own settings, data and temporary folders and starts from an untouched
// installation. The exception is the data folder after useModel(), which all tests share. Changes
// to the environment member take effect for the commands started after them.
class DebugRunnerProcess : public ::testing::Test
{
protected:
    DebugRunnerProcess()
    {
        // ModelHome has set this variable for the whole test process. Commands must not inherit
        // it, or they would use the shared folder in place of the one under scratch.
        environment.remove(QStringLiteral("VELMORA_DATA_DIR"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.file("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch.file("data"));
        // The take's folder lands here, so that a test sees it go.
        QDir().mkpath(scratch.file("tmp"));
        // Qt takes its temporary folder from TMPDIR on Unix but does not create it, hence the
        // mkpath before this.
        environment.insert(QStringLiteral("TMPDIR"), scratch.file("tmp"));
    }

    // This moves the store as well as the model: a command then reads and writes the Velmora.store
    // that earlier tests may have left in the shared folder. Settings still come from this test's
    // own configuration folder.
    void useModel() { environment.insert(QStringLiteral("VELMORA_DATA_DIR"), ModelHome::path()); }

    // A bound: the local model's runs in a debug build with every core busy
    // were seen to take over a minute.
    ProcessRunner::Result run(const QStringList &arguments, int timeoutMs = 600000)
    {
        return ProcessRunner::run(binary, arguments, environment, timeoutMs);
    }

    // Standard output holds exactly one JSON object.
    static QJsonObject reply(const ProcessRunner::Result &result)
    {
        // The checks are non-fatal because a function that returns a value cannot use the ASSERT
        // macros. On bad output the returned object is empty, so the caller's checks fail too
        // instead of crashing. Text after the object counts as a parse error, which is how a
        // second object would be noticed.
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
        EXPECT_TRUE(result.out.endsWith("}\n")) << result.out.toStdString();
        return document.object();
    }

    // This has to match the XDG_CONFIG_HOME set in the constructor. Tests also write this file
    // themselves before a run, to start a command with chosen settings.
    QString settingsFile() const { return scratch.file("config/Velmora/com.velmora.app.json"); }

    TestSupport::ScratchDir scratch;
    TestSupport::ScratchDir runtime;
    // Members are initialised in the order of their declaration, so this one must stay below
    // runtime, whose path it reads.
    QProcessEnvironment environment = ProcessRunner::appEnvironment(runtime.path());
};

// One row of the table below. An @ in an argument stands for the test's scratch folder, whose path
// is not known when the table is built. The keys must be listed in alphabetical order, since that
// is how QJsonObject::keys() returns them.
struct OutcomeCase
{
    const char *name;
    QStringList arguments;
    int exitCode;
    QStringList keys; // every key of the printed object
};

// Google Test finds this by argument-dependent lookup. Without it, a failing row would be shown as
// the raw bytes of the struct instead of its name.
void PrintTo(const OutcomeCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in Test a second time. Each row runs in a fresh fixture, so a reset or a rebuilt
// index does not carry over to the next row.
class DebugRunnerOutcomes : public DebugRunnerProcess,
                            public ::testing::WithParamInterface<OutcomeCase>
{};

TEST_P(DebugRunnerOutcomes, PrintOneObjectAndExitWithTheCommandsStatus)
{
    const OutcomeCase &c = GetParam();
    // Replacement happens on copies, because the row is const and shared. "@/none.wav" becomes
    // none.wav inside the scratch folder, while arguments without an @ pass through as written.
    QStringList arguments;
    for (const QString &argument : c.arguments)
        arguments.append(QString(argument).replace(QStringLiteral("@"), scratch.path()));
    const auto result = run(arguments);
    ASSERT_TRUE(result.finished) << result.err.toStdString();
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
    const QJsonObject object = reply(result);
    // The whole key list is compared, so an extra key fails the row just as a missing one does.
    EXPECT_EQ(object.keys(), c.keys) << result.out.toStdString();
    // A malformed switch names itself and how it is written.
    if (c.exitCode == DebugRunner::usageError) {
        // The switch is the first argument of every row that expects a usage error, and new rows
        // have to keep to that.
        const QString switchName = c.arguments.first();
        EXPECT_TRUE(object.value("error").toString().startsWith(switchName));
        EXPECT_TRUE(object.value("usage").toString().startsWith(switchName));
    }
}

// A switch written wrongly exits with 2 and prints its usage, while a command that started and
// failed exits with 1. Most commands then print ok as false beside the error; a failed
// transcription prints the error alone.
const QStringList usageKeys{"error", "usage"};
const QStringList failureKeys{"error", "ok"};

// The rows that exit with 2 name files such as a.wav that need not exist: getting 2 and not 1
// shows that the arguments are refused before any file is looked for. Rows that must fail on a
// missing file use the scratch folder, where none.wav is sure to be absent.
INSTANTIATE_TEST_SUITE_P(
    Table, DebugRunnerOutcomes,
    ::testing::Values(
        OutcomeCase{"reset", {"--reset-onboarding"}, 0, {"ok", "onboardingDone", "onboardingStep"}},
        OutcomeCase{"rebuild empty",
                    {"--rebuild-search-index"},
                    0,
                    {"file", "meetings", "ms", "ok", "rows"}},
        OutcomeCase{"transcribe missing file", {"--transcribe", "@/none.wav"}, 1, {"error"}},
        OutcomeCase{"benchmark missing file", {"--benchmark", "@/none.wav"}, 1, failureKeys},
        OutcomeCase{"benchmark reference missing",
                    {"--benchmark", "@/none.wav", "--reference", "@/none.txt"},
                    1,
                    failureKeys},
        OutcomeCase{
            "meeting missing me", {"--meeting-from-files", "@/a.wav", "@/b.wav"}, 1, failureKeys},
        OutcomeCase{"transcribe alone", {"--transcribe"}, 2, usageKeys},
        OutcomeCase{
            "transcribe bad engine", {"--transcribe", "a.wav", "--engine", "x"}, 2, usageKeys},
        OutcomeCase{"widget capitalised", {"--show-widget", "Recording"}, 2, usageKeys},
        OutcomeCase{"section English", {"--open-section", "settings"}, 2, usageKeys},
        OutcomeCase{"section missing", {"--open-section"}, 2, usageKeys},
        OutcomeCase{"paste empty", {"--watch-paste", ""}, 2, usageKeys},
        OutcomeCase{"meeting one file", {"--meeting-from-files", "a.wav"}, 2, usageKeys},
        OutcomeCase{
            "benchmark trailing option", {"--benchmark", "a.wav", "--language"}, 2, usageKeys}));

TEST_F(DebugRunnerProcess, ResetOnboardingPrintsItsThreeKeysAndWritesTheSettings)
{
    const auto result = run({"--reset-onboarding"});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    // Raw bytes are compared here, so the indentation, the order of the keys and the closing line
    // break are fixed as well, which a parsed comparison would not notice.
    EXPECT_EQ(result.out, QByteArray("{\n"
                                     "    \"ok\": true,\n"
                                     "    \"onboardingDone\": false,\n"
                                     "    \"onboardingStep\": \"welcome\"\n"
                                     "}\n"));
    const QJsonObject settings =
        QJsonDocument::fromJson(TestSupport::readFile(settingsFile())).object();
    // The dot is part of a flat key name; the settings file has no nested onboarding object.
    EXPECT_EQ(settings.value("onboarding.step"), QJsonValue("welcome"));
    EXPECT_EQ(settings.value("onboarding.done"), QJsonValue(false));
}

TEST_F(DebugRunnerProcess, MalformedSwitchOpensNoWindowAndNeedsNoDisplay)
{
    // With neither a display nor a Qt platform named, the command has to judge its switch before
    // it starts anything graphical. Otherwise it would end with some other status and no JSON.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const auto result = run({"--show-widget"});
    EXPECT_EQ(result.exitCode, DebugRunner::usageError);
    EXPECT_EQ(reply(result).value("usage"),
              QJsonValue("--show-widget recording|transcribing|enhancing"));
}

TEST_F(DebugRunnerProcess, CheckReportsTheDefaultsAndChangesNothing)
{
    const auto result = run({"--check"});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    const QJsonObject report = reply(result);
    // The counts here and for the settings below pin the size of the report. Adding or dropping a
    // field means changing them, even when no other check mentions the field.
    EXPECT_EQ(report.keys().size(), 16);
    EXPECT_EQ(report.value("store").toObject().value("state"), QJsonValue("ok"));
    EXPECT_EQ(report.value("hotkey"), QJsonValue("Prawy Alt"));
    EXPECT_EQ(report.value("bundle"), QJsonValue("com.velmora.app"));
    EXPECT_EQ(report.value("dataDirectoryOverride"), QJsonValue(false));
    EXPECT_EQ(report.value("storeFallback"), QJsonValue(false));
    EXPECT_EQ(report.value("historyCount"), QJsonValue(0));
    const QJsonObject settings = report.value("settings").toObject();
    EXPECT_EQ(settings.keys().size(), 18);
    EXPECT_EQ(settings.value("language"), QJsonValue("pl"));
    EXPECT_EQ(settings.value("aiModel"), QJsonValue("openai/gpt-4.1-mini"));
    EXPECT_EQ(settings.value("onboardingStep"), QJsonValue("welcome"));
    EXPECT_EQ(settings.value("onboardingDone"), QJsonValue(false));
    EXPECT_EQ(settings.value("aiEnabled"), QJsonValue(false));
    EXPECT_EQ(settings.value("audioRetentionDays"), QJsonValue(0));
    EXPECT_EQ(settings.value("sttEngine"), QJsonValue("parakeet"));
    EXPECT_EQ(report.value("microphone").toObject().value("selection"),
              QJsonValue("systemDefault"));
    // Derived from the XDG_DATA_HOME that the fixture sets. The paths object is compared as a
    // whole, so an additional path would fail the test.
    const QString data = scratch.file("data/Velmora");
    EXPECT_EQ(report.value("paths").toObject(),
              (QJsonObject{{"data", data},
                           {"dictionary", data + "/dictionary.json"},
                           {"recordings", data + "/Recordings"},
                           {"store", data + "/Velmora.store"}}));
    // Settings the user stored are read, not rewritten.
    TestSupport::writeFile(settingsFile(), R"({"language": "auto", "hotkey": 7})");
    // The stored hotkey has the wrong type. The language beside it is still honoured, and the
    // hotkey alone falls back to its default.
    const auto second = run({"--check"});
    EXPECT_EQ(reply(second).value("settings").toObject().value("language"), QJsonValue("auto"));
    EXPECT_EQ(reply(second).value("hotkey"), QJsonValue("Prawy Alt"));
    // Compared byte for byte: even the unusable hotkey value must still be there, so the check may
    // not write a corrected file.
    EXPECT_EQ(TestSupport::readFile(settingsFile()),
              QByteArray(R"({"language": "auto", "hotkey": 7})"));
}

TEST_F(DebugRunnerProcess, CheckReadsTheModelsFilesAndTheStoresPages)
{
    // A model whose files fail to load: one tensor's name spoilt in the
    // shared model's header, the file's size kept, put back afterwards.
    useModel();
    // Resolved in the test process, which has the same data folder in its own environment as the
    // one useModel() has just given to the commands.
    const QString weights = QDir(WhisperEngine::modelFolder()).filePath("model.safetensors");
    const QByteArray sound = TestSupport::readFile(weights);
    QByteArray spoilt = sound;
    // The replacement is exactly as long as the original, four letters for four, so the header
    // length and data offsets in the file still fit and the only thing wrong is the missing tensor
    // name.
    spoilt.replace("model.decoder.layer_norm.bias", "model.decoder.layer_norm.xxxx");
    ASSERT_EQ(spoilt.size(), sound.size());
    TestSupport::writeFile(weights, spoilt);
    QJsonObject report = reply(run({"--check"}));
    // The sound file goes back before the report is examined, so that a failed expectation cannot
    // leave the shared model spoilt for the tests after this one.
    TestSupport::writeFile(weights, sound);
    EXPECT_EQ(report.value("model").toObject().value("status").toString(),
              "failed: W pliku modelu brakuje tensora model.decoder.layer_norm.bias.");
    EXPECT_EQ(report.value("store").toObject().value("state").toString(), "ok");
    // A second run proves that the model was restored and that the failure came from the spoilt
    // name alone.
    EXPECT_EQ(reply(run({"--check"})).value("model").toObject().value("status").toString(),
              "ready");

    // Random bytes over the store's pages but its schema's: reported, and
    // the file is left as it was.
    // In a data folder of its own, made by a first run.
    const QString home = scratch.file("home");
    // The override leaves the shared folder here, so the store damaged below is not the one that
    // later tests open.
    environment.insert(QStringLiteral("VELMORA_DATA_DIR"), home);
    ASSERT_EQ(run({"--check"}).exitCode, 0);
    const QString store = home + "/Velmora.store";
    QByteArray bytes = TestSupport::readFile(store);
    // With three pages or fewer there might be nothing left to damage outside the schema.
    ASSERT_GT(bytes.size(), 3 * 4096);
    // A fixed seed makes the damage the same in every run, as the standard defines the generator's
    // output exactly.
    std::mt19937 random(3);
    // This must be worked out from the intact bytes, before the loop overwrites anything.
    const QSet<qsizetype> schema = schemaPages(bytes);
    // The loop starts at offset 4296, which spares all of page 1 and the first 200 bytes of page
    // 2. Offset 4296 maps to 4296 / 4096 + 1 = 2 and offset 8192 to page 3; the arithmetic takes a
    // page size of 4096 for granted.
    for (qsizetype i = 4096 + 200; i < bytes.size(); ++i) {
        if (!schema.contains(i / 4096 + 1))
            bytes[i] = static_cast<char>(random());
    }
    TestSupport::writeFile(store, bytes);
    report = reply(run({"--check"}));
    const QJsonObject health = report.value("store").toObject();
    EXPECT_EQ(health.value("state").toString(), "damaged")
        << qPrintable(health.value("detail").toString());
    EXPECT_TRUE(health.value("message").toString().startsWith("Baza danych jest uszkodzona"));
    // The check may only report: a store that was repaired, replaced or moved aside would differ
    // from these bytes or be gone.
    EXPECT_EQ(TestSupport::readFile(store), bytes);
}

TEST_F(DebugRunnerProcess, CheckFollowsTheDataFolderOverride)
{
    const QString moved = scratch.file("elsewhere");
    environment.insert(QStringLiteral("VELMORA_DATA_DIR"), moved);
    const QJsonObject report = reply(run({"--check"}));
    EXPECT_EQ(report.value("dataDirectoryOverride"), QJsonValue(true));
    const QJsonObject paths = report.value("paths").toObject();
    // Every path has to follow the override. One left behind in the ordinary data folder would mix
    // the files of two installations.
    for (const char *key : {"data", "dictionary", "recordings", "store"})
        EXPECT_TRUE(paths.value(QLatin1String(key)).toString().startsWith(moved)) << key;

    // The variable is still set here, but to nothing. That must count as no override, not as a
    // data folder with an empty path.
    environment.insert(QStringLiteral("VELMORA_DATA_DIR"), QString());
    const QJsonObject plain = reply(run({"--check"}));
    EXPECT_EQ(plain.value("dataDirectoryOverride"), QJsonValue(false));
    EXPECT_EQ(plain.value("paths").toObject().value("data"),
              QJsonValue(scratch.file("data/Velmora")));
}

TEST_F(DebugRunnerProcess, CheckTellsAStoredKeyWithoutItsValue)
{
    if (!withSecretService())
        GTEST_SKIP() << "needs the Secret Service of scripts/with-test-services";
    // The process id makes the value particular to this run, so finding it in the output can only
    // mean that this key was printed.
    const QString secret = QStringLiteral("sk-velmora-check-%1").arg(::getpid());
    storeSecret("openrouter", secret);
    const auto result = run({"--check"});
    // Cleared straight after the run and before the checks, because the keychain lies outside the
    // scratch folder and outlives the test.
    clearSecret("openrouter");
    const QJsonObject keys = reply(result).value("keys").toObject();
    EXPECT_EQ(keys.value("openRouter"), QJsonValue(true)) << result.err.toStdString();
    EXPECT_EQ(keys.value("elevenLabs"), QJsonValue(false));
    // Both streams are searched, since a key written to a log message on standard error is as much
    // disclosed as one in the report.
    EXPECT_FALSE(result.out.contains(secret.toUtf8()));
    EXPECT_FALSE(result.err.contains(secret.toUtf8()));
}

// Two meetings (one with two segments) and a note in the user's store.
void writeFixtureStore(const QString &path)
{
    // The application's own storage classes write the fixture, so its schema is the one the
    // command expects. The database goes out of scope at the end of the function, before the
    // caller starts the command.
    Database database(Store::openContainer(path));
    MeetingRecord planning;
    planning.title = QStringLiteral("Planowanie");
    planning.notes = QStringLiteral("budżet");
    TestAwait::run(database.createMeeting(planning));
    for (const char *text : {"dzień dobry", "zaczynamy"}) {
        MeetingSegmentRecord segment;
        // The segments refer to their meeting by id, so the meeting is created first.
        segment.meetingID = planning.id;
        segment.text = QString::fromUtf8(text);
        TestAwait::run(database.appendSegment(segment));
    }
    MeetingRecord review;
    review.title = QStringLiteral("Przegląd");
    TestAwait::run(database.createMeeting(review));
    NoteRecord note;
    note.title = QStringLiteral("Zakupy");
    note.body = QStringLiteral("mleko");
    TestAwait::run(database.createNote(note));
}

// Counts with the separate sqlite3 tool, so the figure does not depend on the code under test. If
// the tool is missing the empty output reads as 0, which cannot match the count of at least 5 that
// the test asks for.
qint64 indexRows(const QString &index)
{
    QProcess sqlite;
    sqlite.start("sqlite3", {index, "SELECT count(*) FROM entries"});
    sqlite.waitForFinished();
    return sqlite.readAllStandardOutput().trimmed().toLongLong();
}

TEST_F(DebugRunnerProcess, RebuildIndexesTheStoreAndLeavesTheIndexAloneWithoutOne)
{
    // The run before any record exists must succeed with zero counts, as an empty store is not an
    // error.
    const QJsonObject empty = reply(run({"--rebuild-search-index"}));
    EXPECT_EQ(empty.value("meetings"), QJsonValue(0));
    EXPECT_EQ(empty.value("rows"), QJsonValue(0));

    const QString data = scratch.file("data/Velmora");
    writeFixtureStore(data + "/Velmora.store");
    const auto result = run({"--rebuild-search-index"});
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    const QJsonObject report = reply(result);
    const QString index = data + "/Search.sqlite";
    EXPECT_EQ(report.value("file"), QJsonValue(index));
    EXPECT_EQ(report.value("meetings"), QJsonValue(2));
    // Two meetings, two segments and one note make 2 + 2 + 1 = 5 entries at the least. The exact
    // number is then compared with what the index file really holds.
    EXPECT_GE(report.value("rows").toInteger(), 5);
    EXPECT_EQ(report.value("rows").toInteger(), indexRows(index));

    // A store that cannot be opened: the fixed error, the index untouched.
    const QByteArray built = TestSupport::readFile(index);
    // The log files have to go too. SQLite could otherwise read good pages from the write-ahead
    // log, and the store would not be plainly unreadable.
    QFile::remove(data + "/Velmora.store-wal");
    QFile::remove(data + "/Velmora.store-shm");
    // A page filled with x lacks the header that every SQLite file starts with, so opening it as a
    // database fails.
    TestSupport::writeFile(data + "/Velmora.store", QByteArray(4096, 'x'));
    const auto broken = run({"--rebuild-search-index"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(reply(broken),
              (QJsonObject{{"ok", false}, {"error", "The store could not be opened"}}));
    // An unchanged index shows that the store is opened before the old index is cleared. In the
    // other order, a broken store would cost the user a working search.
    EXPECT_EQ(TestSupport::readFile(index), built);
}

// The cloud road on own keys, against the fakes of the speech service and
// the chat.
class TranscribeCloud : public DebugRunnerProcess
{
protected:
    // When this skips, the test body does not run but TearDown still does, so the clean-up must
    // cope with keys that were never stored.
    void SetUp() override
    {
        if (!withSecretService())
            GTEST_SKIP() << "needs the Secret Service of scripts/with-test-services";
        storeSecret("elevenlabs", "xi-runner-key");
        storeSecret("openrouter", "sk-or-runner-key");
        // The commands find their services through these variables. Pointing them at the fakes
        // keeps the requests local and lets the tests inspect what was sent.
        environment.insert(QString::fromLatin1(ServiceBase::speechVariable),
                           speech.base().toString());
        environment.insert(QString::fromLatin1(ServiceBase::aiVariable), chat.baseURL().toString());
        // With both switches off the commands use the two keys stored above, and the tests look
        // for exactly those keys in the requests the fakes received.
        TestSupport::writeFile(settingsFile(), R"({"stt.velmora": false, "ai.velmora": false})");
        writeTone(scratch.file("take.wav"), 1.5);
    }
    void TearDown() override
    {
        // The keychain is shared by all tests. A key left here would, for example, break the check
        // that expects elevenLabs to be reported as absent.
        clearSecret("elevenlabs");
        clearSecret("openrouter");
    }

    // Exit status 0 is demanded on every call, including those whose AI step fails. That is how
    // the tests below show that such a failure does not fail the command.
    QJsonObject transcribe(const QStringList &options = {})
    {
        const auto result = run(
            QStringList{"--transcribe", scratch.file("take.wav"), "--engine", "cloud"} + options);
        EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
        return reply(result);
    }

    // Both fakes are members, so each test starts with no recorded requests and can compare the
    // counts with small fixed numbers.
    FakeSpeechService speech;
    FakeChatService chat;
};

TEST_F(TranscribeCloud, CleansFillersAndAppliesASpelledWord)
{
    // Traced through: the fillers "Yyy" and "eee" go, "kwodrat pisane K-W-A-D-R-A-T" shrinks to
    // the spelled word "kwadrat", and the new first word gets its capital. rawText keeps the
    // service's words untouched.
    speech.setText("Yyy no więc kwodrat pisane K-W-A-D-R-A-T jest eee gotowy");
    const QJsonObject object = transcribe();
    EXPECT_EQ(object.value("rawText"),
              QJsonValue("Yyy no więc kwodrat pisane K-W-A-D-R-A-T jest eee gotowy"));
    EXPECT_EQ(object.value("text"), QJsonValue("No więc kwadrat jest gotowy"));
    EXPECT_EQ(object.value("spelled"),
              (QJsonArray{QJsonObject{{"heard", "kwodrat"}, {"spelled", "kwadrat"}}}));
    EXPECT_EQ(object.value("usedFallback"), QJsonValue(false));
    EXPECT_EQ(object.value("durationSeconds").toDouble(), 1.5);
    // The mode is reported only when the AI step was asked for, and the request count below
    // confirms that the chat was not contacted.
    EXPECT_FALSE(object.contains("enhancementMode"));
    // Fatal, because front() on an empty list in the next check would be undefined behaviour.
    ASSERT_EQ(speech.seen().size(), 1u);
    EXPECT_EQ(speech.seen().front().apiKey, "xi-runner-key");
    EXPECT_EQ(chat.requestCount(), 0u);
}

TEST_F(TranscribeCloud, TheAIStepRewritesSkipsOrFailsWithoutFailingTheCommand)
{
    // Seven words, which is enough for a rewrite; the three-word text further down is not.
    speech.setText("spotkanie przeniesione na jutro rano o dziewiątej");
    chat.replyChat("Spotkanie przeniesiono na jutro, 9:00.");
    const QJsonObject rewritten = transcribe({"--ai"});
    EXPECT_EQ(rewritten.value("enhancedText"),
              QJsonValue("Spotkanie przeniesiono na jutro, 9:00."));
    EXPECT_TRUE(rewritten.value("enhancementMs").isDouble());
    EXPECT_FALSE(rewritten.value("enhancementModel").toString().isEmpty());
    EXPECT_EQ(rewritten.value("enhancementMode"), QJsonValue("Czyszczenie"));
    EXPECT_FALSE(rewritten.contains("enhancementNote"));
    ASSERT_EQ(chat.requestCount(), 1u);
    EXPECT_EQ(chat.requests().front().header("Authorization"), "Bearer sk-or-runner-key");

    // A failed request still reports how long it took, whereas a skipped one has null there. Both
    // leave enhancedText null and explain themselves in enhancementNote, and a failure names no
    // model.
    chat.reply(500, R"({"error":{"message":"upstream"}})");
    const QJsonObject failed = transcribe({"--ai"});
    EXPECT_EQ(failed.value("enhancedText"), QJsonValue(QJsonValue::Null));
    EXPECT_TRUE(failed.value("enhancementMs").isDouble());
    EXPECT_FALSE(failed.value("enhancementNote").toString().isEmpty());
    EXPECT_FALSE(failed.contains("enhancementModel"));

    // Three words are too few to rewrite: skipped, not asked.
    speech.setText("do zobaczenia jutro");
    // The count is read here instead of being written as a number, because the test does not
    // settle how many requests the failed call made. Only the difference matters.
    const size_t asked = chat.requestCount();
    const QJsonObject skipped = transcribe({"--ai"});
    EXPECT_EQ(skipped.value("enhancedText"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(skipped.value("enhancementMs"), QJsonValue(QJsonValue::Null));
    EXPECT_FALSE(skipped.value("enhancementNote").toString().isEmpty());
    EXPECT_EQ(chat.requestCount(), asked);
}

TEST_F(DebugRunnerProcess, TranscribeOfANonAudioFileLeavesNoTake)
{
    TestSupport::writeFile(scratch.file("notes.wav"), "this is text, not sound");
    // The name ends in wav but the content is text, so the refusal has to come from decoding and
    // not from the extension.
    const auto result = run({"--transcribe", scratch.file("notes.wav")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(reply(result).value("error").toString().isEmpty());
    // The fixture directs TMPDIR here, so a take's folder left behind by the command would be
    // listed.
    EXPECT_EQ(QDir(scratch.file("tmp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());

    // No model here: the load fails after the take was written, which goes too.
    writeTone(scratch.file("take.wav"), 0.5);
    const auto unloaded = run({"--transcribe", scratch.file("take.wav"), "--engine", "local"});
    EXPECT_EQ(unloaded.exitCode, 1);
    EXPECT_EQ(reply(unloaded).keys(), QStringList{"error"});
    EXPECT_EQ(QDir(scratch.file("tmp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

TEST_F(DebugRunnerProcess, TranscribeOnTheLocalModel)
{
    useModel();
    writeTone(scratch.file("take.wav"), 1.456);
    const auto result =
        run({"--transcribe", scratch.file("take.wav"), "--engine", "local", "--language", "en"});
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    const QJsonObject object = reply(result);
    // Without the AI step the enhancement fields of the basic report are still present, with null
    // values, so a reader of the JSON can count on the keys.
    EXPECT_EQ(object.keys(), (QStringList{"durationSeconds", "enhancedText", "enhancementMs",
                                          "modelName", "rawText", "spelled", "text", "totalMs",
                                          "transcriptionMs", "usedFallback"}));
    // 1.456 s is reported with two decimals, as 1.46. Cutting the digits off would give 1.45.
    EXPECT_EQ(object.value("durationSeconds").toDouble(), 1.46);
    EXPECT_EQ(object.value("enhancedText"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(object.value("usedFallback"), QJsonValue(false));
    EXPECT_FALSE(object.value("modelName").toString().isEmpty());
    EXPECT_GE(object.value("totalMs").toInteger(), object.value("transcriptionMs").toInteger());
    EXPECT_EQ(QDir(scratch.file("tmp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

TEST_F(DebugRunnerProcess, CutAndHostileFilesThroughTheCommands)
{
    useModel();
    // Ten seconds of tone as a recording that stopped part way (Ogg Vorbis
    // and Opus), as M4A, and a FIFO no one writes to.
    writeTone(scratch.file("speech.wav"), 10.0, 0.3f);
    // Returns false when ffmpeg is missing, fails or needs more than a minute. The assertions
    // around each call then end the test, as the later steps depend on the converted files.
    const auto ffmpeg = [&](const QStringList &arguments) {
        QProcess process;
        process.start("ffmpeg",
                      QStringList{"-loglevel", "error", "-y", "-i", scratch.file("speech.wav")} +
                          arguments);
        return process.waitForFinished(60000) && process.exitCode() == 0;
    };
    // The page duration is in microseconds, so each Ogg page holds about a tenth of a second.
    // Short pages keep the loss at the cut small, since an incomplete last page is not usable.
    ASSERT_TRUE(
        ffmpeg({"-c:a", "libvorbis", "-page_duration", "100000", scratch.file("whole.ogg")}));
    ASSERT_TRUE(
        ffmpeg({"-c:a", "libopus", "-page_duration", "100000", scratch.file("whole.opus")}));
    ASSERT_TRUE(ffmpeg({"-c:a", "aac", scratch.file("speech.m4a")}));
    for (const char *name : {"whole.ogg", "whole.opus"}) {
        const QByteArray bytes = TestSupport::readFile(scratch.file(name));
        // Keeping 6 of every 10 bytes leaves roughly six of the ten seconds. Bytes and time do not
        // match exactly in compressed sound, hence the wide bounds of 3 to 7 seconds below.
        // Multiplying before dividing keeps the integer arithmetic from losing the fraction.
        TestSupport::writeFile(scratch.file(QStringLiteral("cut-%1").arg(name)),
                               bytes.first(bytes.size() * 6 / 10));
    }
    TestSupport::makeFifo(scratch.file("fifo.wav"));

    for (const char *name : {"cut-whole.ogg", "cut-whole.opus"}) {
        SCOPED_TRACE(name);
        const auto result = run({"--transcribe", scratch.file(name), "--engine", "local"});
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.exitCode, 0) << result.out.toStdString();
        const double seconds = reply(result).value("durationSeconds").toDouble();
        EXPECT_GT(seconds, 3.0);
        EXPECT_LT(seconds, 7.0);
        const auto benchmark = run({"--benchmark", scratch.file(name)});
        EXPECT_EQ(benchmark.exitCode, 0) << benchmark.out.toStdString();
    }
    // Either track may be any format the file page takes.
    const auto meeting = run(
        {"--meeting-from-files", scratch.file("speech.wav"), scratch.file("speech.m4a")}, 300000);
    EXPECT_EQ(meeting.exitCode, 0) << meeting.out.toStdString();
    EXPECT_EQ(reply(meeting).value("ok"), QJsonValue(true));
    // A FIFO is refused at once, in the user's words, by every command.
    const QString refused =
        QStringLiteral("To nie jest plik z nagraniem, tylko folder, kolejka lub urządzenie.");
    // The meeting command appears twice, with the FIFO as either track, because each of the two
    // files needs the check.
    const QStringList fifoCommands[] = {
        {"--transcribe", scratch.file("fifo.wav"), "--engine", "local"},
        {"--benchmark", scratch.file("fifo.wav")},
        {"--meeting-from-files", scratch.file("fifo.wav"), scratch.file("speech.wav")},
        {"--meeting-from-files", scratch.file("speech.wav"), scratch.file("fifo.wav")},
    };
    for (const QStringList &arguments : fifoCommands) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const auto result = run(arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 1);
        // The message is looked for in the raw output, which also shows that its Polish letters
        // are printed as UTF-8 and not as escapes.
        EXPECT_TRUE(result.out.contains(refused.toUtf8())) << result.out.toStdString();
    }
    EXPECT_EQ(QDir(scratch.file("tmp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

TEST_F(DebugRunnerProcess, BenchmarkOnTheTinyModel)
{
    useModel();
    // 1.2345 s should come out as 1.23 in the report, so the length also tests the rounding to two
    // decimals.
    writeTone(scratch.file("take.wav"), 1.2345);
    const auto plain = run({"--benchmark", scratch.file("take.wav"), "--language", "auto"});
    ASSERT_EQ(plain.exitCode, 0) << plain.out.toStdString() << plain.err.toStdString();
    const QJsonObject report = reply(plain);
    EXPECT_EQ(report.keys(), (QStringList{"durationSeconds", "file", "language", "loadMs",
                                          "memoryDeltaMB", "model", "ms", "ok", "peakMemoryMB",
                                          "reference", "rtf", "text", "wer"}));
    EXPECT_EQ(report.value("file"), QJsonValue(scratch.file("take.wav")));
    // Slashes as they are, not escaped.
    EXPECT_TRUE(plain.out.contains("\"file\": \"" + scratch.file("take.wav").toUtf8() + "\""));
    EXPECT_EQ(report.value("durationSeconds").toDouble(), 1.23);
    // The choice "auto" appears as null, meaning that no language was fixed; wer is null because
    // there is no reference to compare with.
    EXPECT_EQ(report.value("language"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(report.value("reference"), QJsonValue(false));
    EXPECT_EQ(report.value("wer"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(report.value("model"), QJsonValue("whisper-large-v3-turbo"));

    // The model's own transcript as the reference: no errors.
    TestSupport::writeFile(scratch.file("ref.txt"), report.value("text").toString().toUtf8());
    const auto same = run({"--benchmark", scratch.file("take.wav"), "--reference",
                           scratch.file("ref.txt"), "--language", "auto"});
    ASSERT_EQ(same.exitCode, 0) << same.out.toStdString();
    const QJsonObject wer = reply(same).value("wer").toObject();
    EXPECT_EQ(wer.keys(),
              (QStringList{"deletions", "insertions", "percent", "substitutions", "words"}));
    EXPECT_EQ(wer.value("percent").toDouble(), 0);
    EXPECT_EQ(wer.value("substitutions").toInt() + wer.value("deletions").toInt() +
                  wer.value("insertions").toInt(),
              0);
    EXPECT_EQ(reply(same).value("reference"), QJsonValue(true));

    // The command is well formed and only the code is unknown, so this is a failure with status 1
    // and not a usage error with status 2.
    const auto unknown = run({"--benchmark", scratch.file("take.wav"), "--language", "xx"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(reply(unknown), (QJsonObject{{"ok", false}, {"error", "Unknown language code: xx"}}));
}

TEST_F(DebugRunnerProcess, BenchmarkRefusesAReferenceThatIsNotUtf8BeforeLoading)
{
    // No model here: a load would fail with the engine's message instead.
    writeTone(scratch.file("take.wav"), 0.5);
    // The byte e9 opens a three-byte UTF-8 sequence but is followed by a space, and ff occurs
    // nowhere in UTF-8. The length is given explicitly as the six bytes c, a, f, e9, space and ff.
    TestSupport::writeFile(scratch.file("ref.txt"), QByteArray("caf\xe9 \xff", 6));
    const auto result =
        run({"--benchmark", scratch.file("take.wav"), "--reference", scratch.file("ref.txt")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(reply(result).value("error").toString().contains("UTF-8"))
        << result.out.toStdString();
}

// What the assistant server lists of the user's meetings.
QString listedMeetings(const QProcessEnvironment &environment)
{
    QProcess mcp;
    mcp.setProcessEnvironment(environment);
    mcp.start(binary, {"--mcp"});
    // The whole session is written in advance, one JSON message per line: the handshake, the
    // notification that completes it, and the tool call. The notification has no id and so gets no
    // answer.
    mcp.write(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_meetings"}})"
        "\n");
    // The end of input is the server's sign to finish. Without it the wait below would last its
    // full 20 seconds.
    mcp.closeWriteChannel();
    mcp.waitForFinished(20000);
    // The answer to the handshake is in the output too, so the tool's reply is picked by its id.
    // The empty piece after the last line break parses to an empty object and is passed over.
    for (const QByteArray &line : mcp.readAllStandardOutput().split('\n')) {
        const QJsonObject reply = QJsonDocument::fromJson(line).object();
        if (reply.value("id") == QJsonValue(2))
            return reply["result"]["content"][0]["text"].toString();
    }
    // Empty text means that no reply to the tool call was found. The caller must check for that
    // before comparing two listings, or two failures would look equal.
    return {};
}

TEST_F(DebugRunnerProcess, MeetingFromTwoSilentFilesHasNoSegments)
{
    useModel();
    writeTone(scratch.file("me.wav"), 2.0, 0);
    writeTone(scratch.file("them.wav"), 3.0, 0);
    // The user's store as an ordinary start leaves it.
    ASSERT_EQ(run({"--check"}).exitCode, 0);
    // Written after the first run and before the listing, so that the assistant server finds
    // itself switched on.
    TestSupport::writeFile(settingsFile(), R"({"meetings.mcp": true})");
    const QString listed = listedMeetings(environment);
    ASSERT_FALSE(listed.isEmpty());
    const QString store = ModelHome::path() + "/Velmora.store";
    // Taken after the first listing, so that anything the server itself writes to the store is
    // already included.
    const QByteArray before = TestSupport::readFile(store);
    ASSERT_FALSE(before.isEmpty());
    const auto result =
        run({"--meeting-from-files", scratch.file("me.wav"), scratch.file("them.wav")});
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    const QJsonObject report = reply(result);
    EXPECT_EQ(report.value("ok"), QJsonValue(true));
    EXPECT_EQ(report.value("segments"), QJsonValue(QJsonArray()));
    // Silence must not reach the transcriber, so the count is 0 and not merely a list without
    // text.
    EXPECT_EQ(report.value("transcribed"), QJsonValue(0));
    EXPECT_EQ(report.value("language"), QJsonValue("pl"));
    EXPECT_GT(report.value("peakMemoryMB").toInteger(), 0);
    // The run's meeting lives in memory only.
    EXPECT_EQ(TestSupport::readFile(store), before);
    // The store file by itself could miss a row still waiting in SQLite's write-ahead log. Asking
    // the server again covers that.
    EXPECT_EQ(listedMeetings(environment), listed);
}

// Two synthetic voices taking turns, as the other side of a call.
std::vector<float> speak(const QString &folder, int index, const char *voice, const char *pitch,
                         const char *text)
{
    // The index gives each line of the script its own file, so one line does not overwrite
    // another.
    const QString wav = QDir(folder).filePath(QStringLiteral("u%1.wav").arg(index));
    // A missing program and a failed one both give a non-zero result here. The empty vector is the
    // signal on which otherSide gives up and the test skips.
    if (QProcess::execute("espeak-ng", {"-v", voice, "-p", pitch, "-w", wav, text}) != 0)
        return {};
    return AudioDecoder::decode16kMonoBlocking(wav).samples;
}

std::vector<float> otherSide(const QString &folder)
{
    // The voices alternate and differ in both speaker and pitch, so that the diarisation has two
    // clearly distinct people to find.
    const struct
    {
        const char *voice;
        const char *pitch;
        const char *text;
    } script[] = {
        {"en+m1", "35", "Good morning, I would like to start with the budget for next year."},
        {"en+f3", "75", "That sounds fine, but the hiring plan has to come first."},
        {"en+m1", "35", "We can afford two new people if the sales keep growing."},
        {"en+f3", "75", "Then let us write that down and ask finance on Monday."},
    };
    // At 16 kHz, 16000 zeros are one second of silence. One second comes first and one after every
    // line, which separates the turns.
    std::vector<float> track(16000, 0.0f);
    int index = 0;
    for (const auto &line : script) {
        // One failed line empties the whole track, so the test does not run on a conversation that
        // lacks a turn.
        const std::vector<float> speech = speak(folder, index++, line.voice, line.pitch, line.text);
        if (speech.empty())
            return {};
        track.insert(track.end(), speech.begin(), speech.end());
        track.insert(track.end(), 16000, 0.0f);
    }
    return track;
}

TEST_F(DebugRunnerProcess, MeetingFromTwoFilesGivesTracksEchoesAndVoices)
{
    useModel();
    const std::vector<float> them = otherSide(scratch.path());
    if (them.empty())
        GTEST_SKIP() << "needs espeak-ng";
    // The microphone hears the other side quietly, from the speakers.
    std::vector<float> me = them;
    // The copy keeps its timing and only drops to 30 percent of the level, so each stretch of the
    // microphone track has its louder match at the same moment on the other track.
    for (float &sample : me)
        sample *= 0.3f;
    TestSupport::writeFile(scratch.file("them.wav"), AudioDecoder::wavData16k(them));
    TestSupport::writeFile(scratch.file("me.wav"), AudioDecoder::wavData16k(me));
    // Twenty minutes, twice the usual limit, as two full tracks have to be transcribed and the
    // voices told apart.
    const auto result =
        run({"--meeting-from-files", scratch.file("me.wav"), scratch.file("them.wav")}, 1200000);
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    const QJsonObject report = reply(result);
    EXPECT_EQ(report.keys(), (QStringList{"language", "ms", "ok", "peakMemoryMB", "segments",
                                          "speakerTurns", "transcribed", "voices"}));
    const QJsonArray segments = report.value("segments").toArray();
    ASSERT_FALSE(segments.isEmpty()) << result.out.toStdString();
    QSet<QString> tracks;
    QSet<QString> speakers;
    // Below any real start time, so a first segment at 0 passes the order check.
    double previous = -1;
    for (const QJsonValue &value : segments) {
        const QJsonObject segment = value.toObject();
        EXPECT_EQ(segment.keys(),
                  (QStringList{"echo", "end", "speaker", "start", "text", "track"}));
        tracks.insert(segment.value("track").toString());
        const double start = segment.value("start").toDouble();
        // Rounding again must change nothing, which shows that the times are printed with at most
        // two decimals. For 1.27 the formula gives 127 / 100, the same number.
        EXPECT_EQ(start, std::round(start * 100) / 100);
        EXPECT_GE(segment.value("end").toDouble(), start);
        // Equal starts are allowed, since both tracks carry the same speech at the same time.
        EXPECT_GE(start, previous); // ordered by start
        previous = start;
        // The microphone only repeats the other side: every segment of it
        // is an echo; only the other side gets speaker labels.
        if (segment.value("track") == QJsonValue("me")) {
            EXPECT_TRUE(segment.value("echo").toBool()) << segment.value("start").toDouble();
            EXPECT_TRUE(segment.value("speaker").isNull());
        } else {
            EXPECT_FALSE(segment.value("echo").toBool());
            speakers.insert(segment.value("speaker").toString());
        }
    }
    EXPECT_EQ(tracks, (QSet<QString>{"me", "them"}));
    EXPECT_GE(report.value("transcribed").toInteger(), segments.size());
    // The script has four turns, but neighbouring ones may be merged, so two are enough here. The
    // number of voices, in contrast, has to be exactly two.
    EXPECT_GE(report.value("speakerTurns").toInteger(), 2) << result.out.toStdString();
    EXPECT_EQ(report.value("voices"), QJsonValue(2)) << result.out.toStdString();
    // Speaker labels are strings counted from 1. A segment of the other side without a label would
    // add an empty string to the set and fail this.
    EXPECT_EQ(speakers, (QSet<QString>{"1", "2"})) << result.out.toStdString();
}

TEST_F(DebugRunnerProcess, MeetingWithABadMeFileNeverOpensThem)
{
    useModel();
    // The first file exists but cannot be decoded, so the command has a reason to stop before it
    // turns to the second one.
    TestSupport::writeFile(scratch.file("me.wav"), "not audio at all");
    // Opening a FIFO for reading waits for a writer: a run that opened it
    // would not end.
    const QByteArray fifo = QFile::encodeName(scratch.file("them.fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Thirty seconds in place of the usual ten minutes, so that a blocked run shows up quickly as
    // one that did not finish.
    const auto result =
        run({"--meeting-from-files", scratch.file("me.wav"), scratch.file("them.fifo")}, 30000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1);
    const QJsonObject report = reply(result);
    EXPECT_EQ(report.value("ok"), QJsonValue(false));
    EXPECT_FALSE(report.value("error").toString().isEmpty());
}

TEST_F(DebugRunnerProcess, AccessibilityCommandsRefuseWithoutTheBus)
{
    // A bus address that answers nothing: the accessibility bus is off.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + scratch.file("no-bus"));
    // This variable can name the accessibility bus directly, which would bypass the dead session
    // bus set above.
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    const QByteArray refusal(
        "{\n    \"error\": \"Accessibility not granted for this binary\"\n}\n");
    const auto probe = run({"--ax-probe", "--show-text"});
    EXPECT_EQ(probe.exitCode, 1);
    EXPECT_EQ(probe.out, refusal);
    // The paste command needs a display. Without one the test ends here as passed, because the
    // probe above has already been checked.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // Refused before anything reaches the clipboard or a field.
    const auto paste = run({"--watch-paste", "tekst"});
    EXPECT_EQ(paste.exitCode, 1);
    EXPECT_EQ(paste.out, refusal);
    // Together with the exact refusal, an error stream that does not mention Paste shows that the
    // command stopped before it tried to paste.
    EXPECT_FALSE(paste.err.contains("Paste")) << paste.err.toStdString();
}

} // namespace
