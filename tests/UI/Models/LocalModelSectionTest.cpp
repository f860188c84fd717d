// The local model's row driven through the page: the real downloader
// against a model hub on 127.0.0.1 serving the tiny model.
#include "ModelsPageFixture.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Main/ConfirmAlert.h"

#include "EngineTestSupport.h"
#include "support/FakeHub.h"
#include "support/TinyWhisperModel.h"

#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Main/MainBanners.h"
#include "UI/Main/Models/LocalModelSection.h"
#include "UI/Main/Models/SpeechDetectorStatusLine.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolProgressTrack.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "support/Await.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <csignal>
#include <unistd.h>

using Status = LocalModelStore::Status;
using Kind = Status::Kind;

namespace {

// Makes `file` impossible to delete while it lives: immutable for root,
// otherwise its folder read-only.
class Undeletable
{
public:
    // Root ignores folder permissions, so the file itself is made immutable. For other users,
    // deleting a file needs write access to its folder, so that is what gets taken away; every
    // other file in the folder is then stuck too.
    explicit Undeletable(QString file)
        : m_file(std::move(file))
        , m_folder(QFileInfo(m_file).absolutePath())
    {
        if (geteuid() == 0) {
            // A chattr that is missing, or a file system that does not support the flag, gives a
            // result other than 0. `works` is then false and the test skips itself.
            m_works =
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_file}) == 0;
        } else {
            m_works = QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    // Undone even when an ASSERT leaves the test early; otherwise the scratch folders could not be
    // removed.
    ~Undeletable() { lift(); }
    bool works() const { return m_works; }
    // May be called more than once: the first call clears m_works, so the destructor does nothing
    // after an explicit lift.
    void lift()
    {
        if (!m_works)
            return;
        if (geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_file});
        else
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_works = false;
    }

private:
    // Must stay declared before m_folder, which the constructor works out from it.
    QString m_file;
    QString m_folder;
    bool m_works = false;
};

// Searches all descendants and compares the whole text, so "Pobierz" does not match "Pobierz
// model". Tests use the nullptr for a missing button as proof that the row does not offer it.
GlassButton *buttonIn(QWidget *root, const QString &text)
{
    for (GlassButton *button : root->findChildren<GlassButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

GlassBadge *badgeIn(QWidget *root)
{
    const auto badges = root->findChildren<GlassBadge *>();
    return badges.isEmpty() ? nullptr : badges.first();
}

// A row without a subtitle gives an empty text, the same as an empty label. A test that needs to
// tell them apart asks the row for the label itself.
QString subtitleOf(const LocalModelSection &section)
{
    GlassLabel *label = section.row()->subtitleLabel();
    return label ? label->text() : QString();
}

// Chooses `button` of the alert the section opened.
void answerAlert(QWidget *owner, const QString &button)
{
    ConfirmSheet *alert = nullptr;
    // Looks the sheet up again on every poll, so it may be created after the click that asks for
    // it, and it has to be visible before it is answered.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        alert = owner->findChild<ConfirmSheet *>();
        return alert && alert->isVisible();
    }));
    for (QAbstractButton *candidate : {static_cast<QAbstractButton *>(alert->destructiveButton()),
                                       static_cast<QAbstractButton *>(alert->cancelButton())}) {
        if (candidate->text() == button) {
            candidate->click();
            // Leaves straight after the click, so the sheet is not touched once it has been
            // answered.
            return;
        }
    }
    // Ends this function but not the test, which goes on with the failure recorded.
    FAIL() << "no button " << button.toStdString();
}

// Adds to the page fixture a model hub that serves the tiny model. The files in `source` are both
// what the hub hands out and what tests compare a finished download with.
class LocalModelSectionTest : public ModelsPageFixture
{
protected:
    void SetUp() override
    {
        TinyWhisper::writeModel(source.file("model"), source.file("tokenizer.json"));
        hub.serveTinyModel(source.file("model"), source.file("tokenizer.json"));
    }

    // `cloudNote` changes the subtitle of a missing model: false says it is not downloaded and
    // gives its size, true says what it is needed for when the cloud fails.
    LocalModelSection *makeSection(bool cloudNote = false)
    {
        auto *section = new LocalModelSection(*store, detector, cloudNote);
        show(section);
        return section;
    }
    // Presses "Pobierz" (or "Spróbuj ponownie") and follows every row the
    // section draws until the store settles.
    void downloadFrom(LocalModelSection *section, const QString &button)
    {
        GlassButton *start = buttonIn(section->row(), button);
        ASSERT_NE(start, nullptr) << button.toStdString();
        // The section is the connection's context, so the recording ends when the section is
        // deleted. Each call adds one more connection: a second call on the same section records
        // its reports twice.
        QObject::connect(store.get(), &LocalModelStore::statusChanged, section, [this, section] {
            // Ready and failed rows are not recorded, so `seen` holds what the user saw during the
            // transfer and nothing else.
            if (store->status().kind != Kind::downloading)
                return;
            // The section, connected first, has rebuilt its row by now.
            GlassBadge *badge = badgeIn(section->row());
            seen.push_back({subtitleOf(*section), badge ? badge->title() : QString()});
        });
        start->click();
        // Before a retry the store is still `failed`, so this wait depends on the click changing
        // the status at once. A cancelled download ends as `missing` and would run into the limit,
        // so cancelling is not tested through here.
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                const Kind kind = store->status().kind;
                return kind == Kind::ready || kind == Kind::failed;
            },
            60000));
        QCoreApplication::processEvents();
    }

    // Declared before the hub and so destroyed after it, which keeps the served files in place as
    // long as the hub lives.
    TestSupport::ScratchDir source;
    FakeHub hub;
    std::vector<std::pair<QString, QString>> seen; // subtitle, badge
};

} // namespace

TEST_F(LocalModelSectionTest, DownloadRisesToAHundredAndEndsReady)
{
    LocalModelSection *section = makeSection();
    EXPECT_EQ(subtitleOf(*section), "Model nie jest pobrany (ok. 1,6 GB, działa bez internetu).");
    downloadFrom(section, QStringLiteral("Pobierz"));

    // A single report could not show a rise.
    ASSERT_GE(seen.size(), 2u);
    // Starts below zero so that a first row of 0% passes.
    int last = -1;
    // Anchored at both ends, so any extra text in the subtitle fails the match. "Pobieram model...
    // 42%" captures 42, and the badge must then read "42%".
    const QRegularExpression percent(QStringLiteral("^Pobieram model\\.\\.\\. (\\d+)%$"));
    for (const auto &[subtitle, badge] : seen) {
        const auto match = percent.match(subtitle);
        ASSERT_TRUE(match.hasMatch()) << subtitle.toStdString();
        const int value = match.captured(1).toInt();
        EXPECT_EQ(badge, QStringLiteral("%1%").arg(value)) << "badge and subtitle agree";
        // Equal values are allowed, since two reports may fall on the same whole percent.
        EXPECT_GE(value, last) << "never falls back";
        last = value;
    }
    // The rows come from the downloading state, so 100% must be shown before the status turns
    // ready.
    EXPECT_EQ(last, 100);
    EXPECT_EQ(store->status().kind, Kind::ready);
    EXPECT_EQ(subtitleOf(*section), "Whisper large-v3 turbo");
    ASSERT_NE(badgeIn(section->row()), nullptr);
    EXPECT_EQ(badgeIn(section->row())->title(), "Gotowy");
    EXPECT_NE(buttonIn(section->row(), QStringLiteral("Usuń")), nullptr);
    EXPECT_FALSE(section->progress()->isVisibleTo(section));
}

TEST_F(LocalModelSectionTest, ADroppedConnectionOffersRetryWhichResumesWithARange)
{
    // Every try of this download drops, whatever the downloader and the
    // network stack retry by themselves.
    hub.dropDownloadsOf("model.safetensors", 1000);
    LocalModelSection *section = makeSection(true);
    EXPECT_EQ(subtitleOf(*section),
              "Potrzebny, gdy chmura nie odpowie, i do podglądu na żywo podczas nagrywania.");
    downloadFrom(section, QStringLiteral("Pobierz"));

    ASSERT_EQ(store->status().kind, Kind::failed);
    // Asks the row for its label, because subtitleOf would return the same empty text for a label
    // that is there but blank.
    EXPECT_EQ(section->row()->subtitleLabel(), nullptr) << "a failure has no subtitle";
    ASSERT_TRUE(section->failureLine()->status());
    EXPECT_EQ(section->failureLine()->status()->text, store->status().message);
    EXPECT_EQ(section->failureLine()->status()->tone, InlineStatus::Tone::error);

    hub.dropDownloadsOf("model.safetensors", 0); // the connection is back
    // Remembers how many requests the first try made, so that the search below sees those of the
    // retry.
    const std::size_t before = hub.requests().size();
    downloadFrom(section, QStringLiteral("Spróbuj ponownie"));
    EXPECT_EQ(store->status().kind, Kind::ready);
    EXPECT_FALSE(section->failureLine()->isVisibleTo(section));
    bool resumed = false;
    const std::vector<FakeHub::Request> requests = hub.requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
        // One ranged GET for the model file is enough. Requests for the small files do not count,
        // because they may have been complete before the connection dropped.
        resumed = resumed ||
                  (requests[i].method == "GET" && requests[i].path.ends_with("model.safetensors") &&
                   requests[i].range.starts_with("bytes="));
    }
    EXPECT_TRUE(resumed) << "the second try asks for the rest only";
}

// What the user reads under the row when the hub fails or goes quiet: the
// real downloader's texts, shown by the page as they come.
TEST_F(LocalModelSectionTest, AFailingOrSilentHubShowsItsTextUnderTheRow)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeHub &)> arrange;
        QString text;
    };
    const std::vector<Case> cases{
        {"a file's download answers 503 every time",
         [](FakeHub &hub) { hub.answerDownloadsOf("model.safetensors", 503); },
         QStringLiteral("Serwer modeli odpowiedział błędem 503.")},
        {"the hub answers 502 before any byte",
         [](FakeHub &hub) { hub.answerDownloadsOf("config.json", 502, true); },
         QStringLiteral("Serwer modeli odpowiedział błędem 502.")},
        {"a file's download sends nothing",
         [](FakeHub &hub) { hub.stallDownloadsOf("model.safetensors"); },
         QStringLiteral("Nie udało się pobrać modelu: serwer nie odpowiedział na czas")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts with no files, so neither a finished file nor a partial one from the
        // case before can change what is requested.
        WhisperEngine::deleteFiles();
        // A hub for each round, so the failure arranged for one case does not carry over to the
        // next.
        FakeHub failing;
        failing.serveTinyModel(source.file("model"), source.file("tokenizer.json"));
        test.arrange(failing);
        // A short limit for a transfer without a byte, so the silent hub
        // times out within the test.
        store = std::make_unique<LocalModelStore>(
            engine, std::nullopt,
            [](WhisperEngine::Progress progress, std::stop_token stop) {
                // Still the real downloader, with its reports and its stop token passed on; what
                // differs is the limit.
                return WhisperEngine::download(std::move(progress), std::chrono::milliseconds(400),
                                               std::move(stop));
            },
            LocalModelStore::Clock{}, legacyRoot.file(QStringLiteral("parakeet")));
        LocalModelSection *section = makeSection();
        downloadFrom(section, QStringLiteral("Pobierz"));
        ASSERT_EQ(store->status().kind, Kind::failed);
        // Checked in the store first and in the line after that, so a failure tells whether the
        // text or its display is wrong.
        EXPECT_EQ(store->status().message, test.text);
        ASSERT_TRUE(section->failureLine()->status());
        EXPECT_EQ(section->failureLine()->status()->text, test.text);
        EXPECT_TRUE(section->failureLine()->isVisibleTo(section));
        EXPECT_NE(buttonIn(section->row(), QStringLiteral("Spróbuj ponownie")), nullptr);
        EXPECT_FALSE(WhisperEngine::isDownloaded());
        // Goes before the next round replaces the store, because the section was built on a
        // reference to it.
        delete section;
    }
}

TEST_F(LocalModelSectionTest, AFileThatFailsItsDigestEndsFailedNeverReady)
{
    hub.lieAboutDigestOf("model.safetensors");
    LocalModelSection *section = makeSection();
    // Watches each status change, since the end state alone would hide a row that was ready for a
    // moment before the digest failed.
    bool everReady = false;
    QObject::connect(store.get(), &LocalModelStore::statusChanged, section,
                     [&] { everReady = everReady || store->status().kind == Kind::ready; });
    downloadFrom(section, QStringLiteral("Pobierz"));
    EXPECT_EQ(store->status().kind, Kind::failed);
    EXPECT_FALSE(everReady);
    EXPECT_NE(buttonIn(section->row(), QStringLiteral("Spróbuj ponownie")), nullptr);
    EXPECT_FALSE(WhisperEngine::isDownloaded());
}

namespace {

// Where the model lies below a data directory. The parent test needs it to look into the directory
// of the process it starts.
const QString turboFolder = QStringLiteral("WhisperModels/models/openai/whisper-large-v3-turbo");

// Starts this same test program with a filter for one test. That test's DISABLED_ prefix keeps it
// out of ordinary runs, so the extra flag is needed to let it run here. The caller owns the
// returned object.
ProcessRunner::Running *startHost(const QProcessEnvironment &environment)
{
    return new ProcessRunner::Running(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=Child.DISABLED_PressesDownloadOnTheModelSection")},
        environment);
}

} // namespace

// The model section in a process of its own: presses "Pobierz" and reports
// each percentage it shows until the download ends.
TEST(Child, DISABLED_PressesDownloadOnTheModelSection)
{
    WhisperEngine engine;
    const TestSupport::ScratchDir legacy;
    // The empty download function leaves the store with its own downloader, so the parent test
    // interrupts a real transfer.
    LocalModelStore store(engine, std::nullopt, {}, {}, legacy.file(QStringLiteral("parakeet")));
    SpeechDetectorStatus detector([]() -> QCoro::Task<void> { co_return; });
    QWidget window;
    GlassEnvironment::install(&window);
    auto *layout = new QVBoxLayout(&window);
    auto *section = new LocalModelSection(store, detector, false);
    layout->addWidget(section);
    window.resize(760, 300);
    window.show();
    // Connected after the section was made, so the line printed is the row as already rebuilt for
    // this status.
    QObject::connect(&store, &LocalModelStore::statusChanged, section, [section] {
        std::printf("SHOWN %s\n", qUtf8Printable(subtitleOf(*section)));
        // Output to a pipe is buffered, and SIGKILL would discard what was not yet flushed; the
        // parent also searches this output.
        std::fflush(stdout);
    });
    GlassButton *download = buttonIn(section->row(), QStringLiteral("Pobierz"));
    ASSERT_NE(download, nullptr);
    download->click();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return store.status().kind == Kind::ready || store.status().kind == Kind::failed; },
        120000));
    // This is what turns a finished download into exit code 0, which the parent checks for its
    // second run.
    EXPECT_EQ(store.status().kind, Kind::ready) << store.status().message.toStdString();
}

// The process that shows the page dies in the middle of the model file
// (SIGKILL: nothing of it runs) and is started again: "Pobierz" goes on from
// the bytes already on disk, and what ends in place is the hub's file.
TEST_F(LocalModelSectionTest, AHostKilledMidFileResumesFromThePartialFileWhenStartedAgain)
{
    const TestSupport::ScratchDir data;
    const TestSupport::ScratchDir runtime;
    QProcessEnvironment environment = ProcessRunner::appEnvironment(runtime.path());
    // Both runs get the same data directory; this is how the second one finds what the first one
    // wrote.
    environment.insert(QStringLiteral("VELMORA_DATA_DIR"), data.path());
    const QString model = data.file(turboFolder + QStringLiteral("/model.safetensors"));
    const QString partial = model + QStringLiteral(".part");
    const QByteArray served = TestSupport::readFile(source.file("model/model.safetensors"));
    const qint64 whole = served.size();
    // The product is 262144 bytes.
    ASSERT_GT(whole, 64 * 4096) << "the file is long enough to be caught in its middle";

    // Slows the transfer so that polling can catch the file between a third and its end.
    hub.throttle(std::chrono::milliseconds(20));
    {
        const std::unique_ptr<ProcessRunner::Running> first(startHost(environment));
        // Makes a new QFileInfo on every poll, because one object keeps the size it read first. A
        // file that does not exist yet has size 0 and keeps the wait going. For 300000 bytes the
        // kill comes from 100000 on.
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return QFileInfo(partial).size() >= whole / 3; }, 60000))
            << first->err().toStdString();
        ::kill(pid_t(first->pid()), SIGKILL);
        // Waiting for the exit comes before measuring: a process still alive could add bytes after
        // `kept` was read.
        ASSERT_TRUE(first->waitForExit());
        // The ready row's title must not have been printed, or the kill came after the download
        // had finished.
        EXPECT_FALSE(first->out().contains("SHOWN Whisper large-v3 turbo"));
    }
    const qint64 kept = QFileInfo(partial).size();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, whole) << "killed before the file was whole";
    // The file's final name appears only once the download is whole, so a partial one cannot be
    // mistaken for the model.
    EXPECT_FALSE(QFile::exists(model));

    hub.throttle(std::chrono::milliseconds(0));
    // Requests of the killed run are left out of the search below.
    const std::size_t before = hub.requests().size();
    const std::unique_ptr<ProcessRunner::Running> second(startHost(environment));
    ASSERT_TRUE(second->waitForExit(120000));
    EXPECT_EQ(second->exitCode(), 0) << second->out().toStdString() << second->err().toStdString();
    EXPECT_TRUE(second->out().contains("SHOWN Whisper large-v3 turbo"))
        << second->out().toStdString();

    std::vector<std::string> modelRanges;
    const std::vector<FakeHub::Request> requests = hub.requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
        if (requests[i].method == "GET" && requests[i].path.ends_with("/model.safetensors"))
            modelRanges.push_back(requests[i].range);
    }
    ASSERT_FALSE(modelRanges.empty());
    // The first range must begin exactly at the size measured after the kill: 100000 bytes kept
    // give "bytes=100000-", which asks for everything from there to the end.
    EXPECT_EQ(modelRanges.front(), "bytes=" + std::to_string(kept) + "-")
        << "the restart asks only for what the killed run did not write";
    // Compares all bytes, so a gap or an overlap where the two runs meet would show even if the
    // size were right.
    EXPECT_EQ(TestSupport::readFile(model), served);
    EXPECT_FALSE(QFile::exists(partial));
    // The small files have to be in place as well, whichever of the two runs fetched them.
    EXPECT_EQ(TestSupport::readFile(data.file(turboFolder + QStringLiteral("/config.json"))),
              TestSupport::readFile(source.file("model/config.json")));
}

// "Anuluj" stops the download at once and the row is back to "Pobierz" with
// the share kept, no failure shown; "Pobierz" then finishes it from there.
TEST_F(LocalModelSectionTest, CancelReturnsTheRowToDownloadWithTheShareKeptAndDownloadFinishesIt)
{
    const QString partial = QDir(WhisperEngine::modelFolder()).filePath("model.safetensors.part");
    const qint64 whole = TestSupport::readFile(source.file("model/model.safetensors")).size();
    // At full speed the tiny model could be complete before the test finds the cancel button.
    hub.throttle(std::chrono::milliseconds(20));
    LocalModelSection *section = makeSection();
    // Clicked directly, as downloadFrom would not return until the download had ended.
    buttonIn(section->row(), QStringLiteral("Pobierz"))->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->status().kind == Kind::downloading; }));
    // A QPointer turns null when its button is deleted, so it shows later whether progress reports
    // replaced the row.
    const QPointer<GlassButton> cancel = buttonIn(section->row(), QStringLiteral("Anuluj"));
    ASSERT_FALSE(cancel.isNull()) << "a running download offers its cancel";
    const double first = store->status().fraction;
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return QFileInfo(partial).size() >= whole / 3; }, 60000));
    // Lets waiting reports reach the row before its texts are compared with the store's fraction.
    QCoreApplication::processEvents();
    // Without real progress since the button was found, its survival would say nothing.
    ASSERT_GT(store->status().fraction, first);
    // Reports redraw the row they find: the button stays the one under the
    // pointer, so that a click on it is never lost to a new row.
    ASSERT_FALSE(cancel.isNull());
    EXPECT_EQ(buttonIn(section->row(), QStringLiteral("Anuluj")), cancel.data());
    // Expected texts use the page's own percentOf, so the test does not depend on how it rounds.
    EXPECT_EQ(subtitleOf(*section), QStringLiteral("Pobieram model... %1%")
                                        .arg(ModelBanner::percentOf(store->status().fraction)));
    EXPECT_EQ(badgeIn(section->row())->title(),
              QStringLiteral("%1%").arg(ModelBanner::percentOf(store->status().fraction)));
    // Sends a press and a release to the button as the user's mouse would, where click() would
    // call it directly.
    QTest::mouseClick(cancel.data(), Qt::LeftButton);
    // The limit is short on purpose: the file is still being throttled, so waiting for the
    // transfer to end would take too long to pass.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return store->status().kind == Kind::missing; }, 1000));
    QCoreApplication::processEvents();

    const int percent = ModelBanner::percentOf(store->status().fraction);
    // Neither end would prove anything: 0 would mean that the share was lost, 100 that there was
    // nothing left to cancel.
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 100);
    EXPECT_EQ(subtitleOf(*section),
              QStringLiteral("Pobieranie wstrzymane na %1%. Pobierz, aby dokończyć.").arg(percent));
    EXPECT_NE(buttonIn(section->row(), QStringLiteral("Pobierz")), nullptr);
    EXPECT_EQ(buttonIn(section->row(), QStringLiteral("Anuluj")), nullptr);
    EXPECT_FALSE(section->failureLine()->isVisibleTo(section)) << "a cancel is no failure";
    EXPECT_TRUE(section->progress()->isVisibleTo(section));
    // Exact equality holds because the track gets the store's fraction unchanged, not the rounded
    // percent.
    EXPECT_EQ(section->progress()->value(), store->status().fraction);
    EXPECT_TRUE(QFile::exists(partial));

    // A new page finds the same share on disk.
    delete section;
    section = makeSection();
    EXPECT_EQ(subtitleOf(*section),
              QStringLiteral("Pobieranie wstrzymane na %1%. Pobierz, aby dokończyć.").arg(percent));

    hub.throttle(std::chrono::milliseconds(0));
    downloadFrom(section, QStringLiteral("Pobierz"));
    EXPECT_EQ(store->status().kind, Kind::ready);
    ASSERT_FALSE(seen.empty());
    // The first row of the resumed download must already show the kept percent; a fresh start
    // would show a lower one.
    EXPECT_EQ(seen.front().first, QStringLiteral("Pobieram model... %1%").arg(percent))
        << "it goes on from the share kept";
    EXPECT_EQ(
        TestSupport::readFile(QDir(WhisperEngine::modelFolder()).filePath("model.safetensors")),
        TestSupport::readFile(source.file("model/model.safetensors")));
}

// A download that stands still at 42 % until released, for the rebuilt page.
TEST_F(LocalModelSectionTest, ARebuiltSectionShowsTheRunningDownloadsFraction)
{
    // Read by the coroutine through a reference, so it has to outlive the download.
    bool release = false;
    store = std::make_unique<LocalModelStore>(
        engine, std::nullopt,
        [&release](WhisperEngine::Progress progress, std::stop_token) -> QCoro::Task<void> {
            progress(0.42);
            // Each sleep hands control back to the event loop, so the page keeps working while the
            // download stands still. Setting `release` lets it end within about 10 ms.
            while (!release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        },
        LocalModelStore::Clock{}, legacyRoot.file(QStringLiteral("parakeet")));
    LocalModelSection *first = makeSection();
    buttonIn(first->row(), QStringLiteral("Pobierz"))->click();
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return store->status() == Status::downloading(0.42); }));
    // The download belongs to the store, so it goes on without a section to show it.
    delete first; // leaving the page

    LocalModelSection *again = makeSection();
    // No report arrives after 0.42, so the new section must have read this from the store when it
    // was made.
    EXPECT_EQ(subtitleOf(*again), "Pobieram model... 42%");
    EXPECT_EQ(badgeIn(again->row())->title(), "42%");
    EXPECT_TRUE(again->progress()->isVisibleTo(again));
    EXPECT_EQ(again->progress()->value(), 0.42);
    release = true;
    // The coroutine returns without having written a model, so the store ends as failed. The wait
    // also makes sure that it is done with `release` before that variable goes out of scope.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->status().kind == Kind::failed; }));
}

TEST_F(LocalModelSectionTest, DeleteAsksFirstAndAFailedDeletesLineGoesWithTheNextSuccess)
{
    EngineTestSupport::installTinyModel();
    LocalModelSection *section = makeSection();
    ASSERT_EQ(store->status().kind, Kind::ready);

    buttonIn(section->row(), QStringLiteral("Usuń"))->click();
    answerAlert(section, QStringLiteral("Anuluj"));
    QCoreApplication::processEvents();
    // Checked on disk, before the folder is locked, so the files are still there because of the
    // cancel.
    EXPECT_TRUE(WhisperEngine::isDownloaded()) << "cancel deletes nothing";
    EXPECT_FALSE(section->deleteErrorLine()->status());

    // A model folder that cannot be emptied.
    Undeletable stuck(WhisperEngine::modelFolder() + QStringLiteral("/config.json"));
    // The cancel part has been checked by now; the skip drops the failing delete and the delete
    // that follows it.
    if (!stuck.works())
        GTEST_SKIP() << "no way to make a file undeletable here";
    buttonIn(section->row(), QStringLiteral("Usuń"))->click();
    answerAlert(section, QStringLiteral("Usuń"));
    // The result of the delete may come after the click has returned, so its line is waited for.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return section->deleteErrorLine()->status().has_value(); }));
    // Compares the beginning only, because the reason after the colon depends on what went wrong.
    EXPECT_TRUE(section->deleteErrorLine()->status()->text.startsWith(
        QStringLiteral("Nie udało się usunąć modelu: ")))
        << section->deleteErrorLine()->status()->text.toStdString();
    EXPECT_EQ(store->status().kind, Kind::ready) << "a failed delete keeps the status";

    // The files must be deletable again before the second try, which has to succeed and take the
    // old error line away.
    stuck.lift();
    buttonIn(section->row(), QStringLiteral("Usuń"))->click();
    answerAlert(section, QStringLiteral("Usuń"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->status().kind == Kind::missing; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(section->deleteErrorLine()->status());
    EXPECT_FALSE(section->deleteErrorLine()->isVisibleTo(section));
    EXPECT_NE(buttonIn(section->row(), QStringLiteral("Pobierz")), nullptr);
}

TEST_F(LocalModelSectionTest, ThePreviousModelRowDeletesOnlyItsFolder)
{
    // The same path that the stores made in this file get as their legacy folder.
    const QString legacy = legacyRoot.file(QStringLiteral("parakeet"));
    ASSERT_TRUE(QDir().mkpath(legacy + QStringLiteral("/weights")));
    TestSupport::writeFile(legacy + QStringLiteral("/weights/encoder.bin"), "weights");
    EngineTestSupport::installTinyModel();
    // The folder was made after the store, so the store has to look again before it knows of it.
    store->refresh();
    ASSERT_TRUE(store->hasLegacyParakeet());
    auto *row = new LegacyParakeetRow(*store);
    show(row);

    buttonIn(row, QStringLiteral("Usuń"))->click();
    answerAlert(row, QStringLiteral("Anuluj"));
    EXPECT_TRUE(QDir(legacy).exists());

    // Locks a file one level down, so the delete fails inside the tree and not at its top folder.
    Undeletable stuck(legacy + QStringLiteral("/weights/encoder.bin"));
    if (!stuck.works())
        GTEST_SKIP() << "no way to make a file undeletable here";
    buttonIn(row, QStringLiteral("Usuń"))->click();
    answerAlert(row, QStringLiteral("Usuń"));
    // Read without a wait, unlike the Whisper model's line: the outcome must be there when the
    // answer returns.
    ASSERT_TRUE(row->deleteErrorLine()->status());
    // The whole sentence is compared, path included, so a system message added in another language
    // would fail here.
    EXPECT_EQ(row->deleteErrorLine()->status()->text,
              QStringLiteral("Nie udało się usunąć modelu: Nie udało się usunąć folderu %1.")
                  .arg(QDir::toNativeSeparators(legacy)))
        << "one sentence in the interface language";
    // A failed delete must leave the store still reporting the old model, or the user could not
    // try again.
    EXPECT_TRUE(store->hasLegacyParakeet());

    stuck.lift();
    buttonIn(row, QStringLiteral("Usuń"))->click();
    answerAlert(row, QStringLiteral("Usuń"));
    EXPECT_FALSE(row->deleteErrorLine()->status());
    EXPECT_FALSE(store->hasLegacyParakeet());
    EXPECT_FALSE(QDir(legacy).exists());
    EXPECT_TRUE(WhisperEngine::isDownloaded()) << "the Whisper model stays";
}

TEST_F(LocalModelSectionTest, TheDetectorLineFollowsItsStateUnderEveryModelState)
{
    // The co_return after the throw is not reached, but it makes the lambda a coroutine. The
    // exception is therefore kept in the task and comes out when the task is awaited, not when the
    // lambda is called.
    SpeechDetectorStatus failing([]() -> QCoro::Task<void> {
        throw std::runtime_error("brak sieci");
        co_return;
    });
    auto *section = new LocalModelSection(*store, failing, false);
    show(section);
    EXPECT_FALSE(section->detectorLine()->isVisibleTo(section)) << "missing draws nothing";
    // Runs the preparation to its end. The exception does not come out here: it becomes the failed
    // state checked below.
    TestAwait::run(failing.prewarm());
    QCoreApplication::processEvents();
    ASSERT_EQ(failing.state().kind, SpeechDetectorStatus::State::Kind::failed);
    // The speech model was not downloaded in this test, so the detector's line must show its
    // failure independently of that.
    EXPECT_TRUE(section->detectorLine()->isVisibleTo(section));
}
