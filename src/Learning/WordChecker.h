#pragma once

#include <QString>
#include <QStringList>

// The system spell checker's test of one word, in Polish and English.
namespace WordChecker {

// Of "pl" and "en", in this order, those with a dictionary on this system;
// read on first use and kept for the life of the process.
QStringList languages();

// Reads the dictionaries on a thread of the pool ahead of the first check,
// which would otherwise wait for them: a second or more on a busy machine,
// added to the report of the user's first edit.
void preload();

// True when a language knows the word once punctuation, symbols and spaces
// are stripped from its ends. A single character, a text without a letter,
// and any word when no dictionary is installed count as real.
bool isRealWord(const QString &word);

} // namespace WordChecker
