#pragma once

#include "Learning/LearningPromptContext.h"

#include <QString>
#include <QStringList>

// Turns a mode's prompt template into the final system message. Pure; safe on
// any thread.
namespace CleanupPrompt {

// The built-in clean-up prompt; an empty template stands for it.
QString defaultTemplate();

QString system(const QString &template_, const QStringList &vocabulary,
               const LearningPromptContext &learned);

// The steps, exposed for their tests.
QString dictionaryList(const QStringList &terms);
QString hintList(const QList<TermCorrection> &hints);
QString removingPlaceholderLine(const QString &text);

// User-perceived characters (grapheme clusters).
qsizetype characterCount(const QString &text);
QString leadingCharacters(const QString &text, qsizetype count);

} // namespace CleanupPrompt
