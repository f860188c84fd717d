/*
 * Checks the window background styles, the tone values, the lookup of a glass environment through
 * parent widgets, and how accessibility overrides are resolved. The style tests cover the text
 * form in both directions and the environment variable that can force a style. The environment
 * test builds a small widget tree, since the result depends on which ancestor has an environment
 * installed.
 */
#include "App/Settings/WindowBackgroundStyle.h"
#include "Platform/Desktop/AccessibilityPreferences.h"
#include "UI/Glass/GlassEnvironment.h"

#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(WindowBackgroundStyle, CasesAndRawValues)
{
    const QList<WindowBackgroundStyle> expected{
        WindowBackgroundStyle::aurora, WindowBackgroundStyle::dusk, WindowBackgroundStyle::velmora,
        WindowBackgroundStyle::velmoraLight};
    EXPECT_EQ(WindowBackgroundStyles::allCases(), expected);
    const QStringList raw{QStringLiteral("aurora"), QStringLiteral("dusk"),
                          QStringLiteral("velmora"), QStringLiteral("velmoraLight")};
    for (qsizetype i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(WindowBackgroundStyles::rawValue(expected[i]), raw[i]);
        EXPECT_EQ(WindowBackgroundStyles::fromRawValue(raw[i]), expected[i]);
        // A style hashes like its raw text, so the two agree as hash keys.
        EXPECT_EQ(qHash(expected[i]), qHash(raw[i]));
    }
    QSet<WindowBackgroundStyle> set(expected.begin(), expected.end());
    EXPECT_EQ(set.size(), 4);
}

TEST(WindowBackgroundStyle, ParsingIsExact)
{
    // Wrong case, stray spaces and empty text are all refused; nothing is trimmed or folded.
    for (const char *text : {"Dusk", "dusk ", "", "velmoralight", " aurora"})
        EXPECT_EQ(WindowBackgroundStyles::fromRawValue(QString::fromLatin1(text)), std::nullopt)
            << text;
}

TEST(WindowBackgroundStyle, PreviewOverrideReadsTheEnvironmentEachTime)
{
    const struct
    {
        const char *value; // nullptr: unset
        std::optional<WindowBackgroundStyle> expected;
    } cases[] = {{"dusk", WindowBackgroundStyle::dusk},
                 {"velmoraLight", WindowBackgroundStyle::velmoraLight},
                 {"Dusk", std::nullopt},
                 {"", std::nullopt},
                 {nullptr, std::nullopt}};
    // The variable changes between calls within one process, so a value remembered from the first
    // call would fail the second case. Unset, empty and unknown text all mean no override.
    for (const auto &c : cases) {
        if (c.value)
            qputenv("VELMORA_WINDOW_BG", c.value);
        else
            qunsetenv("VELMORA_WINDOW_BG");
        EXPECT_EQ(WindowBackgroundStyles::previewOverride(), c.expected)
            << (c.value ? c.value : "<unset>");
    }
    // Later tests in the same process must not inherit a forced style.
    qunsetenv("VELMORA_WINDOW_BG");
}

TEST(WindowTone, DefaultsAndEquality)
{
    const WindowTone standard;
    EXPECT_EQ(standard.backgroundDim, 10);
    EXPECT_EQ(standard.panelSmoke, 20);
    EXPECT_EQ(standard, (WindowTone{10, 20}));
    EXPECT_NE(standard, (WindowTone{10, 21}));
    EXPECT_NE(standard, (WindowTone{11, 20}));
}

TEST(GlassEnvironment, NearestInstalledEnvironmentWinsAndDefaultsOutside)
{
    // Parents are declared before their children, so the children are destroyed first and detach
    // themselves; the other order would make a parent delete objects on the stack.
    QWidget window;
    QWidget middle(&window);
    QWidget leaf(&middle);
    QWidget loose;
    // Compares addresses: a widget outside any installed environment gets the one shared default
    // object.
    EXPECT_EQ(&GlassEnvironment::of(&loose), &GlassEnvironment::defaults());
    EXPECT_EQ(GlassEnvironment::of(&loose).windowTone(), WindowTone{});
    EXPECT_EQ(GlassEnvironment::of(&loose).windowBackgroundStyle(), std::nullopt);

    GlassEnvironment *outer = GlassEnvironment::install(&window);
    outer->setWindowTone({30, 5});
    EXPECT_EQ(GlassEnvironment::of(&leaf).windowTone(), (WindowTone{30, 5}));
    GlassEnvironment *inner = GlassEnvironment::install(&middle);
    inner->setWindowBackgroundStyle(WindowBackgroundStyle::aurora);
    EXPECT_EQ(&GlassEnvironment::of(&leaf), inner);
    // The nearest environment wins as a whole. The inner one never had a tone set, so the leaf
    // sees the default and not the {30, 5} of the outer one.
    EXPECT_EQ(GlassEnvironment::of(&leaf).windowTone(), WindowTone{});

    int changes = 0;
    QObject::connect(outer, &GlassEnvironment::changed, [&] { ++changes; });
    outer->setWindowTone({30, 5});
    EXPECT_EQ(changes, 0) << "an equal tone is no change";
    outer->overrideReduceTransparency(true);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(outer->reduceTransparency());
}

TEST(AccessibilityPreferences, OverrideBeatsDesktop)
{
    // The override is decided first, then the desktop, then false. In the last row "yes" is an
    // override that is not "1", so it yields false and does not fall back to the desktop's true.
    const struct
    {
        std::optional<QString> override;
        std::optional<bool> desktop;
        bool expected;
    } cases[] = {{QStringLiteral("1"), false, true},
                 {QStringLiteral("0"), true, false},
                 {std::nullopt, true, true},
                 {std::nullopt, std::nullopt, false},
                 {QStringLiteral("yes"), true, false}};
    for (const auto &c : cases)
        EXPECT_EQ(AccessibilityPreferences::resolve(c.override, c.desktop), c.expected);
}

} // namespace
