#include "Dictation/DictationController.h"
#include "App/AppSettings.h"
#include "Dictation/DictationError.h"
#include "Platform/Settings/UserDefaults.h"
#include "Text/DictionaryStore.h"

#include "support/TestSupport.h"

#include <QCoroSignal>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A step that answers only when the test lets it.
class Gate : public QObject
{
    Q_OBJECT
public:
    bool held = false;
    QCoro::Task<> pass()
    {
        if (held)
            co_await qCoro(this, &Gate::opened);
    }
    void open()
    {
        held = false;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

class FakeCapture : public AudioCapturing
{
public:
    QCoro::Task<void> prepare(QString) override { co_return; }
    QCoro::Task<void> start(QString, QString path, std::shared_ptr<SampleBuffer>) override
    {
        TestSupport::writeFile(path, "RIFF");
        auto wait = startGate.pass();
        co_await wait;
    }
    void setPaused(bool) override {}
    QCoro::Task<double> stop() override { co_return length; }
    QCoro::Task<void> abort() override
    {
        ++aborts;
        co_return;
    }
    void abortSynchronously() override { ++aborts; }
    std::function<void()> onDeviceDied() const override { return {}; }
    void setOnDeviceDied(std::function<void()>) override {}
    void setOnTakeFailed(std::function<void()>) override {}

    Gate startGate;
    double length = 2.0;
    int aborts = 0;
};

class FakeRouter : public TranscriptionRouting
{
public:
    QCoro::Task<TranscriptionResult> transcribe(CapturedAudio, STTEngine, std::optional<QString>,
                                                QStringList, CancellationToken) override
    {
        auto wait = gate.pass();
        co_await wait;
        if (error)
            throw *error;
        TranscriptionResult result;
        result.text = text;
        result.modelName = QStringLiteral("fake");
        result.ms = 12;
        co_return result;
    }
    Gate gate;
    QString text = QStringLiteral("  yyy   dzień    dobry  ");
    std::optional<DictationError> error;
};

class FakeOutput : public TextDelivering
{
public:
    QCoro::Task<OutputResult> deliver(QString text, OutputSettings) override
    {
        delivered.append(text);
        co_return OutputResult::pasted();
    }
    void copy(const QString &) override {}
    QStringList delivered;
};

class FakeEnhancer : public TextEnhancing
{
public:
    QCoro::Task<EnhancementOutcome> enhance(QString text, EnhancementJob) override
    {
        co_return EnhancementOutcome::enhanced(text, 1, QStringLiteral("m"));
    }
    QCoro::Task<> prewarm() override { co_return; }
};

struct Quiet : SoundPlaying,
               SystemMuting,
               CorrectionLearning,
               PasteWatching,
               RecorderWidgetPresenting
{
    void play(SoundCue cue) override { cues.append(cue); }
    void muteIfEnabled(std::chrono::milliseconds) override {}
    void restore() override {}
    bool isEnabled() const override { return false; }
    void learn(const QList<SpellingDetector::Spelled> &) override {}
    LearningPromptContext promptContext() const override { return {}; }
    void prepare() override {}
    QCoro::Task<> willPaste() override { co_return; }
    void didPaste(const QString &) override {}
    void flush() override {}
    bool isVisible() const override { return visible; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool visible = false;
    QList<SoundCue> cues;
};

struct Toasts : ToastPresenting
{
    void showInfo(const QString &m) override { infos.append(m); }
    void showErrorMessage(const QString &m) override { errors.append(m); }
    void showAction(const QString &m, const QString &, std::optional<double>,
                    std::function<void()>) override
    {
        actions.append(m);
    }
    QStringList infos, errors, actions;
};

struct Fixture
{
    TestSupport::ScratchDir dir;
    UserDefaults defaults{QStringLiteral("dictation-test")};
    AppSettings settings{defaults};
    DictionaryStore dictionary{dir.file(QStringLiteral("dictionary.json")), false};
    FakeCapture capture;
    FakeRouter router;
    FakeOutput output;
    FakeEnhancer enhancer;
    Quiet quiet;
    Toasts toasts;
    QList<DictationRecord> saved;
    bool saveFails = false;
    bool escapeArmed = false;
    std::unique_ptr<DictationController> controller;

    Fixture()
    {
        dictionary.setFillers({QStringLiteral("yyy")});
        settings.setSttEngine(STTEngine::elevenLabs);
        settings.setAiEnabled(false);
        settings.setSaveHistory(true);
        DictationEnvironment env;
        env.settings = &settings;
        env.resolveInput = [] { return std::optional<QString>(QStringLiteral("mic")); };
        env.isLidClosed = [] { return false; };
        env.capture = &capture;
        env.sounds = &quiet;
        env.systemMute = &quiet;
        env.router = &router;
        env.enhancer = &enhancer;
        env.dictionary = &dictionary;
        env.learning = &quiet;
        env.pasteWatcher = &quiet;
        env.output = &output;
        env.widget = &quiet;
        env.toasts = &toasts;
        env.saveRecord = [this](DictationRecord record) -> QCoro::Task<> {
            if (saveFails)
                throw DictationError::of(DictationError::Kind::cancelled);
            saved.append(record);
            co_return;
        };
        env.isLocalModelInstalled = [] { return true; };
        env.isLocalModelReady = [] { return true; };
        env.requestMicrophone = []() -> QCoro::Task<bool> { co_return true; };
        env.availableDiskBytes = [] { return std::optional<qint64>(); };
        env.setEscapeArmed = [this](bool armed) { escapeArmed = armed; };
        env.didSave = [] {};
        env.openModels = [] {};
        env.openAccessibilitySettings = [] {};
        env.openMicrophoneSettings = [] {};
        env.uptime = [] { return 10.0; };
        env.now = [] { return QDateTime::currentDateTimeUtc(); };
        env.recordingPath = [this](QUuid id) {
            return dir.file(id.toString(QUuid::WithoutBraces) + ".wav");
        };
        controller = std::make_unique<DictationController>(env);
    }

    QStringList takeFiles() const { return QDir(dir.path()).entryList({QStringLiteral("*.wav")}); }
};

} // namespace

TEST(DictationControllerTest, ATakeIsCleanedDeliveredAndSaved)
{
    Fixture f;
    QCoro::waitFor(f.controller->start(TakeDestination::paste()));
    EXPECT_EQ(f.controller->phase(), DictationPhase::recording);
    EXPECT_TRUE(f.escapeArmed);
    QCoro::waitFor(f.controller->stop());

    EXPECT_EQ(f.output.delivered, QStringList{QStringLiteral("Dzień dobry")});
    EXPECT_EQ(f.controller->phase(), DictationPhase::idle);
    EXPECT_FALSE(f.escapeArmed);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.saved.size() == 1; }));
    EXPECT_EQ(f.saved[0].text, QStringLiteral("Dzień dobry"));
    EXPECT_EQ(f.saved[0].wordCount, 2);
    EXPECT_EQ(f.saved[0].audioDuration, 2.0);
    EXPECT_EQ(f.takeFiles().size(), 1) << "a saved take keeps its audio";
}

TEST(DictationControllerTest, ShortOrEmptyTakesLeaveNothingBehind)
{
    struct Case
    {
        double length;
        QString text;
        QStringList infos;
    } cases[] = {
        {0.29, QStringLiteral("tekst"), {}},
        {1.0, QStringLiteral("  "), {QStringLiteral("Nic nie usłyszałem.")}},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.capture.length = c.length;
        f.router.text = c.text;
        QCoro::waitFor(f.controller->start(TakeDestination::paste()));
        QCoro::waitFor(f.controller->stop());
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.output.delivered.isEmpty()) << c.length;
        EXPECT_TRUE(f.saved.isEmpty()) << c.length;
        EXPECT_TRUE(f.takeFiles().isEmpty()) << c.length;
        EXPECT_EQ(f.toasts.infos, c.infos) << c.length;
        EXPECT_EQ(f.controller->phase(), DictationPhase::idle);
    }
}

TEST(DictationControllerTest, ACancelOrANewerTakeWinsOverALateStep)
{
    enum class Interleaving {
        cancelDuringStart,
        cancelDuringTranscription,
        newerTakeDuringTranscription
    };
    for (const auto interleaving :
         {Interleaving::cancelDuringStart, Interleaving::cancelDuringTranscription,
          Interleaving::newerTakeDuringTranscription}) {
        Fixture f;
        const int name = int(interleaving);
        if (interleaving == Interleaving::cancelDuringStart) {
            f.capture.startGate.held = true;
            auto starting = f.controller->start(TakeDestination::paste());
            QCoro::waitFor(f.controller->cancel());
            f.capture.startGate.open();
            QCoro::waitFor(starting);
            QTest::qWait(200); // past the reveal delay
            EXPECT_FALSE(f.quiet.visible) << name;
            EXPECT_TRUE(f.quiet.cues.isEmpty()) << name;
        } else {
            QCoro::waitFor(f.controller->start(TakeDestination::paste()));
            f.router.gate.held = true;
            auto stopping = f.controller->stop();
            EXPECT_EQ(f.controller->phase(), DictationPhase::transcribing);
            QCoro::waitFor(f.controller->cancel());
            if (interleaving == Interleaving::newerTakeDuringTranscription)
                QCoro::waitFor(f.controller->start(TakeDestination::paste()));
            f.router.gate.open();
            QCoro::waitFor(stopping);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.output.delivered.isEmpty()) << name;
        EXPECT_TRUE(f.saved.isEmpty()) << name;
        const bool newer = interleaving == Interleaving::newerTakeDuringTranscription;
        EXPECT_EQ(f.controller->phase(), newer ? DictationPhase::recording : DictationPhase::idle)
            << name;
        EXPECT_EQ(f.takeFiles().size(), newer ? 1 : 0) << name;
    }
}

TEST(DictationControllerTest, AFailedTranscriptionIsSavedAsFailedWithItsAudio)
{
    Fixture f;
    f.router.error = DictationError::stt(STTError::timeout());
    QCoro::waitFor(f.controller->start(TakeDestination::paste()));
    QCoro::waitFor(f.controller->stop());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.saved.size() == 1; }));
    EXPECT_EQ(f.saved[0].status, DictationStatus::failed);
    EXPECT_EQ(f.saved[0].errorMessage, STTError::timeout().message());
    EXPECT_EQ(f.toasts.errors, QStringList{STTError::timeout().message()});
    EXPECT_EQ(f.takeFiles().size(), 1);
}

TEST(DictationControllerTest, AFailedSaveKeepsTheRecordingAndSaysSo)
{
    Fixture f;
    f.saveFails = true;
    QCoro::waitFor(f.controller->start(TakeDestination::paste()));
    QCoro::waitFor(f.controller->stop());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !f.toasts.errors.isEmpty(); }));
    EXPECT_EQ(f.takeFiles().size(), 1);
}

TEST(DictationControllerTest, WithoutHistoryNoTakeFileIsKept)
{
    Fixture f;
    f.settings.setSaveHistory(false);
    QCoro::waitFor(f.controller->start(TakeDestination::paste()));
    QCoro::waitFor(f.controller->stop());
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.saved.isEmpty());
    EXPECT_TRUE(f.takeFiles().isEmpty());
}

#include "DictationControllerTest.moc"
