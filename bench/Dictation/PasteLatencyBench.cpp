// Hold-to-talk takes into a GTK editor of another process, with a stand-in
// speech engine that answers at once: the time from the key's release to the
// text in the editor, minus the engine's own time, over 20 takes.
//
//   scripts/with-test-services build/release/bench/Dictation/bench_paste_latency
#include "App/AppSettings.h"
#include "App/AppState.h"
#include "Data/Store.h"
#include "Networking/KeyStore.h"
#include "Platform/Desktop/X11WindowFocus.h"
#include "Platform/Settings/UserDefaults.h"
#include "Transcription/TranscriptionRouting.h"

#include "support/TestSupport.h"
#include "support/TextWindow.h"
#include "support/WindowManager.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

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
constexpr int takes = 20;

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

// A second of a quiet tone into the microphone pipe, at a real one's pace.
void playTone()
{
    const int fd = ::open(qgetenv("VELMORA_TEST_MIC_FIFO").constData(), O_WRONLY);
    if (fd < 0)
        return;
    QByteArray chunk(3200, '\0');
    auto *samples = reinterpret_cast<qint16 *>(chunk.data());
    auto next = Clock::now();
    for (int block = 0; block < 10; ++block) {
        for (int i = 0; i < 1600; ++i)
            samples[i] = qint16(3000 * std::sin(2 * M_PI * 440 * (block * 1600 + i) / 16000.0));
        if (::write(fd, chunk.constData(), size_t(chunk.size())) < 0)
            break;
        next += 100ms;
        std::this_thread::sleep_until(next);
    }
    ::close(fd);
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
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES") || !WindowManager::isOffered()) {
        std::fprintf(stderr, "run it under scripts/with-test-services with openbox installed\n");
        return 2;
    }
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("main")); // the presenter's window
    TextWindow editor;
    X11WindowFocus focus;
    if (!WindowManager::waitUntilManaging())
        return std::fprintf(stderr, "the window manager does not manage windows\n"), 1;
    mainWindow.show();
    if (!QTest::qWaitForWindowExposed(&mainWindow, 10000) || !editor.start() ||
        !TestSupport::waitUntil([&] { return focus.activeWindow() == editor.window(); }, 10000))
        return std::fprintf(stderr, "the editor did not get the focus\n"), 1;

    const TestSupport::ScratchDir scratch;
    auto defaults = std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("s.json")));
    AppSettings settings(defaults);
    settings.setSttEngine(STTEngine::elevenLabs);
    settings.setLivePreview(false);
    settings.setSounds(false);
    const auto router = std::make_shared<InstantRouter>();
    AppStateOverrides overrides;
    overrides.modelContainer = Store::openContainer(scratch.file("Velmora.store"));
    overrides.searchIndexURL = scratch.file("Search.sqlite");
    overrides.dictionaryURL = scratch.file("dictionary.json");
    overrides.systemMuteDefaults = defaults;
    overrides.keyStore = KeyStore::inMemory();
    overrides.router = router;
    AppState state(settings, overrides);
    state.startServices();
    UserKeyboard user;

    std::vector<double> latencies;
    QString expected;
    for (int take = 1; take <= takes; ++take) {
        user.key(x11RightAlt, true);
        std::atomic<bool> played{false};
        std::thread microphone([&played] {
            playTone();
            played = true;
        });
        TestSupport::waitUntil([&] { return played.load(); }, 10000);
        microphone.join();
        user.key(x11RightAlt, false);
        const auto released = Clock::now();
        expected += QStringLiteral("zdanie numer %1 ").arg(take);
        if (!TestSupport::waitUntil([&] { return editor.text() == expected; }, 10000)) {
            std::fprintf(stderr, "take %d never arrived: \"%s\"\n", take,
                         qUtf8Printable(editor.text()));
            return 1;
        }
        const auto inserted = Clock::now();
        const double ms =
            std::chrono::duration<double, std::milli>(inserted - released - router->engineTime)
                .count();
        latencies.push_back(ms);
        std::printf("take %2d: %6.1f ms\n", take, ms);
        TestSupport::waitUntil([&] { return state.dictation().phase() == DictationPhase::idle; },
                               10000);
        QTest::qWait(400); // past the shortcut's cool-down
    }
    state.stopServices();
    std::printf("key release -> text inserted, %d takes: p50 %.1f ms, p95 %.1f ms\n", takes,
                percentile(latencies, 0.5), percentile(latencies, 0.95));
    return 0;
}
