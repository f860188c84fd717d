/*
 * Tests how the recording input is chosen and how changes to it are reported. AudioDevices::pick
 * is checked first as a plain function over lists. The Fixture then runs AudioDevices on a fake
 * server, a selection kept in memory and, where needed, a lid state file, and counts route
 * changes. Server notifications are posted to the main thread, so tests run the event loop before
 * looking at the outcome. The last test repeats the main path on a real PulseAudio server and is
 * skipped without the test services.
 */
#include "Audio/AudioDevices.h"
#include "Audio/MicrophonePermission.h"
#include "Platform/Audio/PulseAudioServer.h"

#include "AudioTestSupport.h"
#include "FakeAudioServer.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace AudioTestSupport;
using Input = AudioDevices::Input;

namespace {

// The third field is the model uid and the fourth the name shown. usb and usbTwin share a model
// under different uids, as one device does when it comes back under a new uid; the last two have
// no model uid.
const Input builtIn{1, "alsa_input.pci.analog", "HDA Intel", "Mikrofon wbudowany", true};
const Input usb{2, "alsa_input.usb-mic", "USB Mic", "USB", false};
const Input usbTwin{3, "alsa_input.usb-mic-2", "USB Mic", "USB 2", false};
const Input unknownModel{4, "bluez_input.headset", "", "Słuchawki", false};
const Input otherUnknownModel{5, "virtual_input", "", "Wirtualny", false};

TEST(AudioDevicesPickTest, ChoosesAsTheRuleSays)
{
    using S = AudioInputSelection;
    struct Case
    {
        const char *what;
        AudioInputSelection selection;
        QList<Input> inputs;
        std::optional<QString> defaultUID;
        bool lidClosed;
        std::optional<Input> expected;
    };
    // The order is saved uid, saved model uid, system default, built-in, first in the list; a
    // closed lid rules out built-in inputs before any of these. In both empty-model cases an input
    // with an empty model uid stands first, so matching "" with "" would pick it and not builtIn.
    const Case cases[] = {
        {"saved device by uid",
         S::device(usb.uid, usb.modelUID),
         {builtIn, usb},
         builtIn.uid,
         false,
         usb},
        {"saved device returns under a new uid",
         S::device("gone", "USB Mic"),
         {builtIn, usbTwin},
         builtIn.uid,
         false,
         usbTwin},
        {"empty model uids are no match",
         S::device("gone", ""),
         {unknownModel, builtIn},
         builtIn.uid,
         false,
         builtIn},
        {"empty model uid, no default",
         S::device("gone", ""),
         {otherUnknownModel, builtIn},
         std::nullopt,
         false,
         builtIn},
        {"system default", S::systemDefault(), {builtIn, usb}, usb.uid, false, usb},
        {"default not listed falls to built-in",
         S::systemDefault(),
         {usb, builtIn},
         "some.monitor",
         false,
         builtIn},
        {"no built-in: first input",
         S::systemDefault(),
         {usb, unknownModel},
         std::nullopt,
         false,
         usb},
        {"lid closed, only built-in",
         S::systemDefault(),
         {builtIn},
         builtIn.uid,
         true,
         std::nullopt},
        {"lid closed skips saved built-in",
         S::device(builtIn.uid, builtIn.modelUID),
         {builtIn, usb},
         builtIn.uid,
         true,
         usb},
        {"lid closed skips default built-in",
         S::systemDefault(),
         {builtIn, usb},
         builtIn.uid,
         true,
         usb},
        {"no inputs", S::device(usb.uid, usb.modelUID), {}, usb.uid, false, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AudioDevices::pick(c.selection, c.inputs, c.defaultUID, c.lidClosed), c.expected)
            << c.what;
}

struct Fixture
{
    // The callbacks hold this, so a Fixture must stay where it was built and not be copied or
    // moved.
    explicit Fixture(std::shared_ptr<AudioServer> server, LidMonitor::Options lid = {})
        : devices(std::move(server),
                  {[this] { return AudioInputSelection::fromStoredData(stored); },
                   [this](const AudioInputSelection &s) { stored = s.toJson(); }},
                  std::move(lid))
    {
        // Set after construction, so the count starts from the state AudioDevices found at the
        // start.
        devices.onRouteChange = [this] { ++routeChanges; };
    }
    // Declared before devices because the callbacks use it: it is ready before devices is built
    // and outlives it. Empty means that nothing was saved, which reads back as the system default.
    QByteArray stored;
    int routeChanges = 0;
    AudioDevices devices;
};

AudioSourceInfo source(const Input &input)
{
    // The name goes before the model uid here, the reverse of the Input values above. Both are
    // strings, so a swap would still compile.
    return {input.id, input.uid, input.name, input.modelUID, input.isBuiltIn, 1, 48000};
}

TEST(AudioDevicesTest, NotificationsThatChangeNothingStayQuiet)
{
    auto server = std::make_shared<FakeAudioServer>();
    server->sourceList = {source(builtIn)};
    server->defaultSource = builtIn.uid;
    Fixture f(server);
    EXPECT_EQ(f.devices.inputs(), QList<Input>{builtIn});

    // The notification says what kind of thing changed, not whether it did; AudioDevices has to
    // compare the new list with the old one.
    server->notify(AudioServer::Change::Sources);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.routeChanges, 0);

    // The list is changed before the notification, as a listener reads it in response.
    server->sourceList.push_back(source(usb));
    server->notify(AudioServer::Change::Sources);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.routeChanges == 1; }));
    EXPECT_EQ(f.devices.inputs(), (QList<Input>{builtIn, usb}));
}

TEST(AudioDevicesTest, SavingTheStoredChoiceChangesNoRoute)
{
    Fixture f(std::make_shared<FakeAudioServer>());
    // With nothing stored the selection already is the system default, so this neither saves nor
    // reports anything.
    f.devices.setSelection(AudioInputSelection::systemDefault());
    EXPECT_EQ(f.routeChanges, 0);
    EXPECT_TRUE(f.stored.isEmpty());
    f.devices.setSelection(AudioInputSelection::device(usb.uid, usb.modelUID));
    // The second, identical call must not count, which leaves one route change.
    f.devices.setSelection(AudioInputSelection::device(usb.uid, usb.modelUID));
    EXPECT_EQ(f.routeChanges, 1);
    EXPECT_EQ(f.devices.selection(), AudioInputSelection::device(usb.uid, usb.modelUID));
}

TEST(AudioDevicesTest, FollowsTheLid)
{
    TestSupport::ScratchDir dir;
    // The layout follows /proc/acpi/button/lid: a directory for the switch with a file named state
    // inside. The monitor is given the parent directory.
    QDir().mkpath(dir.file("LID0"));
    const QString state = dir.file("LID0/state");
    TestSupport::writeFile(state, "state:      open\n");
    auto server = std::make_shared<FakeAudioServer>();
    server->sourceList = {source(builtIn)};
    Fixture f(server, {dir.path(), 20});
    EXPECT_FALSE(f.devices.isLidClosed());
    EXPECT_TRUE(f.devices.resolveInput());

    TestSupport::writeFile(state, "state:      closed\n");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.devices.isLidClosed(); }));
    // The built-in microphone is the sole input, so closing the lid leaves nothing to record from.
    EXPECT_EQ(f.devices.resolveInput(), std::nullopt);
    TestSupport::writeFile(state, "state:      open\n");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !f.devices.isLidClosed(); }));
    // Readings of an unchanged lid are not changes.
    QTest::qWait(100);
    // One change for closing and one for opening.
    EXPECT_EQ(f.routeChanges, 2);
}

TEST(AudioDevicesTest, NoLidSwitchMeansOpen)
{
    TestSupport::ScratchDir dir;
    // A machine without a lid has no such directory, and its built-in microphone must stay usable.
    Fixture f(std::make_shared<FakeAudioServer>(), {dir.file("absent"), 20});
    EXPECT_FALSE(f.devices.isLidClosed());
}

TEST(MicrophonePermissionTest, RefusalByTheServerIsDenial)
{
    auto server = std::make_shared<FakeAudioServer>();
    server->defaultSource = "mic";
    AudioServerError refused("Access denied");
    refused.accessDenied = true;
    // The fake server answers recording attempts with this error, whose accessDenied flag marks it
    // as a refusal.
    server->recordError = refused;
    EXPECT_EQ(MicrophonePermission::authorizationStatus(*server),
              MicrophonePermission::Status::Denied);
    EXPECT_FALSE(TestAwait::run(MicrophonePermission::request(server)));
    // Without a default source the request also resolves to false; it does not throw.
    server->defaultSource.reset();
    EXPECT_FALSE(TestAwait::run(MicrophonePermission::request(server)));
}

TEST(AudioObjectListenerTest, CallsOnlyWhileAlive)
{
    auto server = std::make_shared<FakeAudioServer>();
    // Lives outside the block so that it can still be read after the listener is gone.
    int calls = 0;
    {
        AudioObjectListener listener(server, AudioServer::Change::Sources, [&] { ++calls; });
        // A change of another kind must not reach the callback; if it did, the final count would
        // exceed one.
        server->notify(AudioServer::Change::DefaultSink);
        server->notify(AudioServer::Change::Sources);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return calls == 1; }));
        // Posted, then released before the main thread got to it.
        server->notify(AudioServer::Change::Sources);
    }
    server->notify(AudioServer::Change::Sources);
    // Runs whatever is still queued, so a call left over from the destroyed listener would show in
    // the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

// --- with the test services' PulseAudio -----------------------------------

TEST(AudioDevicesServerTest, FollowsAVirtualSourceAndFallsBack)
{
    if (!haveTestServices())
        GTEST_SKIP() << "needs scripts/with-test-services";
    auto server = PulseAudioServer::shared();
    Fixture f(server);
    // Asks for the list again at each call, so it can be polled while the server adds or removes
    // sources.
    const auto has = [&](const QString &uid) {
        for (const Input &input : f.devices.inputs()) {
            if (input.uid == uid)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(has("velmora_mic"));
    EXPECT_EQ(f.devices.defaultUID(), "velmora_mic");
    EXPECT_TRUE(TestAwait::run(MicrophonePermission::request(server)));

    VirtualSource extra("velmora_devices_extra");
    ASSERT_TRUE(extra.isLoaded());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return has("velmora_devices_extra"); }, 10000));
    // A lower bound, since a real server may announce one new source with several notifications.
    EXPECT_GE(f.routeChanges, 1);
    f.devices.setSelection(AudioInputSelection::device("velmora_devices_extra", ""));
    ASSERT_TRUE(f.devices.resolveInput());
    EXPECT_EQ(f.devices.resolveInput()->uid, "velmora_devices_extra");

    // Later counts are compared with this value because the number of earlier changes is not
    // fixed.
    const int before = f.routeChanges;
    // Unloaded by hand so that the source disappears while devices is still watching.
    extra.unload();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !has("velmora_devices_extra"); }, 10000));
    EXPECT_GT(f.routeChanges, before);
    // The chosen device is gone; its empty model id matches nothing else.
    ASSERT_TRUE(f.devices.resolveInput());
    EXPECT_EQ(f.devices.resolveInput()->uid, "velmora_mic");
}

} // namespace
