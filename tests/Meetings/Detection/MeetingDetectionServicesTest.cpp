// The detector over the real scan: the test sound server's record streams,
// the processes behind them and, for browsers, window titles on the test X
// server. A stand-in program copied under a call application's name plays
// the call application.
#include "Meetings/Detection/MeetingDetector.h"
#include "Platform/Audio/PulseAudioServer.h"
#include "Platform/Desktop/LiveCallScan.h"

#include "DetectionFakes.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>

namespace {

bool haveServices()
{
    return qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES");
}

// The stand-in, copied under `name` into a scratch folder and started.
class CallApp
{
public:
    // Every failure on the way leaves m_ok false, so a test must check ok() before it uses the
    // process.
    CallApp(const TestSupport::ScratchDir &dir, const QString &name, const QString &title = {})
    {
        const QString path = dir.file(name);
        // QFile::copy does not overwrite, and the browser test starts two programs under the same
        // name in one folder.
        QFile::remove(path);
        if (!QFile::copy(QStringLiteral(CALL_APP_CHILD), path))
            return;
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        QStringList arguments{QStringLiteral("--source"), QStringLiteral("velmora_mic")};
        if (!title.isEmpty())
            arguments << QStringLiteral("--title") << title;
        m_process.start(path, arguments);
        m_ok = m_process.waitForStarted(10000) && awaitReady();
    }
    ~CallApp()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool ok() const { return m_ok; }
    qint64 pid() const { return m_process.processId(); }
    // Sends one line and waits for the program to confirm it, so the change has been made on its
    // side when this returns.
    bool command(const char *line)
    {
        m_process.write(QByteArray(line) + '\n');
        return awaitReady();
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    bool awaitReady()
    {
        return TestSupport::waitUntil(
            [this] {
                m_process.waitForReadyRead(20);
                m_out += m_process.readAllStandardOutput();
                const qsizetype at = m_out.indexOf("ready\n");
                if (at < 0)
                    return false;
                // Removes the answer together with what precedes it; 6 is the length of "ready\n".
                // If it stayed, the next command would take this old answer for its own.
                m_out.remove(0, at + 6);
                return true;
            },
            20000);
    }

    QProcess m_process;
    QByteArray m_out;
    bool m_ok = false;
};

class LiveDetection : public testing::Test
{
protected:
    // Also called by a test in mid-course to get a new server connection and detector. The fakes
    // are not reset, so toasts and recorder state carry over.
    void SetUp() override
    {
        if (!haveServices())
            GTEST_SKIP() << "needs scripts/with-test-services";
        server = std::make_shared<PulseAudioServer>();
        MeetingDetector::Collaborators c;
        c.recorder = &recorder;
        c.toasts = &toasts;
        c.isEnabled = [] { return true; };
        c.openMeetings = [] {};
        c.scan = MeetingDetector::liveScan(LiveCallScan::system(server->processes()));
        // The detector's time is the number set by poll(), so a 45 s delay passes without waiting;
        // only the sound server and the processes run in real time.
        c.clock = [this] { return clock; };
        c.currentEvent = [] { return std::optional<CalendarEvent>(); };
        c.now = [this] {
            // The calendar time follows the same number: a clock of 66 is 10:01:06.
            return QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC).addSecs(qint64(clock));
        };
        c.sleep = sleeper.function();
        c.isRunning = LiveCallScan::isRunning;
        // A call starts after 5 s, ends after 45 s of absence, and the recording then stops after
        // a countdown of 15 s.
        detector = std::make_unique<MeetingDetector>(std::move(c), DetectionTracker(5, 45),
                                                     std::chrono::seconds(15));
    }

    // Waits until the server lists (or no longer lists) a record stream of `pid`.
    bool streamOf(qint64 pid, bool present)
    {
        // One loop serves both directions: it waits for a stream to appear or to go, as the server
        // reports changes with some delay.
        return TestSupport::waitUntil(
            [&] {
                bool found = false;
                for (const auto &stream : server->processes()->usingInput())
                    found = found || stream.pid == pid;
                return found == present;
            },
            20000);
    }
    void poll(double at)
    {
        clock = at;
        TestAwait::run(detector->tick());
    }
    // Polls every 2 s until a toast shows; its time, or -1.
    double pollUntilToast(double from, double to)
    {
        // Counted against the toasts already there, so one left from an earlier phase is not
        // mistaken for a new one.
        const qsizetype before = toasts.shown.size();
        for (double t = from; t <= to; t += 2) {
            poll(t);
            if (toasts.shown.size() > before)
                return t;
        }
        return -1;
    }

    TestSupport::ScratchDir dir;
    std::shared_ptr<PulseAudioServer> server;
    FakeRecorder recorder;
    FakeToasts toasts;
    FakeSleeper sleeper;
    double clock = 0;
    // Declared last and so destroyed first, while the fakes it points to still exist.
    std::unique_ptr<MeetingDetector> detector;
};

// One process goes through three rounds: the stream closes and the countdown stops the recording,
// the stream closes and the user goes on recording, and finally the process dies. Each round uses
// later clock values, since the detector carries its state along.
TEST_F(LiveDetection, ARecordStreamOfZoomIsACallUntilItClosesOrZoomQuits)
{
    CallApp zoom(dir, QStringLiteral("zoom"));
    ASSERT_TRUE(zoom.ok());
    ASSERT_TRUE(streamOf(zoom.pid(), true));

    // First seen at 0, the call passes the 5 s delay at the poll at 6.
    EXPECT_EQ(pollUntilToast(0, 20), 6);
    EXPECT_EQ(toasts.messages(),
              QStringList{QStringLiteral("Wygląda na spotkanie w Zoom. Nagrać notatki?")});
    recorder.record();
    EXPECT_EQ(pollUntilToast(8, 20), -1);

    // The stream closes while Zoom runs on: the call ends 45 s after it was last seen.
    ASSERT_TRUE(zoom.command("close"));
    ASSERT_TRUE(streamOf(zoom.pid(), false));
    // The last poll with the stream was at 20, so the end falls due at 65 and the next poll is at
    // 66.
    EXPECT_EQ(pollUntilToast(22, 120), 66);
    EXPECT_EQ(toasts.shown.last().message,
              QStringLiteral("Spotkanie w Zoom zakończone? Kończę notatki za 15 s."));
    ASSERT_EQ(sleeper.pending.size(), 1);
    EXPECT_EQ(sleeper.pending[0].duration, std::chrono::seconds(15));
    sleeper.wakeAll();
    EXPECT_EQ(recorder.stops, 1);

    // Again, and "Nagrywaj dalej" keeps the recording.
    ASSERT_TRUE(zoom.command("open"));
    ASSERT_TRUE(streamOf(zoom.pid(), true));
    EXPECT_EQ(pollUntilToast(200, 220), 206);
    recorder.record();
    // A poll while recording ties the call to the recording; without one, its end would bring no
    // offer to stop. It also moves the last sighting to 208, so the end comes at 254, the first
    // poll after 253.
    poll(208);
    ASSERT_TRUE(zoom.command("close"));
    ASSERT_TRUE(streamOf(zoom.pid(), false));
    EXPECT_EQ(pollUntilToast(210, 300), 254);
    toasts.shown.last().action();
    // The sleep of the cancelled countdown still ends here, and must no longer stop anything: the
    // count stays at 1 from the first round.
    sleeper.wakeAll();
    EXPECT_EQ(recorder.stops, 1);

    // Zoom back in the same recording (no offer), then killed: the call
    // ends at the next poll.
    ASSERT_TRUE(zoom.command("open"));
    ASSERT_TRUE(streamOf(zoom.pid(), true));
    EXPECT_EQ(pollUntilToast(400, 408), -1);
    EXPECT_TRUE(detector->inCall().contains(QStringLiteral("Zoom")));
    zoom.kill();
    ASSERT_TRUE(streamOf(zoom.pid(), false));
    // The last sighting was at 408, just 2 s before, so this end comes from the process being gone
    // and not from the 45 s delay.
    EXPECT_EQ(pollUntilToast(410, 410), 410);
    EXPECT_EQ(toasts.shown.last().message,
              QStringLiteral("Spotkanie w Zoom zakończone? Kończę notatki za 15 s."));
}

TEST_F(LiveDetection, ABrowserWithACallWindowIsACall)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    {
        // The block ends this process before the second one starts, so its window cannot influence
        // the second half.
        CallApp inbox(dir, QStringLiteral("chromium"), QStringLiteral("Inbox (3) - Mail"));
        ASSERT_TRUE(inbox.ok());
        ASSERT_TRUE(streamOf(inbox.pid(), true));
        // The browser does record, but its title has no call word, and a browser counts only with
        // a call window.
        EXPECT_EQ(pollUntilToast(0, 20), -1);
    }
    // The new detector has no memory of the first browser. The toast list was still empty, so the
    // single message expected below belongs to the second one.
    SetUp();
    CallApp meet(dir, QStringLiteral("chromium"), QStringLiteral("Weekly sync - Meet"));
    ASSERT_TRUE(meet.ok());
    ASSERT_TRUE(streamOf(meet.pid(), true));
    // The window is on the display once the server has it.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        // The program runs as chromium, but its windows are looked up under com.google.Chrome, the
        // owner that the catalog gives for both.
        return LiveCallScan::processesOf(QStringLiteral("com.google.Chrome")).contains(meet.pid());
    }));
    EXPECT_EQ(pollUntilToast(100, 120), 106);
    EXPECT_EQ(toasts.messages(),
              QStringList{QStringLiteral("Wygląda na spotkanie w Chrome. Nagrać notatki?")});
}

} // namespace
