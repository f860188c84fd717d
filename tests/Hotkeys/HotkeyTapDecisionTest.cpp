/*
 * Tests HotkeyTap::decide on its own, with no keyboard, display or clock: the event, modifier
 * flags and time are all arguments. What the tap remembers between events lives in a State that
 * decide updates, so the steps of a script depend on their order and share one State. Each step
 * checks two separate answers, the event to report and whether to swallow the key.
 */
#include "Hotkeys/HotkeyTap.h"

#include <gtest/gtest.h>

namespace {

using Type = HotkeyTap::EventType;
using HotkeyEvents::Down;
using HotkeyEvents::Escape;
using HotkeyEvents::Interrupted;
using HotkeyEvents::Up;

constexpr quint64 shift = Hotkey::shift;
constexpr quint64 option = Hotkey::option;
constexpr quint64 command = Hotkey::command;
constexpr quint64 function = Hotkey::function;

// These codes differ from X keycodes; 58, for one, is left Alt here. keyA is 0, so zero is a real
// key and cannot stand for "no key".
constexpr quint16 rightAlt = 61, leftAlt = 58, leftShift = 56, leftSuper = 55, keyK = 40, keyA = 0,
                  escape = 53, f5 = 96;

struct Step
{
    Type type;
    quint16 key;
    // The modifiers that remain after the event: releasing right Alt on its own comes with 0.
    quint64 flags;
    double at;
    // The event decide must report, or nothing. A step can be swallowed without reporting one, as
    // a key's repeats are.
    std::optional<HotkeyEvent> event;
    bool swallow;
    bool repeat = false;
};

struct Script
{
    const char *name;
    Hotkey hotkey;
    bool escapeArmed;
    std::vector<Step> steps;
};

const Hotkey rightAltOnly{Hotkey::Kind::modifierOnly, rightAlt, option};
// Accepts its modifiers from either side of the keyboard, so only the set of flags counts and not
// which key changed.
const Hotkey shiftSuperEither{Hotkey::Kind::modifierOnly, Hotkey::anyKeyCode, shift | command};
const Hotkey shiftSuperK{Hotkey::Kind::key, keyK, shift | command};
const Hotkey plainF5{Hotkey::Kind::key, f5, 0};

// Some steps turn on small differences. With right Alt as shortcut, releasing Shift at 1.2 leaves
// exactly the right flags, but the key that changed is Shift, so no press begins. In the
// either-side chord, Alt joining at 1.2 does not end the press, but makes the later Up carry
// false. A letter 0.4 s after the press interrupts, and the next at 0.5 s stays silent because
// that was already reported. One 1.2 s after comes too late to interrupt, yet still makes the Up
// carry false.
const Script scripts[] = {
    {"right Alt pressed and released passes both",
     rightAltOnly,
     false,
     {{Type::flagsChanged, rightAlt, option, 1.0, Down{1.0}, false},
      {Type::flagsChanged, rightAlt, 0, 1.5, Up{1.5}, false}}},
    {"left Alt alone is not the shortcut",
     rightAltOnly,
     false,
     {{Type::flagsChanged, leftAlt, option, 1.0, std::nullopt, false}}},
    {"right Alt with Shift held, then Shift released, gives nothing",
     rightAltOnly,
     false,
     {{Type::flagsChanged, leftShift, shift, 1.0, std::nullopt, false},
      {Type::flagsChanged, rightAlt, shift | option, 1.1, std::nullopt, false},
      {Type::flagsChanged, leftShift, option, 1.2, std::nullopt, false}}},
    {"either-side chord starts when exactly its set remains and ends on any release",
     shiftSuperEither,
     false,
     {{Type::flagsChanged, leftAlt, shift | option | command, 1.0, std::nullopt, false},
      {Type::flagsChanged, leftAlt, shift | command, 1.1, Down{1.1}, false},
      {Type::flagsChanged, leftAlt, shift | option | command, 1.2, std::nullopt, false},
      {Type::flagsChanged, leftShift, option | command, 1.3, Up{1.3, false}, false}}},
    {"key chord swallows its down, repeats and up; releasing Shift first changes nothing",
     shiftSuperK,
     false,
     {{Type::keyDown, keyK, shift | command, 1.0, Down{1.0}, true},
      {Type::keyDown, keyK, shift | command, 1.1, std::nullopt, true, true},
      {Type::flagsChanged, leftShift, command, 1.2, std::nullopt, false},
      {Type::keyUp, keyK, command, 1.3, Up{1.3}, true},
      {Type::keyUp, keyK, 0, 1.4, std::nullopt, false}}},
    {"F5 with the function flag matches a shortcut stored without it",
     plainF5,
     false,
     {{Type::keyDown, f5, function, 1.0, Down{1.0}, true}}},
    {"a letter soon after the press interrupts once; late letters and modifiers do not",
     rightAltOnly,
     false,
     {{Type::flagsChanged, rightAlt, option, 1.0, Down{1.0}, false},
      {Type::keyDown, leftSuper, option | command, 1.1, std::nullopt, false},
      {Type::keyDown, keyA, option, 1.4, Interrupted{}, false},
      {Type::keyDown, keyK, option, 1.5, std::nullopt, false}}},
    {"a letter more than a second after the press is no interruption, but no press alone",
     rightAltOnly,
     false,
     {{Type::flagsChanged, rightAlt, option, 1.0, Down{1.0}, false},
      {Type::keyDown, keyA, option, 2.2, std::nullopt, false},
      {Type::keyUp, keyA, option, 2.3, std::nullopt, false},
      {Type::flagsChanged, rightAlt, 0, 2.5, Up{2.5, false}, false}}},
    {"a modifier typed with the key makes it no press alone",
     rightAltOnly,
     false,
     {{Type::flagsChanged, rightAlt, option, 1.0, Down{1.0}, false},
      {Type::flagsChanged, leftShift, shift | option, 1.1, std::nullopt, false},
      {Type::flagsChanged, leftShift, option, 1.2, std::nullopt, false},
      {Type::flagsChanged, rightAlt, 0, 1.3, Up{1.3, false}, false}}},
    {"a modifier joining a key chord makes it no press alone; the next press is alone again",
     shiftSuperK,
     false,
     {{Type::keyDown, keyK, shift | command, 1.0, Down{1.0}, true},
      {Type::flagsChanged, leftAlt, shift | option | command, 1.1, std::nullopt, false},
      {Type::keyUp, keyK, shift | option | command, 1.2, Up{1.2, false}, true},
      {Type::flagsChanged, leftAlt, shift | command, 1.3, std::nullopt, false},
      {Type::keyDown, keyK, shift | command, 2.0, Down{2.0}, true},
      {Type::keyUp, keyK, shift | command, 2.1, Up{2.1, true}, true}}},
    {"armed Escape during a press is reported and swallowed with its up",
     rightAltOnly,
     true,
     {{Type::flagsChanged, rightAlt, option, 1.0, Down{1.0}, false},
      {Type::keyDown, escape, option, 1.2, Escape{}, true},
      {Type::keyDown, escape, option, 1.3, std::nullopt, true, true},
      {Type::keyUp, escape, option, 1.4, std::nullopt, true}}},
    {"armed Escape with Super and no press passes",
     rightAltOnly,
     true,
     {{Type::keyDown, escape, command, 1.0, std::nullopt, false}}},
    {"Escape that is not armed passes",
     rightAltOnly,
     false,
     {{Type::keyDown, escape, 0, 1.0, std::nullopt, false}}},
};

} // namespace

TEST(HotkeyTapDecisionTest, FollowsTheRulesForEachScript)
{
    for (const Script &script : scripts) {
        // A new State for each script, so no held key or pending release leaks into the next one.
        HotkeyTap::State state;
        state.hotkey = script.hotkey;
        state.escapeArmed = script.escapeArmed;
        int index = 0;
        for (const Step &step : script.steps) {
            // decide changes state as well as answering, so it is called once per step and the
            // result kept for both checks.
            const HotkeyTap::Decision decision =
                HotkeyTap::decide(state, step.type, step.key, step.flags, step.repeat, step.at);
            EXPECT_EQ(decision.event, step.event) << script.name << ", step " << index;
            EXPECT_EQ(decision.swallow, step.swallow) << script.name << ", step " << index;
            ++index;
        }
    }
}

TEST(HotkeyTapDecisionTest, DisarmingBetweenEscapeDownAndUpLetsTheUpPass)
{
    HotkeyTap::State state;
    state.hotkey = rightAltOnly;
    state.escapeArmed = true;
    // Swallowing the down makes the tap remember Escape as held, which is why its up would
    // normally be swallowed too.
    EXPECT_TRUE(HotkeyTap::decide(state, Type::keyDown, escape, 0, false, 1).swallow);
    state.escapeArmed = false;
    // Clearing escapeArmed alone would leave that memory in place; with both cleared, the up goes
    // through.
    state.escapeDown = false; // what disarming does
    EXPECT_FALSE(HotkeyTap::decide(state, Type::keyUp, escape, 0, false, 1.1).swallow);
}

TEST(HotkeyTapDecisionTest, APendingKeyUpIsSwallowedOnceAndANewPressClearsIt)
{
    // With false, the pending release of K is swallowed at 1.1 and used up, so the one at 1.2
    // passes. With true, a fresh press of K comes first and cancels the pending entry, so both
    // releases pass. Otherwise the new press would reach other programs without its release.
    for (const bool newPressFirst : {false, true}) {
        HotkeyTap::State state;
        state.hotkey = rightAltOnly;
        state.swallowKeyUpOf = keyK;
        if (newPressFirst)
            HotkeyTap::decide(state, Type::keyDown, keyK, 0, false, 1);
        EXPECT_EQ(HotkeyTap::decide(state, Type::keyUp, keyK, 0, false, 1.1).swallow,
                  !newPressFirst);
        EXPECT_FALSE(HotkeyTap::decide(state, Type::keyUp, keyK, 0, false, 1.2).swallow);
    }
}

TEST(HotkeyTapDecisionTest, WithoutAShortcutNothingIsReported)
{
    HotkeyTap::State state;
    // The same right Alt press that gives a Down in the first script. With no shortcut set it must
    // equal an empty Decision: nothing reported, nothing swallowed.
    EXPECT_EQ(HotkeyTap::decide(state, Type::flagsChanged, rightAlt, option, false, 1),
              HotkeyTap::Decision{});
}
