#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// Tables of key codes in the stored shortcut space and the functions that
// read them. The tables are built once on first use and never change.
namespace KeyCode {

// Code of F1..F20 to its number.
const QHash<quint16, int> &functionKeys();
// The ten physical modifier keys (54..63), Caps Lock and Fn included.
const QSet<quint16> &modifierKeys();
// Forward delete, Home, End, page and arrow keys, Help.
const QSet<quint16> &navigationKeys();
// Keys shown by a name or a symbol ("Spacja" is translated at lookup).
const QHash<quint16, QString> &namedKeys();
// Key caps of the 48 character keys on the US ANSI layout.
const QHash<quint16, QString> &ansiNames();

constexpr quint16 escape = 53;
constexpr quint16 deleteKey = 51;

bool isModifierKey(quint16 code);
// The keyboard reports the function flag on these keys even without Fn, so
// comparisons of modifier sets ignore that bit for them.
bool stripsFunctionFlag(quint16 code);
QString name(quint16 code);

} // namespace KeyCode
