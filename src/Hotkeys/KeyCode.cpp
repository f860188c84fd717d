/*
 * Answers questions about a key code from fixed lookup tables: which group it belongs to and what
 * text to show for it. Each table is a function-local static, so it is built on the first call and
 * handed out by reference afterwards. The two predicates are plain membership tests, while the
 * display name comes from trying the tables in a fixed order and falling back to the code itself.
 */
#include "Hotkeys/KeyCode.h"

#include <QCoreApplication>

namespace KeyCode {

const QHash<quint16, int> &functionKeys()
{
    static const QHash<quint16, int> table{
        {122, 1},  {120, 2},  {99, 3},   {118, 4},  {96, 5},   {97, 6},   {98, 7},
        {100, 8},  {101, 9},  {109, 10}, {103, 11}, {111, 12}, {105, 13}, {107, 14},
        {113, 15}, {106, 16}, {64, 17},  {79, 18},  {80, 19},  {90, 20},
    };
    return table;
}

const QSet<quint16> &modifierKeys()
{
    static const QSet<quint16> table{54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    return table;
}

const QSet<quint16> &navigationKeys()
{
    static const QSet<quint16> table{117, 115, 119, 116, 121, 123, 124, 125, 126, 114};
    return table;
}

const QHash<quint16, QString> &namedKeys()
{
    static const QHash<quint16, QString> table{
        {53, QStringLiteral("Esc")},      {36, QStringLiteral("Return")},
        {48, QStringLiteral("Tab")},      {49, QStringLiteral("Spacja")},
        {51, QStringLiteral("⌫")},        {117, QStringLiteral("⌦")},
        {115, QStringLiteral("Home")},    {119, QStringLiteral("End")},
        {116, QStringLiteral("Page Up")}, {121, QStringLiteral("Page Down")},
        {123, QStringLiteral("←")},       {124, QStringLiteral("→")},
        {125, QStringLiteral("↓")},       {126, QStringLiteral("↑")},
        {114, QStringLiteral("Help")},
    };
    return table;
}

const QHash<quint16, QString> &ansiNames()
{
    // The position in the first array is the key code, 0 to 35, so entry 12 is "Q"; inserting or
    // removing an entry renames the keys after it. Codes from 37 are listed with their number
    // because 48 and 49, Tab and space, lie among them and are named elsewhere.
    static const QHash<quint16, QString> table = [] {
        const char *caps[] = {"A", "S", "D", "F", "H", "G", "Z", "X", "C", "V", "§", "B",
                              "Q", "W", "E", "R", "Y", "T", "1", "2", "3", "4", "6", "5",
                              "=", "9", "7", "-", "8", "0", "]", "O", "U", "[", "I", "P"};
        QHash<quint16, QString> names;
        for (quint16 code = 0; code < std::size(caps); ++code)
            names.insert(code, QString::fromUtf8(caps[code]));
        const std::pair<quint16, const char *> rest[] = {
            {37, "L"}, {38, "J"}, {39, "'"}, {40, "K"}, {41, ";"}, {42, "\\"},
            {43, ","}, {44, "/"}, {45, "N"}, {46, "M"}, {47, "."}, {50, "`"},
        };
        for (const auto &[code, cap] : rest)
            names.insert(code, QString::fromUtf8(cap));
        return names;
    }();
    return table;
}

bool isModifierKey(quint16 code)
{
    return modifierKeys().contains(code);
}

bool stripsFunctionFlag(quint16 code)
{
    return functionKeys().contains(code) || navigationKeys().contains(code);
}

QString name(quint16 code)
{
    if (const auto number = functionKeys().constFind(code); number != functionKeys().cend())
        return QStringLiteral("F%1").arg(*number);
    // Tested before the named table, whose own entry for 49 is the untranslated word and would
    // otherwise be returned.
    if (code == 49)
        return QCoreApplication::translate("KeyCode", "Spacja");
    if (const auto named = namedKeys().constFind(code); named != namedKeys().cend())
        return *named;
    if (const auto cap = ansiNames().constFind(code); cap != ansiNames().cend())
        return *cap;
    // A code without an entry still gets a readable name: 63 ends in "3F", its hexadecimal form.
    return QCoreApplication::translate("KeyCode", "Klawisz ") + QString::number(code, 16).toUpper();
}

} // namespace KeyCode
