/*
 * Checks that log messages reach the right destination under the right category, and that redacted
 * text stays out of them. Installing the handler changes the whole process, so it is done in
 * disabled Child tests, each run in a process of its own whose standard error the parent then
 * searches. One table of categories feeds both the child that writes the probe messages and the
 * tests that look for them.
 */
#include "App/Base/Log.h"
#include "Account/AccountLog.h"
#include "Audio/AudioLog.h"
#include "Data/Base/DataLog.h"
#include "Enhancement/EnhancementLog.h"
#include "Hotkeys/HotkeyLog.h"
#include "Learning/LearningLog.h"
#include "Output/OutputLog.h"
#include "Platform/Logging/SystemLog.h"
#include "Platform/Logging/UILog.h"
#include "Transcription/TranscriptionLog.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct Category
{
    const char *name;
    // A function and not a reference, so a logger is fetched when a test calls it and not while
    // this table is being set up.
    const QLoggingCategory &(*logger)();
};

// Each name must equal the last part of the logger's category name. The hotpath category is
// checked apart from this table because its debug messages are switched on by a filter rule.
const Category categories[] = {
    {"app", Log::app},
    {"audio", Log::audio},
    {"hotkey", Log::hotkey},
    {"transcription", Log::transcription},
    {"enhancement", Log::enhancement},
    {"output", Log::output},
    {"data", Log::data},
    {"ui", Log::ui},
    {"learning", Log::learning},
    {"account", Log::account},
};

// Runs in a child process whose journal is unreachable.
TEST(Child, DISABLED_LogsThroughTheInstalledHandler)
{
    qunsetenv("VELMORA_LOG_STDERR"); // the test entry forces standard error otherwise
    // A socket path that does not exist forces the fallback. The test stops here if it fails,
    // since the probes would then go somewhere the parent does not look.
    ASSERT_EQ(SystemLog::install(QStringLiteral("/nonexistent/journal/socket")),
              SystemLog::Sink::standardError);
    for (const Category &category : categories) {
        qCInfo(category.logger(), "probe %s", category.name);
    }
    qCWarning(Log::transcription(), "Dropped a silence hallucination: %s",
              qUtf8Printable(Log::redacted(QStringLiteral("secret words"))));
    // The rule has to be in place before the interval is created, because creating it already logs
    // the begin message.
    QLoggingCategory::setFilterRules(QStringLiteral("com.velmora.app.hotpath.debug=true"));
    Log::Interval interval(Log::IntervalName::transcribe);
    interval.end();
}

TEST(LogTest, EachCategoryReachesStandardErrorWithItsNameWhenNoJournalIsThere)
{
    const auto child = ProcessRunner::runChildTest(QStringLiteral("LogsThroughTheInstalledHandler"),
                                                   QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(child.finished);
    ASSERT_EQ(child.exitCode, 0) << child.out.toStdString();
    const QString err = QString::fromUtf8(child.err);
    for (const Category &category : categories) {
        // Both placeholders take the same name, so audio gives "[audio] info: probe audio", with
        // the application prefix gone from the brackets.
        const QString line = QStringLiteral("[%1] info: probe %1\n").arg(category.name);
        EXPECT_TRUE(err.contains(line)) << category.name << "\n" << err.toStdString();
    }
    EXPECT_TRUE(
        err.contains("[transcription] warning: Dropped a silence hallucination: <private>"));
    EXPECT_FALSE(err.contains("secret words"));
    // Ended once, by hand; going out of scope does not log it again.
    EXPECT_EQ(err.count(QRegularExpression("\\[hotpath\\] debug: end transcribe \\d+ ms")), 1);
    EXPECT_TRUE(err.contains("[hotpath] debug: begin transcribe"));
}

// A datagram socket stands in for the journal: once it answers, messages
// leave standard error.
TEST(Child, DISABLED_ChoosesTheJournalWhenItAnswers)
{
    qunsetenv("VELMORA_LOG_STDERR");
    TestSupport::ScratchDir scratch;
    const QByteArray path = QFile::encodeName(scratch.file("journal.socket"));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Zero-filling the address leaves a terminating null after the path copied in below, which
    // std::copy does not add.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    // Binding creates the socket file, so it must come before install, which decides by whether
    // that socket can be reached.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    EXPECT_EQ(SystemLog::install(scratch.file("journal.socket")), SystemLog::Sink::journal);
    qCInfo(Log::app(), "sent to the journal");
    ::close(fd);
}

TEST(LogTest, JournalIsUsedWhenItAnswers)
{
    const auto child = ProcessRunner::runChildTest(QStringLiteral("ChoosesTheJournalWhenItAnswers"),
                                                   QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.out.toStdString();
    EXPECT_FALSE(child.err.contains("sent to the journal"));
}

TEST(LogTest, CategoriesAreNamedUnderTheApplicationSubsystem)
{
    for (const Category &category : categories) {
        EXPECT_STREQ(category.logger().categoryName(),
                     (std::string("com.velmora.app.") + category.name).c_str());
    }
    EXPECT_STREQ(Log::hotpath().categoryName(), "com.velmora.app.hotpath");
}

TEST(LogTest, OneLoggerPerCategoryAcrossThreads)
{
    // Compares addresses and not names, because two separate loggers could carry the same name.
    // Reading the result waits for the other thread to finish.
    auto address = [] { return &Log::audio(); };
    auto other = QtConcurrent::run(address);
    EXPECT_EQ(other.result(), address());
}

TEST(LogTest, StandardErrorLinesCarryCategoryAndLevel)
{
    // Only the application prefix is cut, so com.velmora.app.app becomes app while a foreign name
    // such as qt.qpa stays whole. A null category is shown as default, and critical messages are
    // labelled error.
    EXPECT_EQ(SystemLog::formatLine(QtWarningMsg, "com.velmora.app.data", "x"),
              "[data] warning: x");
    EXPECT_EQ(SystemLog::formatLine(QtCriticalMsg, "com.velmora.app.app", "y"), "[app] error: y");
    EXPECT_EQ(SystemLog::formatLine(QtInfoMsg, nullptr, "z"), "[default] info: z");
    EXPECT_EQ(SystemLog::formatLine(QtDebugMsg, "qt.qpa", "w"), "[qt.qpa] debug: w");
}

TEST(PeakMemoryTest, PeakIsNeverBelowCurrent)
{
    const auto footprint = PeakMemory::footprint();
    ASSERT_TRUE(footprint.has_value());
    EXPECT_GT(footprint->current, 0);
    // Equality is allowed, since a process may be at its peak at the moment of measuring.
    EXPECT_GE(footprint->peak, footprint->current);
}

} // namespace
