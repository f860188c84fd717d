// What the right Alt key is on a keyboard layout, and the display telling
// when its layout changes.
#include "Platform/Input/XkbLayoutChanges.h"
#include "Platform/Input/XkbLayoutSource.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon.h>

#include <memory>

// Last: Xlib defines None, Bool and others as macros.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "support/UserKeyboard.h"

namespace {

using Role = Hotkey::RightAltRole;

struct LayoutCase
{
    const char *layout;
    const char *variant;
    const char *options;
    quint32 group;
    Role expected;
};

// Layouts as the system's keyboard data builds them, with the options
// users set to move AltGr elsewhere or onto the right Alt key.
const LayoutCase layoutCases[] = {
    {"us", "", "", 0, Role::alt},
    {"pl", "", "", 0, Role::altGr},
    {"de", "", "", 0, Role::altGr},
    {"fr", "", "", 0, Role::altGr},
    {"gb", "", "", 0, Role::altGr},
    {"cz", "", "", 0, Role::altGr},
    {"us", "altgr-intl", "", 0, Role::altGr},
    {"us", "intl", "", 0, Role::altGr},
    {"pl", "", "lv3:ralt_alt", 0, Role::alt},
    {"de", "", "lv3:ralt_alt", 0, Role::alt},
    {"us", "", "lv3:ralt_switch", 0, Role::altGr},
    {"pl", "", "lv3:menu_switch", 0, Role::altGr},
    {"us,ru", "", "grp:switch", 0, Role::altGr},
    {"us,pl", "", "", 0, Role::alt},
    {"us,pl", "", "", 1, Role::altGr},
    // The first layout's AltGr reaches every group: on the US group right
    // Alt is no Alt either.
    {"pl,us", "", "", 1, Role::altGr},
};

struct ContextDeleter
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
struct KeymapDeleter
{
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};

bool setLayout(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("setxkbmap"), arguments) == 0;
}

bool displayPresent()
{
    return qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES");
}

// The display's layout back to plain US English when a test ends.
struct LayoutRestore
{
    ~LayoutRestore() { setLayout({QStringLiteral("-layout"), QStringLiteral("us")}); }
};

void lockGroup(unsigned int group)
{
    Display *display = XOpenDisplay(nullptr);
    XkbLockGroup(display, XkbUseCoreKbd, group);
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace

TEST(XkbLayoutTest, RightAltIsAltGrExactlyWhereTheLayoutTypesLettersWithIt)
{
    const std::unique_ptr<xkb_context, ContextDeleter> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    ASSERT_TRUE(context);
    for (const LayoutCase &c : layoutCases) {
        SCOPED_TRACE(std::string(c.layout) + "(" + c.variant + ") " + c.options + " group " +
                     std::to_string(c.group));
        const xkb_rule_names names{"evdev", "pc105", c.layout, c.variant, c.options};
        const std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
            xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        ASSERT_TRUE(keymap);
        EXPECT_EQ(XkbLayoutSource::rightAltRole(keymap.get(), c.group), c.expected);
    }
}

TEST(XkbLayoutTest, TheDisplaysLayoutAndEveryChangeOfIt)
{
    if (!displayPresent())
        GTEST_SKIP() << "needs scripts/with-test-services";
    const LayoutRestore restore;
    ASSERT_TRUE(setLayout({QStringLiteral("-layout"), QStringLiteral("us")}));
    XkbLayoutSource source;
    XkbLayoutChanges changes;
    ASSERT_TRUE(changes.isWatching());
    EXPECT_EQ(source.rightAltRole(), Role::alt);

    QSignalSpy changed(&changes, &XkbLayoutChanges::changed);
    ASSERT_TRUE(setLayout({QStringLiteral("-layout"), QStringLiteral("pl")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return changed.count() > 0; }));
    EXPECT_EQ(source.rightAltRole(), Role::altGr);

    // Two layouts: the one chosen counts, and switching tells.
    ASSERT_TRUE(setLayout({QStringLiteral("-layout"), QStringLiteral("us,pl")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return source.rightAltRole() == Role::alt; }));
    changed.clear();
    lockGroup(1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return changed.count() > 0; }));
    EXPECT_EQ(source.rightAltRole(), Role::altGr);
    changed.clear();
    lockGroup(0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return changed.count() > 0; }));
    EXPECT_EQ(source.rightAltRole(), Role::alt);
}

TEST(XkbLayoutTest, KeysTypedTellNoChange)
{
    if (!displayPresent())
        GTEST_SKIP() << "needs scripts/with-test-services";
    const LayoutRestore restore;
    ASSERT_TRUE(setLayout({QStringLiteral("-layout"), QStringLiteral("pl")}));
    XkbLayoutChanges changes;
    QSignalSpy changed(&changes, &XkbLayoutChanges::changed);
    Display *display = XOpenDisplay(nullptr);
    // The server hands the keyboard's map to the synthetic keyboard at its
    // first key, as at any switch between two keyboards: that is the map
    // arriving again, not typing.
    XTestFakeKeyEvent(display, 50, True, CurrentTime);
    XTestFakeKeyEvent(display, 50, False, CurrentTime);
    XSync(display, False);
    TestSupport::waitUntil([] { return false; }, 500);
    changed.clear();
    // AltGr+a, Shift+e: modifiers and levels, no layout change.
    for (const unsigned int code : {108u, 38u, 50u, 26u}) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XSync(display, False);
    }
    for (const unsigned int code : {26u, 50u, 38u, 108u}) {
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
    }
    XCloseDisplay(display);
    TestSupport::waitUntil([] { return false; }, 500);
    EXPECT_EQ(changed.count(), 0);
}

TEST(XkbLayoutTest, ABurstOfRemappedKeysIsToldOnceAfterItEnds)
{
    if (!displayPresent())
        GTEST_SKIP() << "needs scripts/with-test-services";
    const LayoutRestore restore;
    ASSERT_TRUE(setLayout({QStringLiteral("-layout"), QStringLiteral("us")}));
    XkbLayoutChanges changes;
    QSignalSpy changed(&changes, &XkbLayoutChanges::changed);
    // As typing tools do for letters the layout lacks: a spare key code gets
    // the letter, is pressed, and is given back, for each letter.
    UserKeyboard keyboard;
    const unsigned int spare = keyboard.spareCode();
    ASSERT_NE(spare, 0u);
    for (const KeySym letter : {KeySym(XK_oacute), KeySym(0x1000107) /* ć */, KeySym(0x100015b)}) {
        keyboard.bind(spare, letter);
        QCoreApplication::processEvents();
        keyboard.bind(spare, NoSymbol);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(changed.count(), 0) << "nothing is told while the map keeps changing";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return changed.count() > 0; }));
    TestSupport::waitUntil([] { return false; }, 2 * int(XkbLayoutChanges::quietInterval.count()));
    EXPECT_EQ(changed.count(), 1);
}
