/*
 * Checks the decision whether the program can show its windows, on which Qt platform, and what to
 * say if it can't. The decision takes the environment and a callback that answers for the X
 * server, so the table of cases needs no server. The last test makes the real attempt, which reads
 * the process's own environment variables, and therefore changes those for its duration.
 */
#include "Platform/Desktop/DisplayProbe.h"

#include <gtest/gtest.h>

namespace {

struct ProbeCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    DisplayProbe::Environment environment;
    bool serverAnswers;
    bool usable;
    // Empty for a usable case means that the platform already chosen in the environment stays:
    // "xcb" chosen gives an empty value, while nothing chosen gives "xcb".
    QByteArray platform;
    QString message;
};

class DisplayProbeTest : public ::testing::TestWithParam<ProbeCase>
{};

TEST_P(DisplayProbeTest, Decides)
{
    const ProbeCase &c = GetParam();
    // Stays empty if the callback isn't called, which lets the check below tell a real question
    // from a lucky answer.
    QString asked;
    const auto outcome = DisplayProbe::decide(c.environment, [&](const QString &display) {
        asked = display;
        return c.serverAnswers;
    });
    EXPECT_EQ(outcome.usable, c.usable);
    EXPECT_EQ(outcome.platform, c.platform);
    EXPECT_EQ(outcome.message, c.message);
    if (c.usable && c.platform == "xcb") {
        EXPECT_EQ(asked, c.environment.display); // the server was really asked
    }
}

const ProbeCase cases[] = {
    {"x11Session", {{}, ":0", {}}, true, true, "xcb", {}},
    {"waylandWithXWayland", {{}, ":1", "wayland-0"}, true, true, "xcb", {}},
    {"xcbChosen", {"xcb", ":0", {}}, true, true, {}, {}},
    {"offscreenChosen", {"offscreen", {}, {}}, false, true, {}, {}},
    {"waylandChosen", {"wayland", {}, "wayland-0"}, false, true, {}, {}},
    {"noDisplay",
     {{}, {}, {}},
     false,
     false,
     {},
     QStringLiteral("Velmora needs an X11 session (DISPLAY is not set).")},
    {"waylandOnly",
     {{}, {}, "wayland-0"},
     false,
     false,
     {},
     QStringLiteral("Velmora's windows need XWayland in a Wayland session (DISPLAY is not set; "
                    "XWayland is not running).")},
    {"serverGone",
     {{}, ":7", {}},
     false,
     false,
     {},
     QStringLiteral("Velmora needs an X11 session (cannot open display :7).")},
    {"xcbChosenServerGone",
     {"xcb", ":7", {}},
     false,
     false,
     {},
     QStringLiteral("Velmora needs an X11 session (cannot open display :7).")},
};

INSTANTIATE_TEST_SUITE_P(Environments, DisplayProbeTest, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The real connection attempt, against no server and against the harness's.
TEST(DisplayProbeReal, ConnectsToTheXServer)
{
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
    // A platform set by whoever runs the tests would count as chosen, and the outcome would no
    // longer name "xcb".
    qunsetenv("QT_QPA_PLATFORM");

    qputenv("DISPLAY", ":4321"); // no server listens there
    EXPECT_FALSE(DisplayProbe::probe().usable);

    // Without a display to begin with, only the refusal above can be checked.
    if (!savedDisplay.isEmpty()) {
        qputenv("DISPLAY", savedDisplay);
        const auto outcome = DisplayProbe::probe();
        EXPECT_TRUE(outcome.usable) << qPrintable(outcome.message);
        EXPECT_EQ(outcome.platform, "xcb");
    }
    savedDisplay.isEmpty() ? qunsetenv("DISPLAY") : qputenv("DISPLAY", savedDisplay);
    qputenv("QT_QPA_PLATFORM", savedPlatform);
}

} // namespace
