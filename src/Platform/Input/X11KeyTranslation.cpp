/*
 * Translates key codes in both directions through a single table, so the two directions cannot
 * disagree: toKeyCode looks up by X key code and toX11KeyCode searches the same table by value.
 * The modifier functions complete the path, from a key code to its shortcut bit and from shortcut
 * bits to an X mask.
 */
#include "Platform/Input/X11KeyTranslation.h"

#include "Hotkeys/Hotkey.h"

#include <QHash>
#include <X11/X.h>

namespace {

const QHash<quint32, quint16> &table()
{
    // X key code (evdev + 8) -> shortcut key code.
    static const QHash<quint32, quint16> keys{
        {38, 0},    {39, 1},    {40, 2},    {41, 3},    {43, 4},    {42, 5},    {52, 6},
        {53, 7},    {54, 8},    {55, 9},    {56, 11},   {24, 12},   {25, 13},   {26, 14},
        {27, 15},   {29, 16},   {28, 17},   {10, 18},   {11, 19},   {12, 20},   {13, 21},
        {15, 22},   {14, 23},   {21, 24},   {18, 25},   {16, 26},   {20, 27},   {17, 28},
        {19, 29},   {35, 30},   {32, 31},   {30, 32},   {34, 33},   {31, 34},   {33, 35},
        {36, 36},   {46, 37},   {44, 38},   {48, 39},   {45, 40},   {47, 41},   {51, 42},
        {59, 43},   {61, 44},   {57, 45},   {58, 46},   {60, 47},   {23, 48},   {65, 49},
        {49, 50},   {22, 51},   {9, 53},    {134, 54},  {133, 55},  {50, 56},   {66, 57},
        {64, 58},   {37, 59},   {62, 60},   {108, 61},  {105, 62},  {67, 122},  {68, 120},
        {69, 99},   {70, 118},  {71, 96},   {72, 97},   {73, 98},   {74, 100},  {75, 101},
        {76, 109},  {95, 103},  {96, 111},  {191, 105}, {192, 107}, {193, 113}, {194, 106},
        {195, 64},  {196, 79},  {197, 80},  {198, 90},  {110, 115}, {112, 116}, {119, 117},
        {115, 119}, {117, 121}, {113, 123}, {114, 124}, {116, 125}, {111, 126}, {146, 114},
        {104, 76}};
    return keys;
}

} // namespace

namespace X11KeyTranslation {

quint16 toKeyCode(quint32 x11KeyCode)
{
    // X key 38 gives 0; a key the table lacks, such as 94, gives 1000 + 94 = 1094.
    return table().value(x11KeyCode, quint16(unmappedBase + x11KeyCode));
}

std::optional<quint32> toX11KeyCode(quint16 keyCode)
{
    // 0 can stand for "not found" because X key codes start at 8. Shortcut code 0 is a real key,
    // though: it gives 38.
    const quint32 found = table().key(keyCode, 0);
    return found ? std::optional(found) : std::nullopt;
}

quint64 modifierFlag(quint16 keyCode)
{
    // Two codes share each bit, so a caller tracking held keys must keep the codes, not the bits,
    // to know when the last one is up.
    switch (keyCode) {
    case 56:
    case 60:
        return Hotkey::shift;
    case 59:
    case 62:
        return Hotkey::control;
    case 58:
    case 61:
        return Hotkey::option;
    case 54:
    case 55:
        return Hotkey::command;
    default:
        return 0;
    }
}

unsigned int x11ModifierMask(quint64 modifiers)
{
    // Control with option gives 4 | 8 = 12; bits without a case here are dropped.
    unsigned int mask = 0;
    if (modifiers & Hotkey::shift)
        mask |= ShiftMask;
    if (modifiers & Hotkey::control)
        mask |= ControlMask;
    if (modifiers & Hotkey::option)
        mask |= Mod1Mask;
    if (modifiers & Hotkey::command)
        mask |= Mod4Mask;
    return mask;
}

} // namespace X11KeyTranslation
