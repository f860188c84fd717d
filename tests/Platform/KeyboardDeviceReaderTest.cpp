/*
 * Checks that raw Linux input events from several keyboards become one stream of hotkey events.
 * FIFOs take the place of the devices: a test writes input_event records into them, and the reader
 * passes what it makes of them to a callback that appends to a list under a mutex. Tests wait for
 * the list to reach a size before they compare it, since the reading goes on beside them.
 */
#include "Platform/Input/KeyboardDeviceReader.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Seen
{
    HotkeyTap::EventType type;
    quint16 keyCode;
    quint64 flags;
    bool isRepeat;
    bool operator==(const Seen &) const = default;
};

// Devices as FIFOs in a folder of their own; the ones named "mouse*" are
// not keyboards.
class KeyboardDeviceReaderTest : public ::testing::Test
{
protected:
    // The FIFOs must exist before the reader starts, or it would find no keyboard in the folder.
    void SetUp() override
    {
        for (const char *name : {"event0", "event1", "event7"}) {
            const QByteArray path = QFile::encodeName(dir.filePath(QString::fromLatin1(name)));
            ASSERT_EQ(mkfifo(path.constData(), 0600), 0);
        }
    }
    void TearDown() override
    {
        // The reader has to stop first. The list and the mutex are declared after it and so are
        // destroyed before it, and a late callback would use them when they are gone.
        reader.stop();
        for (const int fd : writers)
            close(fd);
    }

    bool start()
    {
        return reader.start([this](HotkeyTap::EventType type, quint16 keyCode, quint64 flags,
                                   bool isRepeat, double) {
            QMutexLocker lock(&mutex);
            seen.append({type, keyCode, flags, isRepeat});
            return false;
        });
    }
    int device(const char *name)
    {
        // Read-write: opening a FIFO for writing alone waits for a reader.
        const int fd = open(QFile::encodeName(dir.filePath(QString::fromLatin1(name))).constData(),
                            O_RDWR | O_NONBLOCK | O_CLOEXEC);
        writers.append(fd);
        return fd;
    }
    // The record goes out in a single write. It is far smaller than PIPE_BUF, so it enters the
    // FIFO whole and is never mixed with another.
    static void send(int fd, quint16 type, quint16 code, int value)
    {
        input_event event{};
        event.type = type;
        event.code = code;
        event.value = value;
        ASSERT_EQ(write(fd, &event, sizeof event), ssize_t(sizeof event));
    }
    // Returns a copy made under the lock, so a test can compare it while more events arrive.
    QList<Seen> events() const
    {
        QMutexLocker lock(&mutex);
        return seen;
    }

    QTemporaryDir dir;
    // Keyboards: the devices named event0 and event7 (by their FIFO's path).
    KeyboardDeviceReader reader{dir.path(), [](int fd) {
                                    // The filter is given only a descriptor, so the device's name
                                    // is found through the link that /proc keeps for it.
                                    const QString link = QFile::symLinkTarget(
                                        QStringLiteral("/proc/self/fd/%1").arg(fd));
                                    return !link.endsWith(QLatin1String("event1"));
                                }};
    mutable QMutex mutex;
    QList<Seen> seen;
    QList<int> writers;
};

TEST_F(KeyboardDeviceReaderTest, ABareKeysPressAndReleaseComeFromEveryKeyboard)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(reader.problem(), KeyboardDeviceReader::Problem::none);
    const int first = device("event0");
    const int notKeyboard = device("event1");
    const int second = device("event7");

    // This device was turned down by the filter, so no B may appear among the expected events.
    send(notKeyboard, EV_KEY, KEY_B, 1);
    // Scan codes and sync reports surround the key events of real keyboards; they must not produce
    // events of their own.
    send(first, EV_MSC, MSC_SCAN, 0x70);
    send(first, EV_KEY, KEY_RIGHTALT, 1);
    send(first, EV_SYN, SYN_REPORT, 0);
    send(first, EV_KEY, KEY_RIGHTALT, 2);
    send(second, EV_KEY, KEY_A, 1);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return events().size() == 2; }));
    send(second, EV_KEY, KEY_A, 2);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return events().size() == 3; }));
    send(second, EV_KEY, KEY_A, 0);
    // Two FIFOs have no order between them. Without this wait the release of Alt could be read
    // before that of A, whose event would then carry no option flag.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return events().size() == 4; }));
    send(first, EV_KEY, KEY_RIGHTALT, 0);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return events().size() == 5; }));

    using Type = HotkeyTap::EventType;
    // A value of 1 is a press, 2 a repeat and 0 a release. Linux key codes are translated:
    // KEY_RIGHTALT arrives as 61 and KEY_A as 0. Alt is held on one keyboard and A pressed on the
    // other, yet A carries the option flag, so the modifiers are shared by all keyboards.
    const QList<Seen> expected{
        {Type::flagsChanged, 61, Hotkey::option, false},
        // A held modifier's repeats say nothing; a letter's do.
        {Type::keyDown, 0, Hotkey::option, false},
        {Type::keyDown, 0, Hotkey::option, true},
        {Type::keyUp, 0, Hotkey::option, false},
        {Type::flagsChanged, 61, 0, false},
    };
    EXPECT_EQ(events(), expected);
}

TEST_F(KeyboardDeviceReaderTest, NoKeyboardMeansNoStart)
{
    // Devices that are all turned down and a folder that isn't there are reported as the same
    // problem.
    KeyboardDeviceReader none(dir.path(), [](int) { return false; });
    EXPECT_FALSE(none.start([](auto...) { return false; }));
    EXPECT_EQ(none.problem(), KeyboardDeviceReader::Problem::noDevices);

    KeyboardDeviceReader missing(dir.filePath(QStringLiteral("absent")));
    EXPECT_FALSE(missing.start([](auto...) { return false; }));
    EXPECT_EQ(missing.problem(), KeyboardDeviceReader::Problem::noDevices);
}

TEST_F(KeyboardDeviceReaderTest, StopEndsTheThreadAndAStartReadsAgain)
{
    ASSERT_TRUE(start());
    // After a stop the same reader must start again with a new callback and still see devices
    // opened later.
    reader.stop();
    ASSERT_TRUE(start());
    send(device("event0"), EV_KEY, KEY_RIGHTCTRL, 1);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return events().size() == 1; }));
    EXPECT_EQ(events()[0], (Seen{HotkeyTap::EventType::flagsChanged, 62, Hotkey::control, false}));
}

} // namespace
