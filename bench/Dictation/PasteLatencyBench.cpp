// Hold-to-talk takes into a GTK editor of another process: the time from the
// key's release to the text in the editor.
//
// By default a stand-in speech engine answers at once, a second of tone is
// spoken and the engine's own time is taken off. With --engine, the
// on-device engine at large-v3 turbo dimensions (generated weights, the
// small synthetic vocabulary, decoder steps capped at 24) transcribes a 5 s
// espeak-ng utterance, on each arithmetic path of --paths in turn (default:
// f32, then the fastest this machine has), and nothing is taken off.
//
// With --wayland, in a Wayland session (with-test-services --sway): the
// editor is a native Wayland field, the key's press and release are the
// commands a compositor bind runs (`velmora --dictation press|release`, a
// process and a session-bus call each), and the paste goes through the
// compositor's virtual keyboard and data-control clipboard.
//
//   scripts/with-test-services build/release/bench/Dictation/bench_paste_latency
//       [--engine [--paths=f32,bf16,amx | --product]] [--takes=N]
//   QT_QPA_PLATFORM=xcb scripts/with-test-services --sway
//       build/release/bench/Dictation/bench_paste_latency --wayland [--takes=N]
#include "App/AppState.h"
#include "App/Settings/AppSettings.h"
#include "Data/Store.h"
#include "Networking/KeyStore.h"
#include "Platform/Desktop/DictationBus.h"
#include "Platform/Desktop/X11WindowFocus.h"
#include "Support/Settings/UserDefaults.h"
#include "Transcription/TranscriptionRouting.h"
#include "Transcription/Whisper/WhisperArithmetic.h"
#include "Transcription/WhisperEngine.h"

#include "BenchAudio.h"
#include "CappedPipeline.h"
#include "support/TinyWhisperModel.h"

#include "support/TestSupport.h"
#include "support/TextWindow.h"
#include "support/WaylandField.h"
#include "support/WindowManager.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr unsigned int x11RightAlt = 108;
constexpr int defaultTakes = 20;
constexpr int engineSteps = 24;
constexpr int utteranceSamples = 5 * 16000;

class InstantRouter : public TranscriptionRouting
{
public:
    QCoro::Task<TranscriptionResult> transcribe(CapturedAudio, STTEngine, std::optional<QString>,
                                                QStringList, std::stop_token) override
    {
        const auto began = Clock::now();
        ++count;
        TranscriptionResult result{QStringLiteral("zdanie numer %1").arg(count),
                                   QStringLiteral("stand-in"),
                                   0,
                                   false,
                                   {},
                                   false};
        engineTime = Clock::now() - began;
        co_return result;
    }
    int count = 0;
    Clock::duration engineTime{};
};

// The on-device engine behind the take, as the router would run it.
class EngineRouter : public TranscriptionRouting
{
public:
    QCoro::Task<TranscriptionResult> transcribe(CapturedAudio audio, STTEngine,
                                                std::optional<QString>, QStringList,
                                                std::stop_token) override
    {
        const auto began = Clock::now();
        auto passing = engine->transcribe(std::move(audio.samples), QStringLiteral("pl"));
        QString text = co_await passing;
        engineTime = Clock::now() - began;
        co_return TranscriptionResult{text, QStringLiteral("whisper"), 0, false, {}, false};
    }
    std::shared_ptr<WhisperEngine> engine;
    Clock::duration engineTime{};
};

// 16 kHz samples into the microphone pipe, at a real microphone's pace.
void play(const std::vector<float> &audio)
{
    const int fd = ::open(qgetenv("VELMORA_TEST_MIC_FIFO").constData(), O_WRONLY);
    if (fd < 0)
        return;
    constexpr std::size_t block = 1600; // 100 ms
    std::vector<qint16> chunk(block);
    auto next = Clock::now();
    for (std::size_t at = 0; at < audio.size(); at += block) {
        for (std::size_t i = 0; i < block; ++i) {
            const float v = at + i < audio.size() ? audio[at + i] : 0.0f;
            chunk[i] = qint16(std::clamp(v, -1.0f, 1.0f) * 32767);
        }
        if (::write(fd, chunk.data(), chunk.size() * sizeof(qint16)) < 0)
            break;
        next += 100ms;
        std::this_thread::sleep_until(next);
    }
    ::close(fd);
}

std::vector<float> tone()
{
    std::vector<float> audio(16000);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = float(3000.0 / 32767 * std::sin(2 * M_PI * 440 * double(i) / 16000.0));
    return audio;
}

// A Polish sentence by espeak-ng, 16 kHz mono, made exactly 5 s long.
std::vector<float> utterance(const QString &folder)
{
    const QString raw = folder + QStringLiteral("/raw.wav"),
                  wav = folder + QStringLiteral("/u.wav");
    const QString sentence = QStringLiteral("Proszę przygotować krótkie podsumowanie spotkania i "
                                            "wysłać je do całego zespołu jutro rano.");
    if (QProcess::execute(QStringLiteral("espeak-ng"),
                          {QStringLiteral("-v"), QStringLiteral("pl"), QStringLiteral("-s"),
                           QStringLiteral("150"), QStringLiteral("-w"), raw, sentence}) != 0 ||
        QProcess::execute(QStringLiteral("sox"),
                          {raw, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                           QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), wav}) !=
            0)
        return {};
    std::vector<float> audio = BenchAudio::readMono16k(qPrintable(wav));
    if (!audio.empty())
        audio.resize(utteranceSamples, 0.0f);
    return audio;
}

int option(int argc, char **argv, const char *name, int fallback)
{
    const QByteArray prefix = QByteArray("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith(prefix))
            return QByteArray(argv[i]).mid(prefix.size()).toInt();
    return fallback;
}

QString textOption(int argc, char **argv, const char *name)
{
    const QByteArray prefix = QByteArray("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith(prefix))
            return QString::fromUtf8(QByteArray(argv[i]).mid(prefix.size()));
    return {};
}

bool flag(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == QByteArray("--") + name)
            return true;
    return false;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const double rank = p * double(values.size() - 1);
    const auto low = size_t(std::floor(rank));
    const auto high = size_t(std::ceil(rank));
    return values[low] + (values[high] - values[low]) * (rank - double(low));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("VELMORA_TEST_HOST", "1");
    // A data folder of the bench's own: the application's engine must find no
    // model at its start, since it would map files the bench then rewrites
    // (and a user's own model is never touched).
    const QTemporaryDir dataFolder;
    qputenv("VELMORA_DATA_DIR", dataFolder.path().toUtf8());
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES") || !WindowManager::isOffered()) {
        std::fprintf(stderr, "run it under scripts/with-test-services with openbox installed\n");
        return 2;
    }
    const bool wayland = flag(argc, argv, "wayland");
    if (wayland && !qEnvironmentVariableIsSet("VELMORA_TEST_SWAY"))
        return std::fprintf(stderr, "--wayland runs under scripts/with-test-services --sway\n"), 2;
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("main")); // the presenter's window
    TextWindow editor;
    WaylandField waylandEditor;
    X11WindowFocus focus;
    if (!WindowManager::waitUntilManaging())
        return std::fprintf(stderr, "the window manager does not manage windows\n"), 1;
    mainWindow.show();
    if (wayland) {
        if (!QTest::qWaitForWindowExposed(&mainWindow, 10000) || !waylandEditor.start())
            return std::fprintf(stderr, "the Wayland field did not start\n"), 1;
    } else if (!QTest::qWaitForWindowExposed(&mainWindow, 10000) || !editor.start() ||
               !TestSupport::waitUntil([&] { return focus.activeWindow() == editor.window(); },
                                       10000)) {
        return std::fprintf(stderr, "the editor did not get the focus\n"), 1;
    }
    const auto editorText = [&] { return wayland ? waylandEditor.text() : editor.text(); };

    const TestSupport::ScratchDir scratch;
    auto defaults = std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("s.json")));
    AppSettings settings(defaults);
    settings.setSttEngine(STTEngine::elevenLabs);
    settings.setLivePreview(false);
    settings.setSounds(false);
    const bool useEngine = flag(argc, argv, "engine");
    const int takes = option(argc, argv, "takes", defaultTakes);
    std::vector<Whisper::EncoderArithmetic> paths{Whisper::EncoderArithmetic::f32,
                                                  Whisper::Arithmetic::fastest().encoder};
    if (const QString names = textOption(argc, argv, "paths"); !names.isEmpty()) {
        paths.clear();
        for (const QString &name : names.split(QLatin1Char(','))) {
            const auto path = Whisper::encoderFromName(name.trimmed());
            if (!path)
                return std::fprintf(stderr, "unknown path %s\n", qPrintable(name)), 2;
            paths.push_back(*path);
        }
    }
    if (paths.size() == 2 && paths[0] == paths[1])
        paths.pop_back();
    std::vector<float> speech;
    const QTemporaryDir audioFolder;
    if (useEngine) {
        speech = utterance(audioFolder.path());
        if (speech.empty())
            return std::fprintf(stderr, "espeak-ng and sox could not make the utterance\n"), 1;
    }
    const auto standIn = std::make_shared<InstantRouter>();
    const auto engineRouter = std::make_shared<EngineRouter>();
    std::shared_ptr<TranscriptionRouting> router = standIn;
    if (useEngine)
        router = engineRouter;
    AppStateOverrides overrides;
    overrides.modelContainer = Store::openContainer(scratch.file("Velmora.store"));
    overrides.searchIndexURL = scratch.file("Search.sqlite");
    overrides.dictionaryURL = scratch.file("dictionary.json");
    overrides.systemMuteDefaults = defaults;
    overrides.keyStore = KeyStore::inMemory();
    overrides.router = router;
    // The take's samples reach the bench's engine as they would the application's.
    overrides.prepareTake = [engineRouter](std::shared_ptr<SampleBuffer> buffer) {
        return engineRouter->engine ? engineRouter->engine->prepareTake(std::move(buffer))
                                    : nullptr;
    };
    AppState state(settings, overrides);
    state.startServices();
    UserKeyboard user;
    // What a compositor's bind runs on the key's press and release.
    DictationBusService bus;
    if (wayland && !bus.registerOnBus())
        return std::fprintf(stderr, "the session bus name is taken\n"), 1;
    QObject::connect(&bus, &DictationBusService::commandReceived, &state,
                     [&state](DictationCommand command) { state.runDictationCommand(command); });
    const auto key = [&](bool down) {
        if (!wayland)
            return user.key(x11RightAlt, down);
        QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                                {QStringLiteral("--dictation"),
                                 down ? QStringLiteral("press") : QStringLiteral("release")});
    };
    if (useEngine) {
        // Only now: the application's own engine found no model at its start
        // and stays unloaded, so one model is in memory, the bench's.
        std::printf("generating the model files at large-v3 turbo dimensions...\n");
        std::fflush(stdout);
        TinyWhisper::Dimensions dims = TinyWhisper::turboDimensions();
        dims.vocabSize = 0; // the synthetic tokenizer's vocabulary
        TinyWhisper::install(dims);
    }

    // One series of takes; nothing: a take never arrived.
    const auto series = [&](const std::vector<float> &audio, const auto &engineTime,
                            bool subtractEngine) -> std::optional<std::vector<double>> {
        std::vector<double> latencies;
        for (int take = 1; take <= takes; ++take) {
            const QString before = editorText();
            key(true);
            std::atomic<bool> played{false};
            std::thread microphone([&] {
                play(audio);
                played = true;
            });
            TestSupport::waitUntil([&] { return played.load(); }, 20000);
            microphone.join();
            key(false);
            const auto released = Clock::now();
            if (!TestSupport::waitUntil([&] { return editorText() != before; }, 60000)) {
                std::fprintf(stderr, "take %d never arrived: \"%s\"\n", take,
                             qUtf8Printable(editorText()));
                return std::nullopt;
            }
            const auto inserted = Clock::now();
            const Clock::duration engine = subtractEngine ? engineTime() : Clock::duration{};
            const double ms =
                std::chrono::duration<double, std::milli>(inserted - released - engine).count();
            latencies.push_back(ms);
            std::printf("take %2d: %7.1f ms (engine %.0f ms)\n", take, ms,
                        std::chrono::duration<double, std::milli>(engineTime()).count());
            std::fflush(stdout);
            TestSupport::waitUntil(
                [&] { return state.dictation().phase() == DictationPhase::idle; }, 60000);
            QTest::qWait(400); // past the shortcut's cool-down
        }
        return latencies;
    };
    const auto report = [&](const char *what, const std::vector<double> &latencies) {
        std::printf("%s: key release -> text inserted, %d takes: p50 %.1f ms, p95 %.1f ms\n", what,
                    takes, percentile(latencies, 0.5), percentile(latencies, 0.95));
    };

    if (!useEngine) {
        const auto latencies = series(
            tone(), [&] { return standIn->engineTime; }, true);
        state.stopServices();
        if (!latencies)
            return 1;
        report(wayland ? "stand-in engine, sway" : "stand-in engine, X11", *latencies);
        return 0;
    }
    // --product: one series with nothing forced, the choices the program
    // measures at the model's first load (its 8-bit form among them).
    const bool asTheProductRuns = flag(argc, argv, "product");
    if (asTheProductRuns)
        paths.resize(1);
    int failures = 0;
    for (const Whisper::EncoderArithmetic path : paths) {
        QString why;
        if (asTheProductRuns) {
            qunsetenv("VELMORA_WHISPER_KERNELS");
        } else if (!Whisper::encoderAvailable(path, &why)) {
            std::printf("path %s: skipped, %s\n", Whisper::encoderName(path), qPrintable(why));
            continue;
        } else {
            qputenv("VELMORA_WHISPER_KERNELS", Whisper::encoderName(path));
        }
        const char *name = asTheProductRuns ? "product" : Whisper::encoderName(path);
        engineRouter->engine = std::make_shared<WhisperEngine>(
            [](const Whisper::PipelineConfiguration &configuration) {
                return std::make_shared<CappedPipeline>(Whisper::createPipeline(configuration),
                                                        [](std::size_t) { return engineSteps; });
            });
        QCoro::waitFor(engineRouter->engine->load());
        std::printf("path %s: model loaded (%s)\n", name,
                    Whisper::describe(Whisper::Arithmetic::chosen()).c_str());
        const auto latencies = series(
            speech, [&] { return engineRouter->engineTime; }, false);
        engineRouter->engine.reset();
        if (!latencies) {
            ++failures;
            continue;
        }
        report(name, *latencies);
    }
    state.stopServices();
    return failures == 0 ? 0 : 1;
}
