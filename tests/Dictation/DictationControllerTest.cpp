/*
 * Runs the dictation controller through whole takes, with fakes in place of the microphone, speech
 * engine, AI, paste target, widget, toasts and stores. A Fixture wires them into one environment;
 * a test starts and stops a take and then reads what the fakes recorded and which audio files are
 * left on disk. Gates inside the fakes hold a chosen step, so a cancel or a newer take can arrive
 * exactly there. Time is a number the tests set by hand. The tests go from plain takes through
 * rivals, pauses, preview and spelling to takes that end in notes.
 */
#include "Dictation/DictationController.h"
#include "App/Settings/AppSettings.h"
#include "Audio/LevelMeter.h"
#include "Data/StoreError.h"
#include "Dictation/DictationError.h"
#include "Support/Settings/UserDefaults.h"
#include "Support/StoredMessage.h"
#include "Text/DictionaryStore.h"

#include "support/TestSupport.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

// What a take whose microphone gave no sound says: no status code.
const QString silentInputText =
    QStringLiteral("Mikrofon nie przekazał żadnego dźwięku. Sprawdź, czy jest podłączony i nie "
                   "wyciszony, albo wybierz inny mikrofon.");

// A step that answers only when the test lets it.
class Gate : public QObject
{
    Q_OBJECT
public:
    // Read once, when a step enters the gate, so it must be set before the controller gets there;
    // setting it later does not stop a step that has passed.
    bool held = false;
    // Finishes at once when the gate is not held. Otherwise the caller stays suspended until
    // opened() is emitted, which lets a test act in the middle of a pipeline step.
    QCoro::Task<> pass()
    {
        if (held)
            co_await qCoro(this, &Gate::opened);
    }
    void open()
    {
        // Cleared before the signal, so a step that resumes and comes through the gate again is
        // not held a second time.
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
        // The file is written before the gate, so a take cancelled during its start already has
        // something on disk that the controller must remove.
        TestSupport::writeFile(path, "RIFF");
        lastPath = path;
        auto wait = startGate.pass();
        co_await wait;
    }
    void setPaused(bool value) override { paused = value; }
    QCoro::Task<double> stop() override
    {
        auto wait = stopGate.pass();
        co_await wait;
        co_return length;
    }
    QCoro::Task<void> abort() override
    {
        ++aborts;
        co_return;
    }
    void abortSynchronously() override { ++aborts; }
    std::function<void()> onDeviceDied() const override { return {}; }
    void setOnDeviceDied(std::function<void()>) override {}
    void setOnTakeFailed(std::function<void()>) override {}

    // The id of the last take, read from its file name.
    QUuid lastID() const { return QUuid(QFileInfo(lastPath).completeBaseName()); }

    Gate startGate;
    Gate stopGate;
    // Seconds of audio that stop() reports. The default is long enough to count as a real take; 0
    // means the microphone gave nothing.
    double length = 2.0;
    int aborts = 0;
    bool paused = false;
    QString lastPath;
};

class FakeRouter : public TranscriptionRouting
{
public:
    QCoro::Task<TranscriptionResult> transcribe(CapturedAudio, STTEngine, std::optional<QString>,
                                                QStringList, std::stop_token cancel) override
    {
        // Kept before the gate, so a test can see a cancel request while the engine is still
        // waiting.
        token = cancel;
        auto wait = gate.pass();
        co_await wait;
        // Checked before the error and the result, so a cancelled pass ends as cancelled even when
        // a failure was set up as well.
        throwIfStopped(cancel);
        if (error)
            throw *error;
        TranscriptionResult result;
        result.text = text;
        result.modelName = QStringLiteral("fake");
        result.ms = 12;
        co_return result;
    }
    Gate gate;
    // Holds the filler word that the fixture registers and uneven spaces, so the default take
    // shows whether the text was cleaned before delivery.
    QString text = QStringLiteral("  yyy   dzień    dobry  ");
    std::optional<DictationError> error;
    std::stop_token token;
};

// Hands out whichever target is current and notes the target each delivery was given, so a test
// can move the focus in between. Copies to the clipboard are kept in a list apart from deliveries.
class FakeOutput : public TextDelivering
{
public:
    PasteTarget pasteTarget() override { return current; }
    QCoro::Task<OutputResult> deliver(QString text, OutputSettings, PasteTarget target) override
    {
        auto wait = gate.pass();
        co_await wait;
        // Recorded after the gate: a paste that was already under way when the cancel came still
        // shows up here.
        delivered.append(text);
        targets.append(target);
        co_return result;
    }
    void copy(const QString &text) override { copied.append(text); }
    Gate gate;
    PasteTarget current;
    QList<PasteTarget> targets;
    OutputResult result = OutputResult::pasted();
    QStringList delivered;
    QStringList copied;
};

class FakeEnhancer : public TextEnhancing
{
public:
    QCoro::Task<EnhancementOutcome> enhance(QString text, EnhancementJob) override
    {
        auto wait = gate.pass();
        co_await wait;
        // The added exclamation mark shows whether a text went through the AI.
        co_return EnhancementOutcome::enhanced(text + QStringLiteral("!"), 1, QStringLiteral("m"));
    }
    QCoro::Task<> prewarm() override
    {
        ++prewarms;
        co_return;
    }
    Gate gate;
    int prewarms = 0;
};

class FakeStream : public LivePreviewStream
{
    Q_OBJECT
public:
    void stop() override { stopped = true; }
    bool stopped = false;
};

class FakePreview : public LivePreviewing
{
public:
    std::unique_ptr<LivePreviewStream> updates(std::shared_ptr<SampleBuffer>,
                                               std::optional<QString>) override
    {
        auto made = std::make_unique<FakeStream>();
        // The controller owns the stream. This guarded pointer turns null when the stream is
        // destroyed, which is how tests see that the preview has ended.
        stream = made.get();
        ++requests;
        return made;
    }
    QPointer<FakeStream> stream;
    int requests = 0;
};

// One object serves five roles of the environment, since each needs little more than a record of
// what was asked. Sounds, learned words, followed pastes and widget visibility are kept; muting is
// ignored.
struct Quiet : SoundPlaying,
               SystemMuting,
               CorrectionLearning,
               PasteWatching,
               RecorderWidgetPresenting
{
    void play(SoundCue cue) override { cues.append(cue); }
    void muteIfEnabled(std::chrono::milliseconds) override {}
    void restore() override {}
    bool isEnabled() const override { return learningEnabled; }
    void learn(const QList<SpellingDetector::Spelled> &spelled) override { learned += spelled; }
    void learn(const QString &, const QString &, const std::optional<QString> &) override {}
    void noteUnreadable(const std::optional<QString> &) override {}
    LearningPromptContext promptContext() const override { return {}; }
    void prepare() override {}
    QCoro::Task<> willPaste() override
    {
        // Holds the controller in the last step before the text is delivered.
        auto wait = pasteGate.pass();
        co_await wait;
    }
    void didPaste(const QString &text) override { followed.append(text); }
    void flush() override {}
    bool isVisible() const override { return visible; }
    void show() override { visible = true; }
    void hide() override { visible = false; }

    bool visible = false;
    QList<SoundCue> cues;
    bool learningEnabled = false;
    QList<SpellingDetector::Spelled> learned;
    Gate pasteGate;
    QStringList followed;
};

// Sorts toasts into plain, error and action lists, so a test can tell how something was said as
// well as what.
struct Toasts : ToastPresenting
{
    struct Action
    {
        QString message;
        QString button;
        std::function<void()> run;
    };
    void show(Toast toast) override { infos.append(toast.message); }
    void showInfo(const QString &m) override { infos.append(m); }
    void showErrorMessage(const QString &m) override { errors.append(m); }
    // The button's function is stored and not run; a test presses the button by calling run().
    void showAction(const QString &m, const QString &button, std::optional<double>,
                    std::function<void()> run) override
    {
        actions.append({m, button, std::move(run)});
    }
    QStringList actionMessages() const
    {
        QStringList messages;
        for (const Action &action : actions)
            messages.append(action.message);
        return messages;
    }
    bool isEmpty() const { return infos.isEmpty() && errors.isEmpty() && actions.isEmpty(); }
    QStringList infos, errors;
    QList<Action> actions;
};

// Used both to throw and to work out the expected message, so the two cannot drift apart.
StoreError storeFailure()
{
    return StoreError(StoreError::Kind::sqlite, QStringLiteral("disk I/O error"), 10);
}

// Member order matters. The scratch folder comes first because later members build their paths
// from it. The controller comes last, so it is destroyed first, while the fakes it points to still
// exist. The environment's functions capture this object, so a fixture must stay where it was
// built.
struct Fixture
{
    TestSupport::ScratchDir dir;
    UserDefaults defaults = UserDefaults::atPath(dir.file(QStringLiteral("settings.json")));
    AppSettings settings{defaults};
    DictionaryStore dictionary{dir.file(QStringLiteral("dictionary.json")), false};
    FakeCapture capture;
    FakeRouter router;
    FakeOutput output;
    FakeEnhancer enhancer;
    FakePreview preview;
    Quiet quiet;
    Toasts toasts;
    // What saveRecord accepted, in order; a refused save adds nothing.
    QList<DictationRecord> saved;
    bool saveFails = false;
    // The note store itself. Tests look here for what the controller really stored, apart from
    // what its toasts claim.
    std::map<QUuid, NoteRecord> notes;
    bool createNoteFails = false;
    bool modifyNoteFails = false;
    Gate storeGate;
    QList<QUuid> notesSaved;
    QList<QUuid> notesOpened;
    QString notesFolder = dir.file(QStringLiteral("Notes"));
    bool escapeArmed = false;
    bool modelReady = true;
    bool modelInstalled = true;
    int modelsOpened = 0;
    // Seconds handed out as uptime. It moves only when a test changes it, so lengths of takes and
    // pauses are exact and need no waiting.
    double clock = 10.0;
    // What the engine was handed while a take recorded.
    int feedsMade = 0;
    std::shared_ptr<SampleBuffer> fedBuffer;
    // Turns null once the controller lets go of the object that prepareTake gave it.
    QPointer<QObject> feed;
    std::unique_ptr<DictationController> controller;

    Fixture()
    {
        dictionary.setFillers({QStringLiteral("yyy")});
        // The starting settings keep the pipeline short: a cloud engine, so no local model is
        // needed, and no AI or preview. History is on, so a normal take ends in a saved record.
        // Tests change only the setting they are about.
        settings.setSttEngine(STTEngine::elevenLabs);
        settings.setAiEnabled(false);
        settings.setSaveHistory(true);
        settings.setLivePreview(false);
        DictationEnvironment env;
        env.settings = &settings;
        env.resolveInput = [] { return std::optional<QString>(QStringLiteral("mic")); };
        env.isLidClosed = [] { return false; };
        env.capture = &capture;
        env.sounds = &quiet;
        env.systemMute = &quiet;
        env.router = &router;
        env.livePreview = &preview;
        env.enhancer = &enhancer;
        env.dictionary = &dictionary;
        env.learning = &quiet;
        env.pasteWatcher = &quiet;
        env.output = &output;
        env.widget = &quiet;
        env.toasts = &toasts;
        env.saveRecord = [this](DictationRecord record) -> QCoro::Task<> {
            // Thrown inside a coroutine, so the failure reaches the controller when it awaits the
            // save, not at the call.
            if (saveFails)
                throw storeFailure();
            saved.append(record);
            co_return;
        };
        env.createNote = [this](NoteRecord note) -> QCoro::Task<> {
            // The wait comes before the failure check, so a test can hold a note between the end
            // of its take and its storing.
            auto wait = storeGate.pass();
            co_await wait;
            if (createNoteFails)
                throw storeFailure();
            notes[note.id] = note;
            co_return;
        };
        env.modifyNote = [this](QUuid id, std::function<void(NoteRecord &)> edit)
            -> QCoro::Task<std::optional<NoteRecord>> {
            // A refusing store and a missing note are different answers: the first throws, the
            // second returns no value, and the controller must then make a new note.
            if (modifyNoteFails)
                throw storeFailure();
            const auto found = notes.find(id);
            if (found == notes.end())
                co_return std::nullopt;
            edit(found->second);
            co_return std::optional<NoteRecord>(found->second); // a copy: the store keeps its own
        };
        env.isLocalModelInstalled = [this] { return modelInstalled; };
        env.isLocalModelReady = [this] { return modelReady; };
        env.prepareTake = [this](std::shared_ptr<SampleBuffer> buffer) {
            ++feedsMade;
            fedBuffer = std::move(buffer);
            auto made = std::make_unique<QObject>();
            // Ownership passes to the controller with the return; only the guarded pointer stays
            // here.
            feed = made.get();
            return made;
        };
        env.requestMicrophone = []() -> QCoro::Task<bool> { co_return true; };
        env.availableDiskBytes = [] { return std::optional<qint64>(); };
        env.setEscapeArmed = [this](bool armed) { escapeArmed = armed; };
        env.didSave = [] {};
        env.openModels = [this] { ++modelsOpened; };
        env.openAccessibilitySettings = [] {};
        env.openMicrophoneSettings = [] {};
        env.openNote = [this](QUuid id) { notesOpened.append(id); };
        env.noteSaved = [this](QUuid id) { notesSaved.append(id); };
        // Every word but this one counts as real, so it is the one word that a spelled-out
        // correction can be matched to.
        env.isRealWord = [](const QString &word) { return word != QStringLiteral("kwodrat"); };
        env.uptime = [this] { return clock; };
        env.now = [] { return QDateTime::currentDateTimeUtc(); };
        env.recordingPath = [this](QUuid id) {
            // The file name must stay the bare id, because lastID() reads the id back from it.
            return dir.file(id.toString(QUuid::WithoutBraces) + ".wav");
        };
        env.noteAudioPath = [this](QUuid id) {
            // The notes folder is not created here; moving audio into a note has to create it
            // first.
            return notesFolder + QLatin1Char('/') + id.toString(QUuid::WithoutBraces) + ".wav";
        };
        controller = std::make_unique<DictationController>(env);
    }

    // Lists only the top of the scratch folder, so audio moved into the notes folder no longer
    // counts as a take file.
    QStringList takeFiles() const { return QDir(dir.path()).entryList({QStringLiteral("*.wav")}); }
    QStringList noteFiles() const { return QDir(notesFolder).entryList({QStringLiteral("*.wav")}); }

    // One whole take: start, then stop once it runs.
    void take(TakeDestination destination = TakeDestination::paste())
    {
        QCoro::waitFor(controller->start(destination));
        QCoro::waitFor(controller->stop());
    }
    // Writes straight into the map, past the gate and the failure flags, so a target note can
    // exist even when the store is set to refuse.
    NoteRecord storedNote(const QString &body)
    {
        NoteRecord note;
        note.body = body;
        notes[note.id] = note;
        return note;
    }
};

} // namespace

// The raw text loses its filler word and extra spaces and gains a capital, leaving two words. What
// is delivered, followed for corrections and saved must be the same text.
TEST(DictationControllerTest, ATakeIsCleanedDeliveredAndSaved)
{
    Fixture f;
    QCoro::waitFor(f.controller->start(TakeDestination::paste()));
    EXPECT_EQ(f.controller->phase(), DictationPhase::recording);
    EXPECT_TRUE(f.escapeArmed);
    QCoro::waitFor(f.controller->stop());

    EXPECT_EQ(f.output.delivered, QStringList{QStringLiteral("Dzień dobry")});
    EXPECT_EQ(f.quiet.followed, f.output.delivered);
    EXPECT_EQ(f.controller->phase(), DictationPhase::idle);
    EXPECT_FALSE(f.escapeArmed);
    // Saving may finish after stop() has returned, so the record is waited for; the assert also
    // guards the index below.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.saved.size() == 1; }));
    EXPECT_EQ(f.saved[0].text, QStringLiteral("Dzień dobry"));
    EXPECT_EQ(f.saved[0].wordCount, 2);
    EXPECT_EQ(f.saved[0].audioDuration, 2.0);
    EXPECT_EQ(f.takeFiles().size(), 1) << "a saved take keeps its audio";
}

// The first row has text but only 0.29 s of audio, so the length alone drops it, without a word to
// the user. The second is long enough but its text is blank, and the user is told that nothing was
// heard.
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
        f.take();
        // Lets a late save run, so that an empty list means no save was made and not that it was
        // still to come.
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.output.delivered.isEmpty()) << c.length;
        EXPECT_TRUE(f.saved.isEmpty()) << c.length;
        EXPECT_TRUE(f.takeFiles().isEmpty()) << c.length;
        EXPECT_EQ(f.toasts.infos, c.infos) << c.length;
        EXPECT_EQ(f.controller->phase(), DictationPhase::idle);
    }
}

// With no audio at all the reported length is 0, and only the clock can tell a dead microphone
// from a key tapped by mistake. From about 0.3 s on the clock it is a failed capture, saved and
// shown as an error; below that it is dropped like any short take.
TEST(DictationControllerTest, AnInputThatDeliveredNothingIsAFailedCaptureNotAShortTake)
{
    const struct Case
    {
        const char *name;
        double clockSeconds;
        bool fails;
    } cases[] = {
        {"the clock ran 1 s", 1.0, true},
        {"the clock ran 0.3 s", 0.3, true},
        {"the clock ran 0.2 s: a short take", 0.2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.capture.length = 0;
        QCoro::waitFor(f.controller->start(TakeDestination::paste()));
        // Only the clock moves; the capture still reports 0 seconds.
        f.clock += c.clockSeconds;
        QCoro::waitFor(f.controller->stop());
        QCoreApplication::processEvents();

        EXPECT_TRUE(f.output.delivered.isEmpty());
        EXPECT_EQ(f.controller->phase(), DictationPhase::idle);
        if (!c.fails) {
            EXPECT_TRUE(f.toasts.isEmpty());
            EXPECT_TRUE(f.saved.isEmpty());
            continue;
        }
        EXPECT_EQ(f.toasts.errors, QStringList{silentInputText});
        ASSERT_TRUE(TestSupport::waitUntil([&] { return f.saved.size() == 1; }));
        EXPECT_EQ(f.saved[0].status, DictationStatus::failed);
        ASSERT_TRUE(f.saved[0].errorMessage);
        EXPECT_TRUE(StoredMessage::isEncoded(*f.saved[0].errorMessage))
            << "kept as the catalogue's text, put into words when shown";
        // The stored form must turn back into the same sentence that the toast showed.
        EXPECT_EQ(StoredMessage::text(*f.saved[0].errorMessage), silentInputText);
    }
}

// Without the local model nothing records, and the user is told what to do
// where they are: the models page once it exists, the guide's step during
// the guide; a note asks before it starts and says it in place.
TEST(DictationControllerTest, WithoutAModelNoTakeStartsAndTheUserIsToldWhereToGetIt)
{
    const QString notReady = DictationError::of(DictationError::Kind::modelNotReady).message();
    const struct
    {
        const char *name;
        bool guideDone;
        QString toast;
        int modelsOpened;
    } cases[] = {
        {"after the guide", true, notReady, 1},
        {"during the guide", false,
         QStringLiteral("Model lokalny nie jest gotowy. Wróć przyciskiem „Wstecz” do kroku "
                        "„Model” i pobierz go."),
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.settings.setSttEngine(STTEngine::local);
        f.settings.setOnboardingDone(c.guideDone);
        f.modelInstalled = false;
        // The refusal is the same in both rows. Only the toast and the opening of the models page
        // depend on whether the guide is done.
        EXPECT_EQ(f.controller->refusal(), notReady);
        QCoro::waitFor(f.controller->start(TakeDestination::paste()));
        EXPECT_EQ(f.controller->phase(), DictationPhase::idle);
        EXPECT_TRUE(f.capture.lastPath.isEmpty()) << "nothing recorded";
        EXPECT_EQ(f.toasts.errors, QStringList{c.toast});
        EXPECT_EQ(f.modelsOpened, c.modelsOpened);

        f.modelInstalled = true;
        // The same controller now accepts a take, so the check must look at the model each time
        // and not keep its first answer.
        EXPECT_EQ(f.controller->refusal(), std::nullopt);
    }
    // A cloud engine needs no local model.
    Fixture f;
    f.modelInstalled = false;
    EXPECT_EQ(f.controller->refusal(), std::nullopt);
}

// The target is taken at the start: the focus moves from 5 to 9 while recording, and the text must
// still be meant for 5. The output then withholds the paste, so its message is shown and the paste
// watcher is not told of a paste.
TEST(DictationControllerTest, TheTakeIsDeliveredToTheWindowItBeganIn)
{
    Fixture f;
    f.output.current = PasteTarget{5};
    QCoro::waitFor(f.controller->start(TakeDestination::paste()));
    f.output.current = PasteTarget{9};
    f.output.result = OutputResult::withheld(QStringLiteral("Skopiowano - naciśnij Ctrl+V"));
    QCoro::waitFor(f.controller->stop());

    EXPECT_EQ(f.output.targets, QList<PasteTarget>{PasteTarget{5}});
    // Nothing is missing that a settings page could give: no button.
    EXPECT_EQ(f.toasts.infos, QStringList{QStringLiteral("Skopiowano - naciśnij Ctrl+V")});
    EXPECT_TRUE(f.toasts.actions.isEmpty());
    EXPECT_TRUE(f.quiet.followed.isEmpty()) << "no paste to follow";
}

// Each row stops the controller inside one awaited step, lets a rival act, and then releases the
// step. The old take must notice on waking that it has been replaced and leave no text, record,
// toast or file, and it must not disturb the state that now belongs to the newer take.
TEST(DictationControllerTest, ANewerTakeOrACancelWinsOverEveryAwaitedStep)
{
    // The order is used twice: as the index into the gates array below, and in the comparison with
    // willPaste. A new step needs its gate in the same place.
    enum class Step { captureStart, captureStop, transcription, aiRewrite, willPaste, deliver };
    enum class Rival { cancel, newerTake };
    struct Case
    {
        Step step;
        Rival rival;
        const char *name;
    } cases[] = {
        {Step::captureStart, Rival::cancel, "cancel during capture start"},
        {Step::captureStop, Rival::cancel, "cancel during capture stop"},
        {Step::captureStop, Rival::newerTake, "newer take during capture stop"},
        {Step::transcription, Rival::cancel, "cancel during transcription"},
        {Step::transcription, Rival::newerTake, "newer take during transcription"},
        {Step::aiRewrite, Rival::cancel, "cancel during AI rewrite"},
        {Step::aiRewrite, Rival::newerTake, "newer take during AI rewrite"},
        {Step::willPaste, Rival::cancel, "cancel before the paste"},
        {Step::willPaste, Rival::newerTake, "newer take before the paste"},
        {Step::deliver, Rival::cancel, "cancel during the paste"},
        {Step::deliver, Rival::newerTake, "newer take during the paste"},
    };
    for (const Case &c : cases) {
        Fixture f;
        // Without AI the rewrite step would be skipped and its gate never reached.
        f.settings.setAiEnabled(true);
        f.router.text = QStringLiteral("raz dwa trzy cztery pięć");
        Gate *gates[] = {&f.capture.startGate, &f.capture.stopGate, &f.router.gate,
                         &f.enhancer.gate,     &f.quiet.pasteGate,  &f.output.gate};
        Gate &gate = *gates[int(c.step)];
        gate.held = true;
        QCoro::Task<> pending;
        if (c.step == Step::captureStart) {
            pending = f.controller->start(TakeDestination::paste());
        } else {
            QCoro::waitFor(f.controller->start(TakeDestination::paste()));
            pending = f.controller->stop();
        }
        // Shows that the take is really waiting at the gate. If the step had been skipped, the row
        // would pass without testing anything.
        ASSERT_FALSE(pending.isReady()) << c.name;
        // The cancel comes in both kinds of row; a newer take is started on top of it, while the
        // old step is still held.
        QCoro::waitFor(f.controller->cancel());
        if (c.rival == Rival::newerTake) {
            // This start is waited for with the gate still held, so it works only for gates a
            // start does not pass. That is why the newer-take rows begin at captureStop.
            QCoro::waitFor(f.controller->start(TakeDestination::paste()));
            // The widget appears a little after the start, so it has to be up before the old take
            // wakes; only then can the checks show that the old take did not hide it.
            ASSERT_TRUE(TestSupport::waitUntil([&] { return f.quiet.visible; })) << c.name;
        }
        // The old step answers only now, when the rival has already settled.
        gate.open();
        QCoro::waitFor(pending);
        if (c.step == Step::captureStart)
            QTest::qWait(200); // past the reveal delay the cancelled take must not reach
        QCoreApplication::processEvents();

        // A delivery that has begun cannot be called back, and the fake records it once its gate
        // opens. For that step only the follow-up work must be missing.
        if (c.step != Step::deliver) {
            EXPECT_TRUE(f.output.delivered.isEmpty()) << c.name;
        }
        EXPECT_TRUE(f.quiet.followed.isEmpty()) << c.name;
        EXPECT_TRUE(f.saved.isEmpty()) << c.name;
        EXPECT_TRUE(f.toasts.isEmpty()) << c.name;
        // By the time of willPaste the stop cue may already have sounded, so silence is required
        // only of the earlier steps.
        if (c.step < Step::willPaste) {
            EXPECT_FALSE(f.quiet.cues.contains(SoundCue::Stop)) << c.name;
        }
        if (c.rival == Rival::cancel) {
            EXPECT_EQ(f.controller->phase(), DictationPhase::idle) << c.name;
            EXPECT_FALSE(f.quiet.visible) << c.name;
            EXPECT_FALSE(f.escapeArmed) << c.name;
            EXPECT_TRUE(f.takeFiles().isEmpty()) << c.name;
        } else {
            EXPECT_EQ(f.controller->phase(), DictationPhase::recording) << c.name;
            EXPECT_TRUE(f.quiet.visible) << c.name;
            EXPECT_TRUE(f.escapeArmed) << c.name;
            // One file is left, and it is the newer take's, since lastPath was overwritten by the
            // second start. The cancelled take must delete its own file and no other.
            EXPECT_EQ(f.takeFiles(), QStringList{QFileInfo(f.capture.lastPath).fileName()})
                << c.name;
        }
        // A take cancelled before its capture was running must not sound any cue, not even one for
        // the start.
        if (c.step == Step::captureStart) {
            EXPECT_TRUE(f.quiet.cues.isEmpty()) << c.name;
        }
    }
}

TEST(DictationControllerTest, ACancelDuringTranscriptionCancelsTheEngineQuietly)
{
    Fixture f;
    QCoro::waitFor(f.controller->start(TakeDestination::paste()));
    f.router.gate.held = true;
    // The task runs at once up to its first wait, so the engine has already been given its token
    // when the next line reads it.
    auto stopping = f.controller->stop();
    ASSERT_FALSE(f.router.token.stop_requested());
    QCoro::waitFor(f.controller->cancel());
    // The request must reach the engine during the cancel itself, while the gate is still held, so
    // that a long pass can stop early.
    EXPECT_TRUE(f.router.token.stop_requested());
    f.router.gate.open(); // the fake then throws CancelledError
    QCoro::waitFor(stopping);
    QCoreApplication::processEvents();
    // A cancelled pass comes back as an exception, but it must not be treated as a failed
    // transcription: no toast and no failed record.
    EXPECT_TRUE(f.toasts.isEmpty());
    EXPECT_TRUE(f.saved.isEmpty());
    EXPECT_TRUE(f.takeFiles().isEmpty());
    EXPECT_EQ(f.controller->phase(), DictationPhase::idle);
}

// The object made by prepareTake has to live from the start of recording to the end of
// transcription, and must be released on every way out. Letting go at the stop would be too early,
// since the engine still uses what it was fed; keeping it after a cancel would leave it alive with
// no take.
TEST(DictationControllerTest, TheEngineIsFedWhileTheTakeRecordsAndLetGoWhenItEnds)
{
    enum class End { delivered, cancelledInThePass, cancelledWhileRecording };
    for (const End end : {End::delivered, End::cancelledInThePass, End::cancelledWhileRecording}) {
        SCOPED_TRACE(static_cast<int>(end));
        Fixture f;
        QCoro::waitFor(f.controller->start(TakeDestination::paste()));
        ASSERT_EQ(f.feedsMade, 1);
        EXPECT_TRUE(f.fedBuffer);
        EXPECT_TRUE(f.feed);
        if (end == End::cancelledWhileRecording) {
            // This ending never reaches the engine, so the cancel alone has to release the feed.
            QCoro::waitFor(f.controller->cancel());
        } else {
            f.router.gate.held = true;
            auto stopping = f.controller->stop();
            EXPECT_TRUE(f.feed) << "the pass still finds what was fed";
            if (end == End::cancelledInThePass)
                QCoro::waitFor(f.controller->cancel());
            f.router.gate.open();
            QCoro::waitFor(stopping);
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.feed);
        EXPECT_EQ(f.output.delivered.size(), end == End::delivered ? 1 : 0);
    }
}

// A timeout still makes a history record, marked as failed, and keeps the audio so the recording
// is not lost. The record holds the encoded message, while the toast shows the same message in
// words.
TEST(DictationControllerTest, AFailedTranscriptionIsSavedAsFailedWithItsAudio)
{
    Fixture f;
    f.router.error = DictationError::stt(STTError::timeout());
    f.take();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.saved.size() == 1; }));
    EXPECT_EQ(f.saved[0].status, DictationStatus::failed);
    EXPECT_EQ(f.saved[0].errorMessage, STTError::timeout().storedMessage());
    EXPECT_EQ(StoredMessage::text(*f.saved[0].errorMessage), STTError::timeout().message());
    EXPECT_EQ(f.toasts.errors, QStringList{STTError::timeout().message()});
    EXPECT_EQ(f.takeFiles().size(), 1);
}

// The text was delivered but no record refers to the audio. The file must stay all the same,
// because it is then the only lasting trace of the take.
TEST(DictationControllerTest, AFailedSaveKeepsTheRecordingAndSaysSo)
{
    Fixture f;
    f.saveFails = true;
    f.take();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !f.toasts.errors.isEmpty(); }));
    EXPECT_EQ(f.takeFiles().size(), 1);
}

TEST(DictationControllerTest, WithoutHistoryNoTakeFileIsKept)
{
    Fixture f;
    f.settings.setSaveHistory(false);
    f.take();
    // Gives a save that should not happen the chance to show itself before the lists are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.saved.isEmpty());
    EXPECT_TRUE(f.takeFiles().isEmpty());
}

// Started at 100, the take shows 10 at 110 and is paused there. It resumes at 120, so at 130 it
// shows 130 - 100 - 10 = 20. Whole numbers keep the comparison exact.
TEST(DictationControllerTest, ElapsedTimeLeavesPausesOut)
{
    Fixture f;
    f.clock = 100;
    QCoro::waitFor(f.controller->start(TakeDestination::paste()));
    const auto elapsedIs = [&](double seconds) {
        // Polls instead of reading once, since the shown time need not follow the clock at once.
        return TestSupport::waitUntil([&] { return f.controller->elapsed() == seconds; });
    };
    f.clock = 110;
    EXPECT_TRUE(elapsedIs(10));
    f.controller->togglePause();
    EXPECT_TRUE(f.capture.paused);
    EXPECT_EQ(f.controller->phase(), DictationPhase::paused);
    f.clock = 120;
    EXPECT_TRUE(elapsedIs(10)) << "frozen while paused";
    f.controller->togglePause();
    EXPECT_FALSE(f.capture.paused);
    f.clock = 130;
    EXPECT_TRUE(elapsedIs(20));
}

TEST(DictationControllerTest, LivePreviewShowsOnlyWhileRecording)
{
    Fixture f;
    f.settings.setLivePreview(true);
    QCoro::waitFor(f.controller->start(TakeDestination::paste()));
    EXPECT_TRUE(f.controller->showLivePreview());
    ASSERT_TRUE(f.preview.stream);
    const auto shown = [&] { return f.controller->partialText(); };

    Q_EMIT f.preview.stream->update(QStringLiteral("dzień"));
    EXPECT_EQ(shown(), QStringLiteral("dzień"));
    f.controller->togglePause();
    Q_EMIT f.preview.stream->update(QStringLiteral("dzień do"));
    // Updates that arrive during a pause are thrown away, not saved up: the old text stays until
    // the first update after the pause replaces it.
    EXPECT_EQ(shown(), QStringLiteral("dzień")) << "dropped while paused";
    f.controller->togglePause();
    Q_EMIT f.preview.stream->update(QStringLiteral("dzień dobry"));
    EXPECT_EQ(shown(), QStringLiteral("dzień dobry"));

    f.router.gate.held = true;
    auto stopping = f.controller->stop();
    // The engine is still held here, so the preview must end at the stop itself and not when the
    // transcription is done.
    EXPECT_FALSE(f.preview.stream) << "the stop ends the preview";
    f.router.gate.open();
    QCoro::waitFor(stopping);
    EXPECT_TRUE(shown().isEmpty());
}

// The setting alone decides whether the preview area is shown; a stream is requested only if the
// model is ready too. In the last row the area is therefore shown with no request made.
TEST(DictationControllerTest, LivePreviewNeedsTheSettingAndAReadyModel)
{
    struct Case
    {
        bool setting;
        bool modelReady;
        int requests;
    } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const Case &c : cases) {
        Fixture f;
        f.settings.setLivePreview(c.setting);
        f.modelReady = c.modelReady;
        QCoro::waitFor(f.controller->start(TakeDestination::paste()));
        EXPECT_EQ(f.preview.requests, c.requests) << c.setting << c.modelReady;
        EXPECT_EQ(f.controller->showLivePreview(), c.setting);
    }
}

// With AI on, it is warmed once at the start, and again at the stop if more than 30 s were
// recorded, pauses left out. All takes start at 10: stopping at 40 is exactly 30 s and adds
// nothing, 41 is 31 s and adds one. Stopping at 50 after a pause of 15 is 25 s and adds nothing.
TEST(DictationControllerTest, LongTakesWarmTheAIAgainAtTheStop)
{
    struct Case
    {
        bool ai;
        double stopAt;
        double paused;
        int prewarms;
    } cases[] = {
        {true, 40, 0, 1}, // 30 s recorded: not longer
        {true, 41, 0, 2},
        {true, 50, 15, 1}, // 25 s recorded
        {false, 41, 0, 0},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.settings.setAiEnabled(c.ai);
        f.clock = 10;
        QCoro::waitFor(f.controller->start(TakeDestination::paste()));
        // The pause runs from 10 to 25; the clock is then set to the stop time, which therefore
        // has to be later than the end of the pause.
        if (c.paused > 0) {
            f.controller->togglePause();
            f.clock += c.paused;
            f.controller->togglePause();
        }
        f.clock = c.stopAt;
        QCoro::waitFor(f.controller->stop());
        EXPECT_EQ(f.enhancer.prewarms, c.prewarms) << c.stopAt;
    }
}

// The first take leaves a misheard word in the text, and the second only spells out letters. With
// learning on, the letters are joined to kwadrat and paired with the similar word that is not a
// real one. With learning off, or when the take is meant for a note, the letters are ordinary
// text.
TEST(DictationControllerTest, ATakeThatOnlySpellsAWordTeachesIt)
{
    enum class Variant { learning, learningOff, intoNote };
    for (const Variant variant : {Variant::learning, Variant::learningOff, Variant::intoNote}) {
        Fixture f;
        const int name = int(variant);
        f.quiet.learningEnabled = variant != Variant::learningOff;
        f.router.text = QStringLiteral("Mam kwodrat w domu");
        f.take();
        f.router.text = QStringLiteral("K-W-A-D-R-A-T.");
        f.take(variant == Variant::intoNote ? TakeDestination::newNote()
                                            : TakeDestination::paste());
        // The first take's record already satisfies this wait; the event run after it gives the
        // second take's save time to appear.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !f.saved.isEmpty(); })) << name;
        QCoreApplication::processEvents();

        if (variant == Variant::learning) {
            const SpellingDetector::Spelled taught{QStringLiteral("kwodrat"),
                                                   QStringLiteral("kwadrat")};
            EXPECT_EQ(f.quiet.learned, QList{taught});
            EXPECT_EQ(f.output.delivered, QStringList{QStringLiteral("Mam kwodrat w domu")});
            EXPECT_EQ(f.saved.size(), 1) << "no record for the spelling";
            EXPECT_EQ(f.takeFiles().size(), 1) << "the spelling's file is deleted";
            EXPECT_TRUE(f.toasts.isEmpty());
            EXPECT_EQ(f.controller->phase(), DictationPhase::idle);
        } else {
            EXPECT_TRUE(f.quiet.learned.isEmpty()) << name;
            const QString letters = QStringLiteral("K-W-A-D-R-A-T.");
            if (variant == Variant::learningOff) {
                // Index 1 is the second take. value() gives an empty string if it is missing, so
                // the check fails cleanly instead of reading past the end.
                EXPECT_EQ(f.output.delivered.value(1), letters);
            } else {
                ASSERT_EQ(f.notes.size(), 1u);
                EXPECT_EQ(f.notes.begin()->second.body, letters);
            }
        }
    }
}

// A new note takes over the take: it has the same id, its audio file is moved and not copied, and
// its title stays empty. Nothing is pasted or saved to the history, and the toast's button opens
// that very note.
TEST(DictationControllerTest, ATakeForANewNoteBecomesAVoiceNote)
{
    Fixture f;
    f.take(TakeDestination::newNote());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !f.notesSaved.isEmpty(); }));
    const QUuid id = f.capture.lastID();
    // Stops the test here if the note is missing, since at() below would throw.
    ASSERT_EQ(f.notes.count(id), 1u) << "the note has the take's id";
    const NoteRecord &note = f.notes.at(id);
    EXPECT_EQ(note.title, QString());
    EXPECT_EQ(note.body, QStringLiteral("Dzień dobry"));
    EXPECT_EQ(note.audioFileName, id.toString(QUuid::WithoutBraces) + ".wav");
    EXPECT_EQ(note.audioDuration, 2.0);
    EXPECT_EQ(note.transcriptModel, QStringLiteral("fake"));
    EXPECT_EQ(note.transcriptError, std::nullopt);
    EXPECT_EQ(note.originalBody, std::nullopt);
    EXPECT_TRUE(f.takeFiles().isEmpty());
    EXPECT_EQ(f.noteFiles(), QStringList{*note.audioFileName}) << "the audio moved into the note";
    EXPECT_EQ(f.notesSaved, QList{id});
    ASSERT_EQ(f.toasts.actionMessages(), QStringList{QStringLiteral("Zapisano notatkę")});
    EXPECT_EQ(f.toasts.actions[0].button, QStringLiteral("Otwórz"));
    f.toasts.actions[0].run();
    EXPECT_EQ(f.notesOpened, QList{id});
    EXPECT_TRUE(f.toasts.errors.isEmpty());
    EXPECT_TRUE(f.output.delivered.isEmpty());
    EXPECT_EQ(f.quiet.cues, QList{SoundCue::Stop}) << "the widget never showed, the cue did";
    EXPECT_EQ(f.enhancer.prewarms, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.saved.isEmpty()) << "notes keep no history record";
}

// The old body is trimmed at both ends and joined to the new text by one empty line. The AI is
// switched on, but the missing exclamation mark at the end shows that it was not used. Success is
// silent: no toast of any kind.
TEST(DictationControllerTest, ATakeIsAppendedToItsNote)
{
    Fixture f;
    f.settings.setAiEnabled(true);
    const NoteRecord target = f.storedNote(QStringLiteral("  stary tekst \n\n"));
    f.take(TakeDestination::appendToNote(target.id));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !f.notesSaved.isEmpty(); }));
    EXPECT_EQ(f.notes.at(target.id).body, QStringLiteral("stary tekst\n\nDzień dobry"))
        << "no AI on a note";
    EXPECT_EQ(f.notes.size(), 1u);
    EXPECT_EQ(f.notesSaved, QList{target.id});
    EXPECT_TRUE(f.toasts.isEmpty());
    EXPECT_TRUE(f.takeFiles().isEmpty());
    EXPECT_TRUE(f.noteFiles().isEmpty()) << "an appended take keeps no audio";
}

// When the target has been deleted, the text goes into a new note so it is not lost. That note has
// an id of its own, neither the deleted note's nor the take's, and no audio, as for any appended
// take. The toast explains the change and its button opens the new note.
TEST(DictationControllerTest, AppendingToAGoneNoteMakesANewOne)
{
    Fixture f;
    const QUuid gone = QUuid::createUuid();
    f.take(TakeDestination::appendToNote(gone));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !f.notesSaved.isEmpty(); }));
    ASSERT_EQ(f.notes.size(), 1u);
    const NoteRecord &note = f.notes.begin()->second;
    EXPECT_NE(note.id, gone);
    EXPECT_NE(note.id, f.capture.lastID());
    EXPECT_EQ(note.body, QStringLiteral("Dzień dobry"));
    EXPECT_EQ(note.audioFileName, std::nullopt);
    EXPECT_EQ(note.audioDuration, 0.0);
    EXPECT_EQ(f.notesSaved, QList{note.id});
    ASSERT_EQ(f.toasts.actionMessages(),
              QStringList{QStringLiteral("Tamtej notatki już nie było, więc tekst trafił do "
                                         "nowej.")});
    f.toasts.actions[0].run();
    EXPECT_EQ(f.notesOpened, QList{note.id});
    EXPECT_TRUE(f.takeFiles().isEmpty());
}

TEST(DictationControllerTest, AFailedTakeForANoteKeepsItsAudioOnlyInANewNote)
{
    const QString message = STTError::timeout().message();
    {
        Fixture f;
        f.router.error = DictationError::stt(STTError::timeout());
        f.take(TakeDestination::newNote());
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !f.notesSaved.isEmpty(); }));
        const QUuid id = f.capture.lastID();
        ASSERT_EQ(f.notes.count(id), 1u);
        const NoteRecord &note = f.notes.at(id);
        // The body is empty and the error is kept in the note beside the audio, so the recording
        // can still be found from there.
        EXPECT_EQ(note.body, QString());
        ASSERT_TRUE(note.transcriptError);
        EXPECT_TRUE(StoredMessage::isEncoded(*note.transcriptError));
        EXPECT_EQ(StoredMessage::text(*note.transcriptError), message);
        EXPECT_EQ(note.audioDuration, 2.0);
        EXPECT_EQ(note.transcriptModel, std::nullopt);
        EXPECT_EQ(f.noteFiles(), QStringList{*note.audioFileName});
        EXPECT_TRUE(f.toasts.errors.isEmpty()) << "no pipeline toast for a new note";
        ASSERT_EQ(f.toasts.actionMessages(),
                  QStringList{QStringLiteral("Nie udało się przepisać notatki. Nagranie jest w "
                                             "Notatkach.")});
        f.toasts.actions[0].run();
        EXPECT_EQ(f.notesOpened, QList{id});
    }
    {
        Fixture f;
        f.router.error = DictationError::stt(STTError::timeout());
        const NoteRecord target = f.storedNote(QStringLiteral("abc"));
        f.take(TakeDestination::appendToNote(target.id));
        QCoreApplication::processEvents();
        EXPECT_EQ(f.toasts.errors, QStringList{message});
        EXPECT_TRUE(f.toasts.actions.isEmpty());
        // The whole note is compared: a failed append must not add an error, an empty paragraph or
        // anything else to a note that was fine before. Its recording is discarded.
        EXPECT_EQ(f.notes.at(target.id), target);
        EXPECT_TRUE(f.takeFiles().isEmpty());
        EXPECT_TRUE(f.noteFiles().isEmpty());
        EXPECT_TRUE(f.saved.isEmpty());
    }
}

// Whatever goes wrong in storing a note, one audio file must remain, and any text must end up on
// the clipboard. Exactly one error tells the user so, and no button offers to open a note that
// does not exist.
TEST(DictationControllerTest, ANoteThatCannotBeStoredKeepsTheAudioAndTheText)
{
    enum class Failure { store, move };
    struct Case
    {
        const char *name;
        bool appending;
        bool targetGone;
        bool takeFails;
        Failure failure;
    } cases[] = {
        {"new note, store refuses", false, false, false, Failure::store},
        {"new note, move fails", false, false, false, Failure::move},
        {"append, store refuses", true, false, false, Failure::store},
        {"append to a gone note, store refuses", true, true, false, Failure::store},
        {"failed take for a new note, store refuses", false, false, true, Failure::store},
        {"failed take for a new note, move fails", false, false, true, Failure::move},
    };
    const QString storeMessage = storeFailure().userMessage();
    for (const Case &c : cases) {
        Fixture f;
        if (c.takeFails)
            f.router.error = DictationError::stt(STTError::timeout());
        if (c.failure == Failure::move) {
            // A file where the notes folder should be.
            TestSupport::writeFile(f.notesFolder, "x");
        } else {
            f.createNoteFails = true;
            // For a deleted target the edit must go through and find nothing, so that the
            // controller moves on to creating a note; that creation is what fails. If the edit
            // itself failed, the row would only repeat the one before it.
            f.modifyNoteFails = c.appending && !c.targetGone;
        }
        // A fresh id that matches no note, which is what the row with the missing target needs.
        QUuid target = QUuid::createUuid();
        if (c.appending && !c.targetGone)
            target = f.storedNote(QStringLiteral("abc")).id;
        // 1 when a target was stored just above, otherwise 0; a failure must leave the number as
        // it was.
        const std::size_t notesBefore = f.notes.size();
        f.take(c.appending ? TakeDestination::appendToNote(target) : TakeDestination::newNote());
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !f.toasts.errors.isEmpty(); })) << c.name;

        EXPECT_EQ(f.notes.size(), notesBefore) << c.name;
        EXPECT_TRUE(f.notesSaved.isEmpty()) << c.name;
        EXPECT_TRUE(f.toasts.actions.isEmpty()) << c.name;
        // A new note's audio is moved before the store is asked, so when the store refuses, the
        // file is already in the notes folder. If the move fails it stays where it was recorded,
        // and an appended take is not moved at all.
        const bool moved = !c.appending && c.failure == Failure::store;
        EXPECT_EQ(f.takeFiles().size() + f.noteFiles().size(), 1u) << c.name << ": audio kept";
        EXPECT_EQ(f.noteFiles().size(), moved ? 1 : 0) << c.name;
        ASSERT_EQ(f.toasts.errors.size(), 1) << c.name;
        const QString shown = f.toasts.errors[0];
        // A failed take has no text to rescue, so nothing is copied. Its message opens with the
        // transcription error, not with the storing error that came after it.
        if (c.takeFails) {
            EXPECT_TRUE(f.output.copied.isEmpty()) << c.name;
            EXPECT_EQ(shown, STTError::timeout().message() + " Nagranie zachowano.") << c.name;
        } else {
            EXPECT_EQ(f.output.copied, QStringList{QStringLiteral("Dzień dobry")}) << c.name;
            EXPECT_TRUE(shown.endsWith(" Nagranie zachowano, a tekst skopiowano do schowka."))
                << c.name;
            // The message gives the cause first and then what was kept, so the start differs with
            // the failure and the ending does not.
            const QString reason = c.failure == Failure::store
                                       ? storeMessage
                                       : QStringLiteral("Nie udało się utworzyć folderu notatek");
            EXPECT_TRUE(shown.startsWith(reason)) << c.name;
        }
    }
}

// The controller is free again before the note is stored, so a second take can begin while the
// first still waits for the store. When the first finishes, it must report its note without ending
// the newer take, releasing Escape or touching its file.
TEST(DictationControllerTest, ANewerTakeMayRecordWhileTheLastNoteIsStored)
{
    Fixture f;
    f.storeGate.held = true;
    QCoro::waitFor(f.controller->start(TakeDestination::newNote()));
    const QUuid first = f.capture.lastID();
    auto stopping = f.controller->stop();
    // The stop has run up to the held store, so this reads the phase while the note is still
    // unsaved.
    ASSERT_EQ(f.controller->phase(), DictationPhase::idle) << "off the screen before the store";
    QCoro::waitFor(f.controller->start(TakeDestination::paste()));
    f.storeGate.open();
    QCoro::waitFor(stopping);

    EXPECT_EQ(f.notesSaved, QList{first});
    EXPECT_EQ(f.toasts.actionMessages(), QStringList{QStringLiteral("Zapisano notatkę")});
    EXPECT_EQ(f.controller->phase(), DictationPhase::recording);
    EXPECT_TRUE(f.escapeArmed);
    // The first take's audio has moved into the notes folder, so the file left here is the one
    // being recorded.
    EXPECT_EQ(f.takeFiles(), QStringList{QFileInfo(f.capture.lastPath).fileName()});
}

#include "DictationControllerTest.moc"
