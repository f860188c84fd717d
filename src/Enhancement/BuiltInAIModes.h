#pragma once

#include "Enhancement/AIMode.h"

// The modes that ship with the program, the mode made from the single prompt
// of older settings, and the template of a new user mode. Every accessor
// builds a fresh value; names are localised when the value is built.
namespace BuiltInAIModes {

QUuid cleanupID();
QUuid englishID();
QUuid organizeID();
QUuid emailID();
QUuid tasksID();
QUuid migratedPromptID();

AIMode cleanup();
AIMode english();
AIMode organize();
AIMode email();
AIMode tasks();
// In their built-in order: cleanup, english, organize, email, tasks.
QList<AIMode> all();

// A built-in mode keeps the name it ships with while the user has not
// renamed it, and that name follows the interface language: the list is
// stored with the shipped (Polish) name and shown with its translation.
AIMode shown(AIMode mode);
AIMode stored(AIMode mode);

// Wraps the old single prompt, unchanged.
AIMode migratedPrompt(const QString &prompt);

// The mode the editor's "add" action starts from, with a fresh id.
AIMode newUserMode();

QString cleanupPrompt();
QString newUserModePrompt();

} // namespace BuiltInAIModes
